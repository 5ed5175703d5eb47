#pragma once
// Internals shared by scene objects, components, routines and the runtime: the list of all
// components in creation order, the callback scope and the graveyard. Not for other layers.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace fv::platform {
class Component;
class SceneObject;
}  // namespace fv::platform

namespace fv::platform::detail {

// While any scope is open, objects destroyed at once keep their memory (in the graveyard)
// until the outermost scope closes, so a callback whose object went away can still return
// through its own code. Every engine callback runs inside a scope.
class CallbackScope {
 public:
  CallbackScope();
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
};

class Lifecycle {
 public:
  // Frees `object` now, or when the outermost callback scope closes.
  static void Bury(std::unique_ptr<Object> object);

  static void Register(Component* component);
  static void Unregister(Component* component);

  // Waking and stopping one component (the checks of its state are inside).
  static void Activate(Component* component);
  static void Deactivate(Component* component);

  // Frame passes over every component, in creation order.
  static void RunFixedUpdate();
  static void RunStart();
  static void RunUpdate();
  static void RunLateUpdate();
  enum class AppEvent { Pause, Resume, Focus, Blur, Quit };
  static void Broadcast(AppEvent event);

  // Registered components (live or not).
  static std::size_t ComponentCount();

  // Bits kept next to each component in the per-frame list, so that passes skip components
  // without touching them.
  enum SlotBits : unsigned char { kRunning = 1, kNoUpdate = 2, kNoLateUpdate = 4, kNoFixedUpdate = 8 };
  static void MarkMissing(Component* component, SlotBits bit);
  // Sets kRunning from the component's live and started state.
  static void Sync(Component* component);

  // Calls one callback of `component`, writing an exception line if it throws.
  template <class F>
  static void Call(Component* component, std::string_view callback, F&& f);
  static void LogCallbackException(Component* component, std::string_view callback);

 private:
  static void Compact();
};

template <class F>
[[gnu::always_inline]] inline void Lifecycle::Call(Component* component, std::string_view callback, F&& f) {
  try {
    f();
  } catch (...) {
    LogCallbackException(component, callback);
  }
}

}  // namespace fv::platform::detail
