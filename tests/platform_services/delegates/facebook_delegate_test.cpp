// The social login and sharing delegate against the scripted social SDK, driven from Lua
// through the hub's field as the game does, on the virtual clock.
#include "platform_services/delegates/facebook_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "app/hub/recording_delegates.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_env.h"
#include "platform_services/delegates/notification_delegate.h"
#include "platform_services/delegates/social_notification_lua.h"
#include "platform_services/outside/outside_services.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Every token a test hands out carries this mark; no log line may.
constexpr const char* kSecret = "SECRET";
const SocialAccessToken kTokenA{"user-7", "tokA-SECRET-1111", {"public_profile", "email"}};
const SocialAccessToken kTokenB{"user-7", "tokB-SECRET-2222", {"email", "user_friends"}};

class FacebookDelegateTest : public test::ServicesFixture {
 protected:
  // Frames of 1/32 s: the poll's 0.1 s wait ends in the fourth frame (0.125 s).
  FacebookDelegateTest()
      : test::ServicesFixture(platform::RuntimeOptions{.frameSeconds = 1.0 / 32}) {
    fakes = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
    social = fakes.social;
    root = platform::SceneObject::Create("__EngineRoot__");
    qn = root->AddComponent<RecordingQnDelegate>();
    MainApplication::qnDelegate = DelegateHandle<IQnDelegate>(qn, qn);
    MainApplication::facebook = AddFacebookDelegate(*root);
    fb = dynamic_cast<FacebookDelegate*>(MainApplication::facebook.Get());
    MainApplication::Bind(env);
    BindSocialAndNotifications(env);
    Run("fb = MainApplication.facebook; got = {}");
  }

  void TearDown() override {
    // No access token in any line: the console's or the SDK's own.
    std::vector<std::string> lines = capture.Messages();
    const std::vector<std::string> sdkLines = social->Lines();
    lines.insert(lines.end(), sdkLines.begin(), sdkLines.end());
    for (const std::string& line : lines) EXPECT_THAT(line, ::testing::Not(HasSubstr(kSecret)));
    MainApplication::facebook = {};
    MainApplication::qnDelegate = {};
    test::ServicesFixture::TearDown();
  }

  void Run(const std::string& chunk) {
    const platform::LuaStatus s = env.DoString(chunk, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  std::vector<std::string> Got() {
    Run("local n = #got; gotText = table.concat(got, '\\n')");
    const std::string text = env.GetGlobal<std::string>("gotText").value_or("");
    std::vector<std::string> out;
    std::size_t start = 0;
    while (!text.empty() && start <= text.size()) {
      const std::size_t end = text.find('\n', start);
      out.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }
  // The SDK's lines since the last call.
  std::vector<std::string> NewSdkLines() {
    const std::vector<std::string> all = social->Lines();
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(m_SeenLines), all.end());
    m_SeenLines = all.size();
    return out;
  }

  platform::ConsoleCapture capture;
  OutsideFakes fakes;
  std::shared_ptr<FakeSocialSdk> social;
  platform::SceneObject* root = nullptr;
  RecordingQnDelegate* qn = nullptr;
  FacebookDelegate* fb = nullptr;
  platform::LuaEnv env{platform::LuaEnvOptions{.checkStack = true}};

 private:
  std::size_t m_SeenLines = 0;
};

// At creation the SDK starts, and every pause notification starts it again: activation when
// it is initialised (at once, or once its initialisation completes), nothing more when not.
TEST_F(FacebookDelegateTest, InitialisationAtCreationAndOnEveryPause) {
  EXPECT_THAT(NewSdkLines(), ElementsAre("social: Init()"));
  Step();
  EXPECT_THAT(NewSdkLines(), ElementsAre("social: ActivateApp()"));
  fb->OnApplicationPause(true);
  fb->OnApplicationPause(false);
  EXPECT_THAT(NewSdkLines(), ElementsAre("social: ActivateApp()", "social: ActivateApp()"));

  // A second delegate finds the SDK initialised already.
  auto* second = platform::SceneObject::Create("Other")->AddComponent<FacebookDelegate>();
  Step();
  second->OnApplicationPause(true);
  EXPECT_THAT(NewSdkLines(), ElementsAre("social: ActivateApp()", "social: ActivateApp()"));
}

TEST_F(FacebookDelegateTest, InitialisationThatFailsActivatesNothing) {
  OutsideFakes failing = OutsideServices::InstallFakes(platform::SimulationMode::Scripted);
  failing.social->SetInitFails(true);
  auto* d = platform::SceneObject::Create("Other")->AddComponent<FacebookDelegate>();
  Step();
  d->OnApplicationPause(true);
  Step();
  EXPECT_THAT(failing.social->Lines(), ElementsAre("social: Init()", "social: Init()"));
}

// Two prompts from Lua, each answered: the second success callback gets exactly the token's
// permissions, none kept from the first; a result after a newer prompt goes to the newer
// callbacks.
TEST_F(FacebookDelegateTest, TwoLoginsReplaceTheGrantedPermissions) {
  NewSdkLines();
  Run(R"(
    function prompt(tag)
      fb:ShowLoginPrompt(function(uid, token, asked, granted)
        got[#got + 1] = tag .. ' ok ' .. uid .. ' ' .. #token .. ' ' .. table.concat(asked, ',') .. ' | ' ..
                        table.concat(granted, ',')
      end, function(reason) got[#got + 1] = tag .. ' fail ' .. reason end)
    end
    prompt('first')
  )");
  EXPECT_THAT(NewSdkLines(),
              ElementsAre("social: LogOut()",
                          R"(social: LogInWithReadPermissions(["public_profile", "email"]))"));
  ASSERT_TRUE(social->AnswerLogin({{R"({"status":"ok"})", "", false}, kTokenA}));
  Step();
  Run("prompt('second')");
  ASSERT_TRUE(social->AnswerLogin({{R"({"status":"ok"})", "", false}, kTokenB}));
  Step();
  EXPECT_THAT(Got(), ElementsAre("first ok user-7 16 public_profile,email | public_profile,email",
                                 "second ok user-7 16 public_profile,email | email,user_friends"));
  EXPECT_THAT(fb->grantedPermissions, ElementsAre("email", "user_friends"));
  Run("assert(not fb:IsGranted('public_profile') and fb:IsGranted('user_friends') and "
      "fb:IsLoggedIn())");

  Run("got = {}; prompt('old'); prompt('new')");
  ASSERT_TRUE(social->AnswerLogin({{R"({"status":"ok"})", "", false}, kTokenA}));
  Step();
  EXPECT_THAT(Got(), ElementsAre("new ok user-7 16 public_profile,email | public_profile,email"));
  EXPECT_THAT(qn->calls, IsEmpty());
}

// A login that leaves no player logged in: the fail callback gets "Login Cancelled" for a
// cancelled result, else the SDK's error text, and "fb_login_failure" goes to the analytics
// delegate with the raw result, or an error line says there is none.
TEST_F(FacebookDelegateTest, FailedLoginsReportTheReason) {
  const struct {
    const char* name;
    SocialResult result;
    bool withAnalytics;
    const char* failText;
  } rows[] = {
      {"cancelled", {R"({"cancelled":true})", "", true}, true, "Login Cancelled"},
      {"cancelled with error",
       {R"({"cancelled":true})", "dialog closed", true},
       true,
       "Login Cancelled"},
      {"error", {R"({"error":"net"})", "network down", false}, true, "network down"},
      {"no analytics delegate", {R"({"cancelled":true})", "", true}, false, "Login Cancelled"},
  };
  Run("function fail(reason) got[#got + 1] = reason end; function ok() got[#got + 1] = 'ok' end");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Run("got = {}; fb:ShowLoginPrompt(ok, fail)");
    qn->calls.clear();
    capture.Clear();
    MainApplication::qnDelegate =
        row.withAnalytics ? DelegateHandle<IQnDelegate>(qn, qn) : DelegateHandle<IQnDelegate>();
    ASSERT_TRUE(social->AnswerLogin({row.result, std::nullopt}));
    Step();
    EXPECT_THAT(Got(), ElementsAre(row.failText));
    if (row.withAnalytics) {
      EXPECT_THAT(qn->calls,
                  ElementsAre("event:fb_login_failure{reason=" + row.result.rawResult + "}"));
      EXPECT_THAT(capture.Messages(platform::LogType::Error), IsEmpty());
    } else {
      EXPECT_THAT(qn->calls, IsEmpty());
      EXPECT_THAT(capture.Messages(platform::LogType::Error),
                  ElementsAre("qnDelegate is null, can not log facebook login failure"));
    }
  }

  // Without the matching callback nothing is called at all.
  MainApplication::qnDelegate = DelegateHandle<IQnDelegate>(qn, qn);
  qn->calls.clear();
  Run("got = {}; fb:ShowLoginPrompt(ok, nil)");
  ASSERT_TRUE(social->AnswerLogin({{R"({"cancelled":true})", "", true}, std::nullopt}));
  Run("fb:ShowLoginPrompt(nil, fail)");
  ASSERT_TRUE(social->AnswerLogin({{R"({"status":"ok"})", "", false}, kTokenA}));
  Step();
  EXPECT_THAT(Got(), IsEmpty());
  EXPECT_THAT(qn->calls, IsEmpty());
  EXPECT_THAT(fb->grantedPermissions, IsEmpty());
}

// A result arriving after the delegate is gone calls nothing.
TEST_F(FacebookDelegateTest, LoginResultAfterTheDelegateIsGone) {
  Run("fb:ShowLoginPrompt(function() got[#got + 1] = 'ok' end, function(r) got[#got + 1] = r end)");
  platform::Object::DestroyImmediate(fb);
  ASSERT_TRUE(social->AnswerLogin({{"", "", true}, std::nullopt}));
  Step();
  EXPECT_THAT(Got(), IsEmpty());
  EXPECT_THAT(qn->calls, IsEmpty());
}

// The friends reply table: the reply as described, and every shape it may take instead;
// what can be read is read, the rest gives empty lists and 0.
TEST_F(FacebookDelegateTest, FriendsReplies) {
  const struct {
    const char* name;
    SocialResult result;
    const char* expected;  // ids | names | count
  } rows[] = {
      {"one friend without name",
       {R"({"data":[{"name":"Ada","id":"1001"},{"id":"1002"}],"summary":{"total_count":7}})", "",
        false},
       "1001|Ada|7"},
      {"two friends",
       {std::string(FakeSocialSdk::kFriendsReply), "", false},
       "1001,1002|Ada,Ben|2"},
      {"numeric id, count as text",
       {R"({"data":[{"name":"Ada","id":1001}],"summary":{"total_count":"12"}})", "", false},
       "1001|Ada|12"},
      {"element not an object", {R"({"data":["x",{"name":"B","id":"2"}]})", "", false}, "2|B|0"},
      {"data not an array",
       {R"({"data":{"name":"A","id":"1"},"summary":{"total_count":3}})", "", false},
       "||3"},
      {"empty data", {R"({"data":[],"summary":{"total_count":3}})", "", false}, "||3"},
      {"summary without total_count",
       {R"({"data":[{"name":"A","id":"1"}],"summary":{}})", "", false},
       "1|A|0"},
      {"summary not an object", {R"({"summary":5})", "", false}, "||0"},
      {"count past 32 bits", {R"({"summary":{"total_count":4294967296}})", "", false}, "||0"},
      {"count not an integer", {R"({"summary":{"total_count":"many"}})", "", false}, "||0"},
      {"count a fraction", {R"({"summary":{"total_count":2.5}})", "", false}, "||0"},
      {"not an object", {"[1,2]", "", false}, "||0"},
      {"not JSON", {R"({"data":)", "", false}, "||0"},
      {"error", {std::string(FakeSocialSdk::kFriendsReply), "boom", false}, "||0"},
      {"cancelled", {std::string(FakeSocialSdk::kFriendsReply), "", true}, "||0"},
      {"empty", {"", "", false}, "||0"},
  };
  Run(R"(function friends(ids, names, count)
           got[#got + 1] = table.concat(ids, ',') .. '|' .. table.concat(names, ',') .. '|' .. count
         end)");
  Step();  // the SDK's activation
  NewSdkLines();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Run("got = {}; fb:GetAppFriends(friends)");
    EXPECT_THAT(NewSdkLines(), ElementsAre(R"(social: GraphApi("/me/friends", GET))"));
    ASSERT_TRUE(social->AnswerRequest(row.result));
    NewSdkLines();
    Step();
    EXPECT_THAT(Got(), ElementsAre(row.expected));
  }
}

// The share and app-request mapping, the same for the three operations: an error text as it
// is (also when cancelled), then "canceled", then "" for an empty raw result, else "success".
TEST_F(FacebookDelegateTest, ShareAndAppRequestMapping) {
  const struct {
    const char* call;
    const char* sdkLine;
  } operations[] = {
      {"fb:ShareLink('https://fernvale.example/town', done)",
       R"(social: ShareLink("https://fernvale.example/town", "", "", null))"},
      {"fb:ShareImage('https://fernvale.example/pic.png', done)",
       R"(social: ShareLink(null, "", "", "https://fernvale.example/pic.png"))"},
      {"fb:AppRequest('Pick friends', 'Come build', {'11', '12'}, done)",
       R"(social: AppRequest("Come build", 1, null, ["11", "12"], null, "Pick friends"))"},
  };
  const struct {
    const char* name;
    SocialResult result;
    const char* expected;
  } results[] = {
      {"error and cancelled", {R"({"x":1})", "e-denied", true}, "e-denied"},
      {"error", {"", "e-net", false}, "e-net"},
      {"cancelled", {R"({"x":1})", "", true}, "canceled"},
      {"empty raw", {"", "", false}, ""},
      {"done", {R"({"postId":"9"})", "", false}, "success"},
  };
  Run("function done(text) got[#got + 1] = '[' .. text .. ']' end");
  Step();  // the SDK's activation
  NewSdkLines();
  for (const auto& op : operations) {
    for (const auto& r : results) {
      SCOPED_TRACE(std::string(op.call) + " / " + r.name);
      Run(std::string("got = {}; ") + op.call);
      EXPECT_THAT(NewSdkLines(), ElementsAre(op.sdkLine));
      ASSERT_TRUE(social->AnswerRequest(r.result));
      NewSdkLines();
      Step();
      EXPECT_THAT(Got(), ElementsAre("[" + std::string(r.expected) + "]"));
    }
  }
}

// A required callback passed as nil: the request is still made, the result writes an error
// line and nothing else happens.
TEST_F(FacebookDelegateTest, RequiredCallbackMissing) {
  const struct {
    const char* call;
    const char* error;
  } rows[] = {
      {"fb:ShareLink('u', nil)", "FacebookDelegate.ShareLink: result without a callback"},
      {"fb:ShareImage('u', nil)", "FacebookDelegate.ShareImage: result without a callback"},
      {"fb:AppRequest('t', 'm', {}, nil)",
       "FacebookDelegate.AppRequest: result without a callback"},
      {"fb:GetAppFriends(nil)", "FacebookDelegate.GetAppFriends: result without a callback"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    capture.Clear();
    Run(row.call);
    EXPECT_EQ(social->waitingRequests(), 1);
    ASSERT_TRUE(social->AnswerRequest({"{}", "", false}));
    Step();
    EXPECT_THAT(capture.Messages(platform::LogType::Error), ElementsAre(row.error));
  }
}

// The logout poll on the virtual clock: checked at once, then every 0.1 s of scaled game
// time; the callback comes in the first check after the SDK reports the logout. The SDK here
// reports it only after `delay` more questions; at time scale 0 the poll waits.
TEST_F(FacebookDelegateTest, LogoutPollOnTheVirtualClock) {
  const struct {
    int delay;
    int framesToCallback;  // 0: inside the Logout call
  } rows[] = {{0, 0}, {1, 4}, {3, 12}};
  Run("function out(obj) got[#got + 1] = 'out ' .. tostring(obj) end");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.delay);
    Run("got = {}; fb:ShowLoginPrompt(nil, nil)");
    ASSERT_TRUE(social->AnswerLogin({{R"({"status":"ok"})", "", false}, kTokenA}));
    Step();
    social->SetLogoutDelay(row.delay);
    Run("fb:Logout(out)");
    int frames = 0;
    while (Got().empty() && frames < 40) {
      Step();
      ++frames;
    }
    EXPECT_EQ(frames, row.framesToCallback);
    EXPECT_THAT(Got(), ElementsAre("out nil"));
    Step(8);
    EXPECT_THAT(Got(), ElementsAre("out nil"));
  }

  // Not logged in: nothing at all.
  Run("got = {}; fb:Logout(out)");
  Step(8);
  EXPECT_THAT(Got(), IsEmpty());

  // Time scale 0: the poll waits, then goes on once time runs again.
  Run("fb:ShowLoginPrompt(nil, nil)");
  ASSERT_TRUE(social->AnswerLogin({{R"({"status":"ok"})", "", false}, kTokenA}));
  Step();
  social->SetLogoutDelay(1);
  platform::Time::set_timeScale(0);
  Run("fb:Logout(out)");
  Step(40);
  EXPECT_THAT(Got(), IsEmpty());
  platform::Time::set_timeScale(1);
  Step(4);
  EXPECT_THAT(Got(), ElementsAre("out nil"));
}

// Token refresh: the stored callback gets the new token text, or "" with a warning carrying
// the SDK's error when the result has no token. Graph calls hand on the raw text.
TEST_F(FacebookDelegateTest, RefreshAndGraphCalls) {
  Run(R"(function text(t) got[#got + 1] = t end
         fb:RefreshAccessToken(text))");
  ASSERT_TRUE(social->AnswerLogin({{R"({"status":"refreshed"})", "", false}, kTokenB}));
  Step();
  Run("fb:RefreshAccessToken(text)");
  ASSERT_TRUE(social->AnswerLogin({{"", "token expired", false}, std::nullopt}));
  Step();
  EXPECT_THAT(Got(), ElementsAre(kTokenB.tokenString, ""));
  EXPECT_THAT(
      capture.Messages(platform::LogType::Warning),
      ElementsAre(
          "FacebookDelegate.RefreshAccessToken: no access token in the result: token expired"));

  Run("got = {}; fb:ApiCall('/me?fields=id', text); fb:DeletePermissions('/me/permissions', text)");
  ASSERT_TRUE(social->AnswerRequest({R"({"id":"7"})", "", false}));
  ASSERT_TRUE(social->AnswerRequest({R"({"success":true})", "", false}));
  Step();
  EXPECT_THAT(Got(), ElementsAre(R"({"id":"7"})", R"({"success":true})"));
  const std::vector<std::string> lines = social->Lines();
  EXPECT_THAT(lines, ::testing::Contains(R"(social: GraphApi("/me?fields=id", GET))"));
  EXPECT_THAT(lines, ::testing::Contains(R"(social: GraphApi("/me/permissions", DELETE))"));
}

// App events: valueToSum is always sent, 0 included; the parameters are copied (an empty map
// for nil).
TEST_F(FacebookDelegateTest, AppEventsFromLua) {
  NewSdkLines();
  Run("fb:Log('level_up', 0, {b = '2', a = '1'}); fb:Log('open', 1.5, nil)");
  EXPECT_THAT(NewSdkLines(), ElementsAre(R"(social: LogAppEvent("level_up", 0, {"a":"1","b":"2"}))",
                                         R"(social: LogAppEvent("open", 1.5, {}))"));
}

// The one start-up call fills both factory slots, registers the consent component with the
// component factory and the bindings with environments made afterwards.
TEST_F(FacebookDelegateTest, InstallRegistersFactoriesComponentAndBindings) {
  PlatformDelegateFactories factories;
  InstallSocialAndNotifications(factories);
  platform::SceneObject* other = platform::SceneObject::Create("Root2");
  ASSERT_TRUE(factories.facebookDelegate && factories.notification);
  EXPECT_NE(dynamic_cast<FacebookDelegate*>(factories.facebookDelegate(*other).Get()), nullptr);
  EXPECT_NE(dynamic_cast<Notification*>(factories.notification(*other).Get()), nullptr);
  std::string error;
  EXPECT_NE(platform::ComponentFactory::Create("AppTrackingAuthorization", nlohmann::json::object(),
                                               error),
            nullptr)
      << error;
  {
    platform::LuaEnv fresh;
    const platform::LuaStatus s = fresh.DoString(
        "assert(FacebookDelegate and Notification and AppTrackingAuthorization and "
        "Features.AppTracking.AppTrackingTransparency.AuthorizationStatus.authorized == 3)",
        "=test");
    EXPECT_TRUE(s.ok) << s.ToString();
  }
  platform::LuaBindings::Remove("social_notifications");
  platform::ComponentFactory::Unregister("AppTrackingAuthorization");
}

}  // namespace
}  // namespace fv::services
