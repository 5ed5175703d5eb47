// The customer-service SDK facade: the manager's object, the Android bridge's native calls,
// the named messages with their parsing and log lines, the logger's switch, the unregistered
// listener proxies and the settings asset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/native/java_bridge.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/vodevadiru/vodevadiru_listeners.h"
#include "platform_services/vodevadiru/vodevadiru_logger.h"
#include "platform_services/vodevadiru/vodevadiru_manager.h"
#include "platform_services/vodevadiru/vodevadiru_records.h"
#include "tests/platform_services/vodevadiru/customer_service_fixture.h"

namespace fv::services {
namespace {

using platform::ConsoleCapture;
using platform::JavaCallRecorder;
using platform::NativeSdkHost;
using platform::SceneObject;
using platform::SimulatedCustomerService;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VODevadiruSDK::QNOpenWebViewParam;
using VODevadiruSDK::VODevadiruError;
using VODevadiruSDK::VODevadiruLogger;
using VODevadiruSDK::VODevadiruManager;
using VODevadiruSDK::VODevadiruMessage;
using VODevadiruSDK::WorkLevel;

// The base fixture starts the simulated SDKs in scripted mode, so a test gets its customer-service
// messages by sending them itself through Deliver or, for the listener proxies, by posting to a
// thread of its own.
class VODevadiruTest : public test::CustomerServiceFixture {
 protected:
  // Sends `message` from the SDK's thread and lets the next frame deliver it.
  void Deliver(const std::string& message, const std::string& text) {
    // A refused send fails the test here, but ASSERT_TRUE returns from Deliver alone, so the
    // calling test's body still goes on to its next check.
    ASSERT_TRUE(SimulatedCustomerService::Send(message, text));
    // The drain has to come before Step: it waits until the SDK thread has handed its message
    // over, so the frame that follows finds it. With Step first, the outcome would depend on which
    // thread ran faster.
    NativeSdkHost::DrainAll();
    Step();
  }
};

TEST_F(VODevadiruTest, InstanceMakesTheKeptObjectOnceAndFindsItAgain) {
  // Nothing in the fixture makes the manager's object, so the first Instance call below is what
  // creates it, along with the message component and the QNLoom object.
  ASSERT_EQ(SceneObject::Find("VODevadiruManager"), nullptr);
  VODevadiruManager* manager = VODevadiruManager::Instance();
  SceneObject* object = SceneObject::Find("VODevadiruManager");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetComponent<VODevadiruManager>(), manager);
  EXPECT_NE(object->GetComponent<VODevadiruMessage>(), nullptr);
  EXPECT_NE(SceneObject::Find("QNLoom"), nullptr);
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_EQ(VODevadiruManager::Instance(), manager);
  EXPECT_EQ(VODevadiruManager::SdkVer, "2.0.3");
}

// An object of that name made by someone else gets the two components instead of failing.
TEST_F(VODevadiruTest, InstanceCompletesAnObjectOfThatNameMadeElsewhere) {
  SceneObject* object = SceneObject::Create("VODevadiruManager");
  VODevadiruManager* manager = VODevadiruManager::Instance();
  ASSERT_NE(manager, nullptr);
  // Comparing addresses shows that Instance took up the object already in the scene and did not
  // make a second one with the same name.
  EXPECT_EQ(&manager->sceneObject(), object);
  EXPECT_NE(object->GetComponent<VODevadiruMessage>(), nullptr);
}

// Init: the logger's switch, then "init"(activity, debug) on the singleton got once; the
// activity is read at each init. getNewMessage and openWebView go out without init.
TEST_F(VODevadiruTest, NativeCallsInArgumentOrder) {
  VODevadiruManager* manager = VODevadiruManager::Instance();
  // This query runs before any Init, so the engine singleton is fetched here, on the first native
  // call. The later calls reuse it, which is why getInstance stands once, at the head of the
  // expected list.
  manager->getNewMessage(std::string("p-0"));
  manager->Init(true);
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_TRUE(VODevadiruLogger::isDebug());
  manager->Init(false);
  EXPECT_FALSE(VODevadiruLogger::isDebug());
  // An empty optional crosses the bridge as a Java null, not as an empty string; the SDK's own
  // record of the query shows it as "<null>".
  manager->getNewMessage(std::nullopt);
  // ElementsAre demands exactly these lines in this order, so an extra getInstance or an activity
  // read left out of the second init would fail. The "main:" prefix also pins the calling thread.
  EXPECT_THAT(ServiceCalls(),
              ElementsAre("main: static CustomerServiceEngine.getInstance() -> CustomerServiceEngine",
                          "main: CustomerServiceEngine.getNewMessage(\"p-0\") -> null",
                          "main: get static org.fernvale.engine.FernValePlayer.currentActivity -> "
                          "org.fernvale.engine.FernValeActivity",
                          "main: CustomerServiceEngine.init(org.fernvale.engine.FernValeActivity, true) -> null",
                          "main: get static org.fernvale.engine.FernValePlayer.currentActivity -> "
                          "org.fernvale.engine.FernValeActivity",
                          "main: CustomerServiceEngine.init(org.fernvale.engine.FernValeActivity, false) -> null",
                          "main: CustomerServiceEngine.getNewMessage(null) -> null"));
  // The snapshot is the SDK's side of the same calls: both inits are counted, and debug holds the
  // value of the last one, false.
  const auto state = SimulatedCustomerService::Snapshot();
  EXPECT_EQ(state.inits, 2);
  EXPECT_FALSE(state.debug);
  EXPECT_THAT(state.messageQueries, ElementsAre("p-0", "<null>"));
}

// openWebView: a new input-parameter object, every field set from the record (the priority
// as its integer, null texts as null), then the one call; both overloads.
TEST_F(VODevadiruTest, OpenWebViewSetsEveryFieldOfANewInputObject) {
  VODevadiruManager* manager = VODevadiruManager::Instance();
  // This first page also takes the singleton lookup, and the Clear after it drops those lines. The
  // list below therefore holds only what one openWebView call does, while the page itself still
  // counts in the snapshot's opened list.
  manager->openWebView(std::make_shared<QNOpenWebViewParam>("en", "p-1", "Ann", "lvl 12", "dev-9", WorkLevel::lower, "s-3"));
  JavaCallRecorder::Clear();
  manager->openWebView(std::make_shared<QNOpenWebViewParam>());
  EXPECT_THAT(ServiceCalls(), ElementsAre("main: new OpenWebViewParam() -> OpenWebViewParam",
                                          "main: set OpenWebViewParam.language = null",
                                          "main: set OpenWebViewParam.playerId = null",
                                          "main: set OpenWebViewParam.playerName = null",
                                          "main: set OpenWebViewParam.playerInfo = null",
                                          "main: set OpenWebViewParam.deviceId = null",
                                          "main: set OpenWebViewParam.workLevel = 3",
                                          "main: set OpenWebViewParam.archiveId = null",
                                          "main: CustomerServiceEngine.openWebView(OpenWebViewParam) -> null"));
  // The second overload takes the fields one by one. Its nullopt name and its empty info must stay
  // distinct: the opened entry reads "p-2|<null>||dev-2", with "<null>" for the first and nothing
  // between the bars for the second.
  manager->openWebView("de", "p-2", std::nullopt, "", "dev-2", WorkLevel::higher, "s-4");
  // The sixth field is the priority as a number, and a higher priority is a smaller one: lower
  // gives 5, a default record gives 3, higher gives 1.
  EXPECT_THAT(SimulatedCustomerService::Snapshot().opened,
              ElementsAre("en|p-1|Ann|lvl 12|dev-9|5|s-3", "<null>|<null>|<null>|<null>|<null>|3|<null>",
                          "de|p-2|<null>||dev-2|1|s-4"));
}

TEST_F(VODevadiruTest, NullParamWritesItsLineAndCallsNothing) {
  VODevadiruManager* manager = VODevadiruManager::Instance();
  // Debug must be on for the error line to be written at all. The Clear that follows removes the
  // calls made by Init, so an empty list means that openWebView itself reached neither the SDK nor
  // the activity.
  manager->Init(true);
  JavaCallRecorder::Clear();
  ConsoleCapture capture;
  manager->openWebView(nullptr);
  EXPECT_THAT(ServiceCalls(), IsEmpty());
  EXPECT_THAT(SdkLines(capture), ElementsAre("error openWebView param null"));
}

// A native call the SDK cannot answer reaches the caller as the Java exception, recorded.
TEST_F(VODevadiruTest, AMissingNativeMethodReachesTheCaller) {
  ASSERT_TRUE(platform::JavaVm::RemoveMethod(SimulatedCustomerService::kEngineClass, "getNewMessage"));
  VODevadiruManager* manager = VODevadiruManager::Instance();
  EXPECT_THROW(manager->getNewMessage(std::string("p")), platform::JavaException);
  const auto records = JavaCallRecorder::Records();
  // This must stop the test when nothing was recorded, because back() on an empty vector is
  // undefined. The failed call is the last record, as the singleton lookup came before it.
  ASSERT_FALSE(records.empty());
  EXPECT_NE(records.back().exception.find("NoSuchMethodError"), std::string::npos);
}

// What each message does, with and without its action, logging on.
struct MessageRow {
  const char* message;
  // The text sent along with the message, exactly as the SDK would pass it.
  const char* text;
  // Sets all four actions or none, not just the one that belongs to the message.
  bool actionSet;
  const char* called;  // what the actions saw, "" for nothing
  // The complete list of logger lines in order, in the form SdkLines returns: level, a space, then
  // the text without the header.
  std::vector<std::string> lines;
};

TEST_F(VODevadiruTest, MessagesTable) {
  // An error text that yields a record is logged again from that record, at error level, even when
  // all went well. "{}" still makes a record, with code 0 and an empty desc, and the action runs;
  // empty text, broken JSON, an array or null makes none, and the action is not called. With no
  // action set, {"code":5} gives only the line about the unregistered action and no line for the
  // parsed record.
  const std::vector<MessageRow> rows = {
      {"OnWebViewBeforeOpen", "", true, "open", {"info OnWebViewBeforeOpen"}},
      {"OnWebViewBeforeOpen", "", false, "", {"info OnWebViewBeforeOpen", "error 没有注册打开客服Action"}},
      {"OnWebViewClosed", "", true, "close", {"info OnWebViewClosed"}},
      {"OnWebViewClosed", "", false, "", {"info OnWebViewClosed", "error 没有注册关闭客服Action"}},
      {"OnWebViewError",
       R"({"code":5,"desc":"timeout"})",
       true,
       "error 5 timeout",
       {R"(info OnWebViewError({"code":5,"desc":"timeout"}))", R"(error FernVale解析:{"code":5,"desc":"timeout"})"}},
      // A value of the wrong kind keeps the default; unknown keys are ignored.
      {"OnWebViewError",
       R"({"code":"3","desc":"x","more":1})",
       true,
       "error 0 x",
       {R"(info OnWebViewError({"code":"3","desc":"x","more":1}))", R"(error FernVale解析:{"code":0,"desc":"x"})"}},
      {"OnWebViewError", "{}", true, "error 0 ", {"info OnWebViewError({})", R"(error FernVale解析:{"code":0,"desc":""})"}},
      {"OnWebViewError", "", true, "", {"info OnWebViewError()", "error FernVale解析OnWebViewError信息出现异常"}},
      {"OnWebViewError", "{\"code\":", true, "", {"info OnWebViewError({\"code\":)", "error FernVale解析OnWebViewError信息出现异常"}},
      {"OnWebViewError", "[5]", true, "", {"info OnWebViewError([5])", "error FernVale解析OnWebViewError信息出现异常"}},
      {"OnWebViewError", "null", true, "", {"info OnWebViewError(null)", "error FernVale解析OnWebViewError信息出现异常"}},
      {"OnWebViewError", R"({"code":5})", false, "", {R"(info OnWebViewError({"code":5}))", "error 没有注册调用客服错误Action"}},
      {"OnReceiveNewMessage", "True", true, "new true", {"info OnReceiveNewMessage (True)"}},
      {"OnReceiveNewMessage", "1", true, "", {"info OnReceiveNewMessage (1)", "error OnReceiveNewMessage int parse fail"}},
      {"OnReceiveNewMessage", "True", false, "", {"info OnReceiveNewMessage (True)", "error 没有注册接收客服新消息通知Action"}},
      {"Xcode2EngineLog", "a", false, "", {"info a"}},
      {"Xcode2EngineWarningLog", "b", false, "", {"warning b"}},
      {"Xcode2EngineErrorLog", "c", false, "", {"error c"}},
  };
  VODevadiruManager* manager = VODevadiruManager::Instance();
  // Every row expects logger lines, and those are written only while debug is on.
  manager->Init(true);
  for (const MessageRow& row : rows) {
    SCOPED_TRACE(std::string(row.message) + " '" + row.text + "'" + (row.actionSet ? " set" : " unset"));
    std::vector<std::string> called;
    // All rows share one manager, so the actions are reset each time. An action left from the row
    // before would make an unset row look set, and it would write through a reference to that
    // row's `called`, which no longer exists.
    manager->onWebViewBeforeOpenAction = nullptr;
    manager->onWebViewClosedAction = nullptr;
    manager->onWebViewErrorAction = nullptr;
    manager->onReceiveNewMessageAction = nullptr;
    if (row.actionSet) {
      // With all four set, a message that ran the wrong action, or a second one, would show up in
      // `called`.
      manager->onWebViewBeforeOpenAction = [&] { called.push_back("open"); };
      manager->onWebViewClosedAction = [&] { called.push_back("close"); };
      manager->onWebViewErrorAction = [&](std::shared_ptr<VODevadiruError> e) {
        called.push_back("error " + std::to_string(e->code) + " " + e->desc);
      };
      manager->onReceiveNewMessageAction = [&](bool hasNew) { called.push_back(hasNew ? "new true" : "new false"); };
    }
    ConsoleCapture capture;
    Deliver(row.message, row.text);
    // An empty `called` field stands for no action at all; any other text must be the single
    // entry. For the "{}" row that is "error 0 " with its trailing space, since desc is empty.
    EXPECT_EQ(called, std::string(row.called).empty() ? std::vector<std::string>{} : std::vector<std::string>{row.called});
    EXPECT_EQ(SdkLines(capture), row.lines);
  }
}

// Nesting past the mapper's limit is no record either, and nothing crashes.
TEST_F(VODevadiruTest, DeeplyNestedErrorTextIsNoRecord) {
  // The brackets are balanced and the text is valid JSON, so only the 200 levels of nesting can
  // make it fail. The nested value sits under "x", a key the record does not use, yet the whole
  // text is still refused.
  std::string deep = R"({"code":1,"desc":"d","x":)";
  for (int i = 0; i < 200; ++i) deep += "[";
  for (int i = 0; i < 200; ++i) deep += "]";
  deep += "}";
  EXPECT_EQ(VODevadiruSDK::ReadError(deep), nullptr);
  // The control: the same code and desc without the nested value do give a record.
  ASSERT_NE(VODevadiruSDK::ReadError(R"({"code":1,"desc":"d"})"), nullptr);
}

// "True" and "False" in any case with white space around; anything else is no bool.
TEST_F(VODevadiruTest, NewMessageParseTable) {
  const struct {
    const char* text;
    // Three outcomes are kept apart: nullopt means the text is no bool, which is not the same as
    // false. So "0" gives nullopt, while " False " gives false.
    std::optional<bool> value;
  } rows[] = {{"True", true},      {"true", true},        {"TRUE", true},       {" False ", false},
              {"\tfalse\n", false}, {"fAlSe", false},     {"1", std::nullopt},  {"0", std::nullopt},
              {"", std::nullopt},   {" ", std::nullopt},  {"yes", std::nullopt}, {"True False", std::nullopt},
              {"Truee", std::nullopt}, {"\"True\"", std::nullopt}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("'") + row.text + "'");
    EXPECT_EQ(VODevadiruMessage::ParseBool(row.text), row.value);
  }
}

// With the switch off (the game's Init(false)) the facade writes none of its lines.
TEST_F(VODevadiruTest, LoggerWritesNothingWhileDebugIsOff) {
  VODevadiruManager* manager = VODevadiruManager::Instance();
  manager->Init(false);
  ConsoleCapture capture;
  for (const char* message : {"OnWebViewBeforeOpen", "OnWebViewClosed", "OnWebViewError", "OnReceiveNewMessage",
                              "Xcode2EngineLog", "Xcode2EngineWarningLog", "Xcode2EngineErrorLog"}) {
    // No action is set and "x" is neither a JSON object nor a bool, so with debug on these
    // messages would log errors as well as their info lines. The switch has to silence all levels.
    Deliver(message, "x");
  }
  manager->openWebView(nullptr);
  EXPECT_THAT(SdkLines(capture), IsEmpty());
  // The same capture is still open, so the one warning that now appears proves that it was
  // listening, and that the silence above came from the switch.
  VODevadiruLogger::set_isDebug(true);
  VODevadiruLogger::LogWarning("w");
  EXPECT_THAT(SdkLines(capture), ElementsAre("warning w"));
}

// The proxies post to the SDK action queue and run the manager's actions in its step; a
// full road (init, a page, a query) never hands either of them to the SDK.
TEST_F(VODevadiruTest, ListenerProxiesPostAndAreNeverRegistered) {
  VODevadiruManager* manager = VODevadiruManager::Instance();
  manager->Init(false);
  manager->openWebView(std::make_shared<QNOpenWebViewParam>());
  manager->getNewMessage(std::string("p"));
  // Checked after init, a page and a query, across the arguments of every recorded call, not only
  // those aimed at the customer-service SDK.
  for (const platform::JavaCallRecord& record : JavaCallRecorder::Records()) {
    for (const std::string& argument : record.arguments) {
      EXPECT_EQ(argument.find("Listener"), std::string::npos) << record.ToLine();
    }
  }
  std::vector<std::string> called;
  manager->onWebViewBeforeOpenAction = [&] { called.push_back("open@" + Thread()); };
  manager->onWebViewClosedAction = [&] { called.push_back("close@" + Thread()); };
  manager->onWebViewErrorAction = [&](std::shared_ptr<VODevadiruError> e) {
    called.push_back("error " + e->ToString() + "@" + Thread());
  };
  manager->onReceiveNewMessageAction = [&](bool hasNew) { called.push_back(std::string(hasNew ? "new" : "none") + "@" + Thread()); };
  auto messages = std::make_shared<VODevadiruSDK::VODevadiruMessageListener>();
  auto webView = std::make_shared<VODevadiruSDK::VODevadiruWebViewListener>();
  std::shared_ptr<platform::NativeThread> thread = NativeSdkHost::CreateThread("sdk-listener");
  // The lambda holds its own shared pointers, so both proxies stay alive for as long as the thread
  // may still use them.
  ASSERT_TRUE(thread->Post([messages, webView] {
    // The proxy receives an integer and the action a bool: 3 arrives as true ("new") and 0 as
    // false ("none").
    messages->Invoke("onReceiveNewMessage", {3});
    messages->Invoke("onReceiveNewMessage", {0});
    webView->Invoke("onActionBeforeOpen", {});
    webView->Invoke("onActionError", {7, std::string("gone")});
    webView->Invoke("onActionClose", {});
  }));
  NativeSdkHost::DrainAll();
  // The SDK thread has finished by now, yet no action has run: the proxies only queued them. They
  // run inside Step, in the order posted, so `called` is written on the main thread alone and
  // needs no lock.
  EXPECT_THAT(called, IsEmpty());
  Step();
  EXPECT_THAT(called, ElementsAre("new@main", "none@main", "open@main", R"(error {"code":7,"desc":"gone"}@main)",
                                  "close@main"));
}

TEST_F(VODevadiruTest, ErrorRecordTextAndSettingsAsset) {
  // ToString writes JSON, so quotes inside desc come out escaped and the text can be parsed again.
  EXPECT_EQ(VODevadiruError(5, "a \"b\"").ToString(), R"({"code":5,"desc":"a \"b\""})");
  VODevadiruSDK::VODevadiruSetting setting;
  // The two platforms are read from separate nested objects: the same key, AppID, must end up as
  // "a1" under android and "i1" under ios.
  const auto result = setting.ReadFields(nlohmann::json::parse(
      R"({"android":{"AppID":"a1","AppSecret":"s","GameID":"g1"},"ios":{"AppID":"i1","desNSCamera":"cam"}})"));
  EXPECT_TRUE(result.ok()) << result.Summary();
  EXPECT_EQ(setting.android.AppID, "a1");
  EXPECT_EQ(setting.android.GameID, "g1");
  EXPECT_EQ(setting.ios.AppID, "i1");
  EXPECT_EQ(setting.ios.desNSCamera, "cam");
  EXPECT_EQ(VODevadiruSDK::VODevadiruSetting::AssetName, "VODevadiruSettings");
}

}  // namespace
}  // namespace fv::services
