// The iOS and WebGL message bridges: every message, sent as a named message to its object,
// from its text to the callback's arguments; the bridges' objects; the log messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/send_message.h"
#include "platform_services/vazuzir/message_bridges.h"
#include "platform_services/vazuzir/vazuzir_sdk.h"
#include "tests/platform_services/support/account_fixture.h"

namespace VAZUzir::SDK {
namespace {

using fv::platform::ConsoleCapture;
using fv::platform::LogType;
using fv::platform::SceneObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the bridge objects the way a native layer would: a text goes by object name and method
// name to a scene object, and the callback it causes is checked. The fixture creates both bridges
// and sets callbacks that turn their arguments into one line in a shared list. The table tests
// clear that list, send a row and compare the list with the expected line, so a missing call and a
// doubled call both fail. The last tests look at the console output and at the scene objects
// themselves. The bridges must be initialised before a send, since the object name is the only
// address a message has.
constexpr const char* kIos = "VAZUzirMessageBridge";
constexpr const char* kWeb = "VAZUzirWebGLMessageBridge";

class MessageBridgesTest : public fv::services::test::AccountFixture {
 protected:
  // The callbacks set here live in the SDK singleton and in static members but capture this
  // fixture, so none of them may run once the fixture is gone.
  MessageBridgesTest() {
    VAZUzirMessageBridge::Init();
    WebGLAPIMessageBridge::Init();
    // Turns the logger on for the console test; with it off the bridges write no lines, as
    // QuietAndUnset shows.
    LogUtil::SetDebug(true);
    VAZUzirSDK& sdk = VAZUzirSDK::Instance();
    // Builds a callback for the boolean results. The label is captured as a bare pointer, which
    // holds because the callers pass string literals.
    const auto flag = [this](const char* what) {
      return [this, what](bool ok, MaybeError e) { got.push_back(std::string(what) + " " + Bool(ok) + " " + Describe(e)); };
    };
    const auto user = [this](const char* what) {
      return [this, what](MaybeUser u, MaybeError e) { got.push_back(std::string(what) + " " + Describe(u) + " " + Describe(e)); };
    };
    sdk.onInitResult = flag("init");
    sdk.onLogoutResult = flag("logout");
    sdk.onFinishRewardServerResult = flag("reward");
    sdk.onAuthResult = user("signin");
    sdk.onBindResult = user("bind");
    sdk.onUnBindResult = user("unbind");
    // Keeps a missing platform list apart from a present one: "-" means the optional was empty,
    // while platforms 1, 8 and 4 give "1,8,4".
    sdk.onRevokeResult = [this](bool ok, std::optional<std::vector<LoginPlatform>> failed, MaybeUser u, MaybeError e) {
      std::string list = "-";
      if (failed) {
        list.clear();
        for (LoginPlatform p : *failed) list += (list.empty() ? "" : ",") + std::to_string(static_cast<int>(p));
      }
      got.push_back("revoke " + Bool(ok) + " " + list + " " + Describe(u) + " " + Describe(e));
    };
    sdk.onRevokePlatformResult = [this](bool ok, MaybeUser u, MaybeError e) {
      got.push_back("revokePlatform " + Bool(ok) + " " + Describe(u) + " " + Describe(e));
    };
    VAZUzirUIManager::onUIClosed = [this](MaybeUser u) { got.push_back("closed " + Describe(u)); };
    VAZUzirUIManager::onRevokeUIAction = [this](bool ok, MaybeUser u, MaybeError e) {
      got.push_back("revokeUI " + Bool(ok) + " " + Describe(u) + " " + Describe(e));
    };
    QNAShareMessageBridge::onShareResultCallback = [this](LoginPlatform p, ShareState s, MaybeError e) {
      got.push_back("share " + std::to_string(static_cast<int>(p)) + " " + ToString(s) + " " + Describe(e));
    };
  }
  static std::string Bool(bool b) { return b ? "true" : "false"; }
  // Steps once after the send, so that work the message leaves for the next step is done before
  // the caller reads the list.
  void Send(const char* object, const char* method, const std::string& text) {
    fv::platform::SendMessage(object, method, text);
    Step();
  }

  // One line for each callback call, in the order of the calls. Tests that send several rows clear
  // it between them.
  std::vector<std::string> got;
};

// A member without its outer braces, to be joined by Obj. TwitterError has the number 3, so the
// valid error reads "3/7/m" in the expected lines.
constexpr const char* kError = R"("error":{"type":"TwitterError","message":"m","code":7})";
constexpr const char* kUser = R"("user":{"appUserId":"u1"})";

// Joins members into one JSON object. A size above 1 means something already follows the opening
// brace, so a comma is due; an empty list gives "{}".
std::string Obj(std::initializer_list<std::string> parts) {
  std::string out = "{";
  for (const std::string& p : parts) out += (out.size() > 1 ? "," : "") + p;
  return out + "}";
}

// One message and its outcome. The text is an owning string because many rows build it at run time
// with Obj.
struct Row {
  const char* object;
  const char* method;
  std::string text;
  const char* expected;  // nullptr: no callback
};

class MessageTable : public MessageBridgesTest {
 protected:
  // Takes the array by reference so that the row count is deduced and no row can be left out by a
  // wrong length.
  template <std::size_t N>
  void Run(const Row (&rows)[N]) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.object) + "." + row.method + " " + row.text);
      got.clear();
      Send(row.object, row.method, row.text);
      if (row.expected) {
        // Matches the whole list, so a second callback caused by the same message fails the row as
        // well.
        EXPECT_THAT(got, ElementsAre(row.expected));
      } else {
        EXPECT_THAT(got, IsEmpty());
      }
    }
  }
};

// The boolean kind, iOS and web alike: no message, a valid error, the flag, the code-0 text.
TEST_F(MessageTable, FlagMessages) {
  // Text that can't be read as an object, "[]" included, gives 5/1; a readable object with neither
  // a true flag nor a valid error gives 5/0. A valid error turns even a true flag into false, but
  // an error without a code is ignored. The string "true" does not count as a flag, 70 nested
  // brackets make the text unreadable, and a flag that belongs to another message is not looked
  // at.
  const Row rows[] = {
      {kIos, "onInitResult", "", "init false 5/1/初始化json为空"},
      {kIos, "onInitResult", "{", "init false 5/1/初始化json为空"},
      {kIos, "onInitResult", Obj({R"("initResultFlag":false)"}), "init false 5/0/初始化出现未知错误"},
      {kIos, "onInitResult", Obj({R"("initResultFlag":true)"}), "init true none"},
      {kIos, "onInitResult", Obj({R"("initResultFlag":true)", kError}), "init false 3/7/m"},
      {kIos, "onInitResult", Obj({R"("initResultFlag":"true")"}), "init false 5/0/初始化出现未知错误"},
      {kIos, "onInitResult", Obj({R"("initResultFlag":true)", R"("x":)" + std::string(70, '[') + std::string(70, ']')}),
       "init false 5/1/初始化json为空"},
      {kWeb, "onInitResult", Obj({R"("initResultFlag":true)"}), "init true none"},
      {kIos, "onLogoutResult", "[]", "logout false 5/1/退出登录json为空"},
      {kIos, "onLogoutResult", Obj({}), "logout false 5/0/推出登录出现未知错误"},
      {kWeb, "onLogoutResult", Obj({R"("logOutFlag":true)"}), "logout true none"},
      {kIos, "onFinishRewardServerResult", "", "reward false 5/1/发放奖励服务器json为空"},
      {kWeb, "onFinishRewardServerResult", Obj({R"("initResultFlag":true)"}), "reward false 5/0/发放奖励服务器出现未知错误"},
      {kIos, "onFinishRewardServerResult", Obj({R"("finishRewardFlag":true)", R"("error":{"type":"x"})"}), "reward true none"},
  };
  Run(rows);
}

// The user kind: a valid error passes the valid user too.
TEST_F(MessageTable, UserMessages) {
  // A user with an empty or missing id counts as no user, so {"user":{}} ends in the 5/0 text just
  // as {} does. With a valid error beside it, the same empty user shows as "-" and the error is
  // passed on.
  const Row rows[] = {
      {kIos, "onSignInResult", "", "signin - 5/1/登录结果json为空"},
      {kIos, "onSignInResult", Obj({kUser, kError}), "signin [u1] 3/7/m"},
      {kIos, "onSignInResult", Obj({R"("user":{"appUserId":""})", kError}), "signin - 3/7/m"},
      {kWeb, "onSignInResult", Obj({kUser}), "signin [u1] none"},
      {kIos, "onSignInResult", Obj({R"("user":{})"}), "signin - 5/0/登录结果出现未知错误"},
      {kIos, "onBindResult", "x", "bind - 5/1/绑定结果json为空"},
      {kWeb, "onBindResult", Obj({}), "bind - 5/0/绑定结果出现未知错误"},
      {kIos, "onUnbindResult", Obj({kUser}), "unbind [u1] none"},
      {kWeb, "onUnbindResult", "", "unbind - 5/1/解绑结果json为空"},
      {kIos, "onUnbindResult", Obj({}), "unbind - 5/0/解绑结果出现未知错误"},
  };
  Run(rows);
}

// The interface closed and the revocations; the web bridge has none of them.
TEST_F(MessageTable, CloseAndRevokeMessages) {
  // Closing has no error argument, so unreadable text calls nothing, while "{}" still calls back
  // without a user. For revocations the flag passes through even beside a valid error, as in
  // "revokeUI true - 3/7/m", unlike the init flag above. An empty platform list arrives as no
  // list.
  const Row rows[] = {
      {kIos, "onCloseUIResult", Obj({kUser}), "closed [u1]"},
      {kIos, "onCloseUIResult", Obj({}), "closed -"},
      {kIos, "onCloseUIResult", "", nullptr},
      // Revocations.
      {kIos, "onRevokeResult", "", "revoke false - - 5/1/一键注销回调json为空"},
      {kIos, "onRevokeResult", Obj({R"("revokeFlag":true)", R"("platforms":[])"}), "revoke true - - none"},
      {kIos, "onRevokeResult", Obj({R"("revokeFlag":false)", R"("platforms":[1,8,4])", kUser, kError}),
       "revoke false 1,8,4 [u1] 3/7/m"},
      {kIos, "onRevokePlatformResult", "", "revokePlatform false - 5/1/注销单一平台回调json为空"},
      {kIos, "onRevokePlatformResult", Obj({R"("revokeFlag":true)", R"("revokePlatformFlag":true)", kUser}),
       "revokePlatform true [u1] none"},
      {kIos, "onRevokeUIResult", "{", "revokeUI false - 5/1/注销UI回调json为空"},
      {kIos, "onRevokeUIResult", Obj({R"("revokeFlag":true)", kError}), "revokeUI true - 3/7/m"},
      {kWeb, "onRevokeResult", Obj({}), nullptr},
      {kWeb, "onCloseUIResult", Obj({kUser}), nullptr},
  };
  Run(rows);
}

// Shares: the platform, the state and the valid error; an unreadable text calls nothing.
TEST_F(MessageTable, ShareMessages) {
  // The state comes from the method name and the platform from the text. A number such as 77 is
  // passed on unchanged, and an error without a type is dropped, so that failure reads "share 77
  // error none".
  const Row rows[] = {
      {kIos, "onShareStart", Obj({R"("platform":1)"}), "share 1 start none"},
      {kIos, "onShareComplete", Obj({R"("platform":1)"}), "share 1 complete none"},
      {kIos, "onShareCancel", Obj({R"("platform":2)"}), "share 2 cancel none"},
      {kIos, "onShareFailure", Obj({R"("platform":3)", kError}), "share 3 error 3/7/m"},
      {kIos, "onShareFailure", Obj({R"("platform":77)", R"("error":{"code":1})"}), "share 77 error none"},
      {kIos, "onShareFailure", "", nullptr},
      {kIos, "onShareComplete", "oops", nullptr},
      {kWeb, "onShareComplete", Obj({R"("platform":1)"}), nullptr},
  };
  Run(rows);
}

TEST_F(MessageBridgesTest, InfoLinesAndErrorLines) {
  // Must exist before the first send, since the lines are read back from this capture.
  ConsoleCapture capture;
  Send(kIos, "onInitResult", "{}");
  Send(kWeb, "onLogoutResult", "");
  Send(kIos, "onFinishRewardServerResult", "x");
  Send(kIos, "onSignInResult", "a");
  Send(kIos, "onBindResult", "b");
  Send(kWeb, "onUnbindResult", "c");
  // Unreadable text for closing and for sharing reaches no callback, so these two sends write a
  // second line that says so. The other unreadable texts write just their info line.
  Send(kIos, "onCloseUIResult", "");
  Send(kIos, "onRevokeResult", "r");
  Send(kIos, "onRevokePlatformResult", "p");
  Send(kIos, "onRevokeUIResult", "u");
  Send(kIos, "onShareCancel", "{}");
  Send(kIos, "onShareFailure", "z");
  Send(kIos, "Xcode2EngineLog", "i");
  Send(kIos, "Xcode2EngineWarningLog", "w");
  Send(kIos, "Xcode2EngineErrorLog", "e");
  // An empty text writes no line: the 16 sends give 17 lines, two of them doubled and this one
  // silent.
  Send(kIos, "Xcode2EngineLog", "");
  EXPECT_THAT(SdkLines(capture),
              ElementsAre("收到初始化回调：{}", "收到退出登录回调：", "发放奖励服务器结果：x", "收到登录回调：a", "收到绑定回调：b",
                          "收到解绑回调：c", "UI关闭回调：", "UI关闭回调：json为空", "一键注销结果：r", "注销单一平台结果：p",
                          "注销UI结果：u", "分享回调:  {}, State: cancel", "分享回调:  z, State: error",
                          "分享回调：json为空", "i", "w", "e"));
  const auto errors = capture.Messages(LogType::Error);
  // Stops the test on a wrong count, because the next line reads the first element.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], LogUtil::Logger().TAG() + "UI关闭回调：json为空");
  EXPECT_EQ(capture.Messages(LogType::Warning), std::vector<std::string>{LogUtil::Logger().TAG() + "w"});
}

// With the logger off (the game's setting) the bridges write nothing, and a callback left
// unset is not called.
TEST_F(MessageBridgesTest, QuietAndUnset) {
  // Undoes the fixture's setting, which had switched the logger on.
  LogUtil::SetDebug(false);
  QNAShareMessageBridge::onShareResultCallback = nullptr;
  VAZUzirSDK::Instance().onInitResult = nullptr;
  ConsoleCapture capture;
  // Would write both share lines if the logger were on.
  Send(kIos, "onShareComplete", "oops");
  // Would record "init false 5/1/..." if the fixture's callback were still set.
  Send(kIos, "onInitResult", "");
  Send(kIos, "Xcode2EngineErrorLog", "e");
  EXPECT_THAT(got, IsEmpty());
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

TEST_F(MessageBridgesTest, TheBridgeObjectsAreMadeOnce) {
  SceneObject* ios = SceneObject::Find(kIos);
  ASSERT_NE(ios, nullptr);
  // The share bridge sits on the same object as the main bridge, so share messages are sent to the
  // iOS name too.
  EXPECT_NE(ios->GetComponent<QNAShareMessageBridge>(), nullptr);
  EXPECT_EQ(VAZUzirMessageBridge::instance(), ios->GetComponent<VAZUzirMessageBridge>());
  // The fixture has already called both; a repeated call must leave the existing iOS object in
  // place, which the pointer comparison below checks.
  VAZUzirMessageBridge::Init();
  WebGLAPIMessageBridge::Init();
  EXPECT_EQ(SceneObject::Find(kIos), ios);
  SceneObject* web = SceneObject::Find(kWeb);
  ASSERT_NE(web, nullptr);
  EXPECT_NE(web->GetComponent<WebGLAPIMessageBridge>(), nullptr);
  // Fits the table rows in which closing and revoking messages sent to the web object call
  // nothing.
  EXPECT_EQ(web->GetComponent<VAZUzirMessageBridge>(), nullptr);
}

}  // namespace
}  // namespace VAZUzir::SDK
