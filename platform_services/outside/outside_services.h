#pragma once
// Where the delegates find the outside services (second analytics, attribution, crash and
// push, social, local notifications, tracking consent). The program installs healthy fakes
// through `RegisterPlatformServices`; a test installs its own, scripted ones, and the
// fixture's facade reset removes them.
//
// Threads: main thread (installed before the delegates start, read by them).

#include <memory>

#include "platform/native/simulated_sdks.h"
#include "platform_services/outside/crash_push.h"
#include "platform_services/outside/local_notifications.h"
#include "platform_services/outside/second_analytics.h"
#include "platform_services/outside/social_sdk.h"

namespace fv::services {

// One fake of every outside service, as installed.
struct OutsideFakes {
  std::shared_ptr<FakeSecondAnalytics> secondAnalytics;
  std::shared_ptr<FakeAttribution> attribution;
  std::shared_ptr<FakeCrashPushPlatform> crashPush;
  std::shared_ptr<FakeSocialSdk> social;
  std::shared_ptr<FakeLocalNotifications> notifications;
  std::shared_ptr<FakeTrackingConsent> consent;
};

class OutsideServices {
 public:
  // Makes a fake of every service in `mode`, installs them and returns them.
  static OutsideFakes InstallFakes(platform::SimulationMode mode);
  // Installs `fakes` as given: a test's own subclass of a fake (one that answers from a
  // platform thread, say).
  static void Install(OutsideFakes fakes);

  static std::shared_ptr<SecondAnalyticsSdk> SecondAnalytics();
  static std::shared_ptr<AttributionSdk> Attribution();
  static std::shared_ptr<CrashPushPlatform> CrashPush();
  static std::shared_ptr<SocialSdk> Social();
  static std::shared_ptr<LocalNotificationApi> Notifications();
  static std::shared_ptr<TrackingConsentPlugin> Consent();

  // Forgets every installed service (registered with FacadeResets).
  static void Clear();
};

}  // namespace fv::services
