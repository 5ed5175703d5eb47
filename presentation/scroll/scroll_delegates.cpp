/*
 * Runs callbacks so that a failure comes back as false plus a message. Both TryCreate overloads
 * share one template, whose script branch pushes the argument and leaves the protected call to
 * FinishChecked.
 */
#include "presentation/scroll/scroll_delegates.h"

#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"

namespace fv::CorvinaGame::UI {

namespace scroll_detail {
bool FinishChecked(lua_State* L, int nargs, int nresults, int top, std::string& error) {
  // Slot top + 1 holds the message handler, below the function and its arguments. It stays there
  // on success, so the caller resets the stack to `top` after reading the results.
  const int status = lua_pcall(L, nargs, nresults, top + 1);
  if (status == LUA_OK) return true;
  const platform::LuaStatus failed = platform::LuaStatusFromCall(L, status);
  platform::LuaEnv::Report(failed, "script callback");
  error = failed.message;
  lua_settop(L, top);
  return false;
}
}  // namespace scroll_detail

namespace {
template <class D, class Arg>
bool TryCreateWith(const D& d, const Arg& arg, platform::SceneObject*& out, std::string& error) {
  out = nullptr;
  if (!d) return true;
  if (const platform::LuaRef* fn = d.Script()) {
    lua_State* L = nullptr;
    int top = 0;
    if (!platform::lua_detail::BeginScriptCall(*fn, L, top)) return true;
    platform::LuaStack<Arg>::Push(L, arg);
    if (!scroll_detail::FinishChecked(L, 1, 1, top, error)) return false;
    platform::SceneObject* object = nullptr;
    // A value of another type becomes null, not a failure. It must be read before the stack is
    // reset.
    if (!platform::LuaStack<platform::SceneObject*>::TryGet(L, -1, object)) object = nullptr;
    lua_settop(L, top);
    out = object;
    return true;
  }
  try {
    out = d(arg);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}
}  // namespace

bool TryCreate(const ListReturnDelegate& d, int key, platform::SceneObject*& out, std::string& error) {
  return TryCreateWith(d, key, out, error);
}
bool TryCreate(const GridPageReturnDelegate& d, const std::string& name, platform::SceneObject*& out,
               std::string& error) {
  return TryCreateWith(d, name, out, error);
}

}  // namespace fv::CorvinaGame::UI
