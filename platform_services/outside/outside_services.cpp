/*
 * Holds the one installed set of fakes and hands each out as its interface. Installing replaces
 * the whole set, and the accessors return null until a set is installed and again after Clear.
 */
#include "platform_services/outside/outside_services.h"

#include <utility>

#include "platform_services/common/facade_resets.h"

namespace fv::services {
namespace {

OutsideFakes& Installed() {
  static OutsideFakes installed;
  // A local static, so the reset is registered once, on the first use of the set.
  static const bool s_Reset = FacadeResets::Register("OutsideServices", [] { OutsideServices::Clear(); });
  (void)s_Reset;
  return installed;
}

}  // namespace

OutsideFakes OutsideServices::InstallFakes(platform::SimulationMode mode) {
  OutsideFakes fakes{std::make_shared<FakeSecondAnalytics>(),      std::make_shared<FakeAttribution>(mode),
                     std::make_shared<FakeCrashPushPlatform>(mode), std::make_shared<FakeSocialSdk>(mode),
                     std::make_shared<FakeLocalNotifications>(),    std::make_shared<FakeTrackingConsent>()};
  // The set and the returned copy share the same objects, so scripting a returned fake changes
  // what the delegates see.
  Installed() = fakes;
  return fakes;
}

void OutsideServices::Install(OutsideFakes fakes) { Installed() = std::move(fakes); }

std::shared_ptr<SecondAnalyticsSdk> OutsideServices::SecondAnalytics() { return Installed().secondAnalytics; }
std::shared_ptr<AttributionSdk> OutsideServices::Attribution() { return Installed().attribution; }
std::shared_ptr<CrashPushPlatform> OutsideServices::CrashPush() { return Installed().crashPush; }
std::shared_ptr<SocialSdk> OutsideServices::Social() { return Installed().social; }
std::shared_ptr<LocalNotificationApi> OutsideServices::Notifications() { return Installed().notifications; }
std::shared_ptr<TrackingConsentPlugin> OutsideServices::Consent() { return Installed().consent; }

void OutsideServices::Clear() {
  OutsideFakes released;
  // The swap empties the set first; the old fakes are released when the local goes out of scope,
  // unless someone still holds them.
  std::swap(released, Installed());
}

}  // namespace fv::services
