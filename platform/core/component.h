#pragma once
// Components: the behaviour attached to scene objects, with the engine's lifecycle.
//
// Lifecycle (all on the main thread):
// - `Awake` runs once, inside `AddComponent` when the object is active in the hierarchy,
//   otherwise when the object first becomes active. `OnEnable` follows at once when the
//   component is enabled, and again each time it or its object turns back on.
// - `Start` runs once, in the frame's start pass, before the component's first `Update`
//   (and before its first `FixedUpdate`); a component that is off waits until it is on.
// - Each frame: `FixedUpdate` per fixed step, `Update`, `LateUpdate`, for components that
//   are enabled on active objects, in creation order. Nothing else may rely on an order
//   between components.
// - `OnDisable` runs when the component or its object turns off and before `OnDestroy`.
//   Inside it, `enabled()` reads false after `set_enabled(false)` but true when the object
//   was deactivated or is being destroyed.
// - `OnDestroy` runs once when the component (or its object) is destroyed, if `Awake` ran.
// - Application events (`OnApplicationPause`, `OnApplicationFocus`, `OnApplicationQuit`)
//   reach components that are enabled on active objects.
// A callback that throws is written to the console as an exception line and the frame goes
// on. Destroying any object from inside any callback is safe.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/reference_fields.h"
#include "platform/core/routine.h"

namespace fv::platform {

class SceneObject;
class Transform;
namespace detail {
class Lifecycle;
}

class Component : public Object {
 public:
  ~Component() override;

  // Components come from blocks of their own, kept per size class apart from other heap
  // objects, so the components a frame pass calls sit next to each other. Ownership is as
  // for any heap object (`std::unique_ptr<Component>`, `delete`). Any thread.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept;

  // The object this component is attached to (always set for an attached component).
  SceneObject& sceneObject() const { return *m_Owner; }
  // False for a component made by a factory and not attached yet.
  bool attached() const { return m_Owner != nullptr; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return m_Enabled; }
  // Turns the component on or off; runs `OnEnable` / `OnDisable` when that changes whether it
  // is live (enabled on an active object). Routines keep running while it is off.
  void set_enabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts `routine` on this component: its first step runs now, up to its first wait; it
  // stops when the object is deactivated or destroyed. On an inactive object nothing starts
  // (an error line is written) and an empty handle comes back.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& coroutine);
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;

  // The delayed call by name: once `seconds` of scaled game time have passed (0 or less:
  // the next frame), `OnMessage(method, {})` runs on this component, enabled or not, unless
  // it was destroyed or the call was cancelled. Each call schedules one more.
  void Invoke(std::string method, float seconds);
  // Drops every pending call of this component, or those of one method.
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view method) const;

  // A named message (see `SceneObject::SendMessage`). Returns true when this component
  // handled `method`; the default handles nothing.
  virtual bool OnMessage(std::string_view method, std::string_view text);

  // A copy for `SceneObject::Instantiate`: a new, unattached component with this one's
  // settings. Components that can be copied return `CloneAs<TheirType>()`; the default
  // returns null and such a component is left out of copies (with a warning).
  virtual std::unique_ptr<Component> Clone() const;

  // Lists the handles this component keeps to scene objects and components, so a copy can
  // point them at its own objects (reference_fields.h shows how a class lists them). An
  // override calls its base class's first. The default lists none.
  virtual void VisitReferences(ReferenceVisitor& fields) { (void)fields; }

 protected:
  Component();
  // Copies the settings (enabled); the copy is a new, unattached object.
  Component(const Component& other);

  template <class T>
  std::unique_ptr<Component> CloneAs() const {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions of these three do nothing and tell the frame passes to skip this
  // component from then on (so a component pays only for the callbacks it has); an override
  // should not call them.
  virtual void Update();
  virtual void LateUpdate();
  virtual void FixedUpdate();
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  void DestroyNow() override;

 private:
  friend class SceneObject;
  friend class detail::Lifecycle;
  friend class Routines;

  SceneObject* m_Owner = nullptr;
  std::size_t m_Slot = static_cast<std::size_t>(-1);  // index in the list of all components
  detail::RoutineEntry* m_Routines = nullptr;  // routines started here and still running
  bool m_Enabled = true;
  bool m_Awake = false;         // Awake ran
  bool m_Live = false;          // OnEnable ran and OnDisable has not since
  bool m_Started = false;       // Start ran
  bool m_Destroying = false;    // destruction began (callbacks of the destroy are running)
};

}  // namespace fv::platform

#include "platform/core/scene_object.h"

namespace fv::platform {
template <class T>
T* Component::GetComponent() const {
  return m_Owner->GetComponent<T>();
}
}  // namespace fv::platform
