/*
 * Lets callers move, scale, show, re-parent or fade an object without knowing whether they hold a
 * scene object, a component or a transform. GetTransform and GetSceneObject resolve the argument,
 * and the other methods act on what these return. An object that cannot be resolved (null,
 * destroyed or not attached) makes a setter do nothing and a getter return a neutral value, while
 * GetHierachyPath throws. No state is kept between calls.
 */
#include "app/extensions/extensions.h"

#include <memory>
#include <stdexcept>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/quaternion.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"

namespace fv::CorvinaGame {

using platform::Transform;
using platform::Vector3;

// The casts are tried in turn: the object is a transform itself, owns one as a scene object, or
// reaches one as a component.
platform::Transform* ObjectExtensions::GetTransform(platform::Object* object) {
  if (!object || object->IsDestroyed()) return nullptr;
  if (auto* transform = dynamic_cast<platform::Transform*>(object)) return transform;
  if (auto* go = dynamic_cast<platform::SceneObject*>(object)) return &go->transform();
  if (auto* component = dynamic_cast<platform::Component*>(object)) {
    // An unattached component has no scene object to take a transform from, so attachment is
    // checked first and null stands for "none".
    return component->attached() ? &component->transform() : nullptr;
  }
  return nullptr;
}

platform::SceneObject* ObjectExtensions::GetSceneObject(platform::Object* object) {
  if (!object || object->IsDestroyed()) return nullptr;
  if (auto* go = dynamic_cast<platform::SceneObject*>(object)) return go;
  if (auto* component = dynamic_cast<platform::Component*>(object)) {
    return component->attached() ? &component->sceneObject() : nullptr;
  }
  return nullptr;
}

void ObjectExtensions::SetActive(platform::Object* object, bool active) {
  if (platform::SceneObject* go = GetSceneObject(object)) go->SetActive(active);
}

std::string ObjectExtensions::GetHierachyPath(platform::Object* object) {
  Transform* t = GetTransform(object);
  // Throws where the setters stay silent, since no path string could be told apart from a real
  // one.
  if (!t) throw std::invalid_argument(std::string(kNotSceneObjectOrComponent));
  return TransformExtensions::GetFullPath(t);
}

void ObjectExtensions::SetParent(platform::Object* object, platform::Object* parent, bool worldPositionStays) {
  platform::Transform* transform = GetTransform(object);
  if (!transform) return;
  // A null, destroyed or unattached parent gives a null target, which is passed to SetParent like
  // any other.
  platform::Transform* target = GetTransform(parent);
  // With the parent unchanged nothing happens, whatever worldPositionStays says.
  if (transform->parent() == target) return;
  transform->SetParent(target, worldPositionStays);
}

platform::SceneObject* ObjectExtensions::FindSceneObject(platform::Object* object, std::string_view path) {
  // A null transform is handed on unchecked; the lookup decides what it means.
  return TransformExtension::FindSceneObject(GetTransform(object), path);
}

void ObjectExtensions::SetAnchoredPosition(platform::Object* object, const platform::Vector2& position) {
  platform::SceneObject* go = GetSceneObject(object);
  if (!go) return;
  // Only a RectTransform has an anchored position, so an object with a plain transform is left as
  // it is.
  if (auto* rect = dynamic_cast<platform::RectTransform*>(&go->transform())) rect->set_anchoredPosition(position);
}

void ObjectExtensions::SetAnchoredPosition(platform::Object* object, float x, float y) {
  if (auto* rect = dynamic_cast<platform::RectTransform*>(GetTransform(object))) rect->set_anchoredPosition({x, y});
}

void ObjectExtensions::SetLocalEulerAngle(platform::Object* object, float x, float y, float z) {
  if (Transform* t = GetTransform(object)) t->set_localEulerAngles({x, y, z});
}

void ObjectExtensions::SetEulerAngle(platform::Object* object, float x, float y, float z) {
  if (Transform* t = GetTransform(object)) t->set_eulerAngles({x, y, z});
}

void ObjectExtensions::SetLocalEulerAngleZ(platform::Object* object, float angle) {
  if (Transform* t = GetTransform(object)) {
    // Only z is replaced: reported angles of (10, 20, 30) with an angle of 90 are written back as
    // (10, 20, 90).
    const Vector3 e = t->localEulerAngles();
    t->set_localEulerAngles({e.x, e.y, angle});
  }
}

void ObjectExtensions::SetLocalPosition(platform::Object* object, const platform::Vector2& position) {
  // Goes through the two-number overload and so keeps the depth: (1, 2) on an object at local z 5
  // gives (1, 2, 5). The overloads with three components replace z too.
  SetLocalPosition(object, position.x, position.y);
}

void ObjectExtensions::SetLocalPosition(platform::Object* object, float x, float y) {
  if (Transform* t = GetTransform(object)) t->set_localPosition({x, y, t->localPosition().z});
}

void ObjectExtensions::SetLocalPosition(platform::Object* object, const platform::Vector3& position) {
  if (Transform* t = GetTransform(object)) t->set_localPosition(position);
}

void ObjectExtensions::SetLocalPosition(platform::Object* object, float x, float y, float z) {
  if (Transform* t = GetTransform(object)) t->set_localPosition({x, y, z});
}

platform::Vector3 ObjectExtensions::GetLocalPosition(platform::Object* object) {
  Transform* t = GetTransform(object);
  // Zero is also a valid position, so a caller cannot tell an unresolved object from one at its
  // parent's origin.
  return t ? t->localPosition() : Vector3::zero();
}

void ObjectExtensions::SetPosition(platform::Object* object, const platform::Vector3& position) {
  // Sets the world position, unlike SetLocalPosition, which is relative to the parent.
  if (Transform* t = GetTransform(object)) t->set_position(position);
}

void ObjectExtensions::SetPosition(platform::Object* object, float x, float y, float z) {
  SetPosition(object, Vector3(x, y, z));
}

platform::Vector3 ObjectExtensions::GetPosition(platform::Object* object) {
  Transform* t = GetTransform(object);
  return t ? t->position() : Vector3::zero();
}

void ObjectExtensions::SetLocalScale(platform::Object* object, const platform::Vector3& scale) {
  if (Transform* t = GetTransform(object)) t->set_localScale(scale);
}

void ObjectExtensions::SetLocalScale(platform::Object* object, float x, float y, float z) {
  SetLocalScale(object, Vector3(x, y, z));
}

void ObjectExtensions::SetLocalScale(platform::Object* object, float x, float y) {
  // Keeps the current z scale, so flat objects can be resized without touching their depth.
  if (Transform* t = GetTransform(object)) t->set_localScale({x, y, t->localScale().z});
}

platform::Vector3 ObjectExtensions::GetLocalScale(platform::Object* object) {
  Transform* t = GetTransform(object);
  // One, not zero, is the neutral value here: multiplying by it changes nothing.
  return t ? t->localScale() : Vector3::one();
}

bool ObjectExtensions::GetVisible(platform::Object* object) {
  platform::SceneObject* go = GetSceneObject(object);
  if (!go) return false;
  // A single visible renderer is enough and ends the search; an object without renderers counts as
  // not visible.
  for (platform::Renderer* r : go->GetComponentsInChildren<platform::Renderer>(false)) {
    if (r->isVisible()) return true;
  }
  return false;
}

platform::Tweener ObjectExtensions::DoFade(platform::Object* object, float to, float duration) {
  platform::SceneObject* go = GetSceneObject(object);
  if (!go) {
    // Without a scene object the tween runs on a private number starting at 1, so the caller still
    // gets a working Tweener. The shared pointer keeps that number alive after this method
    // returns.
    auto value = std::make_shared<float>(1.0f);
    return platform::Tweens::To([value] { return *value; }, [value](float v) { *value = v; }, to, duration);
  }
  using Materials = std::vector<std::shared_ptr<platform::Material>>;
  // Both lists are filled once, here, and shared by the getter and setter for the life of the
  // tween; renderers added later are not faded.
  auto alpha = std::make_shared<Materials>();
  auto color = std::make_shared<Materials>();
  for (platform::Renderer* r : go->GetComponentsInChildren<platform::Renderer>(false)) {
    std::shared_ptr<platform::Material> m = r->material();
    if (!m) continue;
    // "_Alpha" wins: a material that has both properties is faded through it alone, and one with
    // neither is left out.
    if (m->HasProperty("_Alpha")) {
      alpha->push_back(std::move(m));
    } else if (m->HasProperty("_Color")) {
      color->push_back(std::move(m));
    }
  }
  // The start value comes from one material, the first with "_Alpha" or else the first with
  // "_Color". With no material it is the far end of the fade: 0 for a target of 1, and 1 for a
  // target of 0 or exactly 0.5.
  auto getter = [alpha, color, to] {
    if (!alpha->empty()) return alpha->front()->GetFloat("_Alpha");
    if (!color->empty()) return color->front()->GetColor("_Color").a;
    return to > 0.5f ? 0.0f : 1.0f;
  };
  // One value goes to all collected materials, so differing alphas become equal from the first
  // step.
  auto setter = [alpha, color](float v) {
    for (const auto& m : *alpha) m->SetFloat("_Alpha", v);
    for (const auto& m : *color) {
      // The colour is read again at each step and only its alpha replaced, so a tint changed
      // during the fade is kept.
      platform::Color c = m->GetColor("_Color");
      c.a = v;
      m->SetColor("_Color", c);
    }
  };
  return platform::Tweens::To(getter, setter, to, duration);
}

}  // namespace fv::CorvinaGame
