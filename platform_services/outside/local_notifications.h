#pragma once
// The platform's local-notification API and the app-tracking consent plugin, outside
// services the notification delegate and the tracking-consent component stand on, told by
// kind: initialise, register a channel, ask whether a channel is enabled, send a scheduled
// notification, cancel every notification, and the intent of the notification that opened
// the app; the consent plugin's status query.
//
// The fakes keep what they were given; the test scripts whether the app was launched from a
// notification, the initialisation result, a disabled channel and the consent status.
//
// Threads: main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_services/outside/outside_log.h"
#include "sdk_core/util/date_util.h"

namespace fv::services {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<std::int64_t> vibrationPattern;
  int lockScreenVisibility = 0;
};

// One notification; every field but the five the delegate sets keeps the API's default.
struct LocalNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  QNSDK::Plugin::DateTime fireTime;
  std::string intentData;
  std::string largeIcon;
  int style = 0;
  int number = 0;
  bool autoCancel = false;
  bool usesStopwatch = false;
  std::string group;
  std::string sortKey;
  bool showTimestamp = false;
  std::optional<std::uint32_t> color;  // none: the default colour
  std::optional<std::int64_t> repeatIntervalMillis;
  bool silentInForeground = false;
};

struct NotificationIntent {
  int id = 0;
  std::string channel;
  LocalNotification notification;
};

class LocalNotificationApi {
 public:
  virtual ~LocalNotificationApi() = default;
  virtual bool Initialize() = 0;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  virtual bool ChannelEnabled(const std::string& channelId) = 0;
  // Returns the notification's id.
  virtual int SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
  // Cancels every scheduled and every shown notification of the app.
  virtual void CancelAll() = 0;
  // The notification that opened the app, if one did.
  virtual std::optional<NotificationIntent> LastNotificationIntent() = 0;
};

class TrackingConsentPlugin {
 public:
  virtual ~TrackingConsentPlugin() = default;
  // 0 not determined, 1 restricted, 2 denied, 3 authorised.
  virtual int Status() = 0;
};

class FakeLocalNotifications : public LocalNotificationApi {
 public:
  FakeLocalNotifications() : m_Log("notifications") {}

  bool Initialize() override;
  void RegisterChannel(const NotificationChannel& channel) override;
  bool ChannelEnabled(const std::string& channelId) override;
  int SendNotification(const LocalNotification& notification, const std::string& channelId) override;
  void CancelAll() override;
  std::optional<NotificationIntent> LastNotificationIntent() override;

  // Scripted.
  void SetInitializes(bool initializes) { m_Initializes = initializes; }
  void SetChannelDisabled(std::string channelId) { m_Disabled.push_back(std::move(channelId)); }
  // The app was opened from `notification` (as if sent in an earlier run).
  void SetLaunchedFrom(LocalNotification notification, std::string channel);

  const std::vector<NotificationChannel>& channels() const { return m_Channels; }
  // Notifications sent and not cancelled, in sending order.
  const std::vector<NotificationIntent>& scheduled() const { return m_Scheduled; }
  std::vector<std::string> Lines() const { return m_Log.Lines(); }

 private:
  OutsideLog m_Log;
  bool m_Initializes = true;
  std::vector<std::string> m_Disabled;
  std::vector<NotificationChannel> m_Channels;
  std::vector<NotificationIntent> m_Scheduled;
  std::optional<NotificationIntent> m_Launch;
  int m_NextId = 1;
};

class FakeTrackingConsent : public TrackingConsentPlugin {
 public:
  int Status() override { return m_Status; }
  void SetStatus(int status) { m_Status = status; }

 private:
  int m_Status = 0;  // this platform shows no consent dialog
};

}  // namespace fv::services
