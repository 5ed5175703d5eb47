#pragma once
// Region scenes built in code: a runtime on the virtual clock with frames of 1/64 s (exact in
// binary, so timer delays land on known frames), the hub's scheduler, an engine context in
// development mode whose built-in resources hold the effect templates, animator controllers
// whose tagged repair states play out on the clock, and helpers that make map objects with
// the children "shit", "ruined" and "repaired".

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "app/timers/scheduler.h"
#include "engine/bundles/dev_resource_manager.h"
#include "engine/core/engine_system.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_object_template.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "world/region/group_effect.h"
#include "world/region/region_effect.h"
#include "world/region/ruin_repair.h"

namespace fv::CorvinaGame::test {

using platform::Ref;
using platform::SceneObject;
using platform::Vector3;

inline constexpr double kFrame = 1.0 / 64.0;
inline constexpr const char* kDust = "effects/dust";
inline constexpr const char* kBurst = "effects/burst";

class Host : public platform::Component {};

class RegionFixture : public ::testing::Test {
 public:
  void SetUp() override {
    platform::Console::SetEcho(false);
    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = kFrame});
    SceneObject* root = SceneObject::Create("__EngineRoot__");
    SceneObject::DontDestroyOnLoad(root);
    scheduler = root->AddComponent<Scheduler>();
    MainApplication::scheduler = scheduler;
    engine = std::make_unique<EngineSystem>();
    engine->Init(root->AddComponent<Host>(), true, nullptr);
    // Development mode: assets load from the built-in resources, one per frame.
    auto resources = std::make_unique<DevResourceManager>();
    resources->Init(engine.get());
    engine->SetResourceManager(std::move(resources));
    platform::Resources::AddBuiltIn(kDust, [] {
      std::string error;
      return platform::SceneObjectTemplate::Parse(kDust, R"({"root": {"name": "Dust", "active": false}})", error);
    });
    platform::Resources::AddBuiltIn(kBurst, [] {
      std::string error;
      return platform::SceneObjectTemplate::Parse(kBurst, R"({"root": {"name": "Burst"}})", error);
    });
    platform::StateMachineBehaviours::Register<ChildrenFade>("ChildrenFade");
    EffectPool::Instance().Reset();
    repair = MakeController("repair", 0.25f);
    slow = MakeController("repair", 0.5f);
  }
  void TearDown() override {
    EffectPool::Instance().Reset();
    MainApplication::scheduler = nullptr;
    engine.reset();
    runtime.reset();
  }

  // A controller with the trigger `trigger` that plays a state tagged `trigger` for `length`
  // seconds, then goes back to idle.
  Ref<platform::RuntimeAnimatorController> MakeController(const std::string& trigger, float length,
                                                          const std::string& behaviours = "") {
    const std::string json = R"({"parameters": [{"name": ")" + trigger + R"(", "type": "trigger"}],
      "clips": [{"name": "idle", "loop": true, "length": 1}, {"name": "play", "length": )" +
                             std::to_string(length) + R"(}],
      "layers": [{"states": [{"name": "idle", "clip": "idle"},
                             {"name": "play", "tag": ")" + trigger + R"(", "clip": "play")" + behaviours + R"(}],
        "transitions": [{"from": "idle", "to": "play", "conditions": [{"parameter": ")" + trigger +
                             R"(", "mode": "if"}]},
                        {"from": "play", "to": "idle", "hasExitTime": true, "exitTime": 1}]}]})";
    std::string error;
    auto parsed = platform::RuntimeAnimatorController::Parse("ctrl", json, error);
    EXPECT_TRUE(parsed) << error;
    controllers.push_back(platform::Asset::Adopt(std::move(parsed)));
    return controllers.back();
  }

  // A loaded, active region scene named by the id; `build` fills it.
  platform::Scene* LoadRegion(int id, const std::function<void()>& build) {
    platform::SceneManager::RegisterScene(std::to_string(id), [build](platform::Scene&) { build(); });
    platform::SceneManager::LoadSceneAsync(std::to_string(id), platform::LoadSceneMode::Additive);
    for (int i = 0; i < 4 && !RegionEffect::RegionScene(id); ++i) Step();
    return RegionEffect::RegionScene(id);
  }

  // A map object at `position` with its own sprite (ruined tint) and the named children.
  static SceneObject* MakePiece(SceneObject* parent, const std::string& name, const Vector3& position,
                                std::initializer_list<const char*> children = {"ruined", "repaired"}) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent);
    o->transform().set_position(position);
    o->AddComponent<platform::SpriteRenderer>()->set_color(kRuinedColor);
    for (const char* c : children) {
      SceneObject* child = SceneObject::Create(c);
      child->SetParent(o);
      if (std::string(c) == "repaired") child->SetActive(false);
    }
    return o;
  }

  // A group of the pieces with `ctrl` and the trigger "repair" (or `trigger`).
  AnimatorRefGroup Group(const std::vector<SceneObject*>& objects, const Ref<platform::RuntimeAnimatorController>& ctrl,
                         const std::string& trigger = "repair") {
    AnimatorRefGroup g;
    g.trigger = trigger;
    g.controller = ctrl.Get();
    for (SceneObject* o : objects) g.objects.emplace_back(o);
    return g;
  }

  static bool Repaired(SceneObject* o) {
    SceneObject* r = o->FindChild("repaired");
    return !o->FindChild("ruined") && r && r->activeSelf();
  }
  static bool White(SceneObject* o) {
    return o->GetComponent<platform::SpriteRenderer>()->color() == platform::Color(1, 1, 1, 1);
  }
  // The object's animator has been given a controller (its trigger fired).
  static bool Started(SceneObject* o) {
    auto* a = o->GetComponent<platform::Animator>();
    return a && a->runtimeAnimatorController();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime->Step();
  }
  static double Now() { return platform::Time::time(); }
  bool StepUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  platform::ConsoleCapture console;
  std::unique_ptr<platform::Runtime> runtime;
  Scheduler* scheduler = nullptr;
  std::unique_ptr<EngineSystem> engine;
  std::vector<Ref<platform::RuntimeAnimatorController>> controllers;
  Ref<platform::RuntimeAnimatorController> repair, slow;
};

inline UnlockNode Node(UnlockType type, const std::string& args) { return UnlockNode{type, args}; }

}  // namespace fv::CorvinaGame::test
