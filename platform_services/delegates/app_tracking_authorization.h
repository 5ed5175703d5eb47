#pragma once
// App-tracking consent as the scripts see it: the component `AppTrackingAuthorization`,
// which content places in a scene, and the static facade `AppTrackingTransparency`.
// This platform shows no consent dialog: the consent plugin (OutsideServices::Consent)
// answers "not determined" (0), and a request reports that status at once to the script
// callback of the first such component in the loaded scenes.
//
//   local c = obj:GetComponent("AppTrackingAuthorization")
//   c.CallBackDelegate = function(status) end   -- before the component is first enabled
//
// Main thread.

#include <string>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"

namespace fv::services {

class AppTrackingAuthorization : public platform::Component {
 public:
  static bool NeedRequestAppTracking() { return true; }

  // The first time: asks for the status, so a callback set before then gets it.
  void OnEnable() override;

  void OnCallBackAuthorizationForNoneIOS(int status);
  // {"statusCode": int}; an absent "statusCode" reads as 0. Text that is not such an object
  // writes an error line and calls nothing.
  void DoOnCallBackAuthorization(const std::string& json);
  void DumpStatus(int) {}

  std::unique_ptr<platform::Component> Clone() const override;

  platform::ACTION_INT CallBackDelegate;

 private:
  bool m_Requested = false;
};

namespace Features::AppTracking {

class AppTrackingTransparency {
 public:
  enum class AuthorizationStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3
  };

  // The consent plugin's answer (0 when none is installed).
  static int status();
  // Reports `status()` to the first AppTrackingAuthorization in the loaded scenes, when its
  // callback is set.
  static void RequestAppTrackingAuthorization();
};

}  // namespace Features::AppTracking

}  // namespace fv::services
