#include "platform/core/scene.h"

#include "platform/core/console.h"
#include "platform/core/scene_object.h"

namespace fv::platform {

Scene::Scene(std::string name) : Object(std::move(name)) {}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(m_Roots.size());
  for (const auto& root : m_Roots) out.push_back(root.get());
  return out;
}

void Scene::DestroyNow() {
  Console::Error("A scene cannot be destroyed; unload '" + name() + "' with SceneManager::UnloadSceneAsync");
}

void Scene::DestroyRoots() {
  // Each destroy takes the object out of `m_Roots`; objects made by destroy callbacks in
  // this scene go too. Last first, so that taking one out moves no others.
  while (!m_Roots.empty()) Object::DestroyImmediate(m_Roots.back().get());
}

}  // namespace fv::platform
