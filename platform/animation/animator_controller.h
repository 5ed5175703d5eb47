#pragma once
// Animator controllers: the state machines animators run, and override controllers that
// swap a controller's clips by name.
//
// Stored forms (docs/content-format.md):
// - "animatorcontroller" (".controller"):
//     {"parameters": [{"name": "open", "type": "trigger"}, {"name": "walk_speed", "type": "float", "default": 1}],
//      "clips": [{"name": "idle", "loop": true, "length": 1, ...clip fields}],
//      "layers": [{"name": "Base Layer", "defaultState": "idle",
//                  "states": [{"name": "idle", "tag": "", "clip": "idle", "speed": 1,
//                              "behaviours": [{"type": "ChildrenFade", "fields": {...}}]}],
//                  "transitions": [{"from": "idle" or "any", "to": "open",
//                                   "conditions": [{"parameter": "open", "mode": "if"}],
//                                   "hasExitTime": false, "exitTime": 1, "duration": 0.25,
//                                   "offset": 0, "canTransitionToSelf": true}]}]}
//   Parameter types: "float", "int", "bool", "trigger". Condition modes: "if", "ifnot",
//   "greater", "less", "equals", "notequal" (with "threshold"). A transition's "duration" is
//   in seconds. A state, transition or condition naming an unknown state, clip, parameter
//   or behaviour type is refused, as is a layer without states.
// - "animatoroverridecontroller" (".overridecontroller"):
//     {"controller": "<resource path of the controller>", "clips": [...clip objects],
//      "overrides": {"<original clip name>": "<one of clips>" or null}}
//   The controller is looked up once, at first use.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/animation/animation_clip.h"
#include "platform/assets/asset.h"

namespace fv::platform {

class Animator;
struct AnimatorStateInfo;

// Stable hash of a state, tag or parameter name (CRC-32 of its bytes, as a signed int).
int AnimatorStringToHash(std::string_view name);

enum class AnimatorControllerParameterType : int { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  int nameHash = 0;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode : int { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  int parameter = -1;  // index into the parameters
  float threshold = 0.0f;
};

struct AnimatorStateTransition {
  int destination = -1;  // state index in the layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;   // normalized time of the source
  float duration = 0.0f;   // seconds
  float offset = 0.0f;     // normalized start time of the destination
  bool canTransitionToSelf = true;  // any-state transitions only
};

// Code run as an animator enters, stays in and leaves a state that carries it. Each animator
// gets its own instances, made from the controller's descriptions when the controller is set.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
};

// Behaviour types content may attach to states, by name.
class StateMachineBehaviours {
 public:
  using Factory = std::function<std::unique_ptr<StateMachineBehaviour>(const nlohmann::json& fields, std::string& error)>;
  static void Register(std::string typeName, Factory make);
  template <class T>
  static void Register(std::string typeName) {
    Register(std::move(typeName), [](const nlohmann::json& fields, std::string& error) -> std::unique_ptr<StateMachineBehaviour> {
      auto b = std::make_unique<T>();
      if constexpr (requires(T& t) { t.ApplyFields(fields, error); }) {
        if (!b->ApplyFields(fields, error)) return nullptr;
      }
      return b;
    });
  }
  static bool Unregister(std::string_view typeName);
  static bool IsRegistered(std::string_view typeName);
  static std::unique_ptr<StateMachineBehaviour> Create(std::string_view typeName, const nlohmann::json& fields,
                                                       std::string& error);
};

struct StateBehaviourDescription {
  std::string type;
  std::shared_ptr<const nlohmann::json> fields;
  // Made in code rather than by content.
  std::function<std::unique_ptr<StateMachineBehaviour>()> make;
};

struct AnimatorState {
  std::string name;
  std::string tag;
  int nameHash = 0;
  int fullPathHash = 0;  // "<layer>.<state>"
  int tagHash = 0;
  int clip = -1;  // index into the controller's clips, -1 for none
  float speed = 1.0f;
  std::vector<StateBehaviourDescription> behaviours;
  std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;

  // Index of the state whose short name hash or full path hash is `hash`, or -1.
  int FindState(int hash) const;
};

// What a controller is: parameters, layers and the clips its states play. Shared between
// a controller and its override controllers.
struct AnimatorGraph {
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;
  std::vector<StrongRef<AnimationClip>> clips;

  int FindParameter(std::string_view name) const;
  int FindParameter(int hash) const;
  int FindClip(std::string_view name) const;
};

class RuntimeAnimatorController : public Asset {
 public:
  static constexpr std::string_view kTypeName = "animatorcontroller";

  explicit RuntimeAnimatorController(std::string name = {});
  static std::unique_ptr<RuntimeAnimatorController> Parse(std::string name, std::string_view json, std::string& error);
  static std::unique_ptr<RuntimeAnimatorController> FromJson(std::string name, const nlohmann::json& doc, std::string& error);
  std::string_view TypeName() const override { return kTypeName; }

  // The state machine (null for an override controller whose controller is missing).
  virtual const AnimatorGraph* graph() const { return &m_Graph; }
  // The clip the state with clip index `clip` plays here (an override's clip when it has
  // one); null for none.
  virtual AnimationClip* ClipAt(int clip) const;
  // Every clip the states play, as this controller plays them, in clip order (missing ones
  // left out).
  std::vector<AnimationClip*> animationClips() const;

  // Changes the graph in code; animators using this controller rebuild at their next step.
  AnimatorGraph& mutableGraph() {
    ++m_Version;
    return m_Graph;
  }
  // Grows with every graph edit.
  std::uint64_t graphVersion() const { return m_Version; }
  // The controller that owns the graph: this one, or an override's controller (at any depth).
  const RuntimeAnimatorController* graphOwner() const;

 private:
  AnimatorGraph m_Graph;
  std::uint64_t m_Version = 1;
};

class AnimatorOverrideController : public RuntimeAnimatorController {
 public:
  static constexpr std::string_view kTypeName = "animatoroverridecontroller";

  explicit AnimatorOverrideController(RuntimeAnimatorController* controller = nullptr, std::string name = {});
  static std::unique_ptr<AnimatorOverrideController> Parse(std::string name, std::string_view json, std::string& error);
  std::string_view TypeName() const override { return kTypeName; }

  // The controller whose states and clips this one overrides. An override controller given
  // as its own controller's controller is refused (no cycles); setting one drops overrides
  // whose original clip it lacks.
  RuntimeAnimatorController* runtimeAnimatorController() const;
  bool set_runtimeAnimatorController(RuntimeAnimatorController* controller);

  const AnimatorGraph* graph() const override;
  AnimationClip* ClipAt(int clip) const override;

  // overrideController[name]: the override of the original clip `name`, or the original
  // clip itself when it has none; null when the controller has no clip of that name.
  AnimationClip* Get(std::string_view originalClipName) const;
  // Sets (or with null clears) the override of the original clip `name`; false when the
  // controller has no clip of that name.
  bool Set(std::string_view originalClipName, AnimationClip* clip);
  int overridesCount() const;
  // (original, override or null) for every clip of the controller, in clip order.
  std::vector<std::pair<AnimationClip*, AnimationClip*>> GetOverrides() const;
  // Applies pairs by their original clip; pairs whose original the controller lacks are
  // skipped.
  void ApplyOverrides(const std::vector<std::pair<AnimationClip*, AnimationClip*>>& overrides);

 private:
  void Resolve() const;
  std::uint64_t CacheKey() const;

  mutable Ref<RuntimeAnimatorController> m_Controller;
  mutable std::string m_ControllerPath;  // still to look up ("" once looked up)
  // Overrides by original clip name (a controller change keeps matching names).
  std::vector<std::pair<std::string, StrongRef<AnimationClip>>> m_Overrides;
  // Index by the controller's clip order, rebuilt when the controller or overrides change.
  mutable std::vector<AnimationClip*> m_ByClip;
  mutable std::uint64_t m_ByClipFor = 0;
  mutable const AnimatorGraph* m_ByClipGraph = nullptr;
  std::vector<StrongRef<AnimationClip>> m_OwnClips;  // clips the stored form brought
  mutable std::uint64_t m_OwnVersion = 1;
};

// Registers the three JSON asset types ("animationclip", "animatorcontroller",
// "animatoroverridecontroller") with `AssetTypes`.
void RegisterAnimationAssetTypes();

}  // namespace fv::platform
