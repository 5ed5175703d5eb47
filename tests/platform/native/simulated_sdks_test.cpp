/*
 * Checks the simulated analytics SDK, host activity and advertising-id client through the same
 * bridge calls that a game would make. SimulatedSdks::Start picks the mode: in automatic mode the
 * SDK answers listeners by itself, in scripted mode it waits until a test tells it what to answer
 * and on which thread. Answers arrive on native SDK threads, so a test drains those threads before
 * it reads what a TextListener collected. State of the simulation is static and is reset after a
 * test, once the threads have been joined.
 */
#include "platform/native/simulated_sdks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/native/java_bridge.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"

namespace fv::platform {
namespace {

using A = SimulatedAnalyticsSdk;

// A listener proxy that keeps what it got and on which thread.
class TextListener : public JavaProxy {
 public:
  // Binds each name with the same number of String parameters, so one listener can only cover
  // methods of equal arity; arity 2 gives (String, String).
  TextListener(std::string_view javaInterface, std::vector<std::string> methods, int arity) : JavaProxy(std::string(javaInterface)) {
    for (const std::string& method : methods) {
      std::vector<JavaType> params(static_cast<std::size_t>(arity), JavaType::String());
      // The name is captured by copy, because the vector it comes from is gone once the
      // constructor returns.
      Bind(method, params, [this, method](const JavaArgs& args) {
        std::string line = method + ":";
        // Ends each argument with ";" and then adds the thread, so two texts on race-1 give
        // "onAppOpenAttribution:appsflyer;{};@race-1". A null argument is written as "<null>",
        // which keeps it apart from a real text.
        for (const JavaValue& arg : args) line += arg.AsText().value_or("<null>") + ";";
        const std::string* thread = NativeThread::CurrentName();
        // CurrentName may give null, and "?" then stands in for the name.
        line += "@" + (thread ? *thread : std::string("?"));
        // Taken only for the append, since the line is built from locals. Two SDK threads may call
        // the same listener at once.
        std::lock_guard<std::mutex> guard(lock);
        got.push_back(line);
        return JavaValue();
      });
    }
  }
  // Returns a copy made under the lock, so the caller can go through it while further answers
  // arrive.
  std::vector<std::string> Got() {
    std::lock_guard<std::mutex> guard(lock);
    return got;
  }

 private:
  // Guards got, which SDK threads write and the test thread reads.
  std::mutex lock;
  std::vector<std::string> got;
};

// Resets the VM, the recorder and the exception count before a test, and also fails any test in
// which a listener call was refused or threw.
class SimulatedSdksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console::SetEcho(false);
    JavaVm::ResetForTests();
    JavaCallRecorder::Clear();
    JavaProxy::ResetEscapedExceptionsForTests();
  }
  void TearDown() override {
    // Must come first: it runs the queued jobs and joins the threads, so the count below is final
    // and no SDK thread touches the state while it is being reset.
    NativeSdkHost::Shutdown();
    EXPECT_EQ(JavaProxy::EscapedExceptions(), 0);
    SimulatedSdks::ResetForTests();
    JavaVm::ResetForTests();
    JavaCallRecorder::Clear();
  }
  JavaValue Activity() { return JavaClass(kPlayerClass).GetStatic("currentActivity"); }
};

// The analytics SDK takes the bridge's calls with their argument orders and kinds and keeps
// what it was told; a boolean where a boxed Boolean is declared is not found.
TEST_F(SimulatedSdksTest, AnalyticsTakesTheBridgeCallsInTheirOrder) {
  SimulatedSdks::Start(SimulationMode::Scripted);
  JavaClass sdk(A::kEntryClass);
  sdk.CallStatic("setEngineSDKVer", {"6.1.0"});
  sdk.CallStatic("setEngineVer", {"2021.3.16f1"});
  // The two boxed values differ on purpose: false in fifth place must come back as debug and true
  // in last place as encrypt, so a swap of the two would show.
  sdk.CallStatic("init", {Activity(), "app", JavaValue::Secret("key"), "RSA", JavaValue::Boxed(false), "pk", JavaValue::Boxed(true)});
  // Same order of arguments, but with primitive booleans, for which no overload is declared.
  EXPECT_THROW(sdk.CallStatic("init", {Activity(), "app", "key", "RSA", false, "pk", true}), JavaException);
  sdk.CallStatic("setUserIsAgreePrivacyPolicy", {Activity(), JavaValue::Boxed(true)});
  EXPECT_EQ(sdk.CallStatic("isAgreePrivacyPolicy", {Activity()}), JavaValue(true));
  JavaObject instance(sdk.CallStatic("getInstance"));
  // Repeated calls give the same instance, compared by its state pointer.
  EXPECT_EQ(JavaObject(sdk.CallStatic("getInstance")).state(), instance.state());
  instance.Call("sendAttributeData", {"appsflyer", JavaObject::New("org.json.JSONObject", {R"({"a":1})"}).AsValue()});
  A::SetAttributionData(R"({"af_status":"Organic"})");
  EXPECT_EQ(instance.Call("getAttributionData", {Activity(), "appsflyer"}), JavaValue(R"({"af_status":"Organic"})"));
  instance.Call("sensorsProfileSet", {R"({"level":3})"});
  instance.Call("trackEvent", {"CustomEvent", R"({"x":1})", "{}"});

  // Taken without draining a thread, because these calls have stored their data by the time they
  // return. List entries join the parts with "|", and profile entries start with the method name.
  const A::State state = A::Snapshot();
  EXPECT_TRUE(state.initialised);
  EXPECT_EQ(state.appId, "app");
  EXPECT_FALSE(state.debug);
  EXPECT_TRUE(state.encrypt);
  EXPECT_EQ(state.engineSdkVersion, "6.1.0");
  EXPECT_EQ(state.engineVersion, "2021.3.16f1");
  EXPECT_TRUE(state.privacyAgreed);
  EXPECT_EQ(state.attributionSent, std::vector<std::string>{R"(appsflyer|{"a":1})"});
  EXPECT_EQ(state.profileCalls, std::vector<std::string>{R"(sensorsProfileSet|{"level":3})"});
  EXPECT_EQ(state.trackedEvents, std::vector<std::string>{R"(CustomEvent|{"x":1}|{})"});
}

// Automatic mode answers a device-info request and an attribution listener by itself, on the
// SDK's thread; the device info carries the 18 keys.
TEST_F(SimulatedSdksTest, AutomaticModeAnswersOnTheSdkThread) {
  SimulatedSdks::Start(SimulationMode::Automatic);
  JavaObject instance(JavaClass(A::kEntryClass).CallStatic("getInstance"));
  auto device = std::make_shared<TextListener>(A::kDeviceInfoCallback, std::vector<std::string>{"onDeviceInfo"}, 1);
  auto attribution = std::make_shared<TextListener>(A::kAttributeListener,
                                                    std::vector<std::string>{"onAttributionChanged", "onAppOpenAttribution"}, 2);
  instance.Call("getDeviceInfo", {JavaValue(device)});
  instance.Call("setOnAttributeListener", {JavaValue(attribution)});
  // Waits for the answers that the two calls queued; reading before this would race with the SDK
  // thread.
  NativeSdkHost::DrainAll();
  // Stops the test on any other count, since the lines below read the first entry.
  ASSERT_EQ(device->Got().size(), 1u);
  EXPECT_NE(device->Got()[0].find("\"gps_adid\""), std::string::npos);
  EXPECT_NE(device->Got()[0].find("@analytics"), std::string::npos) << device->Got()[0];
  // Counts keys in the SDK's own text, because the listener's line also holds the method and
  // thread names and is not JSON.
  EXPECT_EQ(nlohmann::json::parse(A::HealthyDeviceInfo()).size(), 18u);
  ASSERT_EQ(attribution->Got().size(), 1u);
  // Searching from position 0 makes this a prefix check, so the attribution text after it stays
  // open.
  EXPECT_EQ(attribution->Got()[0].rfind("onAttributionChanged:appsflyer;", 0), 0u);
  EXPECT_NE(attribution->Got()[0].find("@analytics"), std::string::npos);
}

// Scripted mode answers only when told, with the text and on the thread the test picks.
TEST_F(SimulatedSdksTest, ScriptedModeAnswersWhenToldOnThePickedThread) {
  SimulatedSdks::Start(SimulationMode::Scripted);
  JavaObject instance(JavaClass(A::kEntryClass).CallStatic("getInstance"));
  auto device = std::make_shared<TextListener>(A::kDeviceInfoCallback, std::vector<std::string>{"onDeviceInfo"}, 1);
  auto attribution = std::make_shared<TextListener>(A::kAttributeListener,
                                                    std::vector<std::string>{"onAttributionChanged", "onAppOpenAttribution"}, 2);
  EXPECT_FALSE(A::AnswerDeviceInfo("{}"));  // nothing asked yet
  instance.Call("getDeviceInfo", {JavaValue(device)});
  instance.Call("setOnAttributeListener", {JavaValue(attribution)});
  // Drained first, so the emptiness check cannot pass merely because an answer was still on its
  // way.
  NativeSdkHost::DrainAll();
  EXPECT_TRUE(device->Got().empty());
  // Uses up the waiting request, which is why the next answer returns false.
  EXPECT_TRUE(A::AnswerDeviceInfo("", "race-1"));
  EXPECT_FALSE(A::AnswerDeviceInfo("again"));  // answered once
  // The malformed text must arrive unchanged, as the SDK does not parse it. The attribution
  // listener stays registered after an answer, so the next line can use it again.
  EXPECT_TRUE(A::ChangeAttribution("appsflyer", "{not json", "race-2"));
  EXPECT_TRUE(A::OpenAttribution("appsflyer", "{}", "race-1"));
  NativeSdkHost::DrainAll();
  EXPECT_EQ(device->Got(), std::vector<std::string>{"onDeviceInfo:;@race-1"});
  // Two threads: each answer once, in no fixed order between them.
  EXPECT_THAT(attribution->Got(), ::testing::UnorderedElementsAre("onAttributionChanged:appsflyer;{not json;@race-2",
                                                                  "onAppOpenAttribution:appsflyer;{};@race-1"));
  // Counts requests made by the caller; the answers, accepted or refused, don't change it.
  EXPECT_EQ(A::Snapshot().deviceInfoRequests, 1);
}

// The host activity's own methods answer on the caller's thread and can be removed; the
// advertising-id client gives an info object, null or a throw.
TEST_F(SimulatedSdksTest, HostActivityAndAdvertisingIdClient) {
  SimulatedSdks::Start(SimulationMode::Scripted);
  JavaObject activity(Activity());
  EXPECT_EQ(activity.Call("NotificationsEnabled"), JavaValue(true));
  SimulatedHost::SetNotificationsEnabled(false);
  EXPECT_EQ(activity.Call("NotificationsEnabled"), JavaValue(false));
  activity.Call("OpenSettings");
  EXPECT_EQ(SimulatedHost::settingsOpened(), 1);
  // Removes the method from the class definition, so even the activity object that already exists
  // no longer finds it.
  ASSERT_TRUE(JavaVm::RemoveMethod(kHostActivityClass, "OpenSettings"));
  EXPECT_THROW(activity.Call("OpenSettings"), JavaException);

  JavaClass client(SimulatedHost::kAdvertisingIdClient);
  SimulatedHost::SetAdvertisingId("ad-1");
  JavaObject info(client.CallStatic("getAdvertisingIdInfo", {Activity()}));
  EXPECT_EQ(info.Call("getId"), JavaValue("ad-1"));
  // An unset id makes the client return null instead of an info object.
  SimulatedHost::SetAdvertisingId(std::nullopt);
  EXPECT_TRUE(client.CallStatic("getAdvertisingIdInfo", {Activity()}).isNull());
  // The id is still unset here, so the throw takes precedence over the null answer.
  SimulatedHost::SetAdvertisingIdThrows(true);
  try {
    client.CallStatic("getAdvertisingIdInfo", {Activity()});
    ADD_FAILURE() << "no exception";
  } catch (const JavaException& e) {
    EXPECT_EQ(e.javaClass(), "java.io.IOException");
  }
}

}  // namespace
}  // namespace fv::platform
