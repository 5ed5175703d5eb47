/*
 * Delivers the app-tracking consent status to script callbacks. The first enable makes a request,
 * which reads the consent plugin and calls back at once on the first active component found, not
 * necessarily the one that asked. A status or JSON text passed in from outside goes to the
 * receiving component's own callback.
 */
#include "platform_services/delegates/app_tracking_authorization.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/scene_search.h"
#include "platform/core/console.h"
#include "platform_services/outside/outside_services.h"

namespace fv::services {

void AppTrackingAuthorization::OnEnable() {
  if (m_Requested) return;
  // Raised before the request because the callback runs inside it; a script that re-enables this
  // component there does not start a second request.
  m_Requested = true;
  Features::AppTracking::AppTrackingTransparency::RequestAppTrackingAuthorization();
}

void AppTrackingAuthorization::OnCallBackAuthorizationForNoneIOS(int status) {
  if (CallBackDelegate) CallBackDelegate(status);
}

void AppTrackingAuthorization::DoOnCallBackAuthorization(const std::string& json) {
  // With exceptions off, bad text parses to a discarded value, which is not an object and so ends
  // in the error line below.
  const nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
  int statusCode = 0;
  bool readable = data.is_object();
  if (readable && data.contains("statusCode")) {
    const nlohmann::json& code = data["statusCode"];
    readable = code.is_number_integer() && code >= std::numeric_limits<int>::min() &&
               code <= std::numeric_limits<int>::max();
    if (readable) statusCode = code.get<int>();
  }
  if (!readable) {
    platform::Console::Error("AppTrackingAuthorization: unreadable consent callback data");
    return;
  }
  if (CallBackDelegate) CallBackDelegate(statusCode);
}

std::unique_ptr<platform::Component> AppTrackingAuthorization::Clone() const {
  std::unique_ptr<platform::Component> copy = CloneAs<AppTrackingAuthorization>();
  // Cleared so that a copy of an already enabled component still makes its own request when first
  // enabled.
  static_cast<AppTrackingAuthorization&>(*copy).m_Requested = false;
  return copy;
}

namespace Features::AppTracking {

int AppTrackingTransparency::status() {
  const std::shared_ptr<TrackingConsentPlugin> consent = OutsideServices::Consent();
  return consent ? consent->Status() : static_cast<int>(AuthorizationStatus::notDetermined);
}

void AppTrackingTransparency::RequestAppTrackingAuthorization() {
  const std::vector<AppTrackingAuthorization*> found =
      FindActiveComponents<AppTrackingAuthorization>(1);
  // Later components are not tried when the first has no callback.
  if (found.empty() || !found.front()->CallBackDelegate) return;
  found.front()->CallBackDelegate(status());
}

}  // namespace Features::AppTracking

}  // namespace fv::services
