/*
 * Starts a development scene: it sets the version text, looks up script hooks and runs the
 * configured chunk once, then polls the shortcuts on each update and forwards them to Lua.
 */
#include "app/boot/dev_launcher.h"

#include "app/config/config_manager.h"
#include "app/config/game_const.h"
#include "app/hub/game_helper.h"
#include "app/logging/x_debug.h"
#include "engine/lua/lua_script_mgr.h"

namespace fv {

void DevLauncher::Start() {
  GameConst::s_versionApp = GameHelper::LoadStringFromResourcesPath("Version/AppVersion");
  InitApp();
}

void DevLauncher::InitApp() {
  const std::shared_ptr<LuaScriptMgr> mgr = LuaScriptMgr::Instance();
  _LuaFuncGizmos = mgr->GetFunction("DrawGizmos");
  _LuaOnGUI = mgr->GetFunction("OnGUI");
  _LuaFuncStartEditor = mgr->GetFunctionString("EditorStartGame");
  _LuaFuncShortcutDown = mgr->GetFunctionFloat("I_ShotcutDown");
  const std::string script = ConfigManager::Instance()->GetParam("Script", "");
  if (script.empty()) return;
  // A script error is logged with its Lua traceback and does not leave InitApp; the hooks found
  // above stay usable.
  try {
    mgr->DoString(script, "ScriptManager");
  } catch (const LuaException& e) {
    XDebug::LogError(std::string("DevLauncher: ") + e.what() + "\n" + e.Traceback());
  }
}

void DevLauncher::Update() {
  const int key = _ShortcutListener.Update();
  // Zero or less means nothing to forward; key 3 reaches the script as 3.0.
  if (key > 0 && _LuaFuncShortcutDown) _LuaFuncShortcutDown(static_cast<float>(key));
}

void DevLauncher::OnDrawGizmos() {
  if (_LuaFuncGizmos) _LuaFuncGizmos();
}

}  // namespace fv
