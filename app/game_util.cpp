/*
 * Returns an active object of the given name at or below a parent, creating it there when the
 * search finds none.
 */
#include "app/game_util.h"

#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace fv::CorvinaGame {
namespace {

// Depth first, the object before its children; an inactive object hides its subtree.
platform::SceneObject* FindActiveDeep(platform::SceneObject* object, std::string_view name) {
  if (!object->activeInHierarchy()) return nullptr;
  if (object->name() == name) return object;
  for (std::size_t i = 0; i < object->childCount(); ++i) {
    if (platform::SceneObject* found = FindActiveDeep(object->GetChild(i), name)) return found;
  }
  return nullptr;
}

}  // namespace

// The search starts with the parent itself, and inactive branches are passed over, so a new object
// may be made although an inactive one has that name. Only a new object gets the reset pose and
// the parent's layer; a found one is returned untouched.
platform::SceneObject* GameUtil::FindorCreateGO(platform::SceneObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  if (platform::SceneObject* found = FindActiveDeep(parent, name)) return found;
  platform::SceneObject* created = platform::SceneObject::Create(std::string(name));
  created->SetParent(parent);
  platform::Transform& t = created->transform();
  t.set_localPosition(platform::Vector3(0, 0, 0));
  t.set_localRotation(platform::Quaternion::identity());
  t.set_localScale(platform::Vector3(1, 1, 1));
  created->set_layer(parent->layer());
  return created;
}

}  // namespace fv::CorvinaGame
