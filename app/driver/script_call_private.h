#pragma once
// Calling a callback and learning whether it failed. A script-backed delegate reports its
// own error and swallows it; the timers need to know, because a failing callback cancels its
// timer. Main thread only.

#include <exception>

#include "platform/lua/lua_delegate.h"

namespace fv::app_detail {

// Calls `callback(args...)`; false when a script error or a native exception ended it (or
// the script's VM is gone). A script error is reported by the script layer as usual; a
// native exception is swallowed. An empty callback succeeds without doing anything.
template <class... A>
bool CallChecked(const platform::Action<A...>& callback, const A&... args) {
  if (!callback) return true;
  if (const auto* native = callback.Native()) {
    try {
      (*native)(args...);
      return true;
    } catch (...) {
      return false;
    }
  }
  if (const platform::LuaRef* fn = callback.Script()) {
    lua_State* L = nullptr;
    int top = 0;
    if (!platform::lua_detail::BeginScriptCall(*fn, L, top)) return false;
    (platform::LuaStack<A>::Push(L, args), ...);
    if (!platform::lua_detail::FinishScriptCall(L, static_cast<int>(sizeof...(A)), 0, top)) return false;
    lua_settop(L, top);
    return true;
  }
  try {
    callback(args...);
    return true;
  } catch (...) {
    return false;
  }
}

// Thrown by a timer's wrapper when the callback it wraps failed, so that the timer cancels.
struct CallbackFailed : std::exception {
  const char* what() const noexcept override { return "callback failed"; }
};

}  // namespace fv::app_detail
