#pragma once
// The development scenes' launcher: the app version text, the development script hooks
// looked up from the Lua VM owner, the configuration's start-up chunk, and the letter
// shortcuts (left Shift + a..y) passed to "I_ShotcutDown" each frame.
//
// Before its first frame: `GameConst::s_versionApp` from "Version/AppVersion", then
// `InitApp`: the globals "DrawGizmos", "OnGUI" (no argument), "EditorStartGame" (text) and
// "I_ShotcutDown" (float) are looked up once; the configuration parameter "Script", when not
// empty, runs as the chunk "ScriptManager" (a failure is one error line). "OnGUI" and
// "EditorStartGame" are kept for the scripts; this component calls neither. Main thread only.

#include "engine/core/shortcut_listener.h"
#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

class DevLauncher : public platform::Component {
 public:
  void InitApp();
  // The editor's debug drawing: "DrawGizmos" when found.
  void OnDrawGizmos();

  platform::ACTION_FLOAT _LuaFuncShortcutDown;
  platform::ACTION_STRING _LuaFuncStartEditor;
  platform::ACTION _LuaFuncGizmos;
  platform::ACTION _LuaOnGUI;

 protected:
  void Start() override;
  void Update() override;

 private:
  ShortcutListener _ShortcutListener;
};

}  // namespace fv
