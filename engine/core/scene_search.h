#pragma once
// Components of a type among the objects active in the loaded scenes (the kept-objects
// scene included), in scene order and depth first. For the component singletons. Main
// thread only.

#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"

namespace fv {

namespace detail {
template <class T>
void CollectActive(platform::SceneObject* object, std::vector<T*>& out, std::size_t limit) {
  if (!object->activeInHierarchy() || out.size() >= limit) return;
  for (T* c : object->GetComponents<T>()) {
    if (out.size() >= limit) return;
    out.push_back(c);
  }
  for (std::size_t i = 0; i < object->childCount(); ++i) CollectActive(object->GetChild(i), out, limit);
}
}  // namespace detail

// At most `limit` components of type T on active objects.
template <class T>
std::vector<T*> FindActiveComponents(std::size_t limit) {
  std::vector<T*> found;
  std::vector<platform::Scene*> scenes;
  for (int i = 0; i < platform::SceneManager::sceneCount(); ++i) {
    scenes.push_back(platform::SceneManager::GetSceneAt(i));
  }
  if (platform::Scene* kept = platform::SceneManager::GetDontDestroyOnLoadScene()) scenes.push_back(kept);
  for (platform::Scene* scene : scenes) {
    for (std::size_t r = 0; r < scene->rootCount() && found.size() < limit; ++r) {
      detail::CollectActive(scene->GetRootAt(r), found, limit);
    }
  }
  return found;
}

}  // namespace fv
