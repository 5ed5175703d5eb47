#include "app/extensions/extensions.h"

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/quaternion.h"

namespace fv::CorvinaGame {

platform::Transform* ObjectExtensions::GetTransform(platform::Object* object) {
  if (!object || object->IsDestroyed()) return nullptr;
  if (auto* transform = dynamic_cast<platform::Transform*>(object)) return transform;
  if (auto* go = dynamic_cast<platform::SceneObject*>(object)) return &go->transform();
  if (auto* component = dynamic_cast<platform::Component*>(object)) return &component->transform();
  return nullptr;
}

platform::SceneObject* ObjectExtensions::GetSceneObject(platform::Object* object) {
  if (!object || object->IsDestroyed()) return nullptr;
  if (auto* go = dynamic_cast<platform::SceneObject*>(object)) return go;
  if (auto* component = dynamic_cast<platform::Component*>(object)) return &component->sceneObject();
  return nullptr;
}

void ObjectExtensions::SetParent(platform::Object* object, platform::Object* parent, bool worldPositionStays) {
  platform::Transform* transform = GetTransform(object);
  if (!transform) return;
  platform::Transform* target = GetTransform(parent);
  if (transform->parent() == target) return;
  transform->SetParent(target, worldPositionStays);
}

platform::SceneObject* SceneObjectExtensions::FindDeep(platform::SceneObject* sceneObject, std::string_view name,
                                                       bool includeInactive) {
  if (!sceneObject || sceneObject->IsDestroyed()) return nullptr;
  if (!includeInactive && !sceneObject->activeInHierarchy()) return nullptr;
  if (sceneObject->name() == name) return sceneObject;
  for (std::size_t i = 0; i < sceneObject->childCount(); ++i) {
    if (platform::SceneObject* found = FindDeep(sceneObject->GetChild(i), name, includeInactive)) return found;
  }
  return nullptr;
}

void SceneObjectExtensions::AttachToParent(platform::SceneObject* sceneObject, platform::SceneObject* parent) {
  if (!sceneObject || sceneObject->IsDestroyed()) return;
  if (parent && parent->IsDestroyed()) parent = nullptr;
  if (!sceneObject->SetParent(parent)) return;
  platform::Transform& t = sceneObject->transform();
  t.set_localPosition(platform::Vector3(0, 0, 0));
  t.set_localRotation(platform::Quaternion::identity());
  t.set_localScale(platform::Vector3(1, 1, 1));
  if (parent) sceneObject->set_layer(parent->layer());
}

}  // namespace fv::CorvinaGame
