#pragma once
// The second analytics delegate and the crash-reporting delegate as scripts reach them,
// through `MainApplication.thinkingDataDelegate` and `MainApplication.firebaseDelegate`.
// Property maps pass as tables: keys read in key order (a script table keeps none), and a
// value that is a table itself is dropped to nil. Maps handed back are tables whose nested
// maps and lists come as JSON text and date-times as their text form. `InstallAnalyticsAndCrash`
// adds these to every Lua environment made afterwards.

#include "platform/lua/lua_env.h"

namespace fv::services {

void BindAnalyticsAndCrash(platform::LuaEnv& env);

}  // namespace fv::services
