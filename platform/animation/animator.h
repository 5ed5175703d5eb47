#pragma once
// The animator: runs a controller's state machine on its object, on scaled time, in the
// frame's animation phase (after tweens).
//
// Rules the game relies on:
// - A trigger stays set until a transition whose conditions use it fires (`ResetTrigger`
//   clears it sooner). At most one transition fires per layer per step; any-state
//   transitions are tried before the current state's, each list in order. While a layer
//   cross-fades no transition is tried.
// - During a cross-fade the current state is still the source (`GetCurrentAnimatorStateInfo`)
//   and the destination is the next state (`GetNextAnimatorStateInfo`, `IsInTransition`);
//   the destination's behaviours enter when the fade starts, the source's exit when it ends.
// - A state's normalized time is its play time over its clip's length (it keeps growing
//   past 1, looping or not; a state without a clip counts 1 s).
// - Clip events fire on every pass of the playhead as named messages to the object's
//   components (`SceneObject::SendMessage(function, text)`).
// - `cullingMode` 2 (cull completely) freezes the animator while none of the renderers on
//   its object or below is visible; 1 keeps the state machine running but writes no curves.
// - Speeds, times and parameter values that are not finite are refused with an error line.
// Content names it "Animator"; fields: "controller" (resource path), "speed",
// "cullingMode", "applyRootMotion". Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/animation/animator_controller.h"
#include "platform/core/component.h"

namespace fv::platform {

enum class AnimatorCullingMode : int { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

// What a layer is playing, as a copy.
struct AnimatorStateInfo {
  int fullPathHash = 0;
  int shortNameHash = 0;
  int tagHash = 0;
  float normalizedTime = 0.0f;
  float length = 0.0f;  // seconds of one pass at the state's speed
  float speed = 1.0f;
  bool loop = false;

  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
  int nameHash() const { return fullPathHash; }
};

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  RuntimeAnimatorController* runtimeAnimatorController() const { return m_Controller.Get(); }
  // Rebuilds the state of every layer at its default state (parameters at their defaults).
  void set_runtimeAnimatorController(RuntimeAnimatorController* controller);

  float speed() const { return m_Speed; }
  void set_speed(float speed);
  AnimatorCullingMode cullingMode() const { return m_CullingMode; }
  void set_cullingMode(AnimatorCullingMode mode) { m_CullingMode = mode; }
  bool applyRootMotion() const { return m_ApplyRootMotion; }
  void set_applyRootMotion(bool value) { m_ApplyRootMotion = value; }
  // A controller is set and has its graph.
  bool isInitialized() const;

  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int parameterCount() const;
  std::vector<AnimatorControllerParameter> parameters() const;
  const AnimatorControllerParameter* GetParameter(int index) const;

  // Parameters by name or hash. An unknown name writes the warning "Parameter '<name>' does
  // not exist." and does nothing (reads give 0 / false); a value of another type is refused
  // the same way.
  void SetTrigger(std::string_view name);
  void SetTrigger(int hash);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int hash);
  void SetBool(std::string_view name, bool value);
  void SetBool(int hash, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int hash) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int hash, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int hash) const;
  void SetFloat(std::string_view name, float value);
  void SetFloat(int hash, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int hash) const;
  // A trigger is set and not consumed yet.
  bool IsTriggerSet(std::string_view name) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The destination of the layer's cross-fade (all zero when there is none).
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  bool HasState(int layer, int stateHash) const;
  static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

  // Jumps to a state now. `layer` -1 means the first layer that has the state; a
  // non-finite `normalizedTime` keeps the time when the state already plays, else starts
  // at 0. An unknown state writes the warning "Animator.Play: state '<name>' could not be
  // found" and changes nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  void Play(int stateHash, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  // Cross-fades to a state over `fixedDuration` seconds, the destination starting at
  // `fixedTimeOffset` seconds. A fade under way finishes at once first. 0 s is `Play`.
  void CrossFadeInFixedTime(std::string_view stateName, float fixedDuration, int layer = -1, float fixedTimeOffset = 0.0f);
  void CrossFadeInFixedTime(int stateHash, float fixedDuration, int layer = -1, float fixedTimeOffset = 0.0f);
  // The same with the duration and offset as fractions of the destination's length.
  void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1, float normalizedOffset = 0.0f);

  // Steps the animator by `deltaTime` seconds (times `speed`), as the frame does. Scripts
  // call it `Update`.
  void Step(float deltaTime);
  // Back to every layer's default state, triggers cleared, parameters kept.
  void Rebind();

  // The behaviours this animator made for its states (of `T`, or all).
  template <class T>
  T* GetBehaviour() const;
  // Drops a behaviour from this animator (a behaviour may remove itself while it runs).
  void RemoveBehaviour(StateMachineBehaviour* behaviour);

  // Fields: "controller", "speed", "cullingMode", "applyRootMotion".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Animator>(); }
  Animator(const Animator& other);

  // Steps every enabled animator; the frame's animation phase calls it.
  static void StepAll(float deltaTime);
  static std::size_t liveCount();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playback {
    int state = -1;
    double time = 0;  // seconds of play at the state's speed
    bool entered = false;  // OnStateEnter ran
    bool fresh = true;     // no step since it began: events at time 0 still to fire
    std::vector<Ref<SceneObject>> targets;
    const AnimationClip* targetsFor = nullptr;
  };
  struct Layer {
    Playback current;
    Playback next;
    bool fading = false;
    float fadeDuration = 0;
    float fadeElapsed = 0;
  };
  struct Behaviour {
    int layer;
    int state;
    std::unique_ptr<StateMachineBehaviour> behaviour;
  };
  union Value {
    float f;
    int i;
    bool b;
  };

  bool Bind();
  const AnimatorGraph* Graph() const;
  const AnimatorState* StateOf(int layer, int state) const;
  AnimationClip* ClipOf(int layer, int state) const;
  AnimatorStateInfo Info(int layer, const Playback& p) const;
  int ResolveParameter(std::string_view name, int hash, AnimatorControllerParameterType type) const;
  void StartState(int layerIndex, Playback& p, int state, double time);
  void Enter(int layerIndex, Playback& p);
  void Exit(int layerIndex, Playback& p);
  void CallBehaviours(int layerIndex, const Playback& p, int what);
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  bool ExitTimeReached(const AnimatorStateTransition& t, double before, double after, float length) const;
  void Fire(int layerIndex, const AnimatorStateTransition& t);
  void BeginFade(int layerIndex, int state, float duration, double startTime);
  void FinishFade(int layerIndex);
  void Advance(int layerIndex, Playback& p, double delta, bool events);
  void StepLayer(int layerIndex, double delta, bool writeCurves);
  void PlayIndex(int layer, int state, float normalizedTime);
  bool FindState(int hash, int& layer, int& state) const;
  void CrossFadeHash(int hash, std::string_view shown, float duration, int layer, float offset, bool normalized);

  Ref<RuntimeAnimatorController> m_Controller;
  std::string m_ControllerPath;  // from content, looked up in Awake while no controller is set
  const AnimatorGraph* m_BoundGraph = nullptr;
  std::uint64_t m_BoundVersion = 0;
  std::vector<Layer> m_Layers;
  std::vector<Value> m_Values;
  std::vector<Behaviour> m_Behaviours;
  bool m_BehavioursDirty = false;
  float m_Speed = 1.0f;
  AnimatorCullingMode m_CullingMode = AnimatorCullingMode::AlwaysAnimate;
  bool m_ApplyRootMotion = false;
  std::size_t m_LiveSlot = static_cast<std::size_t>(-1);
  int m_Depth = 0;  // nested behaviour calls, so removals wait
};

template <class T>
T* Animator::GetBehaviour() const {
  for (const Behaviour& b : m_Behaviours) {
    if (auto* t = dynamic_cast<T*>(b.behaviour.get())) return t;
  }
  return nullptr;
}

// Registers "Animator" and "Animation" with the component factory and the animation asset
// types with `AssetTypes`; once at start-up.
void RegisterAnimationComponentTypes();

}  // namespace fv::platform
