#pragma once
// Loads and unloads engine scenes by name for the scripts (the town's regions are scenes
// named by their number). Loads report progress every frame and completion once; a scene
// loaded with the pre-load flag is remembered, so that the next load request for it
// completes at once without an engine load (each request consumes one such entry).
//
// Callbacks get (scene name, value): progress 0..1, or 1 for completion. The routines run
// on this component (the engine root's) and nothing cancels them. No error is reported here;
// what the engine does with an unknown name is the engine's (it writes an error line and
// gives no operation; the request then ends without a callback). Main thread only.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

namespace platform {
class LuaEnv;
}

class LuaSceneManager : public platform::Component {
 public:
  using ACTION_STRING_FLOAT = platform::ACTION_STRING_FLOAT;

  LuaSceneManager() { loadSceneList.reserve(8); }

  // Names loaded with the pre-load flag and not yet claimed by a later load.
  std::vector<std::string> loadSceneList;

  void LoadSceneAsync(const std::string& sceneName, platform::LoadSceneMode mode, ACTION_STRING_FLOAT finishCallback,
                      ACTION_STRING_FLOAT processCallback, bool isPreLoad);
  // When no scene of that name is loaded the callback still comes, one frame later, with 1.
  void UnloadSceneAsync(const std::string& sceneName, ACTION_STRING_FLOAT finishCallback);

  static void Bind(platform::LuaEnv& env);

 private:
  platform::Routine LoadRoutine(std::string sceneName, platform::LoadSceneMode mode, ACTION_STRING_FLOAT finishCallback,
                                ACTION_STRING_FLOAT processCallback, bool isPreLoad);
  static platform::Routine UnloadRoutine(std::string sceneName, ACTION_STRING_FLOAT finishCallback);
};

}  // namespace fv
