#pragma once
// The social, notification and tracking-consent members scripts reach:
// `MainApplication.facebook` (a `FacebookDelegate`), `MainApplication.notificationDelegate`
// (a `Notification`), the component `AppTrackingAuthorization` and the static
// `Features.AppTracking.AppTrackingTransparency` with its `AuthorizationStatus` names.

#include "app/hub/platform_delegates.h"
#include "platform/lua/lua_env.h"

namespace fv::services {

void BindSocialAndNotifications(platform::LuaEnv& env);

// One start-up call: sets the factories of the social and notification delegates, registers
// `AppTrackingAuthorization` with the component factory and these bindings with every Lua
// environment made afterwards.
void InstallSocialAndNotifications(PlatformDelegateFactories& factories);

}  // namespace fv::services
