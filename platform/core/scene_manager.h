#pragma once
// Scenes by name: a registry of scene builders, asynchronous single and additive loads with
// progress, unloads, the loaded and unloaded events, and the active scene.
//
// A registered scene is a builder that fills a fresh `Scene` with objects (the assets layer
// registers the scenes it reads from bundles). Loads run one at a time, in the order asked
// (a higher `priority` goes first among those not yet begun), advanced in the frame's async
// pass: in the first frame after the call progress reaches 0.9; in a later frame, once
// `allowSceneActivation` is true, the scene activates: a single load first unloads every
// loaded scene (objects kept with `DontDestroyOnLoad` live in a scene of their own and stay),
// then builds the new scene (its objects wake as they are made), makes it active, raises
// `sceneLoaded` and completes the operation. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/async_operation.h"
#include "platform/core/event.h"
#include "platform/core/scene.h"

namespace fv::platform {

enum class LoadSceneMode { Single = 0, Additive = 1 };

namespace detail {
class SceneOperation;
}

using SceneBuilder = std::function<void(Scene& scene)>;

class SceneManager {
 public:
  // Registers (or replaces) the builder of the scene `name`.
  static void RegisterScene(std::string name, SceneBuilder builder);
  static bool UnregisterScene(std::string_view name);
  static bool IsSceneRegistered(std::string_view name);

  // Null, with an error line, when no scene of that name is registered.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads the first loaded scene of that name (or `scene`) in the next async pass: its
  // objects are destroyed (with their callbacks), `sceneUnloaded` is raised, the operation
  // completes. Null, with an error or warning line, for an unknown scene or the last one.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

  // The scene that new objects go to. Never null: when no scene is loaded, an empty scene
  // named "Untitled" is made and becomes active.
  static Scene* GetActiveScene();
  // False for a scene that is not loaded (or the scene of kept objects).
  static bool SetActiveScene(Scene* scene);
  static Scene* GetSceneByName(std::string_view name);
  // Loaded scenes in load order (the scene of kept objects is not counted).
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  // The scene that holds objects kept across scene loads; null until one is kept.
  static Scene* GetDontDestroyOnLoadScene();

  // Raised after a scene's objects were built and woke, before their `Start`.
  static Event<Scene&, LoadSceneMode>& sceneLoaded();
  // Raised after a scene's objects were destroyed, just before the scene itself goes.
  static Event<Scene&>& sceneUnloaded();

  // Where new objects go: the scene being built while a builder runs, else the active scene.
  static Scene* CreationScene();
  // Destroys every scene and object at once (kept ones included) and drops pending loads
  // and events. Registrations stay. Used by the runtime when it starts and ends.
  static void Reset();

 private:
  friend class SceneObject;
  friend class detail::SceneOperation;
  static Scene* KeepScene();
  // Destroys the scene's objects, raises `sceneUnloaded`, then lets the scene go.
  static void UnloadNow(Scene* scene);
  // Makes, builds and announces a loaded scene.
  static void BuildScene(const std::string& name, LoadSceneMode mode);
};

}  // namespace fv::platform
