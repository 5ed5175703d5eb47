#include "app/app_bindings.h"

#include "app/bridge_core.h"
#include "app/build_date.h"
#include "app/game_util.h"
#include "app/http_client.h"
#include "app/in_game_update_processor.h"
#include "app/local_storage.h"
#include "app/localization.h"
#include "app/localization_components.h"
#include "app/logic_context.h"
#include "app/lua_mono.h"
#include "app/lua_scene_manager.h"
#include "app/main_application.h"
#include "app/scheduler.h"
#include "app/x_debug.h"
#include "platform/lua/lua_env.h"

namespace fv {

void BindApp(platform::LuaEnv& env) {
  XDebug::Bind(env);
  XEditor::Bind(env);
  BuildDate::Bind(env);
  MetaInfo::Bind(env);
  LocalStorage::Bind(env);
  LogicContext::Bind(env);
  Scheduler::Bind(env);
  LuaMono::Bind(env);
  LuaSceneManager::Bind(env);
  HttpClient::Bind(env);
  Localization::Bind(env);
  BindLocalizationComponents(env);
  MainApplication::Bind(env);
  CorvinaGame::GameUtil::Bind(env);
  InGameUpdateProcessorAsync::Bind(env);
  Bridge::Bind(env);
}

void AddAppLuaBindings() { platform::LuaBindings::Add("app", &BindApp); }

}  // namespace fv
