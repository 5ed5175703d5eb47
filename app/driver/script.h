#pragma once
// The main-loop driver: the component through which the native side drives the Lua game.
//
// The service hub adds it to the engine root at the end of the boot. Adding it starts the
// game at once: `LuaScriptMgr::Startup("Launcher")` (RuntimeContext, then require the entry
// module), then the lookup of the fixed global functions that make up the whole main-loop
// contract with the scripts:
//
//   "gameInit"(steps)   once, with the whole number of fixed steps per second, then
//   "Start"()           once; both only when all eight functions below exist
//   "gameKeyEvent"(27)  in a frame in which the back (escape) key went down, before
//   "gameUpdate"(dt)    every frame (scaled frame time)
//   "gameLateUpdate"(dt) late in every frame, after the VM's housekeeping tick
//   "gamePause"(), "gameFocus"(), "gameRelease"()  on pause, on resume, on quit
//   "I_ShotcutDown"     never called here, but it must exist (the development launcher's)
//
// Functions are looked up once; a script that redefines a global later does not change what
// is called. A missing function is skipped without a message (beyond the one error line that
// says gameInit and Start will not run).
//
// Every call into Lua is protected: a script error becomes one error line through
// `XDebug::LogError` (the global's name, the Lua message and its traceback), so it reaches
// the error-log hook, and the next frame runs as usual. An entry module that fails to load
// goes to the crash-report facade and writes one error line with the Lua message; the
// driver then removes itself before its first frame and never calls a script function.
//
// Main thread only, like every engine callback.

#include <memory>
#include <string_view>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

class LuaScriptMgr;

class Script : public platform::Component {
 public:
  // The error line written when not all eight functions were found.
  static constexpr std::string_view kInitFailedLine = "Script.initApp: Load 'Script.lua' failed, initApp call failed!";

  // The whole number of fixed steps per second that "gameInit" receives: one divided by
  // the step in single precision, truncated (the float nearest 1/60 s gives 59).
  static int FixedStepsPerSecond(float fixedDeltaTime);

  // The script functions, in the order they are declared by the game (empty when missing).
  platform::ACTION_FLOAT _LuaFuncInit;
  platform::ACTION _LuaFuncPause;
  platform::ACTION _LuaFuncFocus;
  platform::ACTION _LuaFuncRelease;
  platform::ACTION_INT _LuaFuncKeyEvent;
  platform::ACTION_FLOAT _LuaFuncUpdate;
  platform::ACTION_FLOAT _LuaFuncLateUpdate;
  platform::ACTION_FLOAT _LuaFuncShortcutDown;
  std::shared_ptr<LuaScriptMgr> _scriptMgr;

 protected:
  // Creation: the start of the Lua game (see above).
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  // Pausing calls "gamePause"; resuming calls "gameFocus".
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void InitApp();
};

}  // namespace fv
