/*
 * Exposes the animation classes to one script environment, so that Lua code can build clips, drive
 * animators and control the legacy component. Small lambdas adapt the C++ interface where needed:
 * they pick an overload, turn enums into plain integers, or convert a refusing setter's false into
 * a thrown std::invalid_argument. Events, state infos and override pairs are registered as values,
 * while clips, controllers and components are reached as objects. BindAnimation does the whole
 * registration in a single pass, keeps no state of its own and ends by adding the skeleton
 * classes.
 */
#include "platform/animation/animation_lua.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/animation/legacy_animation.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_engine_services.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/skeleton_lua.h"

namespace fv::platform {

namespace {
// One entry of an override list, as scripts read and hand back (`Key`: the original clip).
struct ClipOverridePair {
  // Both handles may be empty: the script-side constructor takes no arguments, so a fresh pair
  // holds no clips until its fields are assigned. ApplyOverrides then passes null for a side that
  // was left out.
  Ref<AnimationClip> Key;
  Ref<AnimationClip> Value;
};

// Checks before the cast, because scripts hand over a plain integer and static_cast would accept a
// number that names no mode. The accepted values have gaps: 4 passes, 3 throws. They repeat the
// WrapMode table registered below, so a new mode has to be added in both places.
WrapMode CheckedWrapMode(int m) {
  if (m != 0 && m != 1 && m != 2 && m != 4 && m != 8) throw std::invalid_argument("wrapMode must be 0, 1, 2, 4 or 8");
  return static_cast<WrapMode>(m);
}
}  // namespace

// The lambdas below run later, when a script uses a binding, not during registration. Whatever
// they capture must outlive this function, so captures are by value.
void BindAnimation(LuaEnv& env) {
  // Scripts see enums as integers, so these numbers must equal the C++ enumerators: the
  // cullingMode property below casts straight between the two.
  BindEnumTable(env, "AnimatorCullingMode", {{"AlwaysAnimate", 0}, {"CullUpdateTransforms", 1}, {"CullCompletely", 2}});
  // AnimatorControllerParameter.type returns the C++ enumerator cast to int. Comparing it with
  // this table works as long as both sides use the same numbers.
  BindEnumTable(env, "AnimatorControllerParameterType", {{"Float", 1}, {"Int", 3}, {"Bool", 4}, {"Trigger", 9}});

  // Changing an event taken from clip.events does not touch the clip, because that getter returns
  // a copied vector. AddEvent is the way to put an event into a clip.
  LuaClass<AnimationEvent>(env, "AnimationEvent", LuaKind::Value)
      .Constructor<>()
      .Field("time", &AnimationEvent::time)
      .Field("functionName", &AnimationEvent::functionName)
      .Field("stringParameter", &AnimationEvent::stringParameter);

  // Asset::Adopt takes over the unique_ptr of a clip made by a script. frameRate is bound without
  // its C++ setter, so scripts can read it but not change it.
  LuaClass<AnimationClip>(env, "AnimationClip")
      .Constructor([] { return Asset::Adopt(std::make_unique<AnimationClip>()); })
      .Property("length", &AnimationClip::length, [](AnimationClip& c, float v) {
        // Turns the setter's refusal into a script error instead of a silent no-op; a length of 0
        // is accepted.
        if (!c.set_length(v)) throw std::invalid_argument("AnimationClip.length must be finite and 0 or more");
      })
      .Property("isLooping", &AnimationClip::isLooping, &AnimationClip::set_isLooping)
      .Property("frameRate", &AnimationClip::frameRate)
      .Property("events", [](const AnimationClip& c) { return c.events(); })
      .Method("AddEvent", [](AnimationClip& c, const AnimationEvent& e) {
        // The clip takes its own copy, so a script may change the same AnimationEvent and add it
        // again.
        if (!c.AddEvent(e)) throw std::invalid_argument("AnimationClip.AddEvent: the time must be finite and 0 or more");
      })
      .Method("SampleAnimation", [](const AnimationClip& c, SceneObject* go, float time) {
        // A null object makes the call do nothing, without an error. The time is handed on as
        // given; ClipTime is not applied here, even for a looping clip.
        if (go) c.SampleAnimation(*go, time);
      });

  LuaClass<RuntimeAnimatorController>(env, "RuntimeAnimatorController")
      .Property("animationClips", [](const RuntimeAnimatorController& c) { return c.animationClips(); });

  LuaClass<ClipOverridePair>(env, "AnimationClipOverride", LuaKind::Value)
      .Constructor<>()
      .Field("Key", &ClipOverridePair::Key)
      .Field("Value", &ClipOverridePair::Value);

  // A script can wrap a controller at once, or create an empty override controller and assign
  // runtimeAnimatorController later. Base lets the result go where a RuntimeAnimatorController is
  // expected, such as Animator.runtimeAnimatorController.
  LuaClass<AnimatorOverrideController>(env, "AnimatorOverrideController")
      .Base<RuntimeAnimatorController>()
      .Constructor([](RuntimeAnimatorController* c) { return Asset::Adopt(std::make_unique<AnimatorOverrideController>(c)); })
      .Constructor([] { return Asset::Adopt(std::make_unique<AnimatorOverrideController>()); })
      .Property("runtimeAnimatorController", &AnimatorOverrideController::runtimeAnimatorController,
                [](AnimatorOverrideController& oc, RuntimeAnimatorController* c) {
                  // False means the assignment was refused; without the throw a script would carry
                  // on as if the new controller were in place.
                  if (!oc.set_runtimeAnimatorController(c)) throw std::invalid_argument("an override controller cannot override itself");
                })
      .Property("overridesCount", &AnimatorOverrideController::overridesCount)
      // oc:Get(name) / oc:Set(name, clip): the engine's oc[name] indexer.
      .Method("Get", [](const AnimatorOverrideController& oc, const std::string& name) { return oc.Get(name); })
      .Method("Set", [](AnimatorOverrideController& oc, const std::string& name, AnimationClip* clip) { return oc.Set(name, clip); })
      .Method("GetOverrides",
              [](const AnimatorOverrideController& oc) {
                // Entries are rebuilt as ClipOverridePair so that scripts can read Key and Value.
                // The list is a copy: edits to it take effect once it is passed to ApplyOverrides.
                std::vector<ClipOverridePair> out;
                for (const auto& [original, over] : oc.GetOverrides()) out.push_back({original, over});
                return out;
              })
      .Method("ApplyOverrides", [](AnimatorOverrideController& oc, const std::vector<ClipOverridePair>& list) {
        // ApplyOverrides wants raw pointers. They are taken just for this call, while the script's
        // list still holds the handles.
        std::vector<std::pair<AnimationClip*, AnimationClip*>> pairs;
        for (const ClipOverridePair& p : list) pairs.emplace_back(p.Key.Get(), p.Value.Get());
        oc.ApplyOverrides(pairs);
      });

  // A snapshot from the moment the script asked: normalizedTime does not move on as the animator
  // steps, so code waiting for a state to end must fetch a new info each time.
  LuaClass<AnimatorStateInfo>(env, "AnimatorStateInfo", LuaKind::Value)
      .Method("IsName", &AnimatorStateInfo::IsName)
      .Method("IsTag", &AnimatorStateInfo::IsTag)
      .ReadOnlyField("normalizedTime", &AnimatorStateInfo::normalizedTime)
      .ReadOnlyField("length", &AnimatorStateInfo::length)
      .ReadOnlyField("speed", &AnimatorStateInfo::speed)
      .ReadOnlyField("loop", &AnimatorStateInfo::loop)
      .ReadOnlyField("fullPathHash", &AnimatorStateInfo::fullPathHash)
      .ReadOnlyField("shortNameHash", &AnimatorStateInfo::shortNameHash)
      .ReadOnlyField("tagHash", &AnimatorStateInfo::tagHash);

  // Describes how a parameter is declared, including its default, not its current value; GetFloat,
  // GetInteger and GetBool on the animator read that.
  LuaClass<AnimatorControllerParameter>(env, "AnimatorControllerParameter", LuaKind::Value)
      .ReadOnlyField("name", &AnimatorControllerParameter::name)
      .ReadOnlyField("nameHash", &AnimatorControllerParameter::nameHash)
      .Property("type", [](const AnimatorControllerParameter& p) { return static_cast<int>(p.type); })
      .ReadOnlyField("defaultFloat", &AnimatorControllerParameter::defaultFloat)
      .ReadOnlyField("defaultInt", &AnimatorControllerParameter::defaultInt)
      .ReadOnlyField("defaultBool", &AnimatorControllerParameter::defaultBool);

  // Negative infinity stands for "no start time given", which Animator detects with isfinite.
  // Play("Run") therefore leaves Run going when it is already current, while Play("Run", -1, 0)
  // starts it over. A layer of -1 searches the layers from 0 upwards.
  constexpr float kKeep = -std::numeric_limits<float>::infinity();
  using S = std::string;
  // Parameter calls come in pairs, by name and by hash from StringToHash, while CrossFade takes a
  // name and HasState a hash. GetBool also reads triggers. Update advances the animator in
  // addition to its frame step, and does nothing when called from inside one of this animator's
  // own events or behaviours.
  LuaClass<Animator>(env, "Animator")
      .Base<Component>()
      .Function("StringToHash", [](const S& name) { return Animator::StringToHash(name); })
      .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                [](Animator& a, RuntimeAnimatorController* c) { a.set_runtimeAnimatorController(c); })
      .Property("speed", &Animator::speed, &Animator::set_speed)
      .Property("cullingMode", [](const Animator& a) { return static_cast<int>(a.cullingMode()); },
                [](Animator& a, int mode) {
                  // The check comes before the cast, which would let an out-of-range integer
                  // through as a mode with no name.
                  if (mode < 0 || mode > 2) throw std::invalid_argument("Animator.cullingMode must be 0, 1 or 2");
                  a.set_cullingMode(static_cast<AnimatorCullingMode>(mode));
                })
      .Property("applyRootMotion", &Animator::applyRootMotion, &Animator::set_applyRootMotion)
      .Property("isInitialized", &Animator::isInitialized)
      .Property("layerCount", &Animator::layerCount)
      .Property("parameterCount", &Animator::parameterCount)
      .Property("parameters", &Animator::parameters)
      .Method("GetLayerName", &Animator::GetLayerName)
      .Method("SetTrigger", [](Animator& a, const S& n) { a.SetTrigger(n); })
      .Method("SetTrigger", [](Animator& a, int h) { a.SetTrigger(h); })
      .Method("ResetTrigger", [](Animator& a, const S& n) { a.ResetTrigger(n); })
      .Method("ResetTrigger", [](Animator& a, int h) { a.ResetTrigger(h); })
      .Method("SetBool", [](Animator& a, const S& n, bool v) { a.SetBool(n, v); })
      .Method("SetBool", [](Animator& a, int h, bool v) { a.SetBool(h, v); })
      .Method("GetBool", [](const Animator& a, const S& n) { return a.GetBool(n); })
      .Method("GetBool", [](const Animator& a, int h) { return a.GetBool(h); })
      .Method("SetInteger", [](Animator& a, const S& n, int v) { a.SetInteger(n, v); })
      .Method("SetInteger", [](Animator& a, int h, int v) { a.SetInteger(h, v); })
      .Method("GetInteger", [](const Animator& a, const S& n) { return a.GetInteger(n); })
      .Method("GetInteger", [](const Animator& a, int h) { return a.GetInteger(h); })
      .Method("SetFloat", [](Animator& a, const S& n, float v) { a.SetFloat(n, v); })
      .Method("SetFloat", [](Animator& a, int h, float v) { a.SetFloat(h, v); })
      .Method("GetFloat", [](const Animator& a, const S& n) { return a.GetFloat(n); })
      .Method("GetFloat", [](const Animator& a, int h) { return a.GetFloat(h); })
      .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
      .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo)
      .Method("IsInTransition", &Animator::IsInTransition)
      .Method("HasState", &Animator::HasState)
      .Method("Play", [](Animator& a, const S& n, int layer, float t) { a.Play(n, layer, t); }, LuaDefaults(-1, kKeep))
      .Method("Play", [](Animator& a, int h, int layer, float t) { a.Play(h, layer, t); }, LuaDefaults(-1, kKeep))
      .Method("CrossFadeInFixedTime",
              [](Animator& a, const S& n, float d, int layer, float offset) { a.CrossFadeInFixedTime(n, d, layer, offset); },
              LuaDefaults(-1, 0.0f))
      .Method("CrossFadeInFixedTime",
              [](Animator& a, int h, float d, int layer, float offset) { a.CrossFadeInFixedTime(h, d, layer, offset); },
              LuaDefaults(-1, 0.0f))
      .Method("CrossFade", [](Animator& a, const S& n, float d, int layer, float offset) { a.CrossFade(n, d, layer, offset); },
              LuaDefaults(-1, 0.0f))
      .Method("Update", [](Animator& a, float dt) { a.Step(dt); })
      .Method("Rebind", &Animator::Rebind);

  BindEnumTable(env, "WrapMode", {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}});
  // The setter runs first, as the argument, so `ok` is its verdict and a refused value raises an
  // error that names the property. The lambdas copy this helper because it is a local, gone by the
  // time a script assigns anything.
  auto finite = [](bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(std::string(what) + " must be a finite number");
  };
  // Bound without a constructor: scripts get a state from animation:GetState(name).
  LuaClass<LegacyAnimationState>(env, "AnimationState")
      .Property("name", &LegacyAnimationState::name)
      .Property("clip", &LegacyAnimationState::clip)
      .Property("enabled", &LegacyAnimationState::enabled, &LegacyAnimationState::set_enabled)
      .Property("time", &LegacyAnimationState::time, [finite](LegacyAnimationState& s, float v) { finite(s.set_time(v), "time"); })
      .Property("normalizedTime", &LegacyAnimationState::normalizedTime,
                [finite](LegacyAnimationState& s, float v) { finite(s.set_normalizedTime(v), "normalizedTime"); })
      .Property("speed", &LegacyAnimationState::speed, [finite](LegacyAnimationState& s, float v) { finite(s.set_speed(v), "speed"); })
      .Property("weight", &LegacyAnimationState::weight, [finite](LegacyAnimationState& s, float v) { finite(s.set_weight(v), "weight"); })
      .Property("length", &LegacyAnimationState::length)
      .Property("wrapMode", [](const LegacyAnimationState& s) { return static_cast<int>(s.wrapMode()); },
                [](LegacyAnimationState& s, int m) { s.set_wrapMode(CheckedWrapMode(m)); });
  // Play and Stop act on a named clip or, without a name, use the component's own overload.
  // CrossFade without a fade argument uses 0.3. wrapMode shares its check with AnimationState.
  LuaClass<Animation>(env, "Animation")
      .Base<Component>()
      .Property("clip", &Animation::clip, [](Animation& a, AnimationClip* c) { a.set_clip(c); })
      .Property("playAutomatically", &Animation::playAutomatically, &Animation::set_playAutomatically)
      .Property("wrapMode", [](const Animation& a) { return static_cast<int>(a.wrapMode()); },
                [](Animation& a, int m) { a.set_wrapMode(CheckedWrapMode(m)); })
      .Property("isPlaying", &Animation::isPlaying)
      .Method("Play", [](Animation& a) { return a.Play(); })
      .Method("Play", [](Animation& a, const S& name) { return a.Play(name); })
      .Method("CrossFade", [](Animation& a, const S& name, float fade) { a.CrossFade(name, fade); }, LuaDefaults(0.3f))
      .Method("Stop", [](Animation& a) { a.Stop(); })
      .Method("Stop", [](Animation& a, const S& name) { a.Stop(name); })
      .Method("Rewind", [](Animation& a, const S& name) { a.Rewind(name); })
      .Method("IsPlaying", [](const Animation& a, const S& name) { return a.IsPlaying(name); })
      .Method("AddClip", [](Animation& a, AnimationClip* c, const S& name) { return a.AddClip(c, name); })
      .Method("RemoveClip", [](Animation& a, const S& name) { a.RemoveClip(name); })
      .Method("GetClipCount", &Animation::GetClipCount)
      .Method("Sample", &Animation::Sample)
      // animation:GetState(name): the engine's animation[name].
      .Method("GetState", [](const Animation& a, const S& name) { return a.SharedState(name); });

  // Uses the same environment, so callers of BindAnimation need no second call for the skeleton
  // classes.
  BindSkeletonClasses(env);
}

}  // namespace fv::platform
