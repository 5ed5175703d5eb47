#pragma once
// Per-model animation players and the pause behaviours of animator states.
//
// The players play an animation by name: a state of that name on layer 0 is cross-faded to
// (unless it already plays strictly between 5 % and 95 % of its cycle and `force` is off);
// any other name is loaded as a clip from the bundles ("<PATH with model and animation>")
// and slotted into one of the three placeholder states "dynamic_0" .. "dynamic_2" of an
// override controller, taken in turn (1, 2, 0, ...) and skipping the state that plays now.
// `Play` returns the seconds the animation lasts, 0 when its clip cannot be loaded (with
// the warning "<class>:load failed:<path>"). A player without an animator warns once when
// it wakes and then returns 0 from every `Play`.
//
// `DynamicAnimatorCtrl` takes the first animator of its hierarchy, reuses an override
// controller it finds there and is what `SceneObjectAnimatorExtension::PlayAnim` hands its
// requests to. `VorlanDynamicAnimatorCtrl` takes the animator of its own object, always
// makes a new override controller (copying the overrides of one it finds), also fires
// trigger parameters of the requested name, and names its model after its parent.
//
// The brains freeze their animator (speed 0) on each entry to their state and start it
// again after a random pause (both ends included) on `MainApplication::scheduler`; the first
// of several pending timers to fire resumes it.
//
// Content: "DynamicAnimatorCtrl" and "VorlanDynamicAnimatorCtrl" take "modelName"; the
// brains are state behaviours "PuppetBrain", "RabitBrain", "ButterflyBrain" ("minDelay",
// "maxDelay") and "CustomBrain" ("min", "max"). Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/extensions/extensions.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/assets/asset.h"
#include "platform/core/component.h"

namespace fv::platform {
class LuaEnv;
}

namespace fv {

// What both players share: the placeholder rotation, the replay guard and the clip load.
class DynamicAnimatorBase : public platform::Component {
 public:
  static constexpr int DYNAMIC_STATE_COUNT = 3;
  static constexpr std::string_view STATE = "dynamic_{0}";

  std::string modelName;
  int currentStateIndex = 0;

  platform::Animator* animator() const { return m_Animator.Get(); }
  platform::AnimatorOverrideController* overrideController() const { return OverrideCtrl.Get(); }

  // The next placeholder state's name, skipping the one that plays on layer 0.
  std::string FreePlaceholder();
  // Not replayed: the current state of layer 0 is `name` and strictly between 5 % and 95 %
  // of its cycle (its fraction, for a looping state).
  bool Guarded(std::string_view name) const;

  virtual float Play(std::string_view name, float crossFadeInTime, bool force) = 0;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  // `pattern` with "{0}" and "{1}" replaced by the texts (which are never read as patterns).
  static std::string FillPath(std::string_view pattern, std::string_view model, std::string_view anim);

 protected:
  DynamicAnimatorBase() = default;
  DynamicAnimatorBase(const DynamicAnimatorBase& other);
  // Loads `path` and cross-fades to `state` with it in place of the placeholder clip; the
  // clip's length, or 0 after the warning "<owner>:load failed:<path>".
  float PlayLoaded(std::string_view owner, const std::string& state, const std::string& path, float crossFadeInTime);
  // Whether the component can play; warns once when it cannot.
  bool Ready(std::string_view owner) const;

  platform::Ref<platform::Animator> m_Animator;
  platform::StrongRef<platform::AnimatorOverrideController> OverrideCtrl;
};

// The one that `SceneObjectAnimatorExtension::PlayAnim` hands its requests to.
class DynamicAnimatorCtrl : public DynamicAnimatorBase, public CorvinaGame::IDynamicAnimationPlayer {
 public:
  static constexpr std::string_view PATH = "Prefab/Art/AnimationClips/{0}/{1}.anim";

  float Play(std::string_view animName, float crossFadeInTime, bool force) override;
  // The extension's hand-over; it passes 0 (and has applied the replay guard itself).
  void Play(std::string_view name, float crossFadeInTime, int layer) override {
    Play(name, crossFadeInTime, layer != 0);
  }

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<DynamicAnimatorCtrl>(); }

 protected:
  void Awake() override;
  void Start() override;
};

class VorlanDynamicAnimatorCtrl : public DynamicAnimatorBase {
 public:
  static constexpr std::string_view PATH = "Prefab/MagicalCreatures/Animation/{0}/{1}.anim";

  // Names of the animator's trigger parameters, in order; built at the first need.
  std::optional<std::vector<std::string>> triggers;

  float Play(std::string_view triggerNameOrAnimName, float crossFadeInTime, bool force) override;
  // While `modelName` is empty: the parent's name without "(Clone)" (or the object's own
  // name without a parent), cut before its last '@'.
  void DeriveModelName();

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<VorlanDynamicAnimatorCtrl>(); }

 protected:
  void Awake() override;
  void Start() override { DeriveModelName(); }
};

class PuppetBrain : public platform::StateMachineBehaviour {
 public:
  PuppetBrain() = default;
  PuppetBrain(float min, float max) : minDelay(min), maxDelay(max) {}

  float minDelay = 8.0f;
  float maxDelay = 10.0f;

  void OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo& stateInfo,
                    int layerIndex) override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  // Just before the draw (the custom preset takes its range here).
  virtual void BeforeDraw() {}
};

class RabitBrain : public PuppetBrain {
 public:
  RabitBrain() : PuppetBrain(10.0f, 20.0f) {}
};

class ButterflyBrain : public PuppetBrain {
 public:
  ButterflyBrain() : PuppetBrain(1.0f, 4.0f) {}
};

// Its range comes from `min` and `max`, read at every state entry, so a range that content
// sets is the one used.
class CustomBrain : public PuppetBrain {
 public:
  CustomBrain() : PuppetBrain(0.0f, 1.0f) {}
  float min = 0.0f;
  float max = 1.0f;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  void BeforeDraw() override {
    minDelay = min;
    maxDelay = max;
  }
};

void BindDynamicAnimators(platform::LuaEnv& env);

}  // namespace fv
