// The local-notification delegate and the tracking-consent component against the fake
// notification API, the simulated host activity and the consent fake, from Lua as the game
// uses them. Runs in New York time, so local fire times differ from UTC.
#include "platform_services/delegates/notification_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/app_tracking_authorization.h"
#include "platform_services/delegates/social_notification_lua.h"
#include "platform_services/outside/outside_services.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NotificationDelegateTest : public test::ServicesFixture {
 protected:
  NotificationDelegateTest() {
    if (const char* tz = std::getenv("TZ")) m_OldTz = tz;
    setenv("TZ", "America/New_York", 1);
    tzset();
    platform::SimulatedSdks::Start(platform::SimulationMode::Scripted);
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    notifications = fakes.notifications;
    root = platform::SceneObject::Create("__EngineRoot__");
    MainApplication::Bind(env);
    BindSocialAndNotifications(env);
  }
  ~NotificationDelegateTest() override {
    if (m_OldTz) {
      setenv("TZ", m_OldTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  void TearDown() override {
    MainApplication::notificationDelegate = {};
    test::ServicesFixture::TearDown();
  }

  // The delegate as the hub makes it, in the hub's field.
  Notification* Start() {
    MainApplication::notificationDelegate = AddNotification(*root);
    Run("nd = MainApplication.notificationDelegate");
    return dynamic_cast<Notification*>(MainApplication::notificationDelegate.Get());
  }
  void Run(const std::string& chunk) {
    const platform::LuaStatus s = env.DoString(chunk, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  template <class T>
  std::optional<T> Eval(const std::string& expression) {
    Run("value = " + expression);
    return env.GetGlobal<T>("value");
  }

  platform::ConsoleCapture capture;
  OutsideFakes fakes;
  std::shared_ptr<FakeLocalNotifications> notifications;
  platform::SceneObject* root = nullptr;
  platform::LuaEnv env{platform::LuaEnvOptions{.checkStack = true}};

 private:
  std::optional<std::string> m_OldTz;
};

LocalNotification Earlier(const std::string& key) {
  LocalNotification n;
  n.title = "Crops ready";
  n.text = "Come back";
  n.smallIcon = Notification::kSmallIcon;
  n.intentData = key;
  return n;
}

// Start: initialise, register the one channel, record a launch from a notification, cancel
// everything left from earlier runs.
TEST_F(NotificationDelegateTest, StartRecordsTheLaunchAndCancelsEverything) {
  const struct {
    const char* name;
    bool initializes;
    std::optional<std::string> launchKey;
  } rows[] = {{"plain start", true, std::nullopt},
              {"from a notification", true, "k-7"},
              {"init fails", false, std::nullopt}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    notifications = fakes.notifications;
    notifications->SetInitializes(row.initializes);
    if (row.launchKey)
      notifications->SetLaunchedFrom(Earlier(*row.launchKey), Notification::ChannelId);
    capture.Clear();
    Notification* n = Start();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->isInited, row.initializes);
    EXPECT_THAT(notifications->Lines(),
                ElementsAre(std::string("notifications: Initialize() -> ") +
                                (row.initializes ? "true" : "false"),
                            R"(notifications: RegisterChannel("CorvinaGameVO", importance 3))",
                            "notifications: CancelAll()"));
    ASSERT_EQ(notifications->channels().size(), 1u);
    const NotificationChannel& c = notifications->channels()[0];
    EXPECT_EQ(c.id, "CorvinaGameVO");
    EXPECT_EQ(c.name, "CorvinaGameVO");
    EXPECT_EQ(c.description, "CorvinaGameVO");
    EXPECT_EQ(c.importance, 3);
    EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);
    EXPECT_THAT(c.vibrationPattern, IsEmpty());
    EXPECT_EQ(c.lockScreenVisibility, 0);
    EXPECT_THAT(notifications->scheduled(), IsEmpty());

    EXPECT_EQ(Eval<std::string>("nd:GetLaunchNoticeKey()"), row.launchKey);
    EXPECT_EQ(Eval<bool>("nd:IsLaunchByLocalNotice()"), row.launchKey.has_value());
    EXPECT_EQ(Eval<bool>("nd:GetLaunchNoticeTS() == nil"), true);
    if (row.launchKey) {
      EXPECT_THAT(capture.Messages(platform::LogType::Warning),
                  ElementsAre("从推送进入 launchNoticeKey " + *row.launchKey));
    } else {
      EXPECT_THAT(capture.Messages(platform::LogType::Warning), IsEmpty());
    }
    platform::Object::DestroyImmediate(n);
  }
}

// Schedule from Lua: the fire time is the unix time in local time, written in the
// "MM/dd/yyyy HH:mm:ss" form; a past time is sent as it is; a time no date-time can hold is
// an error line and sends nothing.
TEST_F(NotificationDelegateTest, ScheduleFromLua) {
  Start();
  const struct {
    const char* ts;
    const char* info;  // null: nothing sent
    int year, month, day, hour;
  } rows[] = {
      {"4102444800", "Schedule Notification 12/31/2099 19:00:00, t, b, 4102444800", 2099, 12, 31,
       19},
      {"0", "Schedule Notification 12/31/1969 19:00:00, t, b, 0", 1969, 12, 31, 19},
      {"2147483648", "Schedule Notification 01/18/2038 22:14:08, t, b, 2147483648", 2038, 1, 18,
       22},
      {"400000000000", nullptr, 0, 0, 0, 0},
      {"-70000000000", nullptr, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ts);
    capture.Clear();
    const std::size_t before = notifications->scheduled().size();
    Run(std::string("nd:Schedule('t', 'b', ") + row.ts + ", 'k')");
    if (!row.info) {
      EXPECT_EQ(notifications->scheduled().size(), before);
      EXPECT_THAT(capture.Messages(platform::LogType::Error),
                  ElementsAre(std::string("Schedule Notification: ") + row.ts +
                              " is no date-time, nothing scheduled"));
      continue;
    }
    EXPECT_THAT(capture.Messages(platform::LogType::Log), ElementsAre(row.info));
    ASSERT_EQ(notifications->scheduled().size(), before + 1);
    const NotificationIntent& sent = notifications->scheduled().back();
    EXPECT_EQ(sent.channel, "CorvinaGameVO");
    const LocalNotification& n = sent.notification;
    EXPECT_EQ(n.title, "t");
    EXPECT_EQ(n.text, "b");
    EXPECT_EQ(n.smallIcon, "ic_app_icon");
    EXPECT_EQ(n.intentData, "k");
    EXPECT_EQ(n.fireTime.Kind(), platform::DateTimeKind::Local);
    EXPECT_EQ(n.fireTime.Year(), row.year);
    EXPECT_EQ(n.fireTime.Month(), row.month);
    EXPECT_EQ(n.fireTime.Day(), row.day);
    EXPECT_EQ(n.fireTime.Hour(), row.hour);
    // Everything else at the API's default.
    EXPECT_EQ(n.largeIcon, "");
    EXPECT_EQ(n.style, 0);
    EXPECT_EQ(n.number, 0);
    EXPECT_FALSE(n.autoCancel || n.usesStopwatch || n.showTimestamp || n.silentInForeground);
    EXPECT_EQ(n.group, "");
    EXPECT_EQ(n.sortKey, "");
    EXPECT_EQ(n.color, std::nullopt);
    EXPECT_EQ(n.repeatIntervalMillis, std::nullopt);
  }
  Run("nd:UnscheduleAll()");
  EXPECT_THAT(notifications->scheduled(), IsEmpty());
}

// A launch from a notification scheduled in an earlier run: the key comes back and nothing
// of the app stays scheduled.
TEST_F(NotificationDelegateTest, LaunchFromAScheduledNotification) {
  Notification* first = Start();
  Run("nd:Schedule('Harvest', 'Your crops are ready', 4102444800, 'harvest-3')");
  ASSERT_EQ(notifications->scheduled().size(), 1u);
  const NotificationIntent sent = notifications->scheduled().back();
  platform::Object::DestroyImmediate(first);

  fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);  // the next run
  notifications = fakes.notifications;
  notifications->SetLaunchedFrom(sent.notification, sent.channel);
  Start();
  EXPECT_EQ(Eval<std::string>("nd:GetLaunchNoticeKey()"), "harvest-3");
  EXPECT_EQ(Eval<bool>("nd:IsLaunchByLocalNotice()"), true);
  EXPECT_EQ(Eval<std::string>("nd.launchNoticeKey"), "harvest-3");
  EXPECT_THAT(notifications->scheduled(), IsEmpty());
}

// IsOpen and OpenSettings go to the host activity's own methods; a host without them gives
// a warning line and IsOpen false.
TEST_F(NotificationDelegateTest, HostActivityMethodsPresentAndMissing) {
  Start();
  const struct {
    const char* name;
    bool enabled;
    bool removeMethods;
    bool isOpen;
    int settingsOpened;
    int warnings;
  } rows[] = {
      {"enabled", true, false, true, 1, 0},
      {"disabled", false, false, false, 2, 0},
      {"methods missing", true, true, false, 2, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    capture.Clear();
    platform::SimulatedHost::SetNotificationsEnabled(row.enabled);
    if (row.removeMethods) {
      ASSERT_TRUE(
          platform::JavaVm::RemoveMethod(platform::kHostActivityClass, "NotificationsEnabled"));
      ASSERT_TRUE(platform::JavaVm::RemoveMethod(platform::kHostActivityClass, "OpenSettings"));
    }
    EXPECT_EQ(Eval<bool>("nd:IsOpen()"), row.isOpen);
    Run("nd:OpenSettings()");
    EXPECT_EQ(platform::SimulatedHost::settingsOpened(), row.settingsOpened);
    const std::vector<std::string> warnings = capture.Messages(platform::LogType::Warning);
    ASSERT_EQ(warnings.size(), static_cast<std::size_t>(row.warnings));
    for (const std::string& w : warnings)
      EXPECT_THAT(w, ::testing::StartsWith("java.lang.NoSuchMethodError"));
  }
}

// RequestOpen requests nothing: two warning lines, the initialisation result and whether the
// channel is enabled.
TEST_F(NotificationDelegateTest, RequestOpenWritesTwoLines) {
  const struct {
    bool initializes;
    bool channelDisabled;
    const char* first;
    const char* second;
  } rows[] = {
      {true, false, "notification API initialised: True", "channelTrue"},
      {false, true, "notification API initialised: False", "channelFalse"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    fakes.notifications->SetInitializes(row.initializes);
    if (row.channelDisabled) fakes.notifications->SetChannelDisabled(Notification::ChannelId);
    Notification* n = Start();
    capture.Clear();
    Run("nd:RequestOpen()");
    EXPECT_THAT(capture.Messages(platform::LogType::Warning), ElementsAre(row.first, row.second));
    EXPECT_THAT(fakes.notifications->scheduled(), IsEmpty());
    platform::Object::DestroyImmediate(n);
  }
}

// The consent component: a callback set before the component is first enabled gets the
// status at once (0 here: no dialog on this platform); none set, nothing happens. The JSON
// callback reads {"statusCode": int}; text that is not such an object is an error line.
TEST_F(NotificationDelegateTest, ConsentCallbackFromLua) {
  platform::SceneObject* holder = platform::SceneObject::Create("Consent");
  holder->SetActive(false);
  auto* consent = holder->AddComponent<AppTrackingAuthorization>();
  env.SetGlobal("consent", consent);
  Run(R"(got = {}
         consent.CallBackDelegate = function(status) got[#got + 1] = status end
         assert(AppTrackingAuthorization.NeedRequestAppTracking())
         assert(Features.AppTracking.AppTrackingTransparency.status ==
                Features.AppTracking.AppTrackingTransparency.AuthorizationStatus.notDetermined))");
  holder->SetActive(true);
  EXPECT_EQ(Eval<int>("#got"), 1);
  EXPECT_EQ(Eval<int>("got[1]"), 0);
  holder->SetActive(false);
  holder->SetActive(true);  // only the first enable asks
  EXPECT_EQ(Eval<int>("#got"), 1);

  const struct {
    const char* json;
    std::optional<int> status;  // none: an error line, nothing called
  } rows[] = {
      {R"({"statusCode":3})", 3},
      {R"({"statusCode":2,"extra":true})", 2},
      {"{}", 0},
      {"not json", std::nullopt},
      {R"({"statusCode":"3"})", std::nullopt},
      {"[3]", std::nullopt},
      {R"({"statusCode":9999999999})", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    capture.Clear();
    Run("got = {}");
    env.SetGlobal("text", std::string(row.json));
    Run("consent:DoOnCallBackAuthorization(text)");
    if (row.status) {
      EXPECT_EQ(Eval<int>("got[1]"), *row.status);
      EXPECT_THAT(capture.Messages(platform::LogType::Error), IsEmpty());
    } else {
      EXPECT_EQ(Eval<int>("#got"), 0);
      EXPECT_THAT(capture.Messages(platform::LogType::Error),
                  ElementsAre("AppTrackingAuthorization: unreadable consent callback data"));
    }
  }

  capture.Clear();
  Run(R"(got = {}
         consent:OnCallBackAuthorizationForNoneIOS(2)
         consent:DumpStatus(1)
         Features.AppTracking.AppTrackingTransparency.RequestAppTrackingAuthorization()
         assert(#got == 2 and got[1] == 2 and got[2] == 0, #got))");
  Run("consent.CallBackDelegate = nil; "
      "Features.AppTracking.AppTrackingTransparency.RequestAppTrackingAuthorization()");
  EXPECT_THAT(capture.Messages(platform::LogType::Error), IsEmpty());

  // The plugin's answer is what a request reports.
  fakes.consent->SetStatus(3);
  Run(R"(got = {}; consent.CallBackDelegate = function(status) got[#got + 1] = status end
         Features.AppTracking.AppTrackingTransparency.RequestAppTrackingAuthorization()
         assert(got[1] == 3))");
  consent->CallBackDelegate = nullptr;  // holds the script's function
}

// Without a callback, the first enable asks and nothing happens.
TEST_F(NotificationDelegateTest, ConsentWithoutCallback) {
  capture.Clear();
  auto* consent =
      platform::SceneObject::Create("Consent")->AddComponent<AppTrackingAuthorization>();
  EXPECT_FALSE(consent->CallBackDelegate);
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

}  // namespace
}  // namespace fv::services
