/*
 * Keeps the tree of scene objects and drives component callbacks as objects are made, switched,
 * moved, copied and destroyed. Each attached object is owned by one `unique_ptr`, in its parent's
 * children or its scene's roots; `Detach` and `AttachTo` move that pointer, and `RefreshActive`
 * brings the active flags in line and runs the callbacks that follow. `Create` and `Instantiate`
 * both finish in `Adopt`, and the searches share `FirstInScenes`. Callbacks may change the tree,
 * so the activation, message and destroy passes walk copied lists of pointers.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/core/console.h"
#include "platform/core/lifecycle_private.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"

namespace fv::platform {

namespace {
using detail::CallbackScope;
using detail::Lifecycle;

// Copies the pointers so that a callback adding a component, which can reallocate the owner's
// list, does not upset the caller's loop. Components added meanwhile are not in the copy.
std::vector<Component*> Snapshot(const std::vector<std::unique_ptr<Component>>& list) {
  std::vector<Component*> out;
  out.reserve(list.size());
  for (const auto& c : list) out.push_back(c.get());
  return out;
}

// A list that keeps its first N entries in place: switching a small object on or off (a
// pooled voice every frame) walks its subtree and components without a heap allocation.
template <class T, std::size_t N>
class InlineList {
 public:
  void push_back(T value) {
    if (m_Size < N) {
      m_Inline[m_Size] = value;
    } else {
      m_More.push_back(value);
    }
    ++m_Size;
  }
  // `m_Size` counts both parts. With N = 16 the seventeenth value has index 16 and is read from
  // `m_More[0]`. The index is not checked.
  T operator[](std::size_t i) const { return i < N ? m_Inline[i] : m_More[i - N]; }
  std::size_t size() const { return m_Size; }

 private:
  std::array<T, N> m_Inline{};
  std::vector<T> m_More;
  std::size_t m_Size = 0;
};

// Splits off the first "/"-separated step of `path`.
std::string_view NextStep(std::string_view& path) {
  // "a/b" gives "a" and leaves "b"; "a" gives "a" and leaves nothing; "/a" gives an empty step.
  // "a/" also gives "a" and leaves nothing, so a trailing slash is lost and callers that care must
  // test for it first.
  const std::size_t slash = path.find('/');
  std::string_view step = path.substr(0, slash);
  path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  return step;
}
}  // namespace

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
  // The transform has no frame callbacks, so it stays out of the per-frame component list.
  m_Components.push_back(std::unique_ptr<Component>(new Transform()));
  // The transform is the first component, at index 0; `Instantiate` relies on that when it swaps
  // in a cloned one.
  m_Transform = static_cast<Transform*>(m_Components.back().get());
  m_Transform->m_Owner = this;
  // The parameter `name` was moved from and hides the member function, hence the qualified call.
  m_Transform->set_name(Object::name());
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name) {
  std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
  return Adopt(std::move(object), nullptr);
}

SceneObject* SceneObject::Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent) {
  SceneObject* raw = object.get();
  // A new object has no parent or scene and is inactive. Attaching it first gives `RefreshActive`
  // something to work from, and that call then wakes the components.
  raw->AttachTo(parent, parent ? nullptr : SceneManager::CreationScene(), std::move(object));
  raw->RefreshActive();
  return raw;
}

void SceneObject::set_layer(int layer) {
  if (layer < 0 || layer > 31) {
    Console::Error("A scene object can only be in one layer. The layer needs to be in the range [0...31]");
    return;
  }
  m_Layer = layer;
}

void SceneObject::SetActive(bool active) {
  if (m_ActiveSelf == active || IsDestroyed()) return;
  // Under an inactive parent this is just remembered: `RefreshActive` finds the effective state
  // unchanged and runs no callbacks until the parent is switched on.
  m_ActiveSelf = active;
  RefreshActive();
}

void SceneObject::RefreshActive() {
  // A root counts as having an active parent as long as it is in a scene, so a detached object is
  // inactive.
  const bool parentActive = m_Parent ? m_Parent->m_ActiveInHierarchy : m_Scene != nullptr;
  const bool now = m_ActiveSelf && parentActive;
  if (now == m_ActiveInHierarchy) return;
  // Flags first, for the whole subtree; then the callbacks, each rechecking the state that
  // earlier callbacks may have changed.
  using Changed = InlineList<SceneObject*, 16>;
  Changed changed;
  struct Walk {
    static void Set(SceneObject* o, bool active, Changed& out) {
      o->m_ActiveInHierarchy = active;
      out.push_back(o);
      for (const auto& child : o->m_Children) {
        // Skips children already in the right state, with all below them. Switching on a parent
        // whose child A has `m_ActiveSelf` true and child B false, A differs and is walked; B
        // works out as false, which it already is, so its subtree stays off.
        if ((child->m_ActiveSelf && active) != child->m_ActiveInHierarchy) Set(child.get(), active, out);
      }
    }
  };
  Walk::Set(this, now, changed);
  // Opened before the first callback. The loops below ask raw pointers whether they are destroyed
  // after callbacks ran, so those objects must stay readable until the loops end.
  CallbackScope scope;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    SceneObject* o = changed[i];
    if (o->IsDestroyed()) continue;
    InlineList<Component*, 8> components;
    for (const auto& c : o->m_Components) components.push_back(c.get());
    for (std::size_t k = 0; k < components.size(); ++k) {
      Component* c = components[k];
      if (c->IsDestroyed()) continue;
      if (now) {
        Lifecycle::Activate(c);
      } else {
        Routines::StopAll(c);
        // An earlier callback may have switched the object on again through a nested
        // `RefreshActive`; its components must then not be deactivated.
        if (!o->m_ActiveInHierarchy) Lifecycle::Deactivate(c);
      }
    }
  }
}

// Lists an object before its children, so the passes in `DestroyNow` go from the top down.
void SceneObject::CollectSubtree(std::vector<SceneObject*>& out) {
  out.push_back(this);
  for (const auto& child : m_Children) child->CollectSubtree(out);
}

// Needs a parent or a scene: with neither, the null `m_Scene` would be dereferenced. Callers test
// for that first.
std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() const {
  return m_Parent ? m_Parent->m_Children : m_Scene->m_Roots;
}

// The caller becomes the owner: dropping the result deletes the object with its subtree. Null when
// the object is in no list. Active flags are left as they were.
std::unique_ptr<SceneObject> SceneObject::Detach() {
  std::unique_ptr<SceneObject> self;
  if (!m_Parent && !m_Scene) return self;
  auto& list = SiblingList();
  // From the back: scene unloads and teardown remove the last sibling first.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->get() == this) {
      self = std::move(*it);
      // A reverse iterator's `base()` lies one element further on, so stepping once before taking
      // it gives the forward iterator of the same element. For the last of three entries that is
      // index 2.
      list.erase(std::next(it).base());
      break;
    }
  }
  m_Parent = nullptr;
  m_Scene = nullptr;
  return self;
}

void SceneObject::AttachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self) {
  // A new place in the hierarchy: world values kept below this object are stale.
  if (m_Transform) m_Transform->MarkWorldStale();
  // Expects a detached object. One of `m_Parent` and `m_Scene` is set here, and the other must
  // already be null. Without a parent, `scene` must not be null.
  if (parent) {
    m_Parent = parent;
    parent->m_Children.push_back(std::move(self));
  } else {
    m_Scene = scene;
    scene->m_Roots.push_back(std::move(self));
  }
}

bool SceneObject::SetParent(SceneObject* parent) {
  if (IsDestroyed() || m_Destroying) return false;
  if (parent == m_Parent) return true;
  // Climbs from the new parent to its root. With A over B over C, moving A under C visits C, B,
  // then A, and is refused; otherwise the three would own each other in a ring cut off from the
  // scene.
  for (SceneObject* p = parent; p; p = p->m_Parent) {
    if (p == this) {
      Console::Error("Cannot make '" + name() + "' a child of itself or of its own child");
      return false;
    }
  }
  if (parent && (parent->m_Destroying || parent->IsDestroyed())) {
    Console::Error("Cannot move '" + name() + "' under an object that is being destroyed");
    return false;
  }
  // Read before `Detach`, which clears the links that `scene()` follows.
  Scene* target = parent ? nullptr : scene();
  std::unique_ptr<SceneObject> self = Detach();
  AttachTo(parent, target, std::move(self));
  // Moving between two active parents changes no flag, so nothing is woken or disabled again.
  RefreshActive();
  return true;
}

SceneObject* SceneObject::GetChild(std::size_t index) const {
  return index < m_Children.size() ? m_Children[index].get() : nullptr;
}

int SceneObject::GetSiblingIndex() const {
  if (!m_Parent && !m_Scene) return 0;
  const auto& list = SiblingList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!m_Parent && !m_Scene) return;
  auto& list = SiblingList();
  const int from = GetSiblingIndex();
  // Out-of-range positions go to the nearest end: among four siblings, 99 becomes 3 and -5 becomes
  // 0.
  const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  std::unique_ptr<SceneObject> self = std::move(list[from]);
  // Removed before it is inserted, so `to` is the final position. Moving B to 2 in A, B, C, D
  // leaves A, C, D, then gives A, C, B, D.
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
}

void SceneObject::SetAsLastSibling() {
  if (!m_Parent && !m_Scene) return;
  SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1);
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->m_Parent) o = o->m_Parent;
  return o;
}

Scene* SceneObject::scene() const {
  const SceneObject* o = this;
  while (o->m_Parent) o = o->m_Parent;
  return o->m_Scene;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
  // Checked up front because `NextStep` would drop the trailing slash and "a/" would pass as "a".
  if (path.empty() || path.back() == '/') return nullptr;
  const SceneObject* o = this;
  while (!path.empty()) {
    const std::string_view step = NextStep(path);
    if (step.empty()) return nullptr;
    const SceneObject* next = nullptr;
    for (const auto& child : o->m_Children) {
      // The first sibling of that name is taken, with no going back. If two children are called
      // "a" and just the second has a "b", "a/b" gives null.
      if (child->name() == step) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    o = next;
  }
  return o == this ? nullptr : const_cast<SceneObject*>(o);
}

std::string SceneObject::GetPath() const {
  std::string path = m_Parent ? m_Parent->GetPath() : std::string();
  path += '/';
  path += name();
  return path;
}

// ---- finding -----------------------------------------------------------------------------

namespace {
template <class F>
SceneObject* FirstInScenes(F&& match, bool includeInactive = false) {
  struct Search {
    static SceneObject* In(SceneObject* o, F& match, bool includeInactive) {
      // Nothing below an inactive object is active, so the whole subtree can be skipped.
      if (!includeInactive && !o->activeInHierarchy()) return nullptr;
      if (match(o)) return o;
      for (std::size_t i = 0; i < o->childCount(); ++i) {
        if (SceneObject* hit = In(o->GetChild(i), match, includeInactive)) return hit;
      }
      return nullptr;
    }
  };
  const int count = SceneManager::sceneCount();
  // Runs one step past the loaded scenes: the last round, `s == count`, searches the scene of kept
  // objects, if there is one.
  for (int s = 0; s <= count; ++s) {
    Scene* scene = s < count ? SceneManager::GetSceneAt(s) : SceneManager::GetDontDestroyOnLoadScene();
    if (!scene) continue;
    for (std::size_t i = 0; i < scene->rootCount(); ++i) {
      if (SceneObject* hit = Search::In(scene->GetRootAt(i), match, includeInactive)) return hit;
    }
  }
  return nullptr;
}
}  // namespace

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
  if (nameOrPath.find('/') == std::string_view::npos) {
    return FirstInScenes([nameOrPath](SceneObject* o) { return o->name() == nameOrPath; });
  }
  std::string_view path = nameOrPath;
  if (path.front() == '/') path.remove_prefix(1);
  const std::string_view rootName = NextStep(path);
  // With one step left, as in "/a" or "a/", this becomes a plain name search that also matches
  // objects that are not roots. "/" and "//a" have an empty first step and give null.
  if (rootName.empty() || path.empty()) {
    return rootName.empty() ? nullptr : Find(rootName);
  }
  SceneObject* found = nullptr;
  // The return value is ignored because it would be the matching root; the wanted object is kept
  // in `found`. A root of the right name without the path does not end the search, so a later root
  // of the same name still gets its chance.
  FirstInScenes([&](SceneObject* o) {
    if (o->parent() || o->name() != rootName) return false;
    SceneObject* hit = o->FindChild(path);
    // `FindChild` also returns inactive objects, so the state is tested here.
    if (hit && hit->activeInHierarchy()) found = hit;
    return found != nullptr;
  });
  return found;
}

// A plain function pointer and context let the templates in the header use the search, which is
// local to this source file.
void SceneObject::VisitAll(bool includeInactive, bool (*visit)(SceneObject*, void*), void* context) {
  FirstInScenes([visit, context](SceneObject* o) { return visit(o, context); }, includeInactive);
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  return FirstInScenes([tag](SceneObject* o) { return o->CompareTag(tag); });
}

std::vector<SceneObject*> SceneObject::FindObjectsWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  FirstInScenes([&](SceneObject* o) {
    if (o->CompareTag(tag)) out.push_back(o);
    // Never reports a match, so the walk covers all active objects.
    return false;
  });
  return out;
}

void SceneObject::DontDestroyOnLoad(Object* object) {
  SceneObject* o = dynamic_cast<SceneObject*>(object);
  if (!o) {
    // A component stands for the object that carries it.
    if (auto* c = dynamic_cast<Component*>(object)) o = &c->sceneObject();
  }
  if (!o || o->IsDestroyed()) return;
  if (o->m_Parent) {
    Console::Warning("DontDestroyOnLoad only works for root objects or components on root objects.");
    return;
  }
  Scene* keep = SceneManager::KeepScene();
  if (o->m_Scene == keep) return;
  // No `RefreshActive` is needed: a root's state depends on having a scene, not on which one, and
  // it has one before and after.
  std::unique_ptr<SceneObject> self = o->Detach();
  o->AttachTo(nullptr, keep, std::move(self));
}

// ---- components --------------------------------------------------------------------------

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  if (m_Destroying || IsDestroyed()) {
    Console::Error("Cannot add a component to '" + name() + "': it is being destroyed");
    return nullptr;
  }
  if (auto* replacement = dynamic_cast<Transform*>(component.get())) {
    // A transform subclass (an interface rectangle) takes the place of the transform: pose
    // and hierarchy stay, and handles to the old transform read as null.
    component.release();
    std::unique_ptr<Transform> incoming(replacement);
    // An incoming transform of the exact same type is discarded and the present one returned.
    if (typeid(*m_Transform) == typeid(*incoming)) return m_Transform;
    incoming->m_Owner = this;
    incoming->set_name(name());
    incoming->m_Local = m_Transform->m_Local;
    Transform* old = m_Transform;
    for (auto& c : m_Components) {
      if (c.get() != old) continue;
      std::unique_ptr<Object> gone(c.release());
      c = std::move(incoming);
      // The slot and `m_Transform` point to the replacement before the old transform is marked
      // destroyed, so the object is not left without a transform. As with the first transform, the
      // new one is not passed to `Register` or `Activate`.
      m_Transform = static_cast<Transform*>(c.get());
      CallbackScope scope;
      old->MarkDestroyed();
      Lifecycle::Bury(std::move(gone));
      break;
    }
    m_Transform->MarkWorldStale();
    for (auto& child : m_Children) child->m_Transform->MarkWorldStale();
    m_Transform->OnBecameTransform();
    return m_Transform;
  }
  Component* raw = component.get();
  // Owner and name are set before `Register` and `Activate`, so the component's callbacks can
  // already use them.
  raw->m_Owner = this;
  raw->set_name(name());
  m_Components.push_back(std::move(component));
  Lifecycle::Register(raw);
  // On an inactive object the component just waits; `RefreshActive` activates it when the object
  // is switched on.
  if (!m_ActiveInHierarchy) return raw;
  CallbackScope scope;
  Lifecycle::Activate(raw);
  return raw->IsDestroyed() || raw->m_Destroying ? nullptr : raw;
}

bool SceneObject::SendMessage(std::string_view method, std::string_view text) {
  if (IsDestroyed() || !m_ActiveInHierarchy) return false;
  CallbackScope scope;
  bool handled = false;
  for (Component* c : Snapshot(m_Components)) {
    if (c->IsDestroyed() || !c->enabled()) continue;
    // The call stands left of `||`, so every enabled component gets the message even after one has
    // handled it.
    Lifecycle::Call(c, "OnMessage", [&] { handled = c->OnMessage(method, text) || handled; });
  }
  return handled;
}

// ---- copies ------------------------------------------------------------------------------

namespace {
// Points the copy's handles that name the original's objects at their counterparts.
class CopyRemap final : public ReferenceVisitor {
 public:
  // Null for an original part that was left out of the copy.
  std::unordered_map<const Object*, Object*> counterparts;
  std::vector<Component*> copies;

  void Run() {
    for (Component* c : copies) c->VisitReferences(*this);
  }

 protected:
  Object* Visit(Object& object) override {
    const auto it = counterparts.find(&object);
    // An object outside the copied subtree maps to itself, so the copy goes on sharing it with the
    // original.
    return it == counterparts.end() ? &object : it->second;
  }
};
}  // namespace

SceneObject* SceneObject::Instantiate(const SceneObject& original, SceneObject* parent) {
  if (original.IsDestroyed()) return nullptr;
  struct Copy {
    static std::unique_ptr<SceneObject> Of(const SceneObject& src, std::string name, CopyRemap& remap) {
      std::unique_ptr<SceneObject> o(new SceneObject(std::move(name)));
      // The constructor made a plain transform. A subclass is cloned into slot 0 before the maps
      // and pose below use `m_Transform`.
      if (typeid(*src.m_Transform) != typeid(Transform)) {
        std::unique_ptr<Transform> t = src.m_Transform->CloneTransform();
        t->m_Owner = o.get();
        t->set_name(o->name());
        o->m_Components[0] = std::move(t);
        o->m_Transform = static_cast<Transform*>(o->m_Components[0].get());
      }
      remap.counterparts.emplace(&src, o.get());
      remap.counterparts.emplace(src.m_Transform, o->m_Transform);
      o->m_Tag = src.m_Tag;
      o->m_Layer = src.m_Layer;
      // Just the object's own flag is copied; active-in-hierarchy stays false until `Adopt`, so
      // nothing wakes while the copy is incomplete.
      o->m_ActiveSelf = src.m_ActiveSelf;
      o->set_hideFlags(src.hideFlags());
      o->m_Transform->set_localPosition(src.m_Transform->localPosition());
      o->m_Transform->set_localRotation(src.m_Transform->localRotation());
      o->m_Transform->set_localScale(src.m_Transform->localScale());
      for (const auto& c : src.m_Components) {
        if (c.get() == src.m_Transform) continue;
        std::unique_ptr<Component> copy = c->Clone();
        // Recorded even when null, so that references to a component that was left out become null
        // in the copy instead of pointing at the original's.
        remap.counterparts.emplace(c.get(), copy.get());
        if (!copy) {
          Console::Warning("Instantiate: a component of '" + src.name() + "' cannot be copied and was left out");
          continue;
        }
        copy->m_Owner = o.get();
        copy->set_name(o->name());
        Lifecycle::Register(copy.get());
        remap.copies.push_back(copy.get());
        o->m_Components.push_back(std::move(copy));
      }
      for (const auto& child : src.m_Children) {
        // Children keep their plain names; "(Clone)" goes on the top object alone.
        std::unique_ptr<SceneObject> c = Of(*child, child->name(), remap);
        c->m_Parent = o.get();
        o->m_Children.push_back(std::move(c));
      }
      return o;
    }
  };
  // An unusable parent is not an error: the copy goes to the root of the creation scene.
  if (parent && (parent->m_Destroying || parent->IsDestroyed())) parent = nullptr;
  CopyRemap remap;
  // The copy is finished before it is attached, so `parent` may lie inside the original without
  // the copy running into itself.
  std::unique_ptr<SceneObject> copy = Copy::Of(original, original.name() + "(Clone)", remap);
  // Before anything wakes, so Awake already sees the copy's own objects.
  remap.Run();
  return Adopt(std::move(copy), parent);
}

// ---- destruction -------------------------------------------------------------------------

void SceneObject::DestroyNow() {
  if (m_Destroying || IsDestroyed()) return;
  CallbackScope scope;
  std::vector<SceneObject*> subtree;
  CollectSubtree(subtree);
  // Everything below is marked first, so destroy calls made by the callbacks are no-ops.
  for (SceneObject* o : subtree) {
    o->m_Destroying = true;
    for (const auto& c : o->m_Components) c->m_Destroying = true;
  }
  // A separate pass, so the whole subtree is stopped and deactivated before the first `OnDestroy`
  // runs.
  for (SceneObject* o : subtree) {
    for (Component* c : Snapshot(o->m_Components)) {
      Routines::StopAll(c);
      Lifecycle::Deactivate(c);
    }
  }
  for (SceneObject* o : subtree) {
    for (Component* c : Snapshot(o->m_Components)) {
      // A component that never woke, as on an object that was never active, gets no `OnDestroy`.
      if (c->m_Awake) Lifecycle::Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
  }
  // Detached after the callbacks, which can therefore still reach the parent and scene.
  std::unique_ptr<SceneObject> self = Detach();
  subtree.clear();
  CollectSubtree(subtree);  // anew: the callbacks may have moved objects in or out
  for (SceneObject* o : subtree) {
    o->m_ActiveInHierarchy = false;
    for (const auto& c : o->m_Components) {
      // Stopped once more, since `OnDestroy` may have started new routines.
      Routines::StopAll(c.get());
      Lifecycle::Unregister(c.get());
      c->MarkDestroyed();
    }
    o->MarkDestroyed();
  }
  // `self` owns its children and components, so the whole subtree is handed over in one piece.
  Lifecycle::Bury(std::move(self));
}

}  // namespace fv::platform
