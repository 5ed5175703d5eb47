/*
 * Pins script values in the VM's registry: copies of a reference share one slot, whose destructor
 * frees it at once on the main thread or queues its number for LuaReleasePending.
 */
#include "platform/lua/lua_ref.h"

#include <lauxlib.h>

#include "platform/core/main_thread.h"
#include "platform/lua/lua_runtime.h"

namespace fv::platform {

LuaRef::LuaRef(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TNIL || type == LUA_TNONE) return;
  auto slot = std::make_shared<Slot>();
  slot->queue = LuaRuntime::Of(L).releases;
  slot->type = type;
  slot->identity = lua_topointer(L, index);
  lua_pushvalue(L, index);
  slot->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  m_Slot = std::move(slot);
}

LuaRef::Slot::~Slot() {
  if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
  if (MainThread::IsCurrent()) {
    if (queue->L) luaL_unref(queue->L, LUA_REGISTRYINDEX, ref);
    return;
  }
  std::lock_guard lock(queue->mutex);
  queue->pending.push_back(ref);
}

bool LuaRef::Push(lua_State* L) const {
  // A slot number means something only in the VM that issued it, so a reference from another VM is
  // refused.
  if (!State() || m_Slot->queue != LuaRuntime::Of(L).releases) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_Slot->ref);
  return true;
}

int LuaReleasePending(LuaReleaseQueue& queue) {
  std::vector<int> pending;
  {
    // Held only for the swap, so threads dropping references never wait for the unrefs.
    std::lock_guard lock(queue.mutex);
    pending.swap(queue.pending);
  }
  if (queue.L) {
    for (int ref : pending) luaL_unref(queue.L, LUA_REGISTRYINDEX, ref);
  }
  return static_cast<int>(pending.size());
}

}  // namespace fv::platform
