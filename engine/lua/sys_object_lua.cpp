#include "engine/lua/sys_object_lua.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/type_name.h"
#include "platform/core/console.h"

namespace fv::sys_object_lua_detail {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::type_index, Pusher> pushers;  // guarded by mutex
};
Registry& Pushers() {
  static Registry registry;
  return registry;
}

}  // namespace

void AddPusher(std::type_index type, Pusher push) {
  Registry& r = Pushers();
  std::lock_guard lock(r.mutex);
  r.pushers[type] = push;
}

void Push(lua_State* L, SysObject* sender) {
  if (!sender) {
    lua_pushnil(L);
    return;
  }
  const std::type_info& type = typeid(*sender);
  Pusher push = nullptr;
  {
    Registry& r = Pushers();
    std::lock_guard lock(r.mutex);
    auto it = r.pushers.find(type);
    if (it != r.pushers.end()) push = it->second;
  }
  if (!push) {
    platform::Console::Error("a " + FullTypeName(type) + " cannot reach scripts: its class is not registered as a sender");
    lua_pushnil(L);
    return;
  }
  push(L, sender);
}

void Unshareable(lua_State* L, const std::type_info& type) {
  platform::Console::Error("a " + FullTypeName(type) + " not held by a shared pointer cannot reach scripts");
  lua_pushnil(L);
}

void Unregistered(lua_State* L, const std::type_info& type) {
  platform::Console::Error("a " + FullTypeName(type) + " cannot reach scripts: this VM has no class for it");
  lua_pushnil(L);
}

}  // namespace fv::sys_object_lua_detail
