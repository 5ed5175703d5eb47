/*
 * Turns scene loads and unloads into queued operations that run one at a time, then does the work
 * of each in one go when its turn comes. The asynchronous calls check their arguments and enqueue;
 * `Advance` asks `Head` whether it may proceed, then hands over to `BuildScene` or `UnloadNow`,
 * which fill or empty a scene and raise the events. They all share one `SceneState`, whose
 * `loaded` list owns the scenes while `active` and `building` are plain pointers. A scene sits in
 * that list before it is built and while it is unloading, so `m_Loaded` has to be tested as well.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/exception_log.h"
#include "platform/core/lifecycle_private.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::platform {

namespace detail {

// One queued load or unload. Loads and unloads run one at a time, in queue order.
class SceneOperation final : public AsyncOperation {
 public:
  enum class Kind { Load, Unload };
  SceneOperation(Kind kind, std::string name, LoadSceneMode mode, Scene* target)
      : m_Kind(kind), m_Name(std::move(name)), m_Mode(mode), m_Target(target) {}

  // Set by `Head` when the operation gets its turn; from then on a waiting one with a higher
  // priority cannot overtake it.
  bool begun = false;

 protected:
  void Advance() override;

 private:
  Kind m_Kind;
  std::string m_Name;
  LoadSceneMode m_Mode;
  // Reads null if the scene went away while the unload was waiting, for example through a single
  // load ahead of it.
  Ref<Scene> m_Target;
  bool m_Read = false;  // progress reached 0.9
};

}  // namespace detail

namespace {

struct SceneState {
  // `std::less<>` lets `find` take a `string_view` without building a string.
  std::map<std::string, SceneBuilder, std::less<>> registry;
  std::vector<std::unique_ptr<Scene>> loaded;  // load order
  std::unique_ptr<Scene> keep;                 // objects kept across loads
  // Null means none chosen; `GetActiveScene` then picks the first in `loaded`.
  Scene* active = nullptr;
  Scene* building = nullptr;
  std::vector<std::shared_ptr<detail::SceneOperation>> queue;  // not yet done
  Event<Scene&, LoadSceneMode> loadedEvent;
  Event<Scene&> unloadedEvent;
};

SceneState& S() {
  static SceneState* state = new SceneState;  // never destroyed, as the component registry
  return *state;
}

// Compares addresses without reading `scene`. Also true for a scene that is still being built or
// is already unloading.
bool IsLoaded(const Scene* scene) {
  for (const auto& s : S().loaded) {
    if (s.get() == scene) return true;
  }
  return false;
}

// The operation whose turn it is: the one already begun, else the first of the highest
// priority among those waiting.
detail::SceneOperation* Head() {
  auto& queue = S().queue;
  std::erase_if(queue, [](const auto& op) { return op->isDone(); });
  if (queue.empty()) return nullptr;
  if (!queue.front()->begun) {
    auto best = queue.begin();
    // The strict comparison keeps queue order among equals. With A, B, C at priorities 0, 5, 5 the
    // best is B, and the rotate gives B, A, C, so those passed over keep their order.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if ((*it)->priority() > (*best)->priority()) best = it;
    }
    std::rotate(queue.begin(), best, best + 1);
    queue.front()->begun = true;
  }
  return queue.front().get();
}

}  // namespace

void detail::SceneOperation::Advance() {
  if (Head() != this) return;
  if (m_Kind == Kind::Unload) {
    Scene* scene = m_Target.Get();
    if (scene && IsLoaded(scene)) {
      // Counted again because unloads ahead may have run since the call. With two scenes loaded,
      // both can be queued for unload; the second finds one scene left and warns.
      if (S().loaded.size() == 1) {
        Console::Warning("Unloading the last loaded scene '" + scene->name() + "' is not supported");
      } else {
        SceneManager::UnloadNow(scene);
      }
    }
    // Completes even when nothing was unloaded, else the operation would stay at the head and
    // block the queue.
    Complete();
    return;
  }
  if (!m_Read) {
    m_Read = true;
    SetProgress(0.9f);
    return;
  }
  // A load held back here keeps its place at the head, so every operation behind it waits too.
  if (!allowSceneActivation()) return;
  SceneManager::BuildScene(m_Name, m_Mode);
  Complete();
}

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
  S().registry[std::move(name)] = std::move(builder);
}

bool SceneManager::UnregisterScene(std::string_view name) {
  auto& registry = S().registry;
  auto it = registry.find(name);
  if (it == registry.end()) return false;
  registry.erase(it);
  return true;
}

bool SceneManager::IsSceneRegistered(std::string_view name) { return S().registry.find(name) != S().registry.end(); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  if (!IsSceneRegistered(name)) {
    Console::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
    return nullptr;
  }
  auto op = std::make_shared<detail::SceneOperation>(detail::SceneOperation::Kind::Load, std::string(name), mode,
                                                     nullptr);
  S().queue.push_back(op);
  AsyncOperation::Track(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) {
    Console::Error("Scene '" + std::string(name) + "' couldn't be unloaded because it is not loaded");
    return nullptr;
  }
  return UnloadSceneAsync(scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  if (!scene || !IsLoaded(scene)) {
    Console::Error("Scene to unload is invalid");
    return nullptr;
  }
  if (S().loaded.size() == 1) {
    Console::Warning("Unloading the last loaded scene '" + scene->name() + "' is not supported");
    return nullptr;
  }
  // The mode is a filler: `Advance` returns from its unload branch before reading it.
  auto op = std::make_shared<detail::SceneOperation>(detail::SceneOperation::Kind::Unload, scene->name(),
                                                     LoadSceneMode::Additive, scene);
  S().queue.push_back(op);
  AsyncOperation::Track(op);
  return op;
}

Scene* SceneManager::GetActiveScene() {
  SceneState& s = S();
  if (s.active) return s.active;
  if (s.loaded.empty()) {
    s.loaded.push_back(std::unique_ptr<Scene>(new Scene("Untitled")));
    s.loaded.back()->m_Loaded = true;
  }
  s.active = s.loaded.front().get();
  return s.active;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  // `m_Loaded` rules out a scene whose builder is still running or whose unload has begun; both
  // are still in the list.
  if (!scene || !IsLoaded(scene) || !scene->m_Loaded) return false;
  S().active = scene;
  return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (const auto& s : S().loaded) {
    if (s->m_Loaded && s->name() == name) return s.get();
  }
  return nullptr;
}

int SceneManager::sceneCount() {
  // Called for its side effect: an empty list gains the "Untitled" scene, so the count is at least
  // 1.
  GetActiveScene();
  return static_cast<int>(S().loaded.size());
}

Scene* SceneManager::GetSceneAt(int index) {
  GetActiveScene();
  if (index < 0 || index >= static_cast<int>(S().loaded.size())) return nullptr;
  return S().loaded[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::GetDontDestroyOnLoadScene() { return S().keep.get(); }

Scene* SceneManager::KeepScene() {
  SceneState& s = S();
  if (!s.keep) {
    s.keep.reset(new Scene("DontDestroyOnLoad"));
    s.keep->m_Loaded = true;
  }
  return s.keep.get();
}

Event<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() { return S().loadedEvent; }
Event<Scene&>& SceneManager::sceneUnloaded() { return S().unloadedEvent; }

Scene* SceneManager::CreationScene() {
  SceneState& s = S();
  return s.building ? s.building : GetActiveScene();
}

void SceneManager::UnloadNow(Scene* scene) {
  SceneState& s = S();
  detail::CallbackScope scope;
  // Cleared before any callback runs, so `GetSceneByName` and `SetActiveScene` already refuse the
  // scene.
  scene->m_Loaded = false;
  if (s.active == scene) s.active = nullptr;
  scene->DestroyRoots();
  s.unloadedEvent.Invoke(*scene);
  // Objects made in the scene by its own unload callbacks go with it.
  scene->DestroyRoots();
  std::unique_ptr<Scene> owned;
  for (auto it = s.loaded.begin(); it != s.loaded.end(); ++it) {
    if (it->get() == scene) {
      owned = std::move(*it);
      s.loaded.erase(it);
      break;
    }
  }
  // The scene of kept objects is owned by `keep`, not by the list; `Reset` is what brings it here.
  if (!owned && s.keep.get() == scene) owned = std::move(s.keep);
  if (owned) owned->MarkDestroyed();
  detail::Lifecycle::Bury(std::move(owned));
  if (!s.active) {
    for (const auto& other : s.loaded) {
      // Passes over a scene that is still being built. `active` may stay null, as when a single
      // load has emptied the list.
      if (other->m_Loaded) {
        s.active = other.get();
        break;
      }
    }
  }
}

void SceneManager::BuildScene(const std::string& name, LoadSceneMode mode) {
  SceneState& s = S();
  detail::CallbackScope scope;
  if (mode == LoadSceneMode::Single) {
    // Every loaded scene goes; the scene of kept objects is not among them.
    while (!s.loaded.empty()) UnloadNow(s.loaded.front().get());
  }
  // Listed before its builder runs, so `sceneCount` includes it, while `GetSceneByName` skips it
  // until `m_Loaded` is set.
  s.loaded.push_back(std::unique_ptr<Scene>(new Scene(name)));
  Scene* scene = s.loaded.back().get();
  // Saved and put back, so a build inside another returns object creation to the outer scene.
  Scene* outer = s.building;
  s.building = scene;
  auto it = s.registry.find(name);
  if (it == s.registry.end()) {
    Console::Error("Scene '" + name + "' is no longer registered; it loads empty");
  } else {
    // A copy: the builder may register or replace scenes.
    SceneBuilder builder = it->second;
    // A builder that throws is logged and the load still finishes: the scene keeps the objects
    // made so far, and `building` is restored below.
    try {
      builder(*scene);
    } catch (...) {
      detail::LogCurrentException("scene builder '" + name + "'");
    }
  }
  s.building = outer;
  scene->m_Loaded = true;
  // An additive load leaves the active scene alone unless there is none.
  if (mode == LoadSceneMode::Single || !s.active) {
    s.active = scene;
  }
  if (mode == LoadSceneMode::Single) Time::MarkLevelLoaded();
  s.loadedEvent.Invoke(*scene, mode);
}

void SceneManager::Reset() {
  SceneState& s = S();
  // Dropped operations are not completed. Clearing the events before the unloads keeps the old
  // listeners from hearing of them.
  s.queue.clear();
  s.loadedEvent.Clear();
  s.unloadedEvent.Clear();
  detail::CallbackScope scope;
  while (!s.loaded.empty()) UnloadNow(s.loaded.front().get());
  if (s.keep) UnloadNow(s.keep.get());
  s.active = nullptr;
  s.building = nullptr;
}

}  // namespace fv::platform
