#pragma once
// Scene objects: the nodes of a scene's hierarchy, each carrying components.
//
// A root object belongs to a scene (the scene owns it); a child belongs to its parent. The
// hierarchy (parent and ordered children) lives here; `Transform` reads it. An object is
// active in the hierarchy when it and all its parents are active. Objects marked with
// `DontDestroyOnLoad` move to a scene of their own that single scene loads never unload.
// Main thread only; hold `Ref<SceneObject>` across frames, not raw pointers.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace fv::platform {

class Component;
class Scene;
class SceneManager;
class Transform;
namespace detail {
class Lifecycle;
}

class SceneObject final : public Object {
 public:
  // Makes an active root object in the scene being built (inside a scene builder), else in
  // the active scene. The scene owns it; the pointer stays valid until it is destroyed.
  static SceneObject* Create(std::string name = "New Game Object");

  // A deep copy of `original` with its children and components (each copied through
  // `Component::Clone`), named like the original with "(Clone)" appended. It goes under
  // `parent`, or to the root of the scene being built or the active scene. Components of the
  // copy wake (Awake, OnEnable) once the whole copy is built. Null for a destroyed original.
  static SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

  // The first object active in the hierarchy with this name, searching every loaded scene's
  // roots in order, depth first. A name with "/" is a path from a root ("a/b": the child
  // "b" of a root "a"; a leading "/" is allowed). Null when none.
  static SceneObject* Find(std::string_view nameOrPath);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);
  // The first component of type `T` in the loaded scenes (same order as `Find`), on active
  // objects unless `includeInactive`; and all of them.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
  // Calls `visit(object, context)` for each object of the loaded scenes in `Find` order
  // (inactive ones too when asked) until it returns true.
  static void VisitAll(bool includeInactive, bool (*visit)(SceneObject* object, void* context), void* context);

  // Keeps a root object (or a component's root object) across single scene loads. A child
  // object is refused with a warning.
  static void DontDestroyOnLoad(Object* object);

  ~SceneObject() override;

  const std::string& tag() const { return m_Tag; }
  void set_tag(std::string tag) { m_Tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_Tag == tag; }

  // 0..31; other values are refused with an error line.
  int layer() const { return m_Layer; }
  void set_layer(int layer);

  bool activeSelf() const { return m_ActiveSelf; }
  bool activeInHierarchy() const { return m_ActiveInHierarchy; }
  void SetActive(bool active);

  // The parent, or null for a root object.
  SceneObject* parent() const { return m_Parent; }
  // Moves this object under `parent` (null: to the root of its scene, or of `parent`'s
  // scene when it has one), as the last child. Local position, rotation and scale are kept.
  // Returns false (with an error line) when `parent` is this object or one of its children.
  bool SetParent(SceneObject* parent);
  std::size_t childCount() const { return m_Children.size(); }
  SceneObject* GetChild(std::size_t index) const;
  // Position among the siblings (among the scene's roots for a root object).
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // The topmost parent (this object for a root).
  SceneObject* root();
  // The object at `path` below this one ("a/b/c": names of children, grandchildren, ...),
  // active or not. Null when a step is missing or the path has an empty step.
  SceneObject* FindChild(std::string_view path) const;
  // "/root/child/..." down to this object.
  std::string GetPath() const;
  // The scene this object (its root) belongs to.
  Scene* scene() const;

  // The object's transform (its first component, made with it).
  Transform& transform() const { return *m_Transform; }

  // Adds a component of type `T` built from `args`; see component.h for the callbacks run
  // inside. Null when the object is being destroyed, or when the component destroyed itself
  // inside `Awake`.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(!std::is_same_v<T, Transform>, "every scene object has its one transform");
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
  }
  // Attaches a component made elsewhere (component factories). Same rules as above.
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Searches this object, then its children depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Searches this object, then its parents.
  template <class T>
  T* GetComponentInParent() const;
  std::size_t componentCount() const { return m_Components.size(); }
  Component* GetComponentAt(std::size_t index) const { return m_Components[index].get(); }

  // Calls `OnMessage(method, text)` on each enabled component of this object while it is
  // active in the hierarchy. Returns true when some component handled it.
  bool SendMessage(std::string_view method, std::string_view text = {});

 protected:
  void DestroyNow() override;

 private:
  friend class Component;
  friend class Scene;
  friend class SceneManager;
  friend class detail::Lifecycle;

  explicit SceneObject(std::string name);

  // Ownership moves: takes this object out of its parent or scene.
  std::unique_ptr<SceneObject> Detach();
  void AttachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self);
  std::vector<std::unique_ptr<SceneObject>>& SiblingList() const;
  // Recomputes active-in-hierarchy below this object and runs the callbacks it implies.
  void RefreshActive();
  void CollectSubtree(std::vector<SceneObject*>& out);
  static SceneObject* FindIn(SceneObject* object, std::string_view name);
  static SceneObject* Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent);

  std::string m_Tag = "Untagged";
  int m_Layer = 0;
  bool m_ActiveSelf = true;
  bool m_ActiveInHierarchy = false;
  bool m_Destroying = false;
  Transform* m_Transform = nullptr;
  SceneObject* m_Parent = nullptr;
  Scene* m_Scene = nullptr;  // set on roots; children ask their root
  std::vector<std::unique_ptr<SceneObject>> m_Children;
  std::vector<std::unique_ptr<Component>> m_Components;
};

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : m_Components) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : m_Components) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : m_Children) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  struct Walk {
    static void Into(const SceneObject* o, bool inactive, std::vector<T*>& out) {
      if (!inactive && !o->m_ActiveInHierarchy) return;
      for (const auto& c : o->m_Components) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      }
      for (const auto& child : o->m_Children) Into(child.get(), inactive, out);
    }
  };
  Walk::Into(this, includeInactive, out);
  return out;
}

template <class T>
T* SceneObject::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  VisitAll(
      includeInactive,
      [](SceneObject* o, void* context) {
        *static_cast<T**>(context) = o->GetComponent<T>();
        return *static_cast<T**>(context) != nullptr;
      },
      &found);
  return found;
}

template <class T>
std::vector<T*> SceneObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> found;
  VisitAll(
      includeInactive,
      [](SceneObject* o, void* context) {
        auto& out = *static_cast<std::vector<T*>*>(context);
        for (const auto& c : o->m_Components) {
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return false;
      },
      &found);
  return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->m_Parent) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace fv::platform

// Components are defined with scene objects; either header brings both.
#include "platform/core/component.h"
#include "platform/core/transform.h"
