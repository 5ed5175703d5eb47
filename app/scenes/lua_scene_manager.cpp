/*
 * Runs scene loads and unloads as coroutines, so a script's request returns while the engine works
 * and the outcome arrives through callbacks. The public methods only start the private routines.
 * The load routines share loadSceneList: a finished pre-load adds its name, and a later load of
 * that name takes it out instead of going to the engine.
 */
#include "app/scenes/lua_scene_manager.h"

#include <algorithm>
#include <utility>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

using platform::LoadSceneMode;
using platform::SceneManager;

void LuaSceneManager::LoadSceneAsync(const std::string& sceneName, LoadSceneMode mode,
                                     ACTION_STRING_FLOAT finishCallback, ACTION_STRING_FLOAT processCallback,
                                     bool isPreLoad) {
  StartCoroutine(LoadRoutine(sceneName, mode, std::move(finishCallback), std::move(processCallback), isPreLoad));
}

void LuaSceneManager::UnloadSceneAsync(const std::string& sceneName, ACTION_STRING_FLOAT finishCallback) {
  StartCoroutine(UnloadRoutine(sceneName, std::move(finishCallback)));
}

// The name and callbacks are taken by value because the routine outlives the call that started it;
// references would dangle after the first wait.
platform::Routine LuaSceneManager::LoadRoutine(std::string sceneName, LoadSceneMode mode,
                                               ACTION_STRING_FLOAT finishCallback,
                                               ACTION_STRING_FLOAT processCallback, bool isPreLoad) {
  auto preloaded = std::find(loadSceneList.begin(), loadSceneList.end(), sceneName);
  if (preloaded != loadSceneList.end()) {
    // Removes one entry, so a name pre-loaded twice serves two requests. It is erased before the
    // callback, which may itself request loads and change the list.
    loadSceneList.erase(preloaded);
    if (finishCallback) finishCallback(sceneName, 1.0f);
    co_return;
  }
  std::shared_ptr<platform::AsyncOperation> operation = SceneManager::LoadSceneAsync(sceneName, mode);
  if (!operation) co_return;
  for (;;) {
    if (operation->isDone()) {
      // Recorded before the callback runs, so a load requested from inside it already finds the
      // entry.
      if (isPreLoad) loadSceneList.push_back(sceneName);
      if (finishCallback) finishCallback(sceneName, 1.0f);
      co_return;
    }
    // Reached only while the load is unfinished, so no progress call follows completion.
    if (processCallback) processCallback(sceneName, operation->progress());
    co_await nullptr;
  }
}

platform::Routine LuaSceneManager::UnloadRoutine(std::string sceneName, ACTION_STRING_FLOAT finishCallback) {
  std::shared_ptr<platform::AsyncOperation> operation = SceneManager::UnloadSceneAsync(sceneName);
  if (operation) {
    co_await operation;
  } else {
    co_await nullptr;
  }
  if (finishCallback) finishCallback(sceneName, 1.0f);
}

void LuaSceneManager::Bind(platform::LuaEnv& env) {
  platform::LuaEnum<LoadSceneMode>(env, "LoadSceneMode")
      .Value("Single", LoadSceneMode::Single)
      .Value("Additive", LoadSceneMode::Additive);
  platform::LuaClass<LuaSceneManager>(env, "LuaSceneManager")
      .Method("LoadSceneAsync", &LuaSceneManager::LoadSceneAsync,
              platform::LuaDefaults(ACTION_STRING_FLOAT(), ACTION_STRING_FLOAT(), false))
      .Method("UnloadSceneAsync", &LuaSceneManager::UnloadSceneAsync, platform::LuaDefaults(ACTION_STRING_FLOAT()));
}

}  // namespace fv
