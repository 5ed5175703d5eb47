/*
 * Exposes trees, their tasks and the manager to Lua. BindBehaviour registers the enums and
 * classes, while AddTaskClass lets a concrete task type supply its own push function. FindTask and
 * TaskAt both go through PushTask, which picks that function by the task's runtime type, so
 * scripts receive the most specific class registered for exactly that type.
 */
#include "platform/behaviour/behaviour_lua.h"

#include <typeindex>
#include <unordered_map>

#include "platform/behaviour/behaviour_component.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"

namespace fv::platform::behaviour {
namespace {

// A function static, so it exists by the time of the first AddTaskClass call, even one made during
// static initialization.
std::unordered_map<std::type_index, void (*)(lua_State*, Task*)>& Pushers() {
  static std::unordered_map<std::type_index, void (*)(lua_State*, Task*)> pushers;  // main thread
  return pushers;
}

}  // namespace

// Registering the same type again replaces its earlier function.
void AddTaskClass(const std::type_info& type, void (*push)(lua_State*, Task*)) { Pushers()[type] = push; }

void PushTask(lua_State* L, Task* task) {
  if (!task) {
    lua_pushnil(L);
    return;
  }
  // typeid on the dereferenced pointer gives the dynamic type, and the match is exact: a class
  // derived from a registered one does not use its parent's function and needs its own entry.
  auto it = Pushers().find(typeid(*task));
  if (it != Pushers().end()) {
    it->second(L, task);
  } else {
    // Types without an entry are pushed as plain BehaviourTask. The shared_ptr lets Lua hold the
    // task after the tree drops it; shared_from_this requires that a shared_ptr already owns the
    // task.
    LuaStack<std::shared_ptr<Task>>::Push(L, task->shared_from_this());
  }
}

void BindBehaviour(LuaEnv& env) {
  LuaEnum<TaskStatus>(env, "TaskStatus")
      .Value("Inactive", TaskStatus::Inactive)
      .Value("Failure", TaskStatus::Failure)
      .Value("Success", TaskStatus::Success)
      .Value("Running", TaskStatus::Running);
  LuaEnum<UpdateIntervalType>(env, "UpdateIntervalType")
      .Value("EveryFrame", UpdateIntervalType::EveryFrame)
      .Value("SpecifySeconds", UpdateIntervalType::SpecifySeconds)
      .Value("Manual", UpdateIntervalType::Manual);
  LuaClass<Task>(env, "BehaviourTask")
      .Property("id", &Task::id)
      .Property("friendlyName", [](const Task& t) { return t.friendlyName(); })
      .Property("typeName", [](const Task& t) { return t.typeName(); })
      .Property("status", &Task::status)
      .Property("Owner", &Task::Owner)
      .Property("gameObject", &Task::gameObject);
  // Scripts supply a tree through SetTreeText, as neither SetTree nor treeAsset is bound.
  // DisableBehavior called without an argument passes false, which stops the tree instead of
  // pausing it.
  LuaClass<BehaviourComponent>(env, "BehaviourComponent")
      .Base<Component>()
      .Field("startWhenEnabled", &BehaviourComponent::startWhenEnabled)
      .Field("pauseWhenDisabled", &BehaviourComponent::pauseWhenDisabled)
      .Field("restartWhenComplete", &BehaviourComponent::restartWhenComplete)
      .Field("resetValuesOnRestart", &BehaviourComponent::resetValuesOnRestart)
      .Field("behaviorName", &BehaviourComponent::behaviorName)
      .Method("EnableBehavior", &BehaviourComponent::EnableBehavior)
      .Method("DisableBehavior", &BehaviourComponent::DisableBehavior, LuaDefaults(false))
      .Method("Tick", &BehaviourComponent::Tick)
      .Method("SetTreeText", &BehaviourComponent::SetTreeText)
      .Method("FindTask", [](const BehaviourComponent& b, lua_State* L, const std::string& name) {
        // PushTask leaves exactly one value on the stack, nil when no task has the name. The
        // LuaRef is made from it before the pop, so the stack ends at the height it had.
        PushTask(L, b.FindTask(name));
        LuaRef task(L, -1);
        lua_pop(L, 1);
        return task;
      })
      .Method("TaskAt", [](const BehaviourComponent& b, lua_State* L, int index) {
        // Indices start at 0, unlike Lua tables, so a loop runs from 0 to TaskCount - 1. A
        // negative index is caught before the cast, which would turn -1 into a huge unsigned
        // number; both ends out of range give nil.
        PushTask(L, index < 0 ? nullptr : b.TaskAt(static_cast<std::size_t>(index)));
        LuaRef task(L, -1);
        lua_pop(L, 1);
        return task;
      })
      .Property("TaskCount", &BehaviourComponent::TaskCount)
      .Property("IsRunning", &BehaviourComponent::IsRunning)
      .Property("IsPaused", &BehaviourComponent::IsPaused)
      .Property("ExecutionStatus", &BehaviourComponent::ExecutionStatus)
      .Event("OnBehaviorEnd", &BehaviourComponent::OnBehaviorEnd);
  // The instance property only looks the manager up and does not create one; that happens in the
  // first EnableBehavior. With updateInterval set to Manual, a script drives the trees by calling
  // Tick here.
  LuaClass<BehaviourManager>(env, "BehaviourManager")
      .Base<Component>()
      .StaticProperty("instance", [] { return BehaviourManager::instance(); })
      .Property("updateInterval", &BehaviourManager::updateInterval, &BehaviourManager::set_updateInterval)
      .Property("updateIntervalSeconds", &BehaviourManager::updateIntervalSeconds,
                &BehaviourManager::set_updateIntervalSeconds)
      .Method("Tick", [](BehaviourManager& m) { m.Tick(); })
      .Property("BehaviourCount", &BehaviourManager::BehaviourCount);
}

}  // namespace fv::platform::behaviour
