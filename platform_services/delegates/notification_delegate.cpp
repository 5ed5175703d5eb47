/*
 * Hands the scripts' notification requests to the installed local-notification API and asks the
 * host activity directly about permission and settings. The API is looked up anew for each
 * operation, so a missing one costs an error line and that operation only. The first enable
 * registers the channel that `Schedule` later sends to and records how the app was launched. The
 * key given to `Schedule` is what comes back as the launch key when that notification opens the
 * app.
 */
#include "platform_services/delegates/notification_delegate.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/native/java_bridge.h"
#include "platform_services/outside/outside_services.h"

namespace fv::services {
namespace {

using QNSDK::Plugin::DateTime;
using QNSDK::Plugin::DateTimeKind;

const char* TrueFalse(bool value) {
  return value ? "True" : "False";
}

// Counts from the epoch in UTC and only then shifts to local time, so zero seconds in a zone two
// hours ahead gives 02:00 on 1 January 1970. An out-of-range error from either step becomes
// nullopt.
std::optional<DateTime> LocalFireTime(std::int64_t ts) {
  try {
    return DateTime::FromUnixMicros(0, DateTimeKind::Utc).AddSeconds(ts).ToLocalTime();
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

// Writes the error line itself, with `operation` as its only use, so callers just test for null
// and return.
std::shared_ptr<LocalNotificationApi> Api(const char* operation) {
  std::shared_ptr<LocalNotificationApi> api = OutsideServices::Notifications();
  if (!api)
    platform::Console::Error(std::string("Notification.") + operation +
                             ": no local-notification API installed");
  return api;
}

// Calls the host activity's own method; a Java exception (a host without the method) is a
// warning line and gives nothing.
std::optional<platform::JavaValue> CallHostActivity(const char* method) {
  // The activity is fetched on every call and not kept, so a replaced one is not called by
  // mistake. The try covers the class, the field and the call, but not the conversion of the
  // result, which `IsOpen` has to guard itself.
  try {
    const platform::JavaObject activity(
        platform::JavaClass(platform::kPlayerClass).GetStatic("currentActivity"));
    return activity.Call(method);
  } catch (const std::exception& e) {
    platform::Console::Warning(e.what());
    return std::nullopt;
  }
}

}  // namespace

// Uses the same conversion as `Schedule`, so the logged text and the fire time agree. In a UTC
// zone 4102444800 gives "01/01/2100 00:00:00": 19 characters, well within the buffer.
std::optional<std::string> LocalFireTimeText(std::int64_t ts) {
  const std::optional<DateTime> time = LocalFireTime(ts);
  if (!time) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", time->Month(), time->Day(),
                time->Year(), time->Hour(), time->Minute(), time->Second());
  return std::string(text);
}

void Notification::OnEnable() {
  // The mark is set before the API is looked up, so the set-up is tried on the first enable only,
  // whatever its outcome.
  if (m_Started) return;
  m_Started = true;
  std::shared_ptr<LocalNotificationApi> api = Api("start");
  if (!api) return;
  isInited = api->Initialize();
  NotificationChannel channel;  // the other settings at their defaults: importance 3, all else off
  // `Schedule` sends with this same constant; the id registered here and the one used there must
  // stay equal.
  channel.id = channel.name = channel.description = ChannelId;
  api->RegisterChannel(channel);
  // The launch is recorded first, while nothing has been cancelled yet.
  ProcessLastNotification();
  UnscheduleAll();
}

// False has three causes: the host says no, the call failed, or its result is not a bool. The last
// two also leave a warning line.
bool Notification::IsOpen() {
  const std::optional<platform::JavaValue> enabled = CallHostActivity("NotificationsEnabled");
  if (!enabled) return false;
  try {
    return enabled->AsBool();
  } catch (const std::exception& e) {
    platform::Console::Warning(e.what());
    return false;
  }
}

void Notification::OpenSettings() {
  CallHostActivity("OpenSettings");
}

// Writes two state lines to the log and changes nothing; with no API installed the second one
// reads False.
void Notification::RequestOpen() {
  std::shared_ptr<LocalNotificationApi> api = Api("RequestOpen");
  platform::Console::Warning(std::string("notification API initialised: ") + TrueFalse(isInited));
  platform::Console::Warning(std::string("channel") +
                             TrueFalse(api && api->ChannelEnabled(ChannelId)));
}

void Notification::Schedule(const std::string& title, const std::string& body, std::int64_t ts,
                            const std::string& key) {
  const std::optional<DateTime> fireTime = LocalFireTime(ts);
  if (!fireTime) {
    platform::Console::Error("Schedule Notification: " + std::to_string(ts) +
                             " is no date-time, nothing scheduled");
    return;
  }
  // The dereference rests on the check above: the text is missing only when the conversion of the
  // same `ts` fails. This line comes before the API lookup, so on its own it does not prove that
  // anything was sent.
  platform::Console::Info("Schedule Notification " + *LocalFireTimeText(ts) + ", " + title + ", " +
                          body + ", " + std::to_string(ts));
  std::shared_ptr<LocalNotificationApi> api = Api("Schedule");
  if (!api) return;
  LocalNotification notification;
  notification.title = title;
  notification.text = body;
  notification.smallIcon = kSmallIcon;
  notification.fireTime = *fireTime;
  notification.intentData = key;
  api->SendNotification(notification, ChannelId);
}

void Notification::UnscheduleAll() {
  if (std::shared_ptr<LocalNotificationApi> api = Api("UnscheduleAll")) api->CancelAll();
}

// Without a launch intent the fields keep their values; a launch once recorded is not cleared by a
// later call.
void Notification::ProcessLastNotification() {
  std::shared_ptr<LocalNotificationApi> api = Api("ProcessLastNotification");
  if (!api) return;
  const std::optional<NotificationIntent> intent = api->LastNotificationIntent();
  if (!intent) return;
  launchNoticeKey = intent->notification.intentData;
  launchByLocalNotice = true;
  platform::Console::Warning("从推送进入 launchNoticeKey " + *launchNoticeKey);
}

DelegateHandle<INotificationDelegate> AddNotification(platform::SceneObject& root) {
  auto* notification = root.AddComponent<Notification>();
  return DelegateHandle<INotificationDelegate>(notification, notification);
}

}  // namespace fv::services
