#pragma once
// The game's local-notification delegate: the hub's `notificationDelegate`, a component on
// the engine root over the platform's local-notification API (OutsideServices::Notifications)
// and the host activity's own methods.
//
// When first enabled it initialises the API, registers the game's one channel
// "CorvinaGameVO", records whether a notification of the app opened it, and cancels every
// notification left from earlier runs: the scripts schedule again each run.
//
//   MainApplication.notificationDelegate:Schedule("t", "b", 4102444800, "k")
//
// `Schedule` takes unix seconds as a 64-bit count (an int would end in January 2038); a time
// in the past is sent as it is; one outside the years 1..9999 cannot be a fire time and
// writes an error line instead. `IsOpen` and `OpenSettings` call the host activity; a host
// without those methods gives a warning line (and `IsOpen` false).
//
// Main thread.

#include <cstdint>
#include <optional>
#include <string>

#include "app/hub/platform_delegates.h"
#include "platform/core/component.h"

namespace fv::services {

class Notification : public platform::Component, public INotificationDelegate {
 public:
  static constexpr const char* ChannelId = "CorvinaGameVO";
  static constexpr const char* kSmallIcon = "ic_app_icon";

  void OnEnable() override;

  // The operations in the interface's slot order.
  const std::optional<std::string>& GetLaunchNoticeKey() const { return launchNoticeKey; }
  const std::optional<std::string>& GetLaunchNoticeTS() const { return launchNoticeTS; }
  bool IsLaunchByLocalNotice() const { return launchByLocalNotice; }
  bool IsOpen();
  void OpenSettings();
  void RequestOpen();
  void Schedule(const std::string& title, const std::string& body, std::int64_t ts,
                const std::string& key);
  void UnscheduleAll();
  void ProcessLastNotification();

  std::optional<std::string> launchNoticeKey;
  std::optional<std::string> launchNoticeTS;  // nothing sets it
  bool launchByLocalNotice = false;
  bool isInited = false;

 private:
  bool m_Started = false;
};

// "MM/dd/yyyy HH:mm:ss" of the unix time `ts` in local time; nullopt outside years 1..9999.
std::optional<std::string> LocalFireTimeText(std::int64_t ts);

// The registered factory's slot: adds a Notification to the root.
DelegateHandle<INotificationDelegate> AddNotification(platform::SceneObject& root);

}  // namespace fv::services
