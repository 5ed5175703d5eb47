/*
 * Runs script functions for the delegate templates in three steps: BeginScriptCall puts the
 * message handler at top + 1 and the function at top + 2, the arguments go above them, and
 * FinishScriptCall makes the protected call. A step that fails leaves the stack as high as it
 * found it before the call, so the caller can return at once.
 */
#include "platform/lua/lua_delegate.h"

#include "platform/core/console.h"
#include "platform/lua/lua_env.h"

namespace fv::platform::lua_detail {

bool BeginScriptCall(const LuaRef& fn, lua_State*& L, int& top) {
  if (!MainThread::IsCurrent()) {
    Console::Error("a script callback was called off the main thread; the call was dropped");
    return false;
  }
  L = fn.State();
  // Pushing from C++ does not grow the Lua stack, so slots for handler, function and arguments are
  // reserved first.
  if (!L || !lua_checkstack(L, 24)) return false;
  top = lua_gettop(L);
  lua_pushcfunction(L, LuaMessageHandler);
  if (!fn.Push(L)) {
    lua_settop(L, top);
    return false;
  }
  return true;
}

bool FinishScriptCall(lua_State* L, int nargs, int nresults, int top, bool report) {
  const int status = lua_pcall(L, nargs, nresults, top + 1);
  if (status != LUA_OK) {
    if (report) LuaEnv::Report(LuaStatusFromCall(L, status), "script callback");
    lua_settop(L, top);
    return false;
  }
  return true;
}

namespace {
struct PushJob {
  void (*push)(lua_State*, void*);
  void* ctx;
};
int RunPush(lua_State* L) {
  const auto* job = static_cast<const PushJob*>(lua_touserdata(L, 1));
  // With the job pointer gone, the height counts just the values `push` adds.
  lua_settop(L, 0);
  job->push(L, job->ctx);
  return lua_gettop(L);
}
}  // namespace

bool PushArgsProtected(lua_State* L, void (*push)(lua_State*, void*), void* ctx, int nargs, int top) {
  PushJob job{push, ctx};
  lua_pushcfunction(L, RunPush);
  lua_pushlightuserdata(L, &job);
  // The message handler BeginScriptCall left at top + 1 gives the failure its traceback.
  const int status = lua_pcall(L, 1, LUA_MULTRET, top + 1);
  if (status != LUA_OK) {
    LuaEnv::Report(LuaStatusFromCall(L, status), "script callback");
    lua_settop(L, top);
    return false;
  }
  // Handler and function take two slots: with top 3 and two arguments the height must be 7.
  if (lua_gettop(L) != top + 2 + nargs) {
    Console::Error("a script callback's arguments were pushed wrongly; the call was dropped");
    lua_settop(L, top);
    return false;
  }
  return true;
}

void ReportBadResult(lua_State* L, int index, const std::string& expected) {
  Console::Error("a script callback returned " + LuaTypeName(L, index) + " where " + expected +
                 " was expected; the default value was used");
}

}  // namespace fv::platform::lua_detail
