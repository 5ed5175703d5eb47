#pragma once
// The platform services' members scripts reach (the analytics delegate, through
// `MainApplication.qnDelegate`). `RegisterPlatformServices` adds them to every Lua
// environment made afterwards; tests bind them into their own.

#include "platform/lua/lua_env.h"

namespace fv::services {

void BindPlatformServices(platform::LuaEnv& env);

}  // namespace fv::services
