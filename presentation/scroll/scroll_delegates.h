#pragma once
// The callback types of the recycling list (`ScrollListRenderer`) and the paging view
// (`GridPageView`), and the checked calls their frame passes make through them.
//
// A script-backed delegate called the ordinary way reports its own failure and gives a
// default, so its caller cannot tell that the script failed. The list's render pass must
// know (it ends its binding or showing step and writes a line of its own), so it calls
// through `TryCall` / `TryCreate`: the failure is reported exactly as the delegate would
// (an exception line with the Lua traceback) and handed back with its message. A native
// callable that throws is caught and handed back the same way. Main thread only.

#include <exception>
#include <string>
#include <type_traits>

#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_env.h"

namespace fv::platform {
class SceneObject;
}

namespace fv::CorvinaGame::UI {

// key → the new cell object.
using ListReturnDelegate = platform::Func<platform::SceneObject*, int>;
// (cell key, shown key).
using ListTwoDelegate = platform::Action<int, int>;
using ListOneDelegate = platform::Action<int>;
using ListDelegate = platform::ACTION;
// page name → the new page object.
using GridPageReturnDelegate = platform::Func<platform::SceneObject*, std::string>;
// (page name, 1-based number).
using GridPageTwoDelegate = platform::Action<std::string, int>;
using GridPageOneDelegate = platform::Action<std::string>;

namespace scroll_detail {
// Runs the protected call of a script function whose arguments are pushed; on failure
// reports it and sets `error`. `nresults` values stay above `top` on success.
bool FinishChecked(lua_State* L, int nargs, int nresults, int top, std::string& error);
}  // namespace scroll_detail

// Calls `d` (an empty delegate does nothing); false with `error` set when the callback
// failed. A script whose VM is gone counts as having run.
template <class... A>
bool TryCall(const platform::Action<A...>& d, std::string& error, A... args) {
  if (!d) return true;
  if (const platform::LuaRef* fn = d.Script()) {
    lua_State* L = nullptr;
    int top = 0;
    if (!platform::lua_detail::BeginScriptCall(*fn, L, top)) return true;
    (platform::LuaStack<std::remove_cvref_t<A>>::Push(L, args), ...);
    if (!scroll_detail::FinishChecked(L, static_cast<int>(sizeof...(A)), 0, top, error)) return false;
    lua_settop(L, top);
    return true;
  }
  try {
    d(args...);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Calls the create callback; false with `error` set when it failed. A result that is no
// scene object reads as null (the caller refuses it).
bool TryCreate(const ListReturnDelegate& d, int key, platform::SceneObject*& out, std::string& error);
bool TryCreate(const GridPageReturnDelegate& d, const std::string& name, platform::SceneObject*& out,
               std::string& error);

}  // namespace fv::CorvinaGame::UI
