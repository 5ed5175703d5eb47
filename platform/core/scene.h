#pragma once
// A scene: an ordered list of root scene objects, loaded and unloaded by `SceneManager`.
// Held as `Ref<Scene>` it reads null once the scene is unloaded. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace fv::platform {

class SceneObject;

class Scene final : public Object {
 public:
  ~Scene() override;

  // A number that tells scenes apart for this run (the instance id).
  InstanceId handle() const { return GetInstanceID(); }
  // True from the end of its load until its unload begins.
  bool isLoaded() const { return m_Loaded; }

  std::size_t rootCount() const { return m_Roots.size(); }
  SceneObject* GetRootAt(std::size_t index) const { return m_Roots[index].get(); }
  std::vector<SceneObject*> GetRootObjects() const;

 protected:
  // Scenes go through `SceneManager::UnloadSceneAsync`; destroying one is refused.
  void DestroyNow() override;

 private:
  friend class SceneManager;
  friend class SceneObject;
  explicit Scene(std::string name);

  // Destroys every root object at once (the last first), with their callbacks.
  void DestroyRoots();

  bool m_Loaded = false;
  std::vector<std::unique_ptr<SceneObject>> m_Roots;
};

}  // namespace fv::platform
