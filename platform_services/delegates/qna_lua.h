#pragma once
// The account delegate as scripts reach it: `MainApplication.qnaDelegate` (a `QNADelegate`)
// with `CanShareMessage()`, `Share(content, url, fn(result))` and `ShareMessage(url,
// fn(result))`. `InstallAccount` adds these to every Lua environment made afterwards.

#include "platform/lua/lua_env.h"

namespace fv::services {

void BindAccount(platform::LuaEnv& env);

}  // namespace fv::services
