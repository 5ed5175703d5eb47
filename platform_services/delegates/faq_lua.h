#pragma once
// The customer-service delegate and the SDK's records as scripts reach them:
// `MainApplication.faqDelegate` (a `FAQDelegate`) with its operations and fields, and under
// `VODevadiruSDK` the records `QNOpenWebViewParam` and `VODevadiruError`, the enumeration
// `WorkLevel` and the manager (`VODevadiruManager.Instance`). `InstallCustomerService` adds
// these to every Lua environment made afterwards.

#include "platform/lua/lua_env.h"

namespace fv::services {

void BindCustomerService(platform::LuaEnv& env);

}  // namespace fv::services
