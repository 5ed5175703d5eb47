// The outside-service fakes: what they keep and print of each call (keys and tokens withheld),
// and their answers, automatic or scripted, on the virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/send_message.h"
#include "platform_services/outside/outside_log.h"
#include "platform_services/outside/outside_services.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services {
namespace {

using ::testing::ElementsAre;
using platform::SimulationMode;

class OutsideServicesTest : public test::ServicesFixture {
 protected:
  OutsideServicesTest() {
    platform::NamedMessages::SetReceiver([this](const std::string& object, const std::string& method, const std::string& text) {
      messages.push_back(object + "." + method + "(" + text + ")");
      return true;
    });
    m_Hook = platform::Console::AddLogHook([this](const std::string& line, const std::string&, platform::LogType) {
      printed.push_back(line);
    });
  }
  ~OutsideServicesTest() override {
    platform::Console::RemoveLogHook(m_Hook);
    OutsideLog::SetPrinting(false);
    platform::NamedMessages::SetReceiver({});
  }

  std::vector<std::string> messages;
  std::vector<std::string> printed;

 private:
  int m_Hook = 0;
};

bool Contains(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The registry hands out what was installed, and the facade reset empties it for the next test.
TEST_F(OutsideServicesTest, InstalledFakesAreFoundAndResetBetweenTests) {
  const OutsideFakes fakes = OutsideServices::InstallFakes(SimulationMode::Scripted);
  EXPECT_EQ(OutsideServices::SecondAnalytics(), fakes.secondAnalytics);
  EXPECT_EQ(OutsideServices::Attribution(), fakes.attribution);
  EXPECT_EQ(OutsideServices::CrashPush(), fakes.crashPush);
  EXPECT_EQ(OutsideServices::Social(), fakes.social);
  EXPECT_EQ(OutsideServices::Notifications(), fakes.notifications);
  EXPECT_EQ(OutsideServices::Consent(), fakes.consent);
  TearDownServices();
  EXPECT_EQ(OutsideServices::SecondAnalytics(), nullptr);
  EXPECT_EQ(OutsideServices::CrashPush(), nullptr);
}

// No kept or printed line of any fake holds a key or token it was given; each shows
// "<N chars withheld>" in its place.
TEST_F(OutsideServicesTest, KeysAndTokensAreWithheldFromEveryLine) {
  OutsideLog::SetPrinting(true);
  const OutsideFakes fakes = OutsideServices::InstallFakes(SimulationMode::Scripted);
  const std::string devKey = "DEVKEY0123456789abcdef";  // 22 letters and digits
  fakes.attribution->Init(devKey, "id1234", "ThinkingDataDelegate");
  fakes.crashPush->SetPushHandlers([](const std::string&) {}, [](const PushMessage&) {});
  ASSERT_TRUE(fakes.crashPush->SendToken("PUSHTOKEN-abc"));
  fakes.social->LogInWithReadPermissions({"public_profile", "email"}, [](const SocialLoginResult&) {});
  ASSERT_TRUE(fakes.social->AnswerLogin({{"{}", "", false}, SocialAccessToken{"u1", "ACCESSTOKEN-xyz", {"email"}}}));
  Step();

  const struct {
    std::vector<std::string> lines;
    const char* secret;
    const char* withheld;
  } cases[] = {
      {fakes.attribution->Lines(), "DEVKEY", "<22 chars withheld>"},
      {fakes.crashPush->Lines(), "PUSHTOKEN", "<13 chars withheld>"},
      {fakes.social->Lines(), "ACCESSTOKEN", "<15 chars withheld>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withheld);
    EXPECT_TRUE(Contains(c.lines, c.withheld));
    EXPECT_FALSE(Contains(c.lines, c.secret));
    EXPECT_TRUE(Contains(printed, c.withheld));
  }
  EXPECT_FALSE(Contains(printed, "DEVKEY"));
  EXPECT_FALSE(Contains(printed, "PUSHTOKEN"));
  EXPECT_FALSE(Contains(printed, "ACCESSTOKEN"));
  EXPECT_TRUE(Contains(printed, "[outside] attribution: Init(<22 chars withheld>, \"id1234\", \"ThinkingDataDelegate\")"));
  EXPECT_EQ(fakes.attribution->developerKeyChars(), 22u);
}

// The crash platform's dependency check and instance id answer on the main thread in the next
// frame, never inside the call: automatic with "available", scripted with what the test says.
TEST_F(OutsideServicesTest, CrashPlatformAnswersInTheNextFrame) {
  const struct {
    SimulationMode mode;
    DependencyStatus answer;  // scripted answer
    const char* expected;
    bool app;
  } cases[] = {
      {SimulationMode::Automatic, DependencyStatus::Available, "Available", true},
      {SimulationMode::Scripted, DependencyStatus::Available, "Available", true},
      {SimulationMode::Scripted, DependencyStatus::UnavailableMissing, "UnavailableMissing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    FakeCrashPushPlatform platform(c.mode);
    std::vector<std::string> got;
    platform.CheckAndFixDependencies([&](DependencyStatus status) { got.push_back(std::string(DependencyStatusName(status))); });
    platform.GetAnalyticsInstanceId([&](std::string id) { got.push_back("id:" + id); });
    EXPECT_TRUE(got.empty());
    if (c.mode == SimulationMode::Scripted) {
      Step();
      EXPECT_TRUE(got.empty());  // nothing answers by itself
      EXPECT_TRUE(platform.AnswerDependencies(c.answer));
      EXPECT_TRUE(platform.AnswerInstanceId("iid-7"));
      EXPECT_FALSE(platform.AnswerDependencies(c.answer));
    }
    EXPECT_TRUE(got.empty());
    Step();
    const std::string id = c.mode == SimulationMode::Automatic ? "id:sim-app-instance-0001" : "id:iid-7";
    EXPECT_THAT(got, ElementsAre(c.expected, id));
    EXPECT_EQ(platform.DefaultApp() != nullptr, c.app);
  }
}

// Crash reports go through the game's crash facade to the platform, and push messages reach
// the registered handler on the SDK thread the test picks, data map in order.
TEST_F(OutsideServicesTest, CrashReportsAndPushMessages) {
  auto platform = std::make_shared<FakeCrashPushPlatform>(SimulationMode::Scripted);
  CrashManager::SetPlatform(platform);
  CrashManager::Instance()->set_Enabled(true);
  CrashManager::Instance()->SetUserId("player-1");
  CrashManager::Instance()->SetCustomKey("sequence", "4");
  CrashManager::Instance()->LogException(std::runtime_error("boom"));
  CrashManager::Instance()->set_Enabled(false);
  CrashManager::SetPlatform(nullptr);
  platform->LogEvent("Vorlan start");
  platform->LogEvent("buy", {{"val", "3"}, {"uid", "u"}});
  EXPECT_THAT(platform->Lines(), ElementsAre(R"(crash-push: SetUserId("player-1"))",
                                             R"(crash-push: SetCustomKey("sequence", "4"))",
                                             R"(crash-push: LogException("boom"))", R"(crash-push: LogEvent("Vorlan start"))",
                                             R"(crash-push: LogEvent("buy", ["val"="3", "uid"="u"]))"));

  EXPECT_FALSE(platform->SendPush({}));  // no handler yet
  std::mutex lock;
  std::vector<std::string> got;
  platform->SetPushHandlers([](const std::string&) {}, [&](const PushMessage& message) {
    const std::string* thread = platform::NativeThread::CurrentName();
    std::string line = message.messageId + (message.notification ? "+n" : "") + "@" + (thread ? *thread : "?");
    for (const auto& [key, value] : message.data) line += " " + key + "=" + value;
    std::lock_guard<std::mutex> guard(lock);
    got.push_back(line);
  });
  PushMessage withNotice{"m1", PushNotification{"t", "b"}, {}};
  withNotice.data["tracking_key"] = "k-1";
  withNotice.data["a"] = "2";
  PushMessage dataOnly{"m2", std::nullopt, {}};
  dataOnly.data["tracking_key"] = "k-2";
  ASSERT_TRUE(platform->SendPush(withNotice, "push-a"));
  ASSERT_TRUE(platform->SendPush(dataOnly, "push-a"));
  Step();
  EXPECT_THAT(got, ElementsAre("m1+n@push-a tracking_key=k-1 a=2", "m2@push-a tracking_key=k-2"));
}

// The second analytics service keeps super and user-once properties in the caller's order;
// presets carry a date-time, written in the one date-time form.
TEST_F(OutsideServicesTest, SecondAnalyticsKeepsOrderAndWritesDateTimes) {
  FakeSecondAnalytics analytics;
  analytics.Configure("0123456789abcdef0123456789abcdef", "https://receiver.example/logbus", SecondAnalyticsSdk::Mode::Normal, "");
  analytics.SetSuperProperties({{"app_id", "7"}, {"level", 0}, {"user_id", "u"}}, "");
  analytics.SetSuperProperties({{"level", 3}}, "");
  analytics.UnsetSuperProperty("app_id", "");
  analytics.UserSetOnce({{"af_status", "Organic"}}, "");
  analytics.UserSetOnce({{"af_status", "Non-organic"}, {"media_source", ""}}, "");
  analytics.Track("loading", {{"step_id", 2}, {"loading_time", 1500}, {"is_return", 2}}, "");
  analytics.Track("x", {}, "other");
  EXPECT_EQ(analytics.SuperProperties("").ToJson(), R"({"level":3,"user_id":"u"})");
  EXPECT_EQ(analytics.UserProperties().ToJson(), R"({"af_status":"Organic","media_source":""})");
  const std::vector<std::string> lines = analytics.Lines();
  EXPECT_EQ(lines.front(),
            R"(second-analytics: Configure("0123456789abcdef0123456789abcdef", "https://receiver.example/logbus", 0))");
  EXPECT_TRUE(Contains(lines, R"(Track("loading", {"step_id":2,"loading_time":1500,"is_return":2}))"));
  EXPECT_TRUE(Contains(lines, R"(Track("x", {}), instance "other")"));
  const ValueDictionary presets = analytics.PresetProperties("");
  ASSERT_NE(presets.Find("#install_time"), nullptr);
  EXPECT_EQ(presets.Find("#install_time")->ToJson(), "\"2026-01-01 00:00:00.000\"");
}

// The attribution SDK's conversions are named messages to the receiver object, delivered in
// the next frame (automatic: an organic install at Start); its parser reads a JSON object in
// order and gives an empty map for anything else.
TEST_F(OutsideServicesTest, AttributionConversionsAreNamedMessages) {
  FakeAttribution automatic(SimulationMode::Automatic);
  automatic.Init("k", "app", "ThinkingDataDelegate");
  automatic.Start();
  FakeAttribution scripted(SimulationMode::Scripted);
  EXPECT_FALSE(scripted.Deliver("onConversionDataFail", "x"));  // before Init: no receiver
  scripted.Init("k", "app", "Receiver");
  scripted.Start();
  EXPECT_TRUE(scripted.Deliver("onConversionDataFail", ""));
  EXPECT_TRUE(messages.empty());
  Step();
  EXPECT_THAT(messages, ElementsAre(R"(ThinkingDataDelegate.onConversionDataSuccess({"af_status":"Organic","is_first_launch":true}))",
                                    "Receiver.onConversionDataFail()"));

  const struct {
    const char* text;
    const char* json;
  } parses[] = {
      {R"({"b":1,"a":"x","c":{"z":1.5,"y":null}})", R"({"b":1,"a":"x","c":{"z":1.5,"y":null}})"},
      {R"({"big":9007199254740993})", R"({"big":9007199254740993})"},
      {"", "{}"},
      {"{not json", "{}"},
      {"[1,2]", "{}"},
  };
  for (const auto& p : parses) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(scripted.ParseCallback(p.text).ToJson(), p.json);
  }
}

// The social SDK answers on the main thread in the next frame; scripted requests wait for the
// test, oldest first; a slow logout is reported after the set number of questions.
TEST_F(OutsideServicesTest, SocialAnswersInTheNextFrame) {
  FakeSocialSdk automatic(SimulationMode::Automatic);
  std::vector<std::string> got;
  automatic.LogInWithReadPermissions({"public_profile", "email"}, [&](const SocialLoginResult& r) {
    got.push_back("login " + (r.token ? r.token->userId + " " + std::to_string(r.token->permissions.size()) : "none"));
  });
  automatic.GraphApi("/me/friends", SocialSdk::GraphMethod::Get, [&](const SocialResult& r) { got.push_back(r.rawResult); });
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(automatic.IsLoggedIn());
  Step();
  EXPECT_THAT(got, ElementsAre("login sim-social-user-1 2", std::string(FakeSocialSdk::kFriendsReply)));

  FakeSocialSdk scripted(SimulationMode::Scripted);
  got.clear();
  scripted.ShareLink(std::string("https://x"), "", "", std::nullopt, [&](const SocialResult& r) { got.push_back("share:" + r.rawResult); });
  scripted.AppRequest("m", SocialSdk::AppRequestAction::Send, std::nullopt, {"1"}, std::nullopt, "t",
                      [&](const SocialResult& r) { got.push_back("request:" + r.error + (r.cancelled ? "+c" : "")); });
  Step();
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(scripted.AnswerRequest({"", "", false}));
  EXPECT_TRUE(scripted.AnswerRequest({"raw", "denied", true}));
  EXPECT_FALSE(scripted.AnswerRequest({}));
  Step();
  EXPECT_THAT(got, ElementsAre("share:", "request:denied+c"));

  scripted.LogInWithReadPermissions({"email"}, [](const SocialLoginResult&) {});
  scripted.AnswerLogin({{"{}", "", false}, SocialAccessToken{"u", "T", {"email"}}});
  scripted.SetLogoutDelay(2);
  scripted.LogOut();
  EXPECT_TRUE(scripted.IsLoggedIn());
  EXPECT_TRUE(scripted.IsLoggedIn());
  EXPECT_FALSE(scripted.IsLoggedIn());
}

// Local notifications keep the channel and each notification with its fire time; CancelAll
// removes every one, the one that launched the app included; consent answers 0 unless set.
TEST_F(OutsideServicesTest, NotificationsAndConsent) {
  FakeLocalNotifications api;
  EXPECT_FALSE(api.ChannelEnabled("CorvinaGameVO"));
  NotificationChannel channel;
  channel.id = channel.name = channel.description = "CorvinaGameVO";
  api.RegisterChannel(channel);
  EXPECT_TRUE(api.ChannelEnabled("CorvinaGameVO"));
  LocalNotification launch;
  launch.intentData = "k-launch";
  api.SetLaunchedFrom(launch, "CorvinaGameVO");
  ASSERT_TRUE(api.LastNotificationIntent().has_value());
  EXPECT_EQ(api.LastNotificationIntent()->notification.intentData, "k-launch");
  LocalNotification later;
  later.title = "t";
  later.text = "b";
  later.smallIcon = "ic_app_icon";
  later.fireTime = QNSDK::Plugin::DateTime::FromUnixMicros(0, QNSDK::Plugin::DateTimeKind::Utc);
  later.intentData = "k";
  EXPECT_EQ(api.SendNotification(later, "CorvinaGameVO"), 2);
  EXPECT_EQ(api.scheduled().size(), 2u);
  EXPECT_TRUE(Contains(api.Lines(), R"(SendNotification("t", "b", "1970-01-01 00:00:00.000", "k", "CorvinaGameVO") -> 2)"));
  api.CancelAll();
  EXPECT_TRUE(api.scheduled().empty());
  api.SetChannelDisabled("CorvinaGameVO");
  EXPECT_FALSE(api.ChannelEnabled("CorvinaGameVO"));

  FakeTrackingConsent consent;
  EXPECT_EQ(consent.Status(), 0);
  consent.SetStatus(3);
  EXPECT_EQ(consent.Status(), 3);
}

}  // namespace
}  // namespace fv::services
