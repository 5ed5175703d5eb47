/*
 * Works on the transform hierarchy: finds objects by path or name, climbs to ancestors, writes out
 * paths, sizes rectangles and clears children. Entry points turn away null and destroyed
 * transforms first, and those that start a search also require the transform to be attached,
 * because sceneObject() gives a reference and has no way to report that there is none. The
 * recursive search behind them makes no such test of its own. Where children are destroyed, the
 * code takes care that the child list may change under it.
 */
#include <stdexcept>
#include <string>

#include "app/extensions/extensions.h"
#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"

namespace fv::CorvinaGame {

using platform::SceneObject;
using platform::Transform;

namespace {

bool Live(const platform::Object* o) { return o && !o->IsDestroyed(); }

// Depth first, the starting transform included, and active state plays no part. The transform
// passed in must be live and attached.
Transform* FindNamed(Transform* t, std::string_view name) {
  if (t->sceneObject().name() == name) return t;
  for (std::size_t i = 0; i < t->childCount(); ++i) {
    if (Transform* found = FindNamed(t->GetChild(i), name)) return found;
  }
  return nullptr;
}

}  // namespace

// ---- TransformExtension --------------------------------------------------------------------

SceneObject* TransformExtension::FindSceneObject(Transform* transform, std::string_view path) {
  if (!Live(transform) || !transform->attached()) return nullptr;
  Transform* found = transform->Find(path);
  return found ? &found->sceneObject() : nullptr;
}

Transform* TransformExtension::FindInDeep(Transform* transform, std::string_view name) {
  if (!Live(transform) || !transform->attached()) return nullptr;
  return FindNamed(transform, name);
}

// Destroys the first match only. The search includes the starting transform, so its own object
// goes if it bears the name.
void TransformExtension::ClearInDeep(Transform* transform, std::string_view name) {
  if (Transform* found = FindInDeep(transform, name)) platform::Object::Destroy(&found->sceneObject());
}

// Climbs a number of parents: 1 gives the parent, 2 the grandparent, and anything below 1 counts
// as 1. Climbing past the root gives null, not the root.
Transform* TransformExtension::FindComponentInParentRecursion(Transform* transform, int findTimes) {
  if (!Live(transform)) return nullptr;
  const int levels = findTimes < 1 ? 1 : findTimes;
  Transform* at = transform;
  for (int i = 0; i < levels && at; ++i) at = at->parent();
  return at;
}

void TransformExtension::SetSizeDelta(Transform* transform, float width, float height) {
  // A dead transform is turned into null before the cast, and dynamic_cast of null is null, so one
  // test covers both dead transforms and those that are not a RectTransform.
  if (auto* rect = dynamic_cast<platform::RectTransform*>(Live(transform) ? transform : nullptr)) {
    rect->set_sizeDelta({width, height});
  }
}

// The other side is read back and written again, because sizeDelta can only be set as a pair here.
void TransformExtension::SetSizeDeltaWith(Transform* transform, float width) {
  if (auto* rect = dynamic_cast<platform::RectTransform*>(Live(transform) ? transform : nullptr)) {
    rect->set_sizeDelta({width, rect->sizeDelta().y});
  }
}

void TransformExtension::SetSizeDeltaHeight(Transform* transform, float height) {
  if (auto* rect = dynamic_cast<platform::RectTransform*>(Live(transform) ? transform : nullptr)) {
    rect->set_sizeDelta({rect->sizeDelta().x, height});
  }
}

void TransformExtension::ClearAllChildren(Transform* transform) {
  if (!Live(transform)) return;
  // Running from last to first keeps the remaining indexes right whether or not Destroy takes a
  // child out of the list at once. The counter stays one above the index, since an unsigned value
  // can't go below 0 to end the loop.
  for (std::size_t i = transform->childCount(); i > 0; --i) {
    platform::Object::Destroy(&transform->GetChild(i - 1)->sceneObject());
  }
}

// ---- TransformExtensions -------------------------------------------------------------------

std::vector<Transform*> TransformExtensions::GetAllChild(Transform* transform, bool includeInactive) {
  std::vector<Transform*> out;
  if (!Live(transform)) return out;
  for (std::size_t i = 0; i < transform->childCount(); ++i) {
    Transform* child = transform->GetChild(i);
    // Tests the child's own flag, so an active child is listed even when an inactive ancestor
    // hides it. Grandchildren are not visited.
    if (includeInactive || child->sceneObject().activeSelf()) out.push_back(child);
  }
  return out;
}

std::string TransformExtensions::GetFullPath(Transform* transform) {
  if (!Live(transform)) return {};
  std::string path = transform->sceneObject().name();
  // Each ancestor is put in front, up to and including the root: a Button in a Panel under Root
  // gives "Root/Panel/Button".
  for (Transform* p = transform->parent(); p; p = p->parent()) path = p->sceneObject().name() + "/" + path;
  return path;
}

// The path leaves out the parent itself: for Root/Panel/Button, asking within Root gives
// "Panel/Button", and asking within the transform itself gives an empty string. Reaching the top
// without meeting the parent throws, which also happens for a null parent, so callers must be sure
// of the relation or catch the exception.
std::string TransformExtensions::GetHierachyPathIn(Transform* transform, Transform* parent) {
  if (!Live(transform)) return {};
  if (transform == parent) return {};
  std::string path = transform->sceneObject().name();
  for (Transform* p = transform->parent(); p; p = p->parent()) {
    if (p == parent) return path;
    path = p->sceneObject().name() + "/" + path;
  }
  throw std::invalid_argument(std::string(kNotAChildOfParent));
}

void TransformExtensions::RemoveAllChildren(Transform* transform) {
  if (!Live(transform)) return;
  // The children are gathered before any is destroyed, so the indexes hold during the first loop.
  // Each is deactivated first and is therefore already inactive when Destroy is called on it.
  std::vector<SceneObject*> children;
  for (std::size_t i = 0; i < transform->childCount(); ++i) {
    SceneObject* child = &transform->GetChild(i)->sceneObject();
    child->SetActive(false);
    children.push_back(child);
  }
  for (SceneObject* child : children) platform::Object::Destroy(child);
}

// ---- ComponentExtensions -------------------------------------------------------------------

SceneObject* ComponentExtensions::FindSceneObject(platform::Component* component, std::string_view path) {
  if (!Live(component) || !component->attached()) return nullptr;
  return ObjectExtensions::FindSceneObject(&component->sceneObject(), path);
}

}  // namespace fv::CorvinaGame
