#pragma once
// Binding helpers shared by the static script facades of this folder.

#include <string>
#include <utility>

#include "platform/lua/lua_stack.h"

namespace fv::CorvinaGame::facade_binding {

// Wraps `f(P* first, A...)` so that a nil first argument is the binding's "bad argument"
// error, while a destroyed object still arrives as null (and the facade does nothing).
template <class R, class P, class... A>
auto RequireFirst(std::string fn, R (*f)(P*, A...)) {
  return [fn = std::move(fn), f](lua_State* L, P* first, A... a) -> R {
    if (lua_isnoneornil(L, 1)) platform::LuaArgError(L, 1, 1, fn.c_str(), platform::LuaClassName<std::remove_const_t<P>>(L));
    return f(first, std::forward<A>(a)...);
  };
}

}  // namespace fv::CorvinaGame::facade_binding
