/*
 * Plays animations by name on an animator whose controller has a small ring of placeholder states.
 * A name the controller already knows is cross-faded to directly; for another, a clip is loaded,
 * put into a free placeholder through the override controller and then played. `Awake` must have
 * found an animator and set up that controller first, otherwise `Play` returns 0. The two
 * controllers share the base class's steps but differ in where they look for the animator, in
 * whether they share an existing override controller, and in their treatment of triggers. The
 * brains' code is separate: field reading, and a random pause on entering a state.
 */
#include "presentation/animation/dynamic_animator_ctrl.h"

#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/hub/main_application.h"
#include "app/timers/scheduler.h"
#include "engine/bundles/asset_loader_util.h"
#include "platform/animation/animation_clip.h"
#include "platform/core/console.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/ui_fields.h"
#include "presentation/animation/animator_extension.h"

namespace fv {

using platform::Animator;
using platform::AnimatorOverrideController;
using platform::Console;

namespace {
bool Alive(const platform::Object* o) { return o != nullptr && !o->IsDestroyed(); }

// Shares of one pass, not seconds. Outside this band a state counts as just begun or nearly over
// and may be started again.
constexpr float kGuardLow = 0.05f;
constexpr float kGuardHigh = 0.95f;
}  // namespace

// ---- shared --------------------------------------------------------------------------------

DynamicAnimatorBase::DynamicAnimatorBase(const DynamicAnimatorBase& other)
    : Component(other), modelName(other.modelName), m_Animator(other.m_Animator) {
  // The copy builds its own override controller when it wakes.
}

// Replaces both placeholders in one pass: "a/{0}/{1}" with "fox" and "run" gives "a/fox/run".
// Inserted text is not scanned again, so a model name containing "{1}" stays as it is. Near the
// end of the pattern `compare` uses the shorter rest, which then cannot match.
std::string DynamicAnimatorBase::FillPath(std::string_view pattern, std::string_view model, std::string_view anim) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 3, "{0}") == 0) {
      out += model;
      // Two here and one from the loop step over the three characters of the placeholder.
      i += 2;
    } else if (pattern.compare(i, 3, "{1}") == 0) {
      out += anim;
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Takes the placeholders in rotation, so the one used longest ago comes next. With three of them,
// index 2 is followed by 0; if state 0 is the one now playing, it is skipped and 1 is returned,
// because changing the clip of the playing state would disturb what is on screen. Each call moves
// the index on, even if the load that follows fails.
std::string DynamicAnimatorBase::FreePlaceholder() {
  const auto name = [](int index) { return FillPath(STATE, std::to_string(index), {}); };
  currentStateIndex = (currentStateIndex + 1) % DYNAMIC_STATE_COUNT;
  std::string state = name(currentStateIndex);
  Animator* a = m_Animator.Get();
  if (Alive(a) && a->GetCurrentAnimatorStateInfo(0).IsName(state)) {
    currentStateIndex = (currentStateIndex + 1) % DYNAMIC_STATE_COUNT;
    state = name(currentStateIndex);
  }
  return state;
}

bool DynamicAnimatorBase::Guarded(std::string_view name) const {
  const Animator* a = m_Animator.Get();
  if (!Alive(a)) return false;
  const platform::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  float time = info.normalizedTime;
  // Only the position within the current pass matters for a loop: 2.5 becomes 0.5 and is guarded,
  // 2.97 becomes 0.97 and is not. A state that does not loop keeps its value, so 1.4 is past the
  // end and not guarded.
  if (info.loop) time -= std::floor(time);
  return info.IsName(name) && time > kGuardLow && time < kGuardHigh;
}

bool DynamicAnimatorBase::Ready(std::string_view) const {
  return Alive(m_Animator.Get()) && OverrideCtrl.Get() != nullptr;
}

// Uses the animator and the override controller without checking them, so callers must have passed
// `Ready` first. The returned length is in seconds, and 0 means that nothing was started.
float DynamicAnimatorBase::PlayLoaded(std::string_view owner, const std::string& state, const std::string& path,
                                      float crossFadeInTime) {
  const platform::Ref<platform::Object> loaded = AssetLoaderUtil::LoadAssetSync(path);
  // Gives null both for a failed load and for an asset that is not an animation clip.
  auto* clip = dynamic_cast<platform::AnimationClip*>(loaded.Get());
  if (!clip) {
    Console::Warning(std::string(owner) + ":load failed:" + path);
    return 0.0f;
  }
  // The clip has to be in place before the fade begins, or the state would start with the
  // placeholder's previous clip.
  OverrideCtrl->Set(state, clip);
  m_Animator->CrossFadeInFixedTime(state, crossFadeInTime, 0);
  return clip->length();
}

bool DynamicAnimatorBase::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!platform::CheckFieldNames(fields, {"modelName"}, "DynamicAnimatorCtrl", error)) return false;
  return platform::ReadOptional(fields, "modelName", "DynamicAnimatorCtrl", modelName, platform::ReadString, error);
}

void DynamicAnimatorBase::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Animator);
}

// ---- DynamicAnimatorCtrl -------------------------------------------------------------------

void DynamicAnimatorCtrl::Awake() {
  // An animator that is already set is kept; the search is only for when there is none.
  if (!Alive(m_Animator.Get())) m_Animator = sceneObject().GetComponentInChildren<Animator>();
  Animator* a = m_Animator.Get();
  if (!a) {
    Console::Warning("DynamicAnimatorCtrl: no Animator on " + sceneObject().name() + " or below it");
    return;
  }
  platform::RuntimeAnimatorController* current = a->runtimeAnimatorController();
  // An existing override controller is used as it is, not copied, so clips set through it also
  // show on any other animator that uses the same one.
  if (auto* existing = dynamic_cast<AnimatorOverrideController*>(current)) {
    OverrideCtrl = existing;
    return;
  }
  OverrideCtrl = platform::Asset::Adopt(std::make_unique<AnimatorOverrideController>(current));
  // Without this the animator would keep playing the original controller, and clips set on the new
  // one would have no effect.
  a->set_runtimeAnimatorController(OverrideCtrl.Get());
}

void DynamicAnimatorCtrl::Start() {
  // Content's name wins; the object's own name is only the fallback for the load path.
  if (modelName.empty()) modelName = sceneObject().name();
}

float DynamicAnimatorCtrl::Play(std::string_view animName, float crossFadeInTime, bool force) {
  if (!Ready("DynamicAnimatorCtrl")) return 0.0f;
  Animator* a = m_Animator.Get();
  if (a->HasState(0, Animator::StringToHash(animName))) {
    // Read before the fade is requested, so this is the length of the state playing until now. It
    // is also the answer when the override controller has no clip for the name.
    const float before = a->GetCurrentAnimatorStateInfo(0).length;
    // Asking again for the state in progress does not restart it: at 0.4 of its pass the call only
    // reports the length, at 0.97 it starts over. `force` skips this check.
    if (!force && Guarded(animName)) return before;
    a->CrossFadeInFixedTime(animName, crossFadeInTime, 0);
    if (const platform::AnimationClip* clip = OverrideCtrl->Get(animName)) return clip->length();
    return before;
  }
  const std::string state = FreePlaceholder();
  return PlayLoaded("DynamicAnimatorCtrl", state, FillPath(PATH, modelName, animName), crossFadeInTime);
}

// ---- VorlanDynamicAnimatorCtrl -------------------------------------------------------------

void VorlanDynamicAnimatorCtrl::Awake() {
  // Only the component's own object is searched here, not those below it.
  if (!Alive(m_Animator.Get())) m_Animator = sceneObject().GetComponent<Animator>();
  Animator* a = m_Animator.Get();
  if (!a) {
    Console::Warning("VorlanDynamicAnimatorCtrl: no Animator on " + sceneObject().name());
    return;
  }
  platform::RuntimeAnimatorController* current = a->runtimeAnimatorController();
  auto* existing = dynamic_cast<AnimatorOverrideController*>(current);
  // Over the controller that the found override overrides, with its overrides copied: the
  // new one then plays exactly what the found one played.
  platform::RuntimeAnimatorController* base = existing ? existing->runtimeAnimatorController() : current;
  OverrideCtrl = platform::Asset::Adopt(std::make_unique<AnimatorOverrideController>(base));
  if (existing) OverrideCtrl->ApplyOverrides(existing->GetOverrides());
  a->set_runtimeAnimatorController(OverrideCtrl.Get());
}

// Takes the parent's name, removes each "(Clone)" and cuts from the last "@": "Fox@idle(Clone)"
// becomes "Fox@idle" and then "Fox". Without a parent the object's own name is used and "(Clone)"
// is left in. A name that is already set is never replaced.
void VorlanDynamicAnimatorCtrl::DeriveModelName() {
  if (!modelName.empty()) return;
  const platform::SceneObject* parent = sceneObject().parent();
  std::string name = parent ? parent->name() : sceneObject().name();
  if (parent) {
    static constexpr std::string_view kClone = "(Clone)";
    // The search goes on from the place of the removal, so repeated suffixes such as
    // "(Clone)(Clone)" all go.
    for (std::size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at)) {
      name.erase(at, kClone.size());
    }
  }
  if (const std::size_t at = name.rfind('@'); at != std::string::npos) name.resize(at);
  modelName = std::move(name);
}

float VorlanDynamicAnimatorCtrl::Play(std::string_view triggerNameOrAnimName, float crossFadeInTime, bool force) {
  if (!Ready("VorlanDynamicAnimatorCtrl")) return 0.0f;
  Animator* a = m_Animator.Get();
  const std::string_view name = triggerNameOrAnimName;
  if (a->HasState(0, Animator::StringToHash(name))) {
    const float before = a->GetCurrentAnimatorStateInfo(0).length;
    if (!force && Guarded(name)) return before;
    a->CrossFadeInFixedTime(name, crossFadeInTime, 0);
    for (const platform::AnimationClip* clip : a->runtimeAnimatorController()->animationClips()) {
      if (clip && clip->name() == name) return clip->length();
    }
    return before;
  }
  // Collected the first time a name is no state, then kept. The optional tells "not collected yet"
  // from "no triggers", so an animator without any is not scanned again.
  if (!triggers) {
    triggers.emplace();
    for (const platform::AnimatorControllerParameter& p : a->parameters()) {
      if (p.type == platform::AnimatorControllerParameterType::Trigger) triggers->push_back(p.name);
    }
  }
  // Triggers are tried after states and before loading. The trigger is set even when no clip has
  // its name; the returned length is then 0.
  for (const std::string& trigger : *triggers) {
    if (trigger != name) continue;
    a->SetTrigger(name);
    return ZOvarov::AnimatorExtension::GetClipLength(&sceneObject(), name);
  }
  const std::string state = FreePlaceholder();
  // Must come before the path is filled in. It is done only here because the other ways of playing
  // do not need the model name.
  DeriveModelName();
  return PlayLoaded("VorlanDynamicAnimatorCtrl", state, FillPath(PATH, modelName, name), crossFadeInTime);
}

// ---- brains --------------------------------------------------------------------------------

void PuppetBrain::OnStateEnter(Animator& animator, const platform::AnimatorStateInfo&, int) {
  BeforeDraw();
  const float delay = platform::Random::Range(minDelay, maxDelay);
  Scheduler* scheduler = MainApplication::scheduler.Get();
  if (!Alive(scheduler)) {
    // Without the timer nothing would ever start the animator again.
    Console::Warning("PuppetBrain: no scheduler, the pause is skipped");
    return;
  }
  // Speed 0 freezes the animator in the state it has just entered, until the timer sets it back to
  // 1.
  animator.set_speed(0.0f);
  // The animator may be destroyed before the timer fires, so the callback looks it up again.
  platform::Ref<Animator> held(&animator);
  scheduler->AddTimeout(
      [held](float) {
        if (Animator* a = held.Get(); Alive(a)) a->set_speed(1.0f);
      },
      delay, false);
}

// The chain stops at the first failure: an unknown field name is reported before any value is
// read.
bool PuppetBrain::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"minDelay", "maxDelay"}, "PuppetBrain", error) &&
         platform::ReadOptional(fields, "minDelay", "PuppetBrain", minDelay, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "maxDelay", "PuppetBrain", maxDelay, platform::ReadFloat, error);
}

bool CustomBrain::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"min", "max"}, "CustomBrain", error) &&
         platform::ReadOptional(fields, "min", "CustomBrain", min, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "max", "CustomBrain", max, platform::ReadFloat, error);
}

// ---- scripts -------------------------------------------------------------------------------

void BindDynamicAnimators(platform::LuaEnv& env) {
  // Scripts may leave out the last two arguments, which gives a fade of 0 s and keeps the guard
  // against restarting.
  const auto defaults = platform::LuaDefaults(0.0f, false);
  platform::LuaClass<DynamicAnimatorCtrl>(env, "DynamicAnimatorCtrl")
      .Base<platform::Component>()
      .Method("Play",
              [](DynamicAnimatorCtrl& c, const std::string& name, float crossFadeInTime, bool force) {
                return c.Play(name, crossFadeInTime, force);
              },
              defaults)
      .Property("modelName", [](const DynamicAnimatorCtrl& c) { return c.modelName; },
                [](DynamicAnimatorCtrl& c, const std::string& name) { c.modelName = name; });
  platform::LuaClass<VorlanDynamicAnimatorCtrl>(env, "VorlanDynamicAnimatorCtrl")
      .Base<platform::Component>()
      .Method("Play",
              [](VorlanDynamicAnimatorCtrl& c, const std::string& name, float crossFadeInTime, bool force) {
                return c.Play(name, crossFadeInTime, force);
              },
              defaults)
      .Property("modelName", [](const VorlanDynamicAnimatorCtrl& c) { return c.modelName; },
                [](VorlanDynamicAnimatorCtrl& c, const std::string& name) { c.modelName = name; });
}

}  // namespace fv
