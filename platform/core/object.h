#pragma once
// Engine objects and weak handles.
//
// Every engine object (scene objects, components, assets) has an instance id that is never
// reused in the process, a name, and a destroyed state. Code that does not own an object
// holds a `Ref<T>`: once the object is destroyed the handle reads as null, so "the object
// still exists" is always a handle test, never a dangling pointer. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace fv::platform {

using InstanceId = std::int64_t;

class Object;
template <class T>
class Ref;

namespace detail {
// Shared by an object and every handle to it; cleared when the object is destroyed, so
// handles outlive the object safely. Never reused for another object.
struct ObjectAnchor {
  Object* object = nullptr;
};
}  // namespace detail

// The engine's hide flags (a bit set, engine numbering). Kept on every object; the
// hierarchy listing of development tools skips objects with `HideInHierarchy`.
enum class HideFlags : int {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(HideFlags set, HideFlags flag) { return (set & flag) == flag; }

class Object {
 public:
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Positive for objects made at run time, counting up from 1; never reused.
  InstanceId GetInstanceID() const { return m_InstanceId; }

  const std::string& name() const { return m_Name; }
  void set_name(std::string name) { m_Name = std::move(name); }

  HideFlags hideFlags() const { return m_HideFlags; }
  void set_hideFlags(HideFlags flags) { m_HideFlags = flags; }

  // True once `Destroy` was asked for (the object is still alive until the end of the frame).
  bool IsDestroyPending() const { return m_DestroyPending; }
  // True once the object really went away; every handle to it reads null from then on.
  bool IsDestroyed() const { return m_Destroyed; }

  // The anchor that weak handles share; cleared by `MarkDestroyed`.
  const std::shared_ptr<detail::ObjectAnchor>& Anchor() const { return m_Anchor; }

  // Destroys `object` at the end of the frame in which `delaySeconds` of scaled game time
  // have passed (0: the end of this frame). Until then it stays alive and findable. Asking
  // again keeps the earlier time. Null or already destroyed objects are ignored. Safe inside
  // any callback, including the object's own and another object's `OnDestroy`.
  static void Destroy(Object* object, float delaySeconds = 0.0f);
  template <class T>
  static void Destroy(const Ref<T>& object, float delaySeconds = 0.0f);

  // Destroys `object` now: its destroy callbacks run and its handles read null before this
  // returns. Memory still in use by a running callback is released after that callback.
  static void DestroyImmediate(Object* object);
  template <class T>
  static void DestroyImmediate(const Ref<T>& object);

  // The runtime calls this at the end of each frame: destroys the objects whose time came,
  // including those asked for by destroy callbacks during this pass.
  static void RunDeferredDestroys();
  // Forgets every pending destroy (runtime reset).
  static void ClearDeferredDestroys();

 protected:
  explicit Object(std::string name = {});
  // A copy is a new object (new id, new anchor, not destroyed) with the same name and flags.
  Object(const Object& other);

  // Does the real destruction, once. The base clears the handles; scene objects and
  // components also run their callbacks and leave their owner.
  virtual void DestroyNow();

  // Clears every handle to this object. Owners call it when the object really goes away
  // (end of frame for `Destroy`, at once for `DestroyImmediate`); the destructor calls it too.
  void MarkDestroyed();
  void SetDestroyPending(bool pending) { m_DestroyPending = pending; }

 private:
  InstanceId m_InstanceId;
  std::string m_Name;
  HideFlags m_HideFlags = HideFlags::None;
  bool m_DestroyPending = false;
  bool m_Destroyed = false;
  double m_DestroyAt = 0.0;  // scaled game time of a pending destroy
  std::shared_ptr<detail::ObjectAnchor> m_Anchor;
};

// Weak handle to an engine object. Reads as null after the object is destroyed. Copying is
// cheap (one shared control block per object). Comparison is by object identity.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* object)          // NOLINT(google-explicit-constructor)
      : m_Anchor(object ? object->Anchor() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
    requires std::is_convertible_v<U*, T*>
      : m_Anchor(other.m_Anchor) {
    // The anchor holds an Object*, so an upcast keeps the same anchor.
  }

  // The object, or nullptr once it is destroyed (or for an empty handle).
  T* Get() const {
    return m_Anchor && m_Anchor->object ? static_cast<T*>(m_Anchor->object) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // True when this handle was made from an object (alive or not).
  bool WasSet() const { return m_Anchor != nullptr; }

  template <class U>
  bool operator==(const Ref<U>& other) const {
    return m_Anchor == other.m_Anchor;
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  // A handle of a derived type, or empty when the object is not a `U`.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

 private:
  template <class U>
  friend class Ref;
  std::shared_ptr<detail::ObjectAnchor> m_Anchor;
};

template <class T>
void Object::Destroy(const Ref<T>& object, float delaySeconds) {
  Destroy(static_cast<Object*>(object.Get()), delaySeconds);
}

template <class T>
void Object::DestroyImmediate(const Ref<T>& object) {
  DestroyImmediate(static_cast<Object*>(object.Get()));
}

}  // namespace fv::platform
