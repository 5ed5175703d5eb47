/*
 * Answers notification calls from lists held in memory and logs those that initialise, register,
 * send or cancel. Sent notifications and the scripted launch notification go into one scheduled
 * list and take their ids from one counter. The object's own state has no lock, so calls belong on
 * one thread.
 */
#include "platform_services/outside/local_notifications.h"

#include <algorithm>

#include "platform_services/common/boxed_value.h"

namespace fv::services {

bool FakeLocalNotifications::Initialize() {
  m_Log.Write(std::string("Initialize() -> ") + (m_Initializes ? "true" : "false"));
  return m_Initializes;
}

void FakeLocalNotifications::RegisterChannel(const NotificationChannel& channel) {
  m_Log.Write("RegisterChannel(" + OutsideLog::Quote(channel.id) + ", importance " + std::to_string(channel.importance) + ")");
  auto it = std::find_if(m_Channels.begin(), m_Channels.end(), [&](const NotificationChannel& c) { return c.id == channel.id; });
  // Registering an id again replaces its entry in place, so an id is listed once and keeps its
  // position.
  if (it != m_Channels.end()) {
    *it = channel;
  } else {
    m_Channels.push_back(channel);
  }
}

bool FakeLocalNotifications::ChannelEnabled(const std::string& channelId) {
  const bool registered = std::any_of(m_Channels.begin(), m_Channels.end(),
                                      [&](const NotificationChannel& c) { return c.id == channelId; });
  // An unregistered id is never enabled. Disabled ids are kept apart from the channels, so
  // registering a disabled channel again leaves it disabled.
  return registered && std::find(m_Disabled.begin(), m_Disabled.end(), channelId) == m_Disabled.end();
}

int FakeLocalNotifications::SendNotification(const LocalNotification& notification, const std::string& channelId) {
  const int id = m_NextId++;
  // The fire time as the one date-time form every facade writes.
  m_Log.Write("SendNotification(" + OutsideLog::Quote(notification.title) + ", " + OutsideLog::Quote(notification.text) +
              ", " + BoxedValue(notification.fireTime).ToJson() + ", " + OutsideLog::Quote(notification.intentData) +
              ", " + OutsideLog::Quote(channelId) + ") -> " + std::to_string(id));
  m_Scheduled.push_back({id, channelId, notification});
  return id;
}

void FakeLocalNotifications::CancelAll() {
  m_Log.Write("CancelAll()");
  m_Scheduled.clear();
}

std::optional<NotificationIntent> FakeLocalNotifications::LastNotificationIntent() { return m_Launch; }

void FakeLocalNotifications::SetLaunchedFrom(LocalNotification notification, std::string channel) {
  // On a new fake the launch takes id 1 and the next send returns 2. m_Launch is its own copy, so
  // CancelAll does not change what LastNotificationIntent answers.
  m_Launch = NotificationIntent{m_NextId++, std::move(channel), std::move(notification)};
  m_Scheduled.push_back(*m_Launch);  // still shown when the app starts
}

}  // namespace fv::services
