#pragma once
// The tree runtime for scripts: `TaskStatus`, `UpdateIntervalType`, `BehaviourTask` (the
// base of every task scripts see), `BehaviourComponent` and `BehaviourManager`
// (docs/scripting.md, "Behaviour trees").

#include <functional>
#include <memory>

#include "platform/behaviour/task.h"
#include "platform/lua/lua_stack.h"

namespace fv::platform {
class LuaEnv;
}

namespace fv::platform::behaviour {

void BindBehaviour(LuaEnv& env);

// Tasks the runtime hands to scripts (`FindTask`) arrive as their own bound class when it is
// named here (once per class, with its binding); any other as `BehaviourTask`.
void AddTaskClass(const std::type_info& type, void (*push)(lua_State*, Task*));
template <class T>
void AddTaskClass() {
  AddTaskClass(typeid(T), [](lua_State* L, Task* t) {
    LuaStack<std::shared_ptr<T>>::Push(L, std::static_pointer_cast<T>(t->shared_from_this()));
  });
}
// Pushes the task (nil for null).
void PushTask(lua_State* L, Task* task);

}  // namespace fv::platform::behaviour
