#pragma once
// Animator utilities for scripts and the world's components: triggers with a completion
// callback, clip lengths and parameter setters (`AnimatorExtension`), and the two components
// that clips' animation events call by name (`AnimatorListener`, `AnimationEventHandler`).
//
// A target is a scene object or a component (its object); anything else, or a destroyed
// object, is missing.
//
// How a `Trigger` wait ends: each frame takes the frame's time off a 5 s time-out; a layer
// whose current state carries the trigger's name as its tag restarts the 5 s, and ends the
// wait as soon as it reaches normalized time 1 (a non-looping one on a non-interface
// animator is then disabled); once every tagged state has been left, the wait ends too. A
// destroyed animator ends it without the callback. A non-interface animator is one with no
// rectangle transform on its object or any ancestor, judged when the wait starts.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/ui/event_list.h"

namespace fv::platform {
class Animator;
class LuaEnv;
class Object;
class SceneObject;
}  // namespace fv::platform

namespace fv::ZOvarov {

class AnimatorExtension {
 public:
  // Enables the first animator of the object's hierarchy, resets `resetTrigger` (when not
  // null) and sets `name`. A completely culled animator animates always for 10 s of scaled
  // time (a wait on the engine's host component), then goes back to complete culling when
  // it is a non-interface animator.
  static void SetTrigger(platform::Object* target, std::string_view name,
                         std::optional<std::string_view> resetTrigger);
  // `Trigger` on the first animator of the object's hierarchy, or with `recursively` on each
  // of them, `callback` once after the last. Missing target, name or animators write an error
  // line ending in `stackTrace` and call back at once. A null callback is never called.
  static void CallbackTrigger(platform::Object* target, std::string_view name, platform::ACTION callback,
                              bool recursively, std::string_view stackTrace);
  // Fires `name` on `animator` and calls back when the tagged state is done (see above). An
  // animator without that trigger parameter calls back at once.
  static void Trigger(platform::Animator* animator, std::string_view name, platform::ACTION callback);
  // Seconds of the first clip named `clip` of the controller of the object's own animator,
  // else the first in its descendants; 0 when anything is missing.
  static float GetClipLength(platform::Object* target, std::string_view clip);
  // On the animator of the target's own object; nothing when either is missing.
  static void SetInt(platform::Object* target, std::string_view name, int value);
  static void SetFloat(platform::Object* target, std::string_view name, float value);
  static void SetBoolean(platform::Object* target, std::string_view name, bool value);
  static void EnableApplyRootMotion(platform::Object* target, bool enable);
  // Disables the object's own animator.
  static void Stop(platform::SceneObject* go);
  static bool IsAnimatorStateName(platform::Animator* animator, std::optional<std::string_view> stateName, int layer);
  static float GetAnimatorDefaultTransitionTime(platform::Animator* animator);

  static void Bind(platform::LuaEnv& env);

  // The resolved object of a target, or null.
  static platform::SceneObject* Resolve(platform::Object* target);
  // No rectangle transform on the object or above it.
  static bool IsNonInterface(const platform::SceneObject& go);
};

}  // namespace fv::ZOvarov

namespace fv {

// The two persistent events of `AnimatorListener`: content's calls plus script listeners.
using AnimatorEvent = platform::EventList<std::string>;
using AnimatorEndEvent = platform::EventList<>;

// Relays the clip events "SendEvent" (with its text) and "EndEvent" to its two events.
// Content fields: "onAnimatorEvent" and "onAnimatorEndEvent" (persistent calls).
class AnimatorListener : public platform::Component {
 public:
  AnimatorListener() = default;
  AnimatorListener(const AnimatorListener& other);

  const std::shared_ptr<AnimatorEvent>& onAnimatorEvent() const { return m_AnimatorEvent; }
  const std::shared_ptr<AnimatorEndEvent>& onAnimatorEndEvent() const { return m_AnimatorEndEvent; }
  void SendEvent(const std::string& eventName);
  void EndEvent();

  bool OnMessage(std::string_view method, std::string_view text) override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<AnimatorListener>(); }

 private:
  std::shared_ptr<AnimatorEvent> m_AnimatorEvent = std::make_shared<AnimatorEvent>();
  std::shared_ptr<AnimatorEndEvent> m_AnimatorEndEvent = std::make_shared<AnimatorEndEvent>();
};

}  // namespace fv

namespace fv::CorvinaGame {

// Keeps a start and a complete callback for clips that call "OnAnimationStart" and
// "OnAnimationComplete"; they stay set after they ran. No content fields.
class AnimationEventHandler : public platform::Component {
 public:
  void SetCompleteCallback(platform::ACTION callback) { completeHandler = std::move(callback); }
  void SetStartCallback(platform::ACTION callback) { startHandler = std::move(callback); }
  void OnAnimationComplete() {
    if (completeHandler) completeHandler();
  }
  void OnAnimationStart() {
    if (startHandler) startHandler();
  }
  bool OnMessage(std::string_view method, std::string_view text) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<AnimationEventHandler>(); }

  platform::ACTION completeHandler;
  platform::ACTION startHandler;
};

}  // namespace fv::CorvinaGame
