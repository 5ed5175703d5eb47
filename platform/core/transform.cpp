#include "platform/core/transform.h"

namespace fv::platform {

Transform* Transform::parent() const {
  SceneObject* p = sceneObject().parent();
  return p ? &p->transform() : nullptr;
}

std::size_t Transform::childCount() const { return sceneObject().childCount(); }

Transform* Transform::GetChild(std::size_t index) const {
  SceneObject* child = sceneObject().GetChild(index);
  return child ? &child->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  SceneObject* hit = sceneObject().FindChild(path);
  return hit ? &hit->transform() : nullptr;
}

Transform* Transform::root() const { return &sceneObject().root()->transform(); }

}  // namespace fv::platform
