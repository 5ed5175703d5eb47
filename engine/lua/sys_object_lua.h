#pragma once
// How a `SysObject*` (the sender of a task event, the argument of an `ACTION_SYSOBJECT`
// callback) reaches a script: as its own class, found from its dynamic type.
//
//   RegisterLuaSender<StringList>();   // next to the class's LuaClass registration
//
// Task events (`SysObjectEvent` members) are bound with `AddSysObjectEvent`, after which
// scripts write `task.FinishedEvent:Add(fn)` and `:Remove(fn)` as for any event.
//
// Include this header in every file that binds a callable taking or giving `SysObject*`
// (an `ACTION_SYSOBJECT` parameter, a task event), so the conversion below is the one used.
//
// A sender owned by a `std::shared_ptr` (tasks, containers made with make_shared) is shared
// with the script; one that is not is handed over as a copy when its class can be copied,
// else as nil with an error line, since a script must never hold a pointer that native code
// may free. A sender whose class was never registered also arrives as nil with an error line.
// Scripts passing a `SysObject*` back give nil (nothing else converts).

#include <map>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/core/sys_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_stack.h"

namespace fv {

namespace sys_object_lua_detail {
using Pusher = void (*)(lua_State* L, SysObject* sender);
void AddPusher(std::type_index type, Pusher push);
// Pushes the sender (nil when it cannot cross, with an error line). Raises nothing.
void Push(lua_State* L, SysObject* sender);
void Unshareable(lua_State* L, const std::type_info& type);
void Unregistered(lua_State* L, const std::type_info& type);

template <class T>
void PushAs(lua_State* L, SysObject* sender) {
  T* p = dynamic_cast<T*>(sender);
  if (!platform::LuaFindClass<T>(L)) {
    Unregistered(L, typeid(T));
    return;
  }
  if constexpr (requires { p->weak_from_this(); }) {
    if (auto owner = p->weak_from_this().lock()) {
      platform::LuaStack<std::shared_ptr<T>>::Push(L, std::shared_ptr<T>(owner, p));
      return;
    }
  }
  if constexpr (std::is_copy_constructible_v<T>) {
    platform::LuaStack<std::shared_ptr<T>>::Push(L, std::make_shared<T>(*p));
  } else {
    Unshareable(L, typeid(T));
  }
}
}  // namespace sys_object_lua_detail

// Makes senders of dynamic type T reach scripts as T (its LuaClass must be registered in
// the VM that receives it). Any thread; usually once at start-up.
template <class T>
void RegisterLuaSender() {
  static_assert(std::is_base_of_v<SysObject, T>, "senders are SysObjects");
  sys_object_lua_detail::AddPusher(typeid(T), &sys_object_lua_detail::PushAs<T>);
}

}  // namespace fv

namespace fv::platform {
template <>
struct LuaStack<fv::SysObject*> {
  static std::string_view Name() { return "SysObject"; }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i); }
  static bool TryGet(lua_State* L, int i, fv::SysObject*& out) {
    out = nullptr;
    return lua_isnoneornil(L, i);
  }
  static fv::SysObject* Get(lua_State* L, int i, int argn, const char* fn) {
    return LuaCheck<fv::SysObject*>(L, i, argn, fn);
  }
  static void Push(lua_State* L, fv::SysObject* sender) { fv::sys_object_lua_detail::Push(L, sender); }
};
}  // namespace fv::platform

namespace fv {

namespace sys_object_lua_detail {
// obj.Event:Add(fn) / :Remove(fn) over a SysObjectEvent member, which native code adds to by
// id: the id each (instance, function) pair was given is remembered for its removal.
template <class T, class C>
class SysObjectEventAccess final : public platform::lua_detail::EventAccess {
 public:
  explicit SysObjectEventAccess(SysObjectEvent C::*member) : m_Member(member) {}
  void Add(lua_State* L, int owner, int fn) override {
    T* self = platform::lua_detail::EventOwner<T>(L, owner, name);
    auto h = platform::LuaStack<platform::Action<SysObject*>>::Get(L, fn, 1, name.c_str());
    if (!h) return;
    const int id = (self->*m_Member).Add([h](SysObject* sender) { h(sender); });
    m_Ids[{self, h.Identity()}].push_back(id);
  }
  bool Remove(lua_State* L, int owner, int fn) override {
    T* self = platform::lua_detail::EventOwner<T>(L, owner, name);
    auto h = platform::LuaStack<platform::Action<SysObject*>>::Get(L, fn, 1, name.c_str());
    auto it = m_Ids.find({self, h.Identity()});
    if (it == m_Ids.end()) return false;
    const int id = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) m_Ids.erase(it);
    (self->*m_Member).Remove(id);
    return true;
  }

 private:
  SysObjectEvent C::*m_Member;
  std::map<std::pair<const void*, const void*>, std::vector<int>> m_Ids;
};
}  // namespace sys_object_lua_detail

// Binds the task event `member` of T's instances as `obj.<name>` for scripts.
template <class T, class C>
void AddSysObjectEvent(platform::LuaEnv& env, const platform::LuaClass<T>& cls, std::string_view name,
                       SysObjectEvent C::*member) {
  static_assert(std::is_base_of_v<C, T>, "an event of another class");
  auto access = std::make_unique<sys_object_lua_detail::SysObjectEventAccess<T, C>>(member);
  access->name = cls.Info().name + "." + std::string(name);
  platform::lua_detail::AddEvent(platform::lua_detail::StateOf(env), const_cast<platform::LuaClassInfo*>(&cls.Info()),
                                 name, std::move(access));
}

}  // namespace fv
