/*
 * Exposes the shell's C++ classes to Lua and its component types to content. Two separate
 * registries are filled: AddAppLuaBindings hands BindApp to the list that each new VM runs, and
 * registers the component types at once, since those are not tied to a VM.
 */
#include "app/hub/app_bindings.h"

#include "app/boot/bridge_core.h"
#include "app/dev/dev_tools.h"
#include "app/extensions/extensions.h"
#include "app/extensions/extensions_lua.h"
#include "platform/assets/component_factory.h"
#include "app/ui/event_trigger_for_lua.h"
#include "app/config/build_date.h"
#include "app/scenes/game_util.h"
#include "app/scenes/go_util.h"
#include "app/scenes/lua_helper.h"
#include "app/http/http_client.h"
#include "app/update/in_game_update_processor.h"
#include "app/config/local_storage.h"
#include "app/localization/localization.h"
#include "app/localization/localization_components.h"
#include "app/hub/logic_context.h"
#include "app/timers/lua_mono.h"
#include "app/scenes/lua_scene_manager.h"
#include "app/hub/main_application.h"
#include "app/timers/scheduler.h"
#include "app/logging/x_debug.h"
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
  CorvinaGame::LuaHelper::Bind(env);
  CorvinaGame::GOUtil::Bind(env);
  InGameUpdateProcessorAsync::Bind(env);
  Bridge::Bind(env);
  CorvinaGame::BindExtensions(env);
  CorvinaGame::EventTriggerForLua::Bind(env);
  BindDevTools(env);
}

void RegisterAppComponentTypes() {
  CorvinaGame::EventTriggerForLua::RegisterComponentType();
  // The string is the key by which ComponentFactory::Create finds the type, so content that names
  // "ObjectManager" stops resolving if it changes.
  platform::ComponentFactory::Register<CorvinaGame::ObjectManager>("ObjectManager");
  RegisterDevComponentTypes();
}

void AddAppLuaBindings() {
  // Stores just the function's address under "app"; no VM is needed yet, and a VM made before this
  // call does not get these classes from it.
  platform::LuaBindings::Add("app", &BindApp);
  RegisterAppComponentTypes();
}

}  // namespace fv
