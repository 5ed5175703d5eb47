// The simulated ad, tracking, account and customer-service SDKs: the calls the bridges make,
// with their argument orders and kinds, and their answers in automatic and scripted mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/send_message.h"
#include "platform/native/java_bridge.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"

namespace fv::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// A listener proxy binding `methods` (name and parameter types) that keeps every call as
// "method(args)@thread".
class Listener : public JavaProxy {
 public:
  Listener(std::string_view javaInterface, std::vector<std::pair<std::string, std::vector<JavaType>>> methods)
      : JavaProxy(std::string(javaInterface)) {
    for (auto& [name, params] : methods) {
      Bind(name, params, [this, name = name](const JavaArgs& args) {
        std::string line = name + "(";
        for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i].ToDisplay();
        const std::string* thread = NativeThread::CurrentName();
        line += ")@" + (thread ? *thread : std::string("?"));
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Got.push_back(line);
        return JavaValue();
      });
    }
  }
  std::vector<std::string> Got() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Got;
  }

 private:
  std::mutex m_Lock;
  std::vector<std::string> m_Got;
};

std::vector<std::pair<std::string, std::vector<JavaType>>> Each(std::vector<std::string> names, std::vector<JavaType> params) {
  std::vector<std::pair<std::string, std::vector<JavaType>>> out;
  for (auto& name : names) out.emplace_back(std::move(name), params);
  return out;
}

std::shared_ptr<Listener> AdListener() {
  auto methods = Each({"onAdLoaded", "onAdFailedToLoad", "onAdDisplayed", "onAdClicked", "onAdFailedToDisplay", "onAdClosed",
                       "onUserEarnedReward"},
                      {JavaType::String()});
  methods.emplace_back("onInitializationCompletion", std::vector<JavaType>{});
  return std::make_shared<Listener>(SimulatedAdsSdk::kListener, methods);
}

class SimulatedServiceSdksTest : public ::testing::Test {
 protected:
  SimulatedServiceSdksTest() {
    Console::SetEcho(false);
    JavaVm::ResetForTests();
    JavaCallRecorder::Clear();
    JavaProxy::ResetEscapedExceptionsForTests();
    NamedMessages::SetReceiver([this](const std::string& object, const std::string& method, const std::string& text) {
      const std::string* thread = NativeThread::CurrentName();
      messages.push_back(object + "." + method + "(" + text + ")" + (thread ? "@" + *thread : std::string()));
      return true;
    });
  }
  ~SimulatedServiceSdksTest() override {
    NativeSdkHost::Shutdown();
    EXPECT_EQ(JavaProxy::EscapedExceptions(), 0);
    NamedMessages::SetReceiver({});
    SimulatedSdks::ResetForTests();
    JavaVm::ResetForTests();
    JavaCallRecorder::Clear();
  }
  JavaValue Activity() { return JavaClass(kPlayerClass).GetStatic("currentActivity"); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime.Step();
  }

  Runtime runtime;
  std::vector<std::string> messages;  // named messages as delivered on the main thread
};

// Each ad bridge call reaches the SDK with its argument order and kinds; the wrong order or
// kind (a boxed Boolean for the boolean debug flag, the banner's activity first) is a
// JavaException, as against the real SDK.
TEST_F(SimulatedServiceSdksTest, AdCallsTakeTheirArgumentOrdersAndKinds) {
  SimulatedSdks::Start(SimulationMode::Scripted);
  JavaClass sdk(SimulatedAdsSdk::kEntryClass);
  const JavaValue activity = Activity();
  const struct {
    const char* method;
    JavaArgs args;
    const char* result;  // printed result, or nullptr when the call must throw
  } calls[] = {
      {"setEngineSDKVer", {"2.1.0"}, "null"},
      {"setEngineVer", {"1.0"}, "null"},
      {"setEngineForListener", {JavaValue(AdListener())}, "null"},
      {"init", {activity, "game", "app", JavaValue::Secret("token-123"), "pk", R"({"AdmobMediationEnable":false})", false}, "null"},
      {"init", {activity, "game", "app", "token", "pk", "{}", JavaValue::Boxed(false)}, nullptr},
      {"loadAd", {activity, "7"}, "null"},
      {"loadAd", {"7", activity}, nullptr},
      {"isLoaded", {"7"}, "false"},
      {"displayAd", {activity, "7"}, "null"},
      {"fetchAdEcpm", {"7"}, "\"0.0125\""},
      {"displayBanner", {"9", activity}, "null"},
      {"displayBanner", {activity, "9"}, nullptr},
      {"hideBanner", {"9"}, "null"},
      {"displayTestView", {activity}, "null"},
      {"isNeedShowUIForUMP", {}, "false"},
      {"displaySettingsUMP", {activity}, "null"},
      {"setUserTags", {"a,b"}, "null"},
      {"setIsAgreePrivacyAboutCcpa", {activity, true}, "null"},
      {"setIsAgreePrivacyAboutGdpr", {activity, false}, "null"},
      {"getConsentStateAboutCcpa", {activity}, "1"},
      {"getConsentStateAboutGdpr", {activity}, "2"},
      {"getWebViewInfo", {activity}, R"("{\"webview\":\"SimWebView\",\"version\":\"119.0\"}")"},
      {"destroy", {}, "null"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.method);
    if (call.result == nullptr) {
      EXPECT_THROW(sdk.CallStatic(call.method, call.args), JavaException);
    } else {
      EXPECT_EQ(sdk.CallStatic(call.method, call.args).ToDisplay(), call.result);
    }
  }
  const SimulatedAdsSdk::State state = SimulatedAdsSdk::Snapshot();
  EXPECT_EQ(state.inits, 1);
  EXPECT_EQ(state.gameId, "game");
  EXPECT_EQ(state.appId, "app");
  EXPECT_EQ(state.sdkTokenChars, 9u);
  EXPECT_EQ(state.mediationJson, R"({"AdmobMediationEnable":false})");
  EXPECT_EQ(state.engineSdkVersion, "2.1.0");
  EXPECT_EQ(state.listenersSet, 1);
  EXPECT_THAT(state.calls, ElementsAre("loadAd|7", "displayAd|7", "displayBanner|9", "hideBanner|9", "displayTestView",
                                       "displaySettingsUMP", "setUserTags|a,b", "destroy"));
  // Scripted: nothing answered by itself; the token never reached a record.
  Step();
  for (const JavaCallRecord& record : JavaCallRecorder::Records()) {
    EXPECT_EQ(record.ToLine().find("token-123"), std::string::npos) << record.ToLine();
  }
}

// Automatic ads answer on the SDK's thread "ads": initialisation, a load, then a display of
// the loaded placement (displayed, reward, closed, in that order) and of one no longer loaded.
TEST_F(SimulatedServiceSdksTest, AutomaticAdsAnswerOnTheirThread) {
  SimulatedSdks::Start(SimulationMode::Automatic);
  JavaClass sdk(SimulatedAdsSdk::kEntryClass);
  auto listener = AdListener();
  sdk.CallStatic("setEngineForListener", {JavaValue(listener)});
  sdk.CallStatic("init", {Activity(), "game", "app", JavaValue::Secret("t"), "pk", "{}", false});
  sdk.CallStatic("loadAd", {Activity(), "7"});
  Step();
  EXPECT_EQ(sdk.CallStatic("isLoaded", {"7"}), JavaValue(true));
  sdk.CallStatic("displayAd", {Activity(), "7"});
  Step();
  EXPECT_EQ(sdk.CallStatic("isLoaded", {"7"}), JavaValue(false));
  sdk.CallStatic("displayAd", {Activity(), "7"});
  Step();
  const std::string ad = JavaValue(SimulatedAdsSdk::SampleAd("7")).ToDisplay();
  const std::vector<std::string> got = listener->Got();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], "onInitializationCompletion()@ads");
  EXPECT_EQ(got[1], "onAdLoaded(" + ad + ")@ads");
  EXPECT_EQ(got[2], "onAdDisplayed(" + ad + ")@ads");
  EXPECT_EQ(got[3], "onUserEarnedReward(" + JavaValue(SimulatedAdsSdk::SampleReward("7")).ToDisplay() + ")@ads");
  EXPECT_EQ(got[4], "onAdClosed(" + ad + ")@ads");
  EXPECT_EQ(got[5].rfind("onAdFailedToDisplay(", 0), 0u) << got[5];
  EXPECT_NE(got[5].find("\\\"error\\\""), std::string::npos) << got[5];
}

// Scripted ads answer only when told: empty, null and malformed texts on threads the test
// picks; a method made to throw or removed raises JavaException at the caller.
TEST_F(SimulatedServiceSdksTest, ScriptedAdsDeliverWhatTheTestSays) {
  SimulatedSdks::Start(SimulationMode::Scripted);
  JavaClass sdk(SimulatedAdsSdk::kEntryClass);
  EXPECT_FALSE(SimulatedAdsSdk::Deliver("onAdLoaded", "{}"));  // no listener yet
  auto listener = AdListener();
  sdk.CallStatic("setEngineForListener", {JavaValue(listener)});
  sdk.CallStatic("init", {Activity(), "g", "a", "t", "pk", "{}", true});
  sdk.CallStatic("loadAd", {Activity(), "7"});
  Step();
  EXPECT_TRUE(listener->Got().empty());
  EXPECT_TRUE(SimulatedAdsSdk::Deliver("onAdLoaded", "", "race-1"));
  EXPECT_TRUE(SimulatedAdsSdk::Deliver("onAdClosed", std::nullopt, "race-2"));
  EXPECT_TRUE(SimulatedAdsSdk::Deliver("onUserEarnedReward", "{not json", "race-1"));
  Step();
  EXPECT_THAT(listener->Got(), UnorderedElementsAre(R"(onAdLoaded("")@race-1)", "onAdClosed(null)@race-2",
                                                    R"(onUserEarnedReward("{not json")@race-1)"));
  SimulatedAdsSdk::SetLoaded("7", true);
  SimulatedAdsSdk::SetEcpm("3.5");
  EXPECT_EQ(sdk.CallStatic("isLoaded", {"7"}), JavaValue(true));
  EXPECT_EQ(sdk.CallStatic("fetchAdEcpm", {"7"}), JavaValue("3.5"));

  SimulatedSdks::SetMethodThrows(SimulatedAdsSdk::kEntryClass, "loadAd");
  try {
    sdk.CallStatic("loadAd", {Activity(), "7"});
    ADD_FAILURE() << "no exception";
  } catch (const JavaException& e) {
    EXPECT_EQ(e.javaClass(), "java.lang.IllegalStateException");
  }
  SimulatedSdks::SetMethodThrows(SimulatedAdsSdk::kEntryClass, "loadAd", "");
  sdk.CallStatic("loadAd", {Activity(), "8"});
  ASSERT_TRUE(JavaVm::RemoveMethod(SimulatedAdsSdk::kEntryClass, "isNeedShowUIForUMP"));
  EXPECT_THROW(sdk.CallStatic("isNeedShowUIForUMP"), JavaException);
  EXPECT_EQ(SimulatedAdsSdk::Snapshot().calls.back(), "loadAd|8");
}

// The tracking SDK: one instance per "getNewInstance" (with the options' debug flag), its
// super properties and events kept per instance, and the user-id callback answered on the
// SDK's thread (automatic) or by the test, oldest first, with a result or a failure.
TEST_F(SimulatedServiceSdksTest, TrackingInstancesAndUserIdAnswers) {
  using T = SimulatedTrackingSdk;
  for (SimulationMode mode : {SimulationMode::Automatic, SimulationMode::Scripted}) {
    SCOPED_TRACE(mode == SimulationMode::Automatic ? "automatic" : "scripted");
    SimulatedSdks::ResetForTests();
    SimulatedSdks::Start(mode);
    JavaObject options = JavaObject::New(T::kConfigOptions);
    JavaObject chosen(options.Call("isDebug", {true}));
    EXPECT_THROW(options.Call("isDebug", {JavaValue::Boxed(true)}), JavaException);
    JavaClass entry(T::kEntryClass);
    JavaObject first(entry.CallStatic("getNewInstance", {Activity(), "CVNAdHubFernVale", "2.1.0", chosen.AsValue()}));
    JavaObject second(entry.CallStatic("getNewInstance", {Activity(), "other", "1", JavaObject::New(T::kConfigOptions).AsValue()}));
    first.Call("startSDKWithAppId", {"app-1"});
    first.Call("registerSuperPropertiesForEngine", {R"({"a":1})"});
    first.Call("trackEventForEngine", {"AdLoadResultCallback", "D", R"({"result":"1"})"});
    EXPECT_EQ(first.Call("getAnonymousId"), JavaValue("sim-anon-1"));
    EXPECT_EQ(second.Call("getAnonymousId"), JavaValue("sim-anon-2"));

    auto callback = std::make_shared<Listener>(T::kUserIdCallback, Each({"onResult", "onQueryDBFail"}, {JavaType::String()}));
    JavaClass users(T::kUserIdManager);
    users.CallStatic("getUserIdIni", {Activity(), JavaValue(callback)});
    users.CallStatic("getUserIdIni", {Activity(), JavaValue(callback)});
    if (mode == SimulationMode::Scripted) {
      EXPECT_TRUE(T::AnswerUserIdIni("ini-7", "race-1"));
      EXPECT_TRUE(T::FailUserIdIni("db locked", "race-1"));
      EXPECT_FALSE(T::AnswerUserIdIni("again"));
    }
    Step();
    if (mode == SimulationMode::Automatic) {
      EXPECT_THAT(callback->Got(), ElementsAre(R"(onResult("sim-user-ini-0001")@tracking)",
                                               R"(onResult("sim-user-ini-0001")@tracking)"));
    } else {
      EXPECT_THAT(callback->Got(), ElementsAre(R"(onResult("ini-7")@race-1)", R"(onQueryDBFail("db locked")@race-1)"));
    }
    const T::State state = T::Snapshot();
    ASSERT_EQ(state.trackers.size(), 2u);
    EXPECT_EQ(state.trackers[0].source, "CVNAdHubFernVale");
    EXPECT_TRUE(state.trackers[0].debug);
    EXPECT_FALSE(state.trackers[1].debug);
    EXPECT_EQ(state.trackers[0].appId, "app-1");
    EXPECT_EQ(state.trackers[1].appId, std::nullopt);
    EXPECT_THAT(state.trackers[0].superProperties, ElementsAre(R"({"a":1})"));
    EXPECT_THAT(state.trackers[0].events, ElementsAre(R"(AdLoadResultCallback|D|{"result":"1"})"));
    EXPECT_TRUE(state.trackers[1].events.empty());
    EXPECT_EQ(state.userIdRequests, 2);
    NativeSdkHost::Shutdown();
  }
}

// The account SDK: init with the secret withheld from every record, shares answered by a
// started and a finished share on "account" (automatic), or each listener answered by the
// test with results of the kinds the listeners declare (scripted).
TEST_F(SimulatedServiceSdksTest, AccountResultsComeOnTheListeners) {
  using A = SimulatedAccountSdk;
  auto json = std::make_shared<Listener>(
      A::kJsonListener, std::vector<std::pair<std::string, std::vector<JavaType>>>{
                            {"onInitResult", {JavaType::Boolean(), JavaType::String()}},
                            {"onSignInResult", {JavaType::String(), JavaType::String()}},
                            {"onLogoutResult", {JavaType::Boolean(), JavaType::String()}}});
  auto shareListener = [] {
    return std::make_shared<Listener>(A::kShareListener, std::vector<std::pair<std::string, std::vector<JavaType>>>{
                                                             {"onStart", {JavaType::Int()}},
                                                             {"onResult", {JavaType::Int()}},
                                                             {"onError", {JavaType::Int(), JavaType::String()}},
                                                             {"onCancel", {JavaType::Int()}}});
  };
  for (SimulationMode mode : {SimulationMode::Automatic, SimulationMode::Scripted}) {
    SCOPED_TRACE(mode == SimulationMode::Automatic ? "automatic" : "scripted");
    SimulatedSdks::ResetForTests();
    SimulatedSdks::Start(mode);
    JavaCallRecorder::Clear();
    auto share = shareListener();
    auto message = shareListener();
    JavaObject sdk(JavaClass(A::kEntryClass).CallStatic("getInstance"));
    EXPECT_EQ(JavaObject(JavaClass(A::kEntryClass).CallStatic("getInstance")).state(), sdk.state());
    sdk.Call("init", {Activity(), "app-9", JavaValue::Secret("s3cret-value"), false, JavaValue(json)});
    EXPECT_THROW(sdk.Call("init", {Activity(), "app-9", "s", JavaValue::Boxed(false), JavaValue(json)}), JavaException);
    sdk.Call("share", {Activity(), 1, "hello", "https://example.org/x", JavaValue(share)});
    EXPECT_EQ(sdk.Call("canShareMessage", {Activity(), 2}), JavaValue(true));
    sdk.Call("shareMessage", {Activity(), 2, "https://example.org/y", JavaValue(message)});
    if (mode == SimulationMode::Scripted) {
      EXPECT_TRUE(A::DeliverResult("onInitResult", {false, R"({"type":"none"})"}, "race-1"));
      EXPECT_TRUE(A::DeliverResult("onSignInResult", {"", "{bad"}, "race-1"));
      EXPECT_TRUE(A::DeliverShare(0, "onError", {1, ""}, "race-2"));
      EXPECT_TRUE(A::DeliverShare(1, "onCancel", {2}, "race-2"));
      EXPECT_FALSE(A::DeliverShare(2, "onStart", {3}));
    }
    Step();
    if (mode == SimulationMode::Automatic) {
      EXPECT_THAT(json->Got(), ::testing::Contains(R"(onInitResult(true, "")@account)"));
      EXPECT_THAT(share->Got(), ElementsAre("onStart(1)@account", "onResult(1)@account"));
      EXPECT_THAT(message->Got(), ElementsAre("onStart(2)@account", "onResult(2)@account"));
    } else {
      EXPECT_THAT(share->Got(), ElementsAre(R"(onError(1, "")@race-2)"));
      EXPECT_THAT(message->Got(), ElementsAre("onCancel(2)@race-2"));
    }
    const A::State state = A::Snapshot();
    EXPECT_EQ(state.appId, "app-9");
    EXPECT_EQ(state.appSecretChars, 12u);
    EXPECT_THAT(state.calls, ElementsAre("share|1|hello|https://example.org/x", "canShareMessage|2",
                                         "shareMessage|2|https://example.org/y"));
    for (const JavaCallRecord& record : JavaCallRecorder::Records()) {
      EXPECT_EQ(record.ToLine().find("s3cret"), std::string::npos) << record.ToLine();
    }
    NativeSdkHost::Shutdown();
  }
  EXPECT_THAT(json->Got(), ::testing::IsSupersetOf({R"(onInitResult(false, "{\"type\":\"none\"}")@race-1)",
                                                    R"(onSignInResult("", "{bad")@race-1)"}));
}

// The customer-service SDK answers only by named messages to "VODevadiruManager", sent from
// its own thread and delivered on the main thread in the next frame, in order.
TEST_F(SimulatedServiceSdksTest, CustomerServiceAnswersAsNamedMessages) {
  using C = SimulatedCustomerService;
  SimulatedSdks::Start(SimulationMode::Automatic);
  JavaObject service(JavaClass(C::kEngineClass).CallStatic("getInstance"));
  service.Call("init", {Activity(), false});
  EXPECT_THROW(service.Call("init", {Activity(), JavaValue::Boxed(false)}), JavaException);
  JavaObject param = JavaObject::New(C::kParamClass);
  param.Set("language", "en");
  param.Set("playerId", "p1");
  param.Set("workLevel", 2);
  EXPECT_THROW(param.Set("workLevel", "2"), JavaException);
  service.Call("openWebView", {param.AsValue()});
  service.Call("getNewMessage", {"p1"});
  C::SetHasNewMessage(true);
  service.Call("getNewMessage", {"p1"});
  Step();
  // Delivered on the main thread: no native thread name.
  EXPECT_THAT(messages, ElementsAre("VODevadiruManager.OnWebViewBeforeOpen()", "VODevadiruManager.OnWebViewClosed()",
                                    "VODevadiruManager.OnReceiveNewMessage(False)",
                                    "VODevadiruManager.OnReceiveNewMessage(True)"));
  const C::State state = C::Snapshot();
  EXPECT_EQ(state.inits, 1);
  EXPECT_THAT(state.opened, ElementsAre("en|p1|<null>|<null>|<null>|2|<null>"));
  EXPECT_THAT(state.messageQueries, ElementsAre("p1", "p1"));

  // Scripted: only what the test sends, with its text, from the threads it picks.
  NativeSdkHost::Shutdown();
  SimulatedSdks::ResetForTests();
  SimulatedSdks::Start(SimulationMode::Scripted);
  messages.clear();
  JavaObject scripted(JavaClass(C::kEngineClass).CallStatic("getInstance"));
  scripted.Call("getNewMessage", {"p1"});
  EXPECT_THROW(scripted.Call("openWebView", {JavaValue()}), JavaException);
  EXPECT_TRUE(C::Send("OnWebViewError", R"({"code":5,"desc":"down"})", "race-1"));
  EXPECT_TRUE(C::Send("OnReceiveNewMessage", " true ", "race-2"));
  Step();
  EXPECT_THAT(messages, UnorderedElementsAre(R"(VODevadiruManager.OnWebViewError({"code":5,"desc":"down"}))",
                                             "VODevadiruManager.OnReceiveNewMessage( true )"));
}

}  // namespace
}  // namespace fv::platform
