/*
 * Switches a behaviour tree on and off for scripts, and makes the tree component and the scripted
 * task types known to the engine and to Lua. `SetEnable` compares against a stored flag, so only
 * real changes start or stop the tree. Scene fields are split between this class and its base.
 * Registration has two stages: types are registered by name at once, while the Lua bindings are
 * queued as a callback that runs with an environment.
 */
#include "world/behaviour/behaviour_tree.h"

#include "platform/assets/component_factory.h"
#include "platform/behaviour/behaviour_lua.h"
#include "platform/behaviour/tree_asset.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/behaviour/bd_lua.h"

namespace fv::behaviour_tasks {

using platform::LuaClass;
using platform::behaviour::BehaviourComponent;
using platform::behaviour::Task;

void BehaviourTree::SetEnable(bool enable) {
  // The flag is stored before the tree is called, so a nested call with the same value finds no
  // change. It can also come from scene data: if loaded as true, a first `SetEnable(true)` only
  // sets the component's enabled flag and does not call `EnableBehavior`.
  if (m_AIEnabled != enable) {
    m_AIEnabled = enable;
    if (enable) {
      EnableBehavior();
    } else {
      DisableBehavior(pause);
    }
  }
  set_enabled(enable);
}

bool BehaviourTree::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // Anything but an object goes to the base unchanged, which decides whether to accept it.
  if (!fields.is_object()) return BehaviourComponent::ApplyFields(fields, error);
  nlohmann::json rest = nlohmann::json::object();
  for (const auto& [key, value] : fields.items()) {
    // Maps the three own keys to their members. Every other key gives null and is copied to `rest`
    // for the base, which thus never sees the keys handled here.
    bool* flag = key == "m_AIEnabled" ? &m_AIEnabled : key == "mSwitch" ? &mSwitch : key == "pause" ? &pause : nullptr;
    if (!flag) {
      rest[key] = value;
      continue;
    }
    if (!value.is_boolean()) {
      // Returning here skips the base entirely, though flags set earlier in the loop keep their
      // new values.
      error = "BehaviourTree." + key + " must be true or false";
      return false;
    }
    *flag = value.get<bool>();
  }
  return BehaviourComponent::ApplyFields(rest, error);
}

namespace {

void BindTasks(platform::LuaEnv& env) {
  // These names are the keys looked for when the global table is read as a facade, and they must
  // agree with the names passed to `Entry` for its error lines to be of use. Reading `Instance`
  // from a script may build the facade and so set the manager's tick interval.
  LuaClass<BDLuaFacade>(env, "BDLuaFacade")
      .Field("actionAwake", &BDLuaFacade::actionAwake)
      .Field("actionStart", &BDLuaFacade::actionStart)
      .Field("actionOnUpdate", &BDLuaFacade::actionOnUpdate)
      .Field("acitonLateUpdate", &BDLuaFacade::acitonLateUpdate)
      .Field("acitonFixedUpdate", &BDLuaFacade::acitonFixedUpdate)
      .Field("actionOnEnd", &BDLuaFacade::actionOnEnd)
      .Field("actionOnPaused", &BDLuaFacade::actionOnPaused)
      .Field("actionOnConditionalAbort", &BDLuaFacade::actionOnConditionalAbort)
      .Field("actionGetPriority", &BDLuaFacade::actionGetPriority)
      .Field("actionGetUtility", &BDLuaFacade::actionGetUtility)
      .Field("actionOnBehaviorRestart", &BDLuaFacade::actionOnBehaviorRestart)
      .Field("actionOnBehaviorComplete", &BDLuaFacade::actionOnBehaviorComplete)
      .Field("actionOnReset", &BDLuaFacade::actionOnReset)
      .Field("conditionalOnUpdate", &BDLuaFacade::conditionalOnUpdate)
      .Field("updateInterval", &BDLuaFacade::updateInterval)
      .ReadFromTable()
      .StaticProperty("Instance", [] { return BDLuaFacade::Instance(); });
  // `IntParamsCount` gives the size of `numParams`, which holds floats. Both counts are
  // properties, so scripts read them without a call.
  LuaClass<BDLuaAction>(env, "BDLuaAction")
      .Base<Task>()
      .Field("actionName", &BDLuaAction::actionName)
      .Field("stringParams", &BDLuaAction::stringParams)
      .Field("numParams", &BDLuaAction::numParams)
      .Method("GetStringParam", &BDLuaAction::GetStringParam)
      .Method("GetNumParam", &BDLuaAction::GetNumParam)
      .Property("IntParamsCount", &BDLuaAction::IntParamsCount)
      .Property("StringParamsCount", &BDLuaAction::StringParamsCount);
  LuaClass<BDLuaConditional>(env, "BDLuaConditional")
      .Base<Task>()
      .Field("conditionName", &BDLuaConditional::conditionName)
      .Field("intParam1", &BDLuaConditional::intParam1)
      .Field("intParam2", &BDLuaConditional::intParam2)
      .Field("intParam3", &BDLuaConditional::intParam3)
      .Field("strParam1", &BDLuaConditional::strParam1)
      .Field("strParam2", &BDLuaConditional::strParam2)
      .Field("strParam3", &BDLuaConditional::strParam3);
  // `OnStart` draws `count` anew and `OnEnd` clears the counters, so values a script writes there
  // last at most for one run.
  LuaClass<RandomRepeater>(env, "RandomRepeater")
      .Base<Task>()
      .Field("randomCountMin", &RandomRepeater::randomCountMin)
      .Field("randomCountMax", &RandomRepeater::randomCountMax)
      .Field("endOnFailure", &RandomRepeater::endOnFailure)
      .Field("count", &RandomRepeater::count)
      .Field("executionCount", &RandomRepeater::executionCount)
      .Field("executionStatus", &RandomRepeater::executionStatus);
  platform::behaviour::AddTaskClass<BDLuaAction>();
  platform::behaviour::AddTaskClass<BDLuaConditional>();
  platform::behaviour::AddTaskClass<RandomRepeater>();
  // Writing `m_AIEnabled` directly changes the flag without touching the tree, and a following
  // `SetEnable` with that same value then leaves the tree as it is.
  LuaClass<BehaviourTree>(env, "BehaviourTree")
      .Base<BehaviourComponent>()
      .Method("SetEnable", &BehaviourTree::SetEnable)
      .Field("m_AIEnabled", &BehaviourTree::m_AIEnabled)
      .Field("mSwitch", &BehaviourTree::mSwitch)
      .Field("pause", &BehaviourTree::pause);
}

}  // namespace

void RegisterBehaviourTasks() {
  platform::ComponentFactory::Register<BehaviourTree>("BehaviourTree");
  platform::behaviour::TaskTypes::Register<BDLuaAction>("BDLuaAction");
  platform::behaviour::TaskTypes::Register<BDLuaConditional>("BDLuaConditional");
  platform::behaviour::TaskTypes::Register<RandomRepeater>("RandomRepeater");
  platform::LuaBindings::Add("world_behaviour", [](platform::LuaEnv& env) {
    // The runtime's own classes are bound first, because the classes in `BindTasks` name `Task`
    // and `BehaviourComponent` as their bases.
    platform::behaviour::BindBehaviour(env);
    BindTasks(env);
  });
}

}  // namespace fv::behaviour_tasks
