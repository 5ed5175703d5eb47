// The account facade against the scripted account SDK: initialisation, the native calls and
// their argument order, the result steps of both kinds, share results, the secret, and bad
// input from the SDK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/vazuzir/vazuzir_sdk.h"
#include "tests/platform_services/support/account_fixture.h"

namespace VAZUzir::SDK {
namespace {

using fv::platform::ConsoleCapture;
using fv::platform::JavaArgs;
using fv::platform::JavaCallRecorder;
using fv::platform::JavaValue;
using fv::platform::LogType;
using fv::platform::SimulatedAccountSdk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs the account facade against a simulated SDK and checks both directions. Outward, an init or
// a share becomes recorded Java calls whose arguments and order are compared. Inward, a test
// delivers a listener method with Java arguments, and the facade reads the texts, writes a log
// line and calls the registered callback, whose arguments are recorded as one line of text. Init
// has to come first, because it creates the platform bridge that sharing needs and sets the
// logger. Its callback is answered later by a delivered result, or at once when the parameters are
// refused.
constexpr const char* kParamError =
    "VAZUzirSDK Init param error, it is null or empty, please click Corvina中台SDK>统一配置 fix it";
// The lower-case name still reads as LineError, whose number is 2, so this error appears as
// "2/3/bad" in the expected lines.
constexpr const char* kLineError = R"({"type":"lineerror","message":"bad","code":3})";

class VAZUzirSDKTest : public fv::services::test::AccountFixture {
 protected:
  // A valid init with the logger on, and every result callback writing what it got.
  void InitAndRecord() {
    // Init alone adds no line to the list here: the simulated SDK answers when the test delivers
    // "onInitResult".
    VAZUzirSDK::Init(kAppId, kSecret, true, [this](bool ok, MaybeError e) { got.push_back(Flag("init", ok, e)); });
    VAZUzirSDK& sdk = VAZUzirSDK::Instance();
    sdk.onLogoutResult = [this](bool ok, MaybeError e) { got.push_back(Flag("logout", ok, e)); };
    sdk.onFinishRewardServerResult = [this](bool ok, MaybeError e) { got.push_back(Flag("reward", ok, e)); };
    sdk.onAuthResult = [this](MaybeUser u, MaybeError e) { got.push_back(User("signin", u, e)); };
    sdk.onBindResult = [this](MaybeUser u, MaybeError e) { got.push_back(User("bind", u, e)); };
    sdk.onUnBindResult = [this](MaybeUser u, MaybeError e) { got.push_back(User("unbind", u, e)); };
    VAZUzirUIManager::onUIClosed = [this](MaybeUser u) { got.push_back("closed " + Describe(u)); };
  }
  // Gives lines such as "init false 2/3/bad", or "none" at the end when there is no error.
  static std::string Flag(const char* what, bool ok, const MaybeError& e) {
    return std::string(what) + " " + (ok ? "true" : "false") + " " + Describe(e);
  }
  static std::string User(const char* what, const MaybeUser& u, const MaybeError& e) {
    return std::string(what) + " " + Describe(u) + " " + Describe(e);
  }
  // Adds the name of the thread the callback ran on, so the share rows check the thread together
  // with the arguments.
  ShareResultCallback ShareRecorder() {
    return [this](LoginPlatform p, ShareState s, MaybeError e) {
      got.push_back(std::to_string(static_cast<int>(p)) + " " + ToString(s) + " " + Describe(e) + "@" +
                    fv::services::test::AccountThread());
    };
  }

  // Returns copies in call order, so a list taken before a second init can still be compared with
  // a later one.
  static std::vector<fv::platform::JavaCallRecord> Calls(const std::string& member) {
    std::vector<fv::platform::JavaCallRecord> out;
    for (const auto& record : JavaCallRecorder::Records()) {
      if (record.member == member) out.push_back(record);
    }
    return out;
  }

  std::vector<std::string> got;
};

// Without the settings asset the callback gets 5/8001 at once; sharing is then refused.
TEST_F(VAZUzirSDKTest, InitWithoutTheAssetAnswersAtOnce) {
  // Takes away the asset from which the Init overload without id and secret gets its values.
  RemoveSettings();
  ConsoleCapture capture;
  VAZUzirSDK::Init(false, [this](bool ok, MaybeError e) { got.push_back(Flag("init", ok, e)); });
  // Read without a step in between: the refusal comes from inside the Init call itself.
  EXPECT_THAT(got, ElementsAre(std::string("init false 5/8001/") + kParamError));
  // The refusal goes to the callback and not to the console, so the three error lines checked
  // further down belong to the share calls.
  EXPECT_THAT(capture.Messages(), IsEmpty());
  EXPECT_EQ(VAZUzirSDK::PlatformAPI(), nullptr);
  // Without a bridge this answers false and writes the first of the three error lines.
  EXPECT_FALSE(VAZUzirSDK::CanShareMessage(LoginPlatform::Facebook));
  VAZUzirSDK::Share(LoginPlatform::Facebook, "c", "u", ShareRecorder());
  VAZUzirSDK::ShareMessage(LoginPlatform::Facebook, "u", ShareRecorder());
  EXPECT_THAT(capture.Messages(LogType::Error), ElementsAre(VAZUzirSDK::kNotInit, VAZUzirSDK::kNotInit, VAZUzirSDK::kNotInit));
  EXPECT_THAT(SdkCalls(), IsEmpty());
  // Nothing may reach the SDK when init was refused.
  EXPECT_TRUE(SimulatedAccountSdk::Snapshot().calls.empty());
}

// An id or a secret that is missing or empty changes nothing but the callback's answer.
TEST_F(VAZUzirSDKTest, InvalidParametersChangeNothing) {
  // Pairs a missing value with an empty one on either side, plus both empty, to show that they are
  // refused alike.
  const struct {
    Text id;
    Text secret;
  } rows[] = {{std::nullopt, "s"}, {"", "s"}, {"a", std::nullopt}, {"a", ""}, {"", ""}};
  int kept = 0;
  // Stands for a callback registered earlier. It counts its calls, so the end of the test can tell
  // that it is still the one in place.
  VAZUzirSDK::Instance().onInitResult = [&kept](bool, MaybeError) { ++kept; };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id.value_or("<null>") + "|" + row.secret.value_or("<null>"));
    got.clear();
    VAZUzirSDK::Init(row.id, row.secret, true, [this](bool ok, MaybeError e) { got.push_back(Flag("init", ok, e)); });
    EXPECT_THAT(got, ElementsAre(std::string("init false 5/8001/") + kParamError));
    EXPECT_EQ(VAZUzirSDK::PlatformAPI(), nullptr);
    // The rows ask for logging, yet the logger stays off: a refused init does not apply its debug
    // argument.
    EXPECT_FALSE(LogUtil::Logger().LogEnable());
    // The callback given to a refused Init gets the answer but must not take the place of the
    // registered one.
    ASSERT_TRUE(VAZUzirSDK::Instance().onInitResult);
  }
  VAZUzirSDK::Init(std::nullopt, std::nullopt, false, nullptr);  // no callback: nothing at all
  // Called by hand: the count becomes 1 only if the original callback survived the refused inits
  // and was not called by them.
  VAZUzirSDK::Instance().onInitResult(true, std::nullopt);
  EXPECT_EQ(kept, 1);
  EXPECT_THAT(JavaCallRecorder::Records(), IsEmpty());
}

// Init from the asset: the activity, the id, the withheld secret, the flag and the one listener.
TEST_F(VAZUzirSDKTest, InitCallsTheNativeInitInOrder) {
  VAZUzirSDK::Init(true, [this](bool ok, MaybeError e) { got.push_back(Flag("first", ok, e)); });
  ASSERT_NE(VAZUzirSDK::PlatformAPI(), nullptr);
  EXPECT_TRUE(LogUtil::Logger().LogEnable());
  const auto init = Calls("init");
  // The size checks come before the element reads below and end the test if a call is missing.
  ASSERT_EQ(init.size(), 1u);
  ASSERT_EQ(Calls("getInstance").size(), 1u);
  const auto activity = Calls("currentActivity");
  ASSERT_EQ(activity.size(), 1u);
  ASSERT_EQ(init[0].arguments.size(), 5u);
  // The object returned by the activity lookup must be the one handed to the native init.
  EXPECT_EQ(init[0].arguments[0], activity[0].result);
  // Recorded strings keep their quotes, hence the escaped ones here.
  EXPECT_EQ(init[0].arguments[1], "\"acct-app-1\"");
  // The record gives the length of the secret in place of its text.
  EXPECT_EQ(init[0].arguments[2], "<16 chars withheld>");
  EXPECT_EQ(init[0].arguments[3], "true");
  EXPECT_THAT(init[0].arguments[4], HasSubstr(std::string(SimulatedAccountSdk::kJsonListener)));
  const auto state = SimulatedAccountSdk::Snapshot();
  EXPECT_EQ(state.inits, 1);
  EXPECT_EQ(state.appId, kAppId);
  // The simulated SDK reports the length it received, so the test can tell that the full secret
  // arrived without reading it back.
  EXPECT_EQ(state.appSecretChars, std::string(kSecret).size());
  EXPECT_TRUE(state.debug);

  // A second init reuses the bridge, the entry object and the listener, and replaces the callback.
  IPlatformAPI* bridge = VAZUzirSDK::PlatformAPI();
  VAZUzirSDK::Init(false, [this](bool ok, MaybeError e) { got.push_back(Flag("second", ok, e)); });
  EXPECT_EQ(VAZUzirSDK::PlatformAPI(), bridge);
  EXPECT_FALSE(LogUtil::Logger().LogEnable());
  const auto again = Calls("init");
  ASSERT_EQ(again.size(), 2u);
  // An equal recorded listener argument shows that the first listener is passed again.
  EXPECT_EQ(again[1].arguments[4], init[0].arguments[4]);
  EXPECT_EQ(again[1].arguments[3], "false");
  // Still one lookup of each after two inits, so the entry object and the activity are kept from
  // the first.
  EXPECT_EQ(Calls("getInstance").size(), 1u);
  EXPECT_EQ(Calls("currentActivity").size(), 1u);
  // The one answer goes to the second callback; a line starting with "first" would mean that the
  // old one was kept.
  DeliverResult("onInitResult", {true, ""});
  EXPECT_THAT(got, ElementsAre("second true none"));
}

// A null line means that the console output of the row is not checked, and a missing error is sent
// as a Java null.
struct FlagRow {
  const char* method;
  bool result;
  Text error;
  const char* line;
  const char* expected;
};

// The boolean kind: a valid error passes the flag as received, success, and the code-1 texts.
TEST_F(VAZUzirSDKTest, FlagResults) {
  // A valid error is passed with the flag untouched, so "init true 2/3/bad" is possible here,
  // while the message bridges turn that flag to false. An error that can't be used is ignored when
  // the flag is true; when it is false, the answer is 5/1 with the raw error text appended. An
  // unknown type with code 0 is still a valid error and reads "-1/0/".
  const FlagRow rows[] = {
      {"onInitResult", true, "", "初始化回调: True error:", "init true none"},
      {"onInitResult", false, "", "初始化回调: False error:", "init false 5/1/初始化回调JSON错误"},
      {"onInitResult", true, kLineError, "初始化回调: True error:{\"type\":\"lineerror\",\"message\":\"bad\",\"code\":3}",
       "init true 2/3/bad"},
      {"onInitResult", false, kLineError, nullptr, "init false 2/3/bad"},
      {"onInitResult", false, R"({"type":"LineError"})", nullptr, "init false 5/1/初始化回调JSON错误{\"type\":\"LineError\"}"},
      {"onInitResult", false, std::nullopt, "初始化回调: False error:", "init false 5/1/初始化回调JSON错误"},
      {"onLogoutResult", true, "{", "登出回调: True error:{", "logout true none"},
      {"onLogoutResult", false, "{", nullptr, "logout false 5/1/登出回调JSON错误{"},
      {"onLogoutResult", false, R"({"type":"x","code":0})", nullptr, "logout false -1/0/"},
      {"onFinishRewardServerResult", true, "", "奖励服务器结果回调: True error:", "reward true none"},
      {"onFinishRewardServerResult", false, "[1]", nullptr, "reward false 5/1/奖励服务器回调JSON错误[1]"},
  };
  InitAndRecord();
  for (const FlagRow& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.error.value_or("<null>"));
    got.clear();
    // A new capture for each row, so the comparison sees the lines of this delivery alone.
    ConsoleCapture capture;
    DeliverResult(row.method, {row.result, row.error ? JavaValue(*row.error) : JavaValue()});
    EXPECT_THAT(got, ElementsAre(row.expected));
    if (row.line) {
      EXPECT_THAT(SdkLines(capture), ElementsAre(row.line));
    }
  }
}

// The user kind: sign-in drops the user on an error, bind and unbind hand it on as read.
TEST_F(VAZUzirSDKTest, UserResults) {
  // A sign-in needs a user with an id and no valid error. Bind and unbind with a valid error pass
  // the user as read, so an empty id shows as "[]" and an unreadable text as "-". The unusable
  // error "x" beside a good user is ignored, and the bind succeeds. An id of the wrong kind, the
  // number 5, leaves no valid user and ends in 5/1. That message holds both raw texts, parted by a
  // bar.
  const struct {
    const char* method;
    Text msg;
    Text error;
    const char* expected;
  } rows[] = {
      {"onSignInResult", R"({"appUserId":"u1"})", "", "signin [u1] none"},
      {"onSignInResult", R"({"appUserId":"u1"})", kLineError, "signin - 2/3/bad"},
      {"onSignInResult", R"({"appUserId":""})", "", "signin - 5/1/登录回调JSON错误 {\"appUserId\":\"\"} | "},
      {"onSignInResult", std::nullopt, std::nullopt, "signin - 5/1/登录回调JSON错误  | "},
      {"onSignInResult", "{", R"({"code":3})", "signin - 5/1/登录回调JSON错误 { | {\"code\":3}"},
      {"onBindResult", R"({"appUserId":""})", kLineError, "bind [] 2/3/bad"},
      {"onBindResult", "nope", kLineError, "bind - 2/3/bad"},
      {"onBindResult", R"({"appUserId":"u2"})", "x", "bind [u2] none"},
      {"onBindResult", "", "", "bind - 5/1/绑定回调JSON错误  | "},
      {"onUnbindResult", R"({"appUserId":"u3"})", kLineError, "unbind [u3] 2/3/bad"},
      {"onUnbindResult", R"({"appUserId":5})", "", "unbind - 5/1/解绑回调JSON错误 {\"appUserId\":5} | "},
  };
  InitAndRecord();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.msg.value_or("<null>") + " " + row.error.value_or("<null>"));
    got.clear();
    DeliverResult(row.method, {row.msg ? JavaValue(*row.msg) : JavaValue(), row.error ? JavaValue(*row.error) : JavaValue()});
    EXPECT_THAT(got, ElementsAre(row.expected));
  }
  // Starts after the table, so it holds the four deliveries below and none of the rows.
  ConsoleCapture capture;
  DeliverResult("onBindResult", {R"({"appUserId":"u"})", "e"});
  DeliverResult("onCloseUIResult", {R"({"appUserId":"u9"})"});
  DeliverResult("onCloseUIResult", {R"({"appUserId":""})"});
  // Unreadable texts are logged as they came; the line does not depend on whether they could be
  // read.
  DeliverResult("onSignInResult", {"m", "e"});
  EXPECT_THAT(SdkLines(capture), ElementsAre("绑定回调: {\"appUserId\":\"u\"} error:e", "UI关闭回调: {\"appUserId\":\"u9\"}",
                                             "UI关闭回调: {\"appUserId\":\"\"}", "登录回调: m error:e"));
}

// JSON nested past the mapper's depth limit is no record: the code-1 errors, for both kinds.
TEST_F(VAZUzirSDKTest, TooDeepJsonGivesTheCodeOneErrors) {
  // Valid apart from its depth: the type and the code alone would give 2/3, so the 5/1 answers
  // come from the nesting.
  std::string deep = R"({"type":"LineError","code":3,"x":)";
  for (int i = 0; i < 80; ++i) deep += "[";
  for (int i = 0; i < 80; ++i) deep += "]";
  deep += "}";
  // Reuses the nested arrays from the first bracket on; the closing brace of the error text comes
  // along and ends this object too.
  const std::string deepUser = R"({"appUserId":"u1","x":)" + deep.substr(deep.find('['));
  InitAndRecord();
  // The flag has to be false here, because with a true one an unusable error is ignored and the
  // answer would be success.
  DeliverResult("onLogoutResult", {false, deep});
  DeliverResult("onSignInResult", {deepUser, deep});
  DeliverResult("onBindResult", {deepUser, ""});
  // The raw texts appear in full in the messages, however long they are.
  EXPECT_THAT(got, ElementsAre("logout false 5/1/登出回调JSON错误" + deep,
                               "signin - 5/1/登录回调JSON错误 " + deepUser + " | " + deep,
                               "bind - 5/1/绑定回调JSON错误 " + deepUser + " | "));
}

// With no callback set a result writes its line and calls nothing.
TEST_F(VAZUzirSDKTest, UnsetCallbacksGetNothing) {
  VAZUzirSDK::Init(kAppId, kSecret, true, nullptr);
  ConsoleCapture capture;
  for (const char* method : {"onInitResult", "onLogoutResult", "onFinishRewardServerResult"}) {
    // A failing result with an empty error is the case in which a registered callback would get a
    // 5/1 error.
    DeliverResult(method, {false, ""});
  }
  for (const char* method : {"onSignInResult", "onBindResult", "onUnbindResult"}) DeliverResult(method, {"", ""});
  DeliverResult("onCloseUIResult", {""});
  // Three boolean results, three user results and one closed interface write 7 lines.
  EXPECT_EQ(SdkLines(capture).size(), 7u);
}

// Share results, each in the action queue's step on the main thread.
TEST_F(VAZUzirSDKTest, ShareResults) {
  VAZUzirSDK::Init(kAppId, kSecret, true, nullptr);
  VAZUzirSDK::Share(LoginPlatform::Facebook, "content", "https://x.test/a", ShareRecorder());
  VAZUzirSDK::ShareMessage(LoginPlatform::Line, "https://x.test/b", ShareRecorder());
  // Sent without texts and without a callback: the missing texts reach the SDK as nulls, and its
  // result is the last row below.
  VAZUzirSDK::Share(LoginPlatform::Twitter, std::nullopt, std::nullopt, nullptr);
  // The calls are listed with the platform number first; ShareMessage has no content argument, so
  // its entry is one field shorter.
  EXPECT_THAT(SimulatedAccountSdk::Snapshot().calls,
              ElementsAre("share|1|content|https://x.test/a", "shareMessage|2|https://x.test/b", "share|3|<null>|<null>"));
  // The share column is the position of the Share or ShareMessage call above. The platform given
  // to the callback comes from the result and not from the request: share 1 was made for platform
  // 2, yet a result with 8 reports 8. An unreadable or null error keeps the error state and gives
  // "none".
  const struct {
    std::size_t share;
    const char* method;
    JavaArgs args;
    const char* line;
    const char* expected;  // nullptr: nothing
  } rows[] = {
      {0, "onStart", {1}, "分享回调: onStart 1", "1 start none@main"},
      {0, "onResult", {1}, "分享回调: onResult 1", "1 complete none@main"},
      {0, "onCancel", {1}, "分享回调: onCancel 1", "1 cancel none@main"},
      {1, "onError", {2, kLineError}, "分享回调: onError 2 error:{\"type\":\"lineerror\",\"message\":\"bad\",\"code\":3}",
       "2 error 2/3/bad@main"},
      {1, "onError", {2, "not json"}, "分享回调: onError 2 error:not json", "2 error none@main"},
      {1, "onError", {2, JavaValue()}, "分享回调: onError 2 error:", "2 error none@main"},
      {1, "onResult", {8}, "分享回调: onResult 8", "8 complete none@main"},
      {2, "onResult", {3}, "分享回调: onResult 3", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.line);
    got.clear();
    ConsoleCapture capture;
    DeliverShare(row.share, row.method, row.args);
    EXPECT_THAT(SdkLines(capture), ElementsAre(row.line));
    // The last row still writes its line although no callback was given, so the log is checked
    // before this choice.
    if (row.expected) {
      EXPECT_THAT(got, ElementsAre(row.expected));
    } else {
      EXPECT_THAT(got, IsEmpty());
    }
  }
}

TEST_F(VAZUzirSDKTest, CanShareMessageIsTheSdksAnswer) {
  VAZUzirSDK::Init(kAppId, kSecret, false, nullptr);
  EXPECT_TRUE(VAZUzirSDK::CanShareMessage(LoginPlatform::Facebook));
  // Changes the simulated answer, so the false below comes from the SDK; without an init the
  // facade would answer false by itself.
  SimulatedAccountSdk::SetCanShare(false);
  EXPECT_FALSE(VAZUzirSDK::CanShareMessage(LoginPlatform::Guest));
  // Both questions reach the SDK with their platform numbers, Guest being 9, so the facade doesn't
  // decide by platform.
  EXPECT_THAT(SimulatedAccountSdk::Snapshot().calls, ElementsAre("canShareMessage|1", "canShareMessage|9"));
}

// Answers of the wrong kinds match no listener method: a recorded Java exception, nothing
// delivered, nothing crashes.
TEST_F(VAZUzirSDKTest, WrongKindsAnswerAJavaException) {
  InitAndRecord();
  VAZUzirSDK::Share(LoginPlatform::Facebook, "c", "u", ShareRecorder());
  // Announces to the fixture the four exceptions that the deliveries below cause.
  expectedProxyEscapes = 4;
  ConsoleCapture capture;
  // The mismatches are, in order: a text where a boolean is due, a number for a text, a text for
  // the platform number, and an error call with one argument instead of two.
  DeliverResult("onInitResult", {"true", ""});
  DeliverResult("onSignInResult", {1, ""});
  DeliverShare(0, "onResult", {"1"});
  DeliverShare(0, "onError", {1});
  EXPECT_THAT(got, IsEmpty());
  int thrown = 0;
  for (const auto& record : JavaCallRecorder::Records()) {
    // Counts proxy calls whose exception text starts with the expected Java class; a true
    // condition adds one.
    thrown += record.kind == fv::platform::JavaCallRecord::Kind::Proxy &&
              record.exception.rfind("java.lang.NoSuchMethodError", 0) == 0;
  }
  EXPECT_EQ(thrown, 4);
  // The log line is missing as well, so the listener's own code was not entered.
  EXPECT_THAT(SdkLines(capture), IsEmpty());
}

// The secret reaches the native "init" and nothing else: no console line, no record, no
// printed record holds it, through init, results, errors and shares.
TEST_F(VAZUzirSDKTest, TheSecretIsInNoLine) {
  // Sends the call records to the console too, so the capture checks the printed form along with
  // the ordinary log lines.
  JavaCallRecorder::SetPrinting(true);
  ConsoleCapture capture;
  VAZUzirSDK::Init(true, [this](bool ok, MaybeError e) { got.push_back(Flag("init", ok, e)); });
  VAZUzirSDK::Init(true, nullptr);
  DeliverResult("onInitResult", {false, ""});
  DeliverResult("onInitResult", {false, kLineError});
  VAZUzirSDK::Share(LoginPlatform::Facebook, "c", "u", ShareRecorder());
  DeliverShare(0, "onError", {1, kLineError});
  // Leaves an empty secret in the asset, so the init that follows takes the refusal path and its
  // message is searched as well.
  WriteSettings(kAppId, "");
  VAZUzirSDK::Init(true, [this](bool ok, MaybeError e) { got.push_back(Flag("init", ok, e)); });
  JavaCallRecorder::SetPrinting(false);
  const auto lines = capture.Messages();
  // The searches below would pass on an empty capture; this makes sure that there were lines to
  // look through.
  EXPECT_GT(lines.size(), 8u);
  for (const std::string& line : lines) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
  // Goes through the stored records as well, since these are kept apart from what was printed.
  for (const auto& record : JavaCallRecorder::Records()) {
    EXPECT_EQ(record.ToLine().find(kSecret), std::string::npos) << record.ToLine();
  }
  for (const std::string& line : got) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
  // Shows that the secret did reach the SDK at full length, so its absence elsewhere isn't due to
  // it being lost on the way.
  EXPECT_EQ(SimulatedAccountSdk::Snapshot().appSecretChars, std::string(kSecret).size());
}

}  // namespace
}  // namespace VAZUzir::SDK
