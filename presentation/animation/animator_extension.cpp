/*
 * Drives animators on behalf of scripts and tells callers when a triggered state has ended. The
 * static calls first turn a target into a scene object, then look for an animator on it or below
 * it. `CallbackTrigger` passes on to `Trigger`, which fires the parameter and starts a wait whose
 * `TriggerWait` record is polled with `Done` and closed with `Finish`. Because waits outlive the
 * call that began them, they hold animators by `Ref` and check them again on use. The two
 * component classes work the other way round: clip events reach them by name through `OnMessage`,
 * and they pass these on to listeners or callbacks.
 */
#include "presentation/animation/animator_extension.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine_system.h"
#include "engine/tasks/delay_to_invoke.h"
#include "platform/animation/animator.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv::ZOvarov {

using platform::ACTION;
using platform::Animator;
using platform::AnimatorCullingMode;
using platform::Console;
using platform::Object;
using platform::SceneObject;

namespace {

// Seconds a wait may go on without seeing its tagged state; seeing it refills the whole amount.
constexpr float kTriggerTimeOut = 5.0f;
constexpr float kCullingSwitchSeconds = 10.0f;

// Both checks are needed: a pointer that is not null can still lead to an object already marked as
// destroyed.
bool Alive(const Object* o) { return o != nullptr && !o->IsDestroyed(); }

void Call(const ACTION& callback) {
  if (callback) callback();
}

// The engine's host component runs the culling switch; without an engine context the
// hidden delay component does, so the switch still comes back.
platform::Component* WaitHost() {
  if (EngineSystem* engine = EngineSystem::Instance()) {
    // A host that is destroyed or not attached to an object is passed over, and the fallback below
    // is used.
    if (platform::Component* host = engine->Delay(); Alive(host) && host->attached()) return host;
  }
  return DelayToInvoke::Instance();
}

// What one `Trigger` wait keeps between frames.
struct TriggerWait {
  // A `Ref` and not a bare pointer, since the animator may be destroyed between two polls.
  platform::Ref<Animator> animator;
  ACTION callback;
  std::string name;
  bool nonInterface = false;
  float time_out = kTriggerTimeOut;
  bool stateIn = false;

  // Polled until it returns true. It has side effects (it uses up the time-out and may disable the
  // animator), so it must run once per frame and not be called just to look at the state. If no
  // tagged state is ever seen, the wait ends once more than 5 s of frame time have gone by.
  bool Done() {
    time_out -= platform::Time::deltaTime();
    Animator* a = animator.Get();
    if (time_out < 0 || !Alive(a)) return true;
    bool stillPlaying = false;
    for (int layer = 0; layer < a->layerCount(); ++layer) {
      const platform::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(layer);
      if (!info.IsTag(name)) continue;
      stateIn = true;
      // Refilled on each poll that sees the state, so a 12 s clip does not run into the 5 s limit.
      time_out = kTriggerTimeOut;
      // Normalized time counts whole passes, so 1.0 is the end of the first one. A looping state
      // therefore also ends the wait after one pass, but its animator stays enabled and goes on
      // looping.
      if (info.normalizedTime >= 1.0f) {
        if (nonInterface && !info.loop) a->set_enabled(false);
        return true;
      }
      stillPlaying = true;
    }
    // Before the tagged state has been entered, the animator may still be in a transition, so the
    // wait goes on. Once `stateIn` is set and no layer shows the tag any more, the state was left
    // early and the wait is over.
    return !stillPlaying && stateIn;
  }

  void Finish() const {
    Animator* a = animator.Get();
    if (!Alive(a)) return;
    // Culling is put back before the callback runs. A callback that triggers the same animator
    // again switches it to always animate, and the reverse order would undo that.
    if (nonInterface) a->set_cullingMode(AnimatorCullingMode::CullCompletely);
    Call(callback);
  }
};

// The type counts as well as the name: a bool parameter called "open" does not make "open" a
// trigger.
bool HasTriggerParameter(const Animator& animator, std::string_view name) {
  for (int i = 0; i < animator.parameterCount(); ++i) {
    const platform::AnimatorControllerParameter* p = animator.GetParameter(i);
    if (p && p->type == platform::AnimatorControllerParameterType::Trigger && p->name == name) return true;
  }
  return false;
}

// An override controller lets a trigger through only when it has a clip for it ("idle" is
// let through by any entry at all).
bool OverrideLetsThrough(const platform::AnimatorOverrideController& ctrl, std::string_view name) {
  // An entry without a replacement clip does not count. With overrides for "walk" and "run" only,
  // "jump" is held back, while "idle" passes because the entry count is 2.
  for (const auto& [original, replacement] : ctrl.GetOverrides()) {
    if (original && original->name() == name && replacement) return true;
  }
  return name == "idle" && ctrl.overridesCount() > 0;
}

// Looks at the target's own object only, unlike the trigger functions, which also search below it.
Animator* OwnAnimator(Object* target) {
  SceneObject* go = AnimatorExtension::Resolve(target);
  return go ? go->GetComponent<Animator>() : nullptr;
}

}  // namespace

SceneObject* AnimatorExtension::Resolve(Object* target) {
  if (!Alive(target)) return nullptr;
  if (auto* go = dynamic_cast<SceneObject*>(target)) return go;
  if (auto* c = dynamic_cast<platform::Component*>(target)) {
    // `attached` is tested first because a component without an object has none for `sceneObject`
    // to refer to.
    if (c->attached() && Alive(&c->sceneObject())) return &c->sceneObject();
  }
  return nullptr;
}

bool AnimatorExtension::IsNonInterface(const SceneObject& go) {
  // Starts at the object itself and climbs to the root, so a plain object placed anywhere under a
  // rectangle transform still counts as interface.
  for (const SceneObject* o = &go; o != nullptr; o = o->parent()) {
    if (dynamic_cast<const platform::RectTransform*>(&o->transform())) return false;
  }
  return true;
}

void AnimatorExtension::SetTrigger(Object* target, std::string_view name,
                                   std::optional<std::string_view> resetTrigger) {
  SceneObject* go = Resolve(target);
  if (!go) return;
  Animator* animator = go->GetComponentInChildren<Animator>();
  if (!animator) {
    Console::Warning("no Animator component attached to object:" + go->name());
    return;
  }
  // The animator may have been disabled by `Stop` or at the end of an earlier wait, and would not
  // play the trigger in that state.
  animator->set_enabled(true);
  // Reset comes before set, so that passing the same name for both still leaves the trigger set.
  if (resetTrigger) animator->ResetTrigger(*resetTrigger);
  animator->SetTrigger(name);
  // Only a completely culled animator needs the temporary switch. A second call within the 10 s
  // finds it already on `AlwaysAnimate` and returns here, so the period is not extended: with
  // triggers at 0 s and 8 s, culling comes back at 10 s.
  if (animator->cullingMode() != AnimatorCullingMode::CullCompletely) return;
  animator->set_cullingMode(AnimatorCullingMode::AlwaysAnimate);
  // Judged now and captured, so moving the object to another parent during the 10 s does not
  // change the outcome. For an interface animator the delayed call does nothing, and it stays on
  // `AlwaysAnimate`.
  const bool nonInterface = IsNonInterface(animator->sceneObject());
  platform::Ref<Animator> held(animator);
  WaitHost()->StartCoroutine(DelayToInvoke::DelayToInvokeDo(
      [held, nonInterface] {
        Animator* a = held.Get();
        if (Alive(a) && nonInterface) a->set_cullingMode(AnimatorCullingMode::CullCompletely);
      },
      kCullingSwitchSeconds));
}

void AnimatorExtension::CallbackTrigger(Object* target, std::string_view name, ACTION callback, bool recursively,
                                        std::string_view stackTrace) {
  SceneObject* go = Resolve(target);
  if (!go) {
    Console::Error("Target is NULL!\n" + std::string(stackTrace));
    // The error paths call back too, so that a script waiting for the animation can carry on.
    Call(callback);
    return;
  }
  if (name.empty()) {
    Console::Error("Trigger name is NULL or Empty in SceneObject:" + go->name() + "\n" + std::string(stackTrace));
    Call(callback);
    return;
  }
  if (recursively) {
    const std::vector<Animator*> animators = go->GetComponentsInChildren<Animator>();
    if (animators.empty()) {
      Console::Error("Animator list found in hierarchy is empty in SceneObject:" + go->name() + "\n" +
                     std::string(stackTrace));
      Call(callback);
      return;
    }
    // The count is shared by all copies of `countdown` and must be complete before the first
    // `Trigger`, which calls back at once for an animator lacking the parameter. With three
    // animators of which one lacks it, the count goes 3, 2 during the loop and reaches 0 when both
    // waits have finished.
    auto left = std::make_shared<int>(static_cast<int>(animators.size()));
    const ACTION countdown([left, callback] {
      // Once the count is at zero, further calls are ignored, so `callback` runs at most once.
      if (*left <= 0) return;
      if (--*left == 0) Call(callback);
    });
    std::vector<platform::Ref<Animator>> held(animators.begin(), animators.end());
    for (const platform::Ref<Animator>& a : held) {
      // A callback may destroy the animators not yet triggered; they then never count down.
      if (Alive(a.Get())) Trigger(a.Get(), name, countdown);
    }
    return;
  }
  if (Animator* animator = go->GetComponentInChildren<Animator>()) {
    Trigger(animator, name, std::move(callback));
    return;
  }
  Console::Error("Animator found in hierarchy is NULL in SceneObject:" + go->name() + "\n" + std::string(stackTrace));
  Call(callback);
}

void AnimatorExtension::Trigger(Animator* animator, std::string_view name, ACTION callback) {
  // Without the parameter no tagged state could be expected to start, so there is nothing to wait
  // for.
  if (!Alive(animator) || !HasTriggerParameter(*animator, name)) {
    Call(callback);
    return;
  }
  animator->set_enabled(true);
  animator->set_cullingMode(AnimatorCullingMode::AlwaysAnimate);
  const auto* ctrl = dynamic_cast<const platform::AnimatorOverrideController*>(animator->runtimeAnimatorController());
  // When the override controller holds the trigger back, the wait below is started all the same.
  // Unless a state with that tag is playing anyway, it then ends by the time-out, and the callback
  // comes about 5 s later.
  if (!ctrl || OverrideLetsThrough(*ctrl, name)) animator->SetTrigger(name);

  // Shared by the two functions below, because `Finish` must work on the same record that `Done`
  // has been updating. The name is copied into it, as the caller's view may be gone by the next
  // frame.
  auto wait = std::make_shared<TriggerWait>();
  wait->animator = animator;
  wait->callback = std::move(callback);
  wait->name = std::string(name);
  wait->nonInterface = IsNonInterface(animator->sceneObject());
  // The first argument is what runs at the end, the second the condition that is polled.
  DelayToInvoke::Instance()->StartWaitUntill([wait] { wait->Finish(); }, [wait] { return wait->Done(); });
}

float AnimatorExtension::GetClipLength(Object* target, std::string_view clip) {
  SceneObject* go = Resolve(target);
  if (!go || clip.empty()) return 0.0f;
  Animator* animator = go->GetComponent<Animator>();
  // Descendants are searched only when the object has no animator of its own. If it has one whose
  // controller lacks the clip, the result is 0 even though a child might have it.
  if (!animator) animator = go->GetComponentInChildren<Animator>();
  if (!animator || !animator->runtimeAnimatorController()) return 0.0f;
  for (const platform::AnimationClip* c : animator->runtimeAnimatorController()->animationClips()) {
    if (c && c->name() == clip) return c->length();
  }
  return 0.0f;
}

void AnimatorExtension::SetInt(Object* target, std::string_view name, int value) {
  if (Animator* a = OwnAnimator(target)) a->SetInteger(name, value);
}

void AnimatorExtension::SetFloat(Object* target, std::string_view name, float value) {
  if (Animator* a = OwnAnimator(target)) a->SetFloat(name, value);
}

void AnimatorExtension::SetBoolean(Object* target, std::string_view name, bool value) {
  if (Animator* a = OwnAnimator(target)) a->SetBool(name, value);
}

void AnimatorExtension::EnableApplyRootMotion(Object* target, bool enable) {
  if (Animator* a = OwnAnimator(target)) a->set_applyRootMotion(enable);
}

void AnimatorExtension::Stop(SceneObject* go) {
  if (Animator* a = OwnAnimator(go)) a->set_enabled(false);
}

bool AnimatorExtension::IsAnimatorStateName(Animator* animator, std::optional<std::string_view> stateName,
                                            int layer) {
  // The layer is checked against the animator's count before it is used: with two layers, 0 and 1
  // are accepted, while -1 and 2 give false.
  if (!Alive(animator) || !stateName || layer < 0 || layer >= animator->layerCount()) return false;
  return animator->GetCurrentAnimatorStateInfo(layer).IsName(*stateName);
}

float AnimatorExtension::GetAnimatorDefaultTransitionTime(Animator*) { return 0.25f; }

void AnimatorExtension::Bind(platform::LuaEnv& env) {
  using OptText = std::optional<std::string>;
  // Keeps null apart from empty text. The view points into `t`, so it may be used only while that
  // argument lives, which covers the calls below.
  const auto view = [](const OptText& t) { return t ? std::optional<std::string_view>(*t) : std::nullopt; };
  platform::LuaClass<AnimatorExtension>(env, "ZOvarov.AnimatorExtension")
      .Function("SetTrigger",
                [view](Object* target, const OptText& name, const OptText& resetTrigger) {
                  // A null name becomes empty text, but a null `resetTrigger` stays null, so that
                  // nothing is reset.
                  SetTrigger(target, name.value_or(""), view(resetTrigger));
                },
                platform::LuaDefaults(OptText()))
      .Function("CallbackTrigger",
                [](Object* target, const OptText& name, ACTION callback, bool recursively, const OptText& stackTrace) {
                  // The temporary strings made by `value_or` last until this call returns.
                  // `Trigger` makes its own copy of the name for the wait that follows.
                  CallbackTrigger(target, name.value_or(""), std::move(callback), recursively,
                                  stackTrace.value_or(""));
                },
                platform::LuaDefaults(false, OptText()))
      .Function("GetClipLength",
                [](Object* target, const OptText& clip) { return GetClipLength(target, clip.value_or("")); })
      .Function("SetInt", [](Object* target, const std::string& name, int value) { SetInt(target, name, value); })
      .Function("SetFloat",
                [](Object* target, const std::string& name, float value) { SetFloat(target, name, value); })
      .Function("SetBoolean",
                [](Object* target, const std::string& name, bool value) { SetBoolean(target, name, value); })
      .Function("EnableApplyRootMotion", &EnableApplyRootMotion)
      .Function("Stop", &Stop)
      .Function("IsAnimatorStateName",
                [view](Animator* animator, const OptText& stateName, int layer) {
                  return IsAnimatorStateName(animator, view(stateName), layer);
                })
      .Function("GetAnimatorDefaultTransitionTime", &GetAnimatorDefaultTransitionTime);

  platform::LuaClass<AnimatorListener>(env, "AnimatorListener")
      .Base<platform::Component>()
      .Property("onAnimatorEvent", &AnimatorListener::onAnimatorEvent)
      .Property("onAnimatorEndEvent", &AnimatorListener::onAnimatorEndEvent)
      .Method("SendEvent", &AnimatorListener::SendEvent)
      .Method("EndEvent", &AnimatorListener::EndEvent);

  using CorvinaGame::AnimationEventHandler;
  platform::LuaClass<AnimationEventHandler>(env, "CorvinaGame.AnimationEventHandler")
      .Base<platform::Component>()
      .Method("SetCompleteCallback", &AnimationEventHandler::SetCompleteCallback)
      .Method("SetStartCallback", &AnimationEventHandler::SetStartCallback)
      .Method("OnAnimationComplete", &AnimationEventHandler::OnAnimationComplete)
      .Method("OnAnimationStart", &AnimationEventHandler::OnAnimationStart);
}

}  // namespace fv::ZOvarov

namespace fv {

// New event objects are made instead of copying the shared pointers; otherwise a listener added to
// the copy would also fire for the original.
AnimatorListener::AnimatorListener(const AnimatorListener& other)
    : Component(other),
      m_AnimatorEvent(std::make_shared<AnimatorEvent>()),
      m_AnimatorEndEvent(std::make_shared<AnimatorEndEvent>()) {
  // A copy takes content's calls, not the listeners scripts added to the original.
  m_AnimatorEvent->persistentCalls() = other.m_AnimatorEvent->persistentCalls();
  m_AnimatorEndEvent->persistentCalls() = other.m_AnimatorEndEvent->persistentCalls();
}

void AnimatorListener::SendEvent(const std::string& eventName) { m_AnimatorEvent->Invoke(eventName); }

void AnimatorListener::EndEvent() { m_AnimatorEndEvent->Invoke(); }

// The result tells whether the name was one of this component's events. Only "SendEvent" uses the
// text.
bool AnimatorListener::OnMessage(std::string_view method, std::string_view text) {
  if (method == "SendEvent") {
    SendEvent(std::string(text));
    return true;
  }
  if (method == "EndEvent") {
    EndEvent();
    return true;
  }
  return false;
}

// A field that is absent leaves its event's calls as they are. The fields are read in turn, so
// when the second fails, the first has already been applied.
bool AnimatorListener::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!platform::CheckFieldNames(fields, {"onAnimatorEvent", "onAnimatorEndEvent"}, "AnimatorListener", error)) {
    return false;
  }
  if (auto it = fields.find("onAnimatorEvent"); it != fields.end()) {
    if (!platform::ReadPersistentCalls(*it, "AnimatorListener.onAnimatorEvent", m_AnimatorEvent->persistentCalls(),
                                       error)) {
      return false;
    }
  }
  if (auto it = fields.find("onAnimatorEndEvent"); it != fields.end()) {
    if (!platform::ReadPersistentCalls(*it, "AnimatorListener.onAnimatorEndEvent",
                                       m_AnimatorEndEvent->persistentCalls(), error)) {
      return false;
    }
  }
  return true;
}

}  // namespace fv

namespace fv::CorvinaGame {

// A known name counts as handled even when no callback is set for it.
bool AnimationEventHandler::OnMessage(std::string_view method, std::string_view) {
  if (method == "OnAnimationComplete") {
    OnAnimationComplete();
    return true;
  }
  if (method == "OnAnimationStart") {
    OnAnimationStart();
    return true;
  }
  return false;
}

}  // namespace fv::CorvinaGame
