#pragma once
// Calling a timer's callback and learning whether it failed: a failing callback cancels its
// timer, and the timers' rule is that no message is written for it (a script error is not
// reported either, so it never reaches the error-log hook). Main thread only.

#include <exception>

#include "platform/lua/lua_delegate.h"

namespace fv::app_detail {

// Calls `callback(args...)`; false, in silence, when a script error or a native exception
// ended it (or the script's VM is gone). An empty callback succeeds without doing anything.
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
    if (!platform::lua_detail::FinishScriptCall(L, static_cast<int>(sizeof...(A)), 0, top, /*report=*/false))
      return false;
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
