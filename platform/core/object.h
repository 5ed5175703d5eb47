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
#include <utility>

namespace fv::platform {

using InstanceId = std::int64_t;

class Object;

namespace detail {
// Shared by an object and every handle to it; cleared when the object is destroyed, so
// handles outlive the object safely. Never reused for another object.
struct ObjectAnchor {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Positive for objects made at run time, counting up from 1; never reused.
  InstanceId GetInstanceID() const { return m_InstanceId; }

  const std::string& name() const { return m_Name; }
  void set_name(std::string name) { m_Name = std::move(name); }

  // True once `Destroy` was asked for (the object is still alive until the end of the frame).
  bool IsDestroyPending() const { return m_DestroyPending; }

  // The anchor that weak handles share; cleared by `MarkDestroyed`.
  const std::shared_ptr<detail::ObjectAnchor>& Anchor() const { return m_Anchor; }

 protected:
  explicit Object(std::string name = {});

  // Clears every handle to this object. Owners call it when the object really goes away
  // (end of frame for `Destroy`, at once for `DestroyImmediate`); the destructor calls it too.
  void MarkDestroyed();
  void SetDestroyPending(bool pending) { m_DestroyPending = pending; }

 private:
  InstanceId m_InstanceId;
  std::string m_Name;
  bool m_DestroyPending = false;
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

}  // namespace fv::platform
