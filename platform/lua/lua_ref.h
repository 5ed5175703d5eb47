#pragma once
// A native hold on a script value (a function, a table): a slot in the VM's registry that
// keeps the value alive until the last copy of the `LuaRef` goes.
//
// Threading: a `LuaRef` may be copied and dropped on any thread (a callback can end up in
// a worker's queue), but the registry belongs to the main thread. The slot is released at
// once when the last copy goes on the main thread, otherwise it is queued and released by
// the VM's housekeeping tick (`LuaEnv::Tick`). Reading the value (`Push`) is main thread
// only. A reference that outlives its VM reads as empty.

#include <lauxlib.h>
#include <lua.h>

#include <memory>
#include <mutex>
#include <vector>

namespace fv::platform {

// Shared by a VM and every reference into it, so references can outlive the VM.
struct LuaReleaseQueue {
  std::mutex mutex;
  std::vector<int> pending;  // registry slots dropped off the main thread; guarded by mutex
  lua_State* L = nullptr;    // main thread only; null once the VM is closed
};

class LuaRef {
 public:
  LuaRef() = default;
  // References the value at `index` (main thread). nil gives an empty reference.
  LuaRef(lua_State* L, int index);

  explicit operator bool() const { return m_Slot != nullptr; }
  // The VM the value lives in, or nullptr (empty, or the VM is gone). Main thread only.
  lua_State* State() const { return m_Slot ? m_Slot->queue->L : nullptr; }
  // Pushes the value; false (nothing pushed) when the reference is empty or the VM is gone.
  bool Push(lua_State* L) const;
  // The Lua type of the value (LUA_TNIL when empty).
  int Type() const { return m_Slot ? m_Slot->type : LUA_TNIL; }
  // Identity of the referenced value: two references to the same function or table compare
  // equal. Stable while any copy lives (the reference keeps the value alive).
  const void* Identity() const { return m_Slot ? m_Slot->identity : nullptr; }
  bool operator==(const LuaRef& other) const { return Identity() == other.Identity(); }

 private:
  struct Slot {
    std::shared_ptr<LuaReleaseQueue> queue;
    int ref = LUA_NOREF;
    int type = LUA_TNIL;
    const void* identity = nullptr;
    ~Slot();
  };
  std::shared_ptr<const Slot> m_Slot;
};

// Releases the slots that were dropped off the main thread. Main thread; the tick calls it.
// Returns how many were released.
int LuaReleasePending(LuaReleaseQueue& queue);

}  // namespace fv::platform
