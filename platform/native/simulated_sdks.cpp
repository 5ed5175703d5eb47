/*
 * Plays the Java side of the analytics SDK and the host activity, and starts and resets all the
 * simulated SDKs. The Java bodies defined by DefineAnalytics and DefineHost write what they are
 * told into one locked SimState, from which Snapshot and the other getters copy. Callbacks go the
 * other way: a proxy is taken from a call or from SimState and invoked in a job given to PostTo,
 * never under the lock. Start has to run before Java calls can reach these classes, and
 * ResetForTests puts the record back to its defaults.
 */
#include "platform/native/simulated_sdks.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/core/engine_name.h"
#include "platform/native/java_bridge.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdk_support.h"

namespace fv::platform {
namespace {

struct SimState {
  std::mutex lock;  // guards every field
  // Only SimulatedSdks::mode() reads this. The Java bodies keep the mode they were defined with,
  // so writing this field alone does not change how they answer.
  SimulationMode mode = SimulationMode::Scripted;
  SimulatedAnalyticsSdk::State analytics;
  // Filled only in scripted mode, oldest request first.
  std::vector<std::shared_ptr<JavaProxy>> deviceInfoWaiting;  // answered once each
  // Kept in both modes, and not used up by an answer, so a test can send it several attributions.
  std::shared_ptr<JavaProxy> attributionListener;             // the last one set
  std::shared_ptr<JavaObjectState> analyticsInstance;         // "getInstance", made once
  std::string attributionData = "{}";
  bool notificationsEnabled = true;
  int settingsOpened = 0;
  // An empty optional stands for a null info object, which differs from an object holding an empty
  // id.
  std::optional<std::string> advertisingId = "00000000-fe1a-4e00-a000-000000000001";
  bool advertisingIdThrows = false;
};

SimState& Sim() {
  static SimState* state = new SimState;  // never freed: SDK threads may answer at exit
  return *state;
}

using sim::PostTo;

// A ready body for methods that are accepted but leave no trace in the state.
JavaValue Null(const JavaInvocation&) { return {}; }


void DefineAnalytics(SimulationMode mode) {
  using A = SimulatedAnalyticsSdk;
  JavaClassDef sdk{std::string(A::kEntryClass)};
  // Captures nothing, so the bodies can hold copies of it after this function has returned. It
  // gives no result back; bodies that must return a value from the state take the lock themselves.
  auto with = [](auto change) {
    SimState& state = Sim();
    std::lock_guard<std::mutex> guard(state.lock);
    change(state);
  };
  sdk.StaticMethod("setEngineSDKVer", {JavaType::String()}, [with](const JavaInvocation& call) {
    with([&](SimState& s) { s.analytics.engineSdkVersion = call.args[0].AsText().value_or(""); });
    return JavaValue();
  });
  sdk.StaticMethod("setEngineVer", {JavaType::String()}, [with](const JavaInvocation& call) {
    with([&](SimState& s) { s.analytics.engineVersion = call.args[0].AsText().value_or(""); });
    return JavaValue();
  });
  sdk.StaticMethod("init",
                   {sim::ActivityType(), JavaType::String(), JavaType::String(), JavaType::String(), JavaType::BoxedBoolean(),
                    JavaType::String(), JavaType::BoxedBoolean()},
                   [with](const JavaInvocation& call) {
                     // Checked before anything is recorded, so `initialised` stays false after a
                     // call without an activity.
                     if (call.args[0].isNull()) throw JavaException("java.lang.NullPointerException", "activity is null");
                     with([&](SimState& s) {
                       s.analytics.initialised = true;
                       s.analytics.appId = call.args[1].AsText().value_or("");
                       // The parameter is a boxed Boolean and may be null, which counts as false;
                       // the null test must come before AsBool. Arguments 2, 3 and 5 are accepted
                       // but not recorded.
                       s.analytics.debug = !call.args[4].isNull() && call.args[4].AsBool();
                       s.analytics.encrypt = !call.args[6].isNull() && call.args[6].AsBool();
                     });
                     return JavaValue();
                   });
  sdk.StaticMethod("setUserIsAgreePrivacyPolicy", {sim::ActivityType(), JavaType::BoxedBoolean()}, [with](const JavaInvocation& call) {
    // A null Boolean counts as not agreed, and a later call with false withdraws an earlier
    // agreement.
    with([&](SimState& s) { s.analytics.privacyAgreed = !call.args[1].isNull() && call.args[1].AsBool(); });
    return JavaValue();
  });
  sdk.StaticMethod("isAgreePrivacyPolicy", {sim::ActivityType()}, [](const JavaInvocation&) {
    SimState& s = Sim();
    std::lock_guard<std::mutex> guard(s.lock);
    return JavaValue(s.analytics.privacyAgreed);
  });
  sdk.StaticMethod("getInstance", {}, [](const JavaInvocation&) {
    SimState& s = Sim();
    std::lock_guard<std::mutex> guard(s.lock);
    // Test and creation happen under one lock, so simultaneous callers share a single instance
    // until ResetForTests drops it.
    if (!s.analyticsInstance) {
      s.analyticsInstance = std::make_shared<JavaObjectState>(std::string(A::kEntryClass),
                                                              std::map<std::string, JavaValue, std::less<>>{});
    }
    return JavaValue(s.analyticsInstance);
  });
  sdk.Constructor({});
  sdk.Method("getDeviceInfo", {JavaType::Object(std::string(A::kDeviceInfoCallback))}, [mode](const JavaInvocation& call) {
    auto proxy = call.args[0].AsProxy();
    {
      SimState& s = Sim();
      std::lock_guard<std::mutex> guard(s.lock);
      // Counts each request, even one whose callback is null and will get no answer.
      ++s.analytics.deviceInfoRequests;
      // Waits here until AnswerDeviceInfo takes it. In automatic mode nothing is queued, so
      // AnswerDeviceInfo then finds no request.
      if (mode == SimulationMode::Scripted && proxy) s.deviceInfoWaiting.push_back(proxy);
    }
    if (mode == SimulationMode::Automatic && proxy) {
      // Posted after the lock is released. The JSON is built inside the job, so the Application
      // values are read on the "analytics" thread at the time of the answer.
      PostTo("analytics", [proxy] { proxy->Invoke("onDeviceInfo", {A::HealthyDeviceInfo()}); });
    }
    return JavaValue();
  });
  sdk.Method("setOnAttributeListener", {JavaType::Object(std::string(A::kAttributeListener))},
             [mode](const JavaInvocation& call) {
               auto proxy = call.args[0].AsProxy();
               {
                 SimState& s = Sim();
                 std::lock_guard<std::mutex> guard(s.lock);
                 ++s.analytics.attributionListeners;
                 // Replaces the earlier listener. A null proxy is stored too, after which
                 // ChangeAttribution and OpenAttribution return false.
                 s.attributionListener = proxy;
               }
               if (mode == SimulationMode::Automatic && proxy) {
                 PostTo("analytics", [proxy] {
                   proxy->Invoke("onAttributionChanged", {"appsflyer", R"({"af_status":"Organic","is_first_launch":true})"});
                 });
               }
               return JavaValue();
             });
  sdk.Method("sendAttributeData", {JavaType::String(), JavaType::Object("org.json.JSONObject")}, [with](const JavaInvocation& call) {
    // Turned into text before the lock is taken. A null object becomes the text null, so channel
    // "a" without JSON is recorded as "a|null".
    const std::string json = JavaJsonText(call.args[1]).value_or("null");
    with([&](SimState& s) { s.analytics.attributionSent.push_back(call.args[0].AsText().value_or("") + "|" + json); });
    return JavaValue();
  });
  sdk.Method("getAttributionData", {sim::ActivityType(), JavaType::String()}, [](const JavaInvocation&) {
    SimState& s = Sim();
    std::lock_guard<std::mutex> guard(s.lock);
    // Both arguments are ignored: the answer is the text last given to SetAttributionData, or "{}"
    // by default.
    return JavaValue(s.attributionData);
  });
  sdk.Method("setOnlineTimeParams", {sim::ActivityType(), JavaType::String()}, [with](const JavaInvocation& call) {
    with([&](SimState& s) { s.analytics.onlineTimeParams = call.args[1].AsText().value_or(""); });
    return JavaValue();
  });
  sdk.Method("removeOnlineTimeKeys", {sim::ActivityType(), JavaType::String()}, Null);
  for (const char* method : {"sensorsProfileSet", "sensorsProfileSetOnce", "sensorsProfileIncrementNumber"}) {
    // Capturing the bare pointer is fine because the names are string literals, which outlive the
    // loop and the bodies.
    sdk.Method(method, {JavaType::String()}, [with, method](const JavaInvocation& call) {
      with([&](SimState& s) { s.analytics.profileCalls.push_back(std::string(method) + "|" + call.args[0].AsText().value_or("")); });
      return JavaValue();
    });
  }
  sdk.Method("trackEvent", {JavaType::String(), JavaType::String(), JavaType::String()}, [with](const JavaInvocation& call) {
    with([&](SimState& s) {
      // Null is written as "null" here, not as empty text, so a missing argument stands out from
      // an empty one: ("click", null, "") is recorded as "click|null|".
      s.analytics.trackedEvents.push_back(call.args[0].AsText().value_or("null") + "|" + call.args[1].AsText().value_or("null") +
                                          "|" + call.args[2].AsText().value_or("null"));
    });
    return JavaValue();
  });
  sim::Define(std::move(sdk));
}

// Takes no mode, because these methods answer on the caller's thread in both modes.
void DefineHost() {
  JavaClassDef activity{std::string(kHostActivityClass)};
  // These are the type names that ActivityType() and "getAdvertisingIdInfo" declare for their
  // parameters, so the host object needs both to match those signatures.
  activity.Implements("android.app.Activity").Implements("android.content.Context");
  activity.Method("NotificationsEnabled", {}, [](const JavaInvocation&) {
    SimState& s = Sim();
    std::lock_guard<std::mutex> guard(s.lock);
    return JavaValue(s.notificationsEnabled);
  });
  activity.Method("OpenSettings", {}, [](const JavaInvocation&) {
    SimState& s = Sim();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.settingsOpened;
    return JavaValue();
  });
  sim::Define(std::move(activity));

  JavaClassDef info{std::string(SimulatedHost::kAdvertisingIdInfo)};
  info.Field("id", JavaType::String());
  // Reads the field from the object it is called on, which "getAdvertisingIdInfo" fills below, so
  // an info object keeps its id even if SetAdvertisingId is called later.
  info.Method("getId", {}, [](const JavaInvocation& call) { return call.self->Field("id"); });
  sim::Define(std::move(info));

  JavaClassDef client{std::string(SimulatedHost::kAdvertisingIdClient)};
  client.StaticMethod("getAdvertisingIdInfo", {JavaType::Object("android.content.Context")}, [](const JavaInvocation&) {
    std::optional<std::string> id;
    {
      SimState& s = Sim();
      std::lock_guard<std::mutex> guard(s.lock);
      // Tested before the id, so the exception wins whatever id is set. The throw leaves the
      // block, and unwinding releases the lock.
      if (s.advertisingIdThrows) {
        throw JavaException("java.io.IOException", "advertising id service unavailable");
      }
      // Copied out so that the Java object is built without the lock.
      id = s.advertisingId;
    }
    // Only a missing id gives null; an empty string still yields an info object, whose "getId"
    // returns empty text.
    if (!id) return JavaValue();
    // Made Java-side, without going through the bridge's record.
    auto object = std::make_shared<JavaObjectState>(std::string(SimulatedHost::kAdvertisingIdInfo),
                                                    std::map<std::string, JavaValue, std::less<>>{});
    object->SetField("id", JavaValue(*id));
    return JavaValue(std::move(object));
  });
  sim::Define(std::move(client));
}

}  // namespace

void SimulatedSdks::Start(SimulationMode mode) {
  {
    SimState& state = Sim();
    std::lock_guard<std::mutex> guard(state.lock);
    // Recorded for mode() only; the calls below pass the mode on to the classes, so all of them
    // must get the same value.
    state.mode = mode;
  }
  DefineAnalytics(mode);
  DefineHost();
  sim::DefineAds(mode);
  sim::DefineTracking(mode);
  sim::DefineAccount(mode);
  sim::DefineCustomerService(mode);
}

void SimulatedSdks::ResetForTests() {
  SimState& state = Sim();
  // Supplies the default advertising id, so its text need not be repeated here.
  SimState fresh;
  // These three locals start empty and trade places with the fields. Being declared outside the
  // block, they keep the old objects alive until the lock is gone.
  std::vector<std::shared_ptr<JavaProxy>> waiting;
  std::shared_ptr<JavaProxy> listener;
  std::shared_ptr<JavaObjectState> instance;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    instance.swap(state.analyticsInstance);
    waiting.swap(state.deviceInfoWaiting);
    listener.swap(state.attributionListener);
    state.mode = SimulationMode::Scripted;
    state.analytics = {};
    state.attributionData = "{}";
    state.notificationsEnabled = true;
    state.settingsOpened = 0;
    // Undoes a SetAdvertisingId, including one that set nullopt.
    state.advertisingId = fresh.advertisingId;
    state.advertisingIdThrows = false;
  }
  // Released outside the lock: a proxy's last owner may run anything in its destructor.
  sim::ResetAds();
  sim::ResetTracking();
  sim::ResetAccount();
  sim::ResetCustomerService();
  // Drops the threads and throws shared by all the SDKs, so the next PostTo makes a new thread and
  // no scripted exception leaks into the next test.
  sim::ResetSupport();
}

void SimulatedSdks::SetMethodThrows(std::string_view className, std::string_view method, std::string javaClass) {
  // The wrapper looks the entry up on each call, so this takes effect at once, even for classes
  // that are already defined.
  sim::SetThrows(className, method, std::move(javaClass));
}

SimulationMode SimulatedSdks::mode() {
  SimState& state = Sim();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.mode;
}

SimulatedAnalyticsSdk::State SimulatedAnalyticsSdk::Snapshot() {
  SimState& state = Sim();
  std::lock_guard<std::mutex> guard(state.lock);
  // The copy is made under the lock; calls that come later do not show up in it.
  return state.analytics;
}

std::string SimulatedAnalyticsSdk::HealthyDeviceInfo() {
  // The ordered variant keeps the keys in the order written here, where the plain json type would
  // sort them. The "gps_adid" text equals the default in SimState but is fixed, so
  // SetAdvertisingId does not change it.
  nlohmann::ordered_json info = {
      {"packagename", Application::identifier()},
      {"appvercode", "1"},
      {"androidid", Application::deviceUniqueIdentifier()},
      {"appname", Application::productName()},
      {"devicecountry", "US"},
      {"gps_adid", "00000000-fe1a-4e00-a000-000000000001"},
      {"timestamp", "0"},
      {"timezone", "UTC"},
      {"userid", ""},
      {"devicemodel", Application::deviceModel()},
      {"syslanguage", "en"},
      {"appver", Application::version()},
      {"enginesdkver", std::string(kEngineName) + " " + Application::engineVersion()},
      {"sdkver", "6.1.0"},
      {"sysver", "13"},
      {"tags", ""},
      {"netstatus", "wifi"},
      {"idfv", ""},
  };
  // dump() throws on text that is not valid UTF-8, so the Application values must be UTF-8.
  return info.dump();
}

bool SimulatedAnalyticsSdk::AnswerDeviceInfo(std::string text, std::string_view thread) {
  std::shared_ptr<JavaProxy> proxy;
  {
    SimState& state = Sim();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.deviceInfoWaiting.empty()) return false;
    proxy = state.deviceInfoWaiting.front();
    // Taken off under the same lock that found it, so two threads answering at once never answer
    // the same request. With requests A and B waiting, the first call answers A and the second B.
    // The request is used up even if the thread then refuses the job.
    state.deviceInfoWaiting.erase(state.deviceInfoWaiting.begin());
  }
  return PostTo(thread, [proxy, text = std::move(text)] { proxy->Invoke("onDeviceInfo", {text}); });
}

namespace {
// Hands an attribution to the registered listener's `method` on `thread`; false without one.
bool PostAttribution(const char* method, std::string channel, std::string attribution, std::string_view thread) {
  std::shared_ptr<JavaProxy> proxy;
  {
    SimState& state = Sim();
    std::lock_guard<std::mutex> guard(state.lock);
    // A copy of the reference: the job calls the listener registered at this moment, even if
    // another replaces it before the job runs.
    proxy = state.attributionListener;
  }
  if (!proxy) return false;
  // `method` is captured as a bare pointer and must outlive the job; both callers pass string
  // literals. The texts are moved in because the job runs after this function has returned.
  return PostTo(thread, [proxy, method, channel = std::move(channel), attribution = std::move(attribution)] {
    proxy->Invoke(method, {channel, attribution});
  });
}
}  // namespace

bool SimulatedAnalyticsSdk::ChangeAttribution(std::string channel, std::string attribution, std::string_view thread) {
  // Needs a listener from "setOnAttributeListener". The text given to SetAttributionData is left
  // alone, so "getAttributionData" does not follow this change.
  return PostAttribution("onAttributionChanged", std::move(channel), std::move(attribution), thread);
}

bool SimulatedAnalyticsSdk::OpenAttribution(std::string channel, std::string attribution, std::string_view thread) {
  return PostAttribution("onAppOpenAttribution", std::move(channel), std::move(attribution), thread);
}

void SimulatedAnalyticsSdk::SetAttributionData(std::string json) {
  SimState& state = Sim();
  std::lock_guard<std::mutex> guard(state.lock);
  // Stored without being parsed, so malformed JSON reaches the caller exactly as given.
  state.attributionData = std::move(json);
}

void SimulatedHost::SetNotificationsEnabled(bool enabled) {
  SimState& state = Sim();
  std::lock_guard<std::mutex> guard(state.lock);
  state.notificationsEnabled = enabled;
}

int SimulatedHost::settingsOpened() {
  SimState& state = Sim();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.settingsOpened;
}

void SimulatedHost::SetAdvertisingId(std::optional<std::string> id) {
  SimState& state = Sim();
  std::lock_guard<std::mutex> guard(state.lock);
  // Applies from the next "getAdvertisingIdInfo" call, but stays hidden while
  // SetAdvertisingIdThrows(true) is in force.
  state.advertisingId = std::move(id);
}

void SimulatedHost::SetAdvertisingIdThrows(bool throws) {
  SimState& state = Sim();
  std::lock_guard<std::mutex> guard(state.lock);
  // Lasts until it is set to false or ResetForTests runs. The stored id is kept meanwhile and is
  // answered again afterwards.
  state.advertisingIdThrows = throws;
}

}  // namespace fv::platform
