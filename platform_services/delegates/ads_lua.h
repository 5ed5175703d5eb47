#pragma once
// The ad delegate and the ad records as scripts reach them: `MainApplication.nimboDelegate`
// (an `AdsDelegate`) with the delegate's operations, and the records `NimAd`,
// `NimButtonAd`, `NimNativeAd`, `NimError`, `NimRewardItem` with their capitalised fields.
// A result reaches a script function as its most derived record (a button ad as a
// `NimButtonAd`). `InstallAds` adds these to every Lua environment made afterwards.

#include "platform/lua/lua_env.h"

namespace fv::services {

void BindAds(platform::LuaEnv& env);

}  // namespace fv::services
