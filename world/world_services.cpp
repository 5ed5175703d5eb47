/*
 * Puts the registration of each world module behind one call, so startup code need not know them
 * individually, while the matching shutdown call deals only with path searching.
 */
#include "world/world_services.h"

#include "platform/assets/component_factory.h"
#include "platform/lua/lua_env.h"
#include "world/behaviour/behaviour_tree.h"
#include "world/buildings/buildings.h"
#include "world/input/world_input.h"
#include "world/parkour/mini_games.h"
#include "world/paths/astar.h"
#include "world/paths/event_processor.h"
#include "world/paths/path_facade.h"
#include "world/paths/paths_lua.h"
#include "world/region/region_effect.h"

namespace fv {

void RegisterWorldServices() {
  CorvinaGame::RegisterWorldInput();
  behaviour_tasks::RegisterBehaviourTasks();
  CorvinaGame::RegisterCharactersAndBuildings();
  minigame::RegisterMiniGames();
  // A scene may carry the result processor; otherwise the first search makes one.
  platform::ComponentFactory::Register<pathfinding::EventProcessor>("Pathfinding.EventProcessor");
  // Both binders share one named entry; the lambda captures nothing and works only on the env
  // passed to it.
  platform::LuaBindings::Add("world_paths", [](platform::LuaEnv& env) {
    pathfinding::BindPaths(env);
    pathfinding::BindPathFacade(env);
  });
  CorvinaGame::RegisterRegionComponents();
}

void ShutdownWorldServices() {
  // Nothing registered above is undone here; only the workers are stopped.
  pathfinding::Astar::StopWorkers();
}

}  // namespace fv
