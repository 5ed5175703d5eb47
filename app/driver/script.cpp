/*
 * Drives the Lua game from the engine's component callbacks. Awake starts the script manager and,
 * if that works, InitApp looks up the global functions and makes the first calls; the frame, pause
 * and quit callbacks then call the stored functions. These calls go through CallProtected, which
 * turns a failure into a log line so that the callback can finish.
 */
#include "app/driver/script.h"

#include <exception>
#include <string>

#include "app/logging/x_debug.h"
#include "engine/lua/lua_script_mgr.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_env.h"

namespace fv {
namespace {

// Calls a looked-up function under its own protected call rather than the delegate's, whose
// report would bypass the logging facade: a script error must reach the error-log hook as
// an error line. An empty function is skipped.
template <class... A>
void CallProtected(std::string_view name, const platform::Action<A...>& fn, const A&... args) {
  if (!fn) return;
  // Null means that the delegate holds no Lua function. It is then called directly, and exceptions
  // are caught here instead of by lua_pcall.
  const platform::LuaRef* script = fn.Script();
  if (!script) {
    try {
      fn(args...);
    } catch (const std::exception& e) {
      XDebug::LogError(std::string(name) + ": " + e.what());
    } catch (...) {
      XDebug::LogError(std::string(name) + ": unknown failure");
    }
    return;
  }
  lua_State* L = nullptr;
  int top = 0;
  if (!platform::lua_detail::BeginScriptCall(*script, L, top)) return;  // VM gone
  (platform::LuaStack<A>::Push(L, args), ...);
  // The message handler sits at top + 1, below the function and its arguments. No results are
  // requested.
  const int status = lua_pcall(L, static_cast<int>(sizeof...(A)), 0, top + 1);
  if (status != LUA_OK) {
    // The failure is read before the stack is cut back to top, because that removes the error
    // value.
    const platform::LuaStatus failure = platform::LuaStatusFromCall(L, status);
    lua_settop(L, top);
    XDebug::LogError(std::string(name) + ": " + failure.ToString());
    return;
  }
  lua_settop(L, top);
}

}  // namespace

// The step must be above zero. A step of 0.02 gives 50; a fraction in the quotient is cut off, not
// rounded.
int Script::FixedStepsPerSecond(float fixedDeltaTime) {
  const float perSecond = 1.0f / fixedDeltaTime;
  return static_cast<int>(perSecond);
}

void Script::Awake() {
  _scriptMgr = LuaScriptMgr::Instance();
  try {
    _scriptMgr->Startup("Launcher");
  } catch (const std::exception& e) {  // LuaException: a failing chunk or require
    XDebug::LogError(std::string("Script.Startup: ") + e.what());
    XDebug::LogException(e);
    // The return must follow directly, as the component is not to be used after its destruction.
    // InitApp is skipped, so the stored functions stay empty.
    platform::Object::DestroyImmediate(this);
    return;
  }
  InitApp();
}

void Script::InitApp() {
  _LuaFuncInit = _scriptMgr->GetFunctionFloat("gameInit");
  _LuaFuncPause = _scriptMgr->GetFunction("gamePause");
  _LuaFuncKeyEvent = _scriptMgr->GetFunctionInt("gameKeyEvent");
  _LuaFuncShortcutDown = _scriptMgr->GetFunctionFloat("I_ShotcutDown");
  _LuaFuncFocus = _scriptMgr->GetFunction("gameFocus");
  _LuaFuncRelease = _scriptMgr->GetFunction("gameRelease");
  _LuaFuncUpdate = _scriptMgr->GetFunctionFloat("gameUpdate");
  _LuaFuncLateUpdate = _scriptMgr->GetFunctionFloat("gameLateUpdate");

  // One missing function is enough to hold back gameInit and Start. Those that were found stay
  // stored, and the frame callbacks still call them.
  const bool all = _LuaFuncInit && _LuaFuncPause && _LuaFuncKeyEvent && _LuaFuncShortcutDown && _LuaFuncFocus &&
                   _LuaFuncRelease && _LuaFuncUpdate && _LuaFuncLateUpdate;
  if (!all) {
    XDebug::LogError(kInitFailedLine);
    return;
  }
  const float steps = static_cast<float>(FixedStepsPerSecond(platform::Time::fixedDeltaTime()));
  CallProtected("gameInit", _LuaFuncInit, steps);
  // Looked up only after gameInit has run, so a Start that gameInit defines is found.
  CallProtected("Start", _scriptMgr->GetFunction("Start"));
}

void Script::Update() {
  if (platform::Input::GetKeyDown(platform::KeyCode::Escape)) CallProtected("gameKeyEvent", _LuaFuncKeyEvent, 27);
  CallProtected("gameUpdate", _LuaFuncUpdate, platform::Time::deltaTime());
}

void Script::LateUpdate() {
  // Read once, so the test and the script use the same value. With a smoothed time of 0.017, a
  // frame of 0.016 runs the tick and one of 0.050 skips it; gameLateUpdate is called in both
  // cases.
  const float frame = platform::Time::deltaTime();
  // The housekeeping tick never lengthens a frame that is already late.
  if (frame <= platform::Time::smoothDeltaTime()) _scriptMgr->Update();
  CallProtected("gameLateUpdate", _LuaFuncLateUpdate, frame);
}

void Script::OnApplicationPause(bool paused) {
  if (paused) {
    CallProtected("gamePause", _LuaFuncPause);
  } else {
    CallProtected("gameFocus", _LuaFuncFocus);
  }
}

void Script::OnApplicationQuit() { CallProtected("gameRelease", _LuaFuncRelease); }

}  // namespace fv
