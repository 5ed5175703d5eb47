// The simulated ad mediation SDK (simulated_sdks.h).
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdk_support.h"
#include "platform/native/simulated_sdks.h"

namespace fv::platform {
namespace {

struct AdsState {
  std::mutex lock;  // guards every field
  SimulatedAdsSdk::State state;
  std::shared_ptr<JavaProxy> listener;
  // Placement id to readiness; an id that is absent counts as not loaded.
  std::map<std::string, bool, std::less<>> loaded;
  // What "fetchAdEcpm" returns. The "bid" in the sample JSON is a separate literal, so SetEcpm
  // does not change it.
  std::string ecpm = "0.0125";
  bool needShowUmp = false;
};

AdsState& Ads() {
  static AdsState* ads = new AdsState;  // never freed: SDK threads may answer at exit
  return *ads;
}

// Runs `change` under the lock and returns its result by value, so nothing guarded leaks out by
// reference. The mutex is not recursive, so `change` must call neither With nor the helpers built
// on it, Note and Listener.
template <class F>
auto With(F change) {
  AdsState& ads = Ads();
  std::lock_guard<std::mutex> guard(ads.lock);
  return change(ads);
}

void Note(std::string call) {
  With([&](AdsState& a) { a.state.calls.push_back(std::move(call)); });
}

// Hands out a shared reference, so the caller can invoke the listener without the lock and it
// stays alive even if it is replaced meanwhile.
std::shared_ptr<JavaProxy> Listener() {
  return With([](AdsState& a) { return a.listener; });
}

// Posts the listener calls `calls` (method, JSON) in order as one job on "ads".
void Answer(std::vector<std::pair<std::string, std::string>> calls) {
  // The listener is chosen at posting time: one registered later does not receive these calls.
  // With none registered the answers are dropped, not kept for later.
  auto listener = Listener();
  if (!listener) return;
  sim::PostTo("ads", [listener, calls = std::move(calls)] {
    for (const auto& [method, json] : calls) {
      // This callback takes no argument, so the JSON paired with it is ignored.
      if (method == "onInitializationCompletion") {
        listener->Invoke(method, {});
      } else {
        listener->Invoke(method, {json});
      }
    }
  });
}

// A null id is logged and used as a map key under the text "<null>".
std::string Id(const JavaValue& value) { return sim::Text(value, "<null>"); }

}  // namespace

namespace sim {

// Defines the entry class and the utilities class, all of static methods. The mode changes just
// three of them, "init", "loadAd" and "displayAd", which in automatic mode also answer the
// listener; the others record the call or read and write the state the same way in both modes.
void DefineAds(SimulationMode mode) {
  const bool automatic = mode == SimulationMode::Automatic;
  const JavaType text = JavaType::String();
  JavaClassDef sdk{std::string(SimulatedAdsSdk::kEntryClass)};
  sdk.StaticMethod("setEngineSDKVer", {text}, [](const JavaInvocation& call) {
    With([&](AdsState& a) { a.state.engineSdkVersion = Text(call.args[0]); });
    return JavaValue();
  });
  sdk.StaticMethod("setEngineVer", {text}, [](const JavaInvocation& call) {
    With([&](AdsState& a) { a.state.engineVersion = Text(call.args[0]); });
    return JavaValue();
  });
  sdk.StaticMethod("setEngineForListener", {JavaType::Object(std::string(SimulatedAdsSdk::kListener))},
                   [](const JavaInvocation& call) {
                     With([&](AdsState& a) {
                       a.listener = call.args[0].AsProxy();
                       // Counts registrations, including one whose object has no proxy behind it.
                       ++a.state.listenersSet;
                     });
                     return JavaValue();
                   });
  sdk.StaticMethod("init", {ActivityType(), text, text, text, text, text, JavaType::Boolean()},
                   [automatic](const JavaInvocation& call) {
                     // Checked first, so a rejected call leaves `inits` and the stored settings as
                     // they were.
                     if (call.args[0].isNull()) throw JavaException("java.lang.NullPointerException", "activity is null");
                     With([&](AdsState& a) {
                       ++a.state.inits;
                       a.state.gameId = Text(call.args[1]);
                       a.state.appId = Text(call.args[2]);
                       // Just the token's length is kept, not its text.
                       a.state.sdkTokenChars = Text(call.args[3]).size();
                       a.state.publicKey = Text(call.args[4]);
                       a.state.mediationJson = Text(call.args[5]);
                       a.state.debug = call.args[6].AsBool();
                     });
                     // Reaches the listener set before this call; "setEngineForListener" must
                     // therefore come before "init" for the automatic answer to arrive.
                     if (automatic) Answer({{"onInitializationCompletion", ""}});
                     return JavaValue();
                   });
  sdk.StaticMethod("loadAd", {ActivityType(), text}, [automatic](const JavaInvocation& call) {
    const std::string id = Id(call.args[1]);
    Note("loadAd|" + id);
    if (automatic) {
      // Marked loaded before the answer is posted, so a listener that asks "isLoaded" inside
      // "onAdLoaded" gets true.
      With([&](AdsState& a) { a.loaded[id] = true; });
      Answer({{"onAdLoaded", SimulatedAdsSdk::SampleAd(id)}});
    }
    return JavaValue();
  });
  sdk.StaticMethod("isLoaded", {text}, [](const JavaInvocation& call) {
    const std::string id = Id(call.args[0]);
    return JavaValue(With([&](AdsState& a) {
      // A lookup with find, not operator[], so that asking about an unknown id adds no entry.
      auto it = a.loaded.find(id);
      return it != a.loaded.end() && it->second;
    }));
  });
  sdk.StaticMethod("displayAd", {ActivityType(), text}, [automatic](const JavaInvocation& call) {
    const std::string id = Id(call.args[1]);
    Note("displayAd|" + id);
    // In manual mode the loaded flag is left alone; SetLoaded and Deliver play the SDK's part.
    if (!automatic) return JavaValue();
    // The flag is read and cleared under one lock, so one load serves one display even if two
    // threads call at once. Load "p1" and display it twice: the first call gets the displayed,
    // reward and closed callbacks, the second gets "onAdFailedToDisplay".
    const bool wasLoaded = With([&](AdsState& a) {
      auto it = a.loaded.find(id);
      const bool loaded = it != a.loaded.end() && it->second;
      a.loaded[id] = false;
      return loaded;
    });
    if (wasLoaded) {
      const std::string ad = SimulatedAdsSdk::SampleAd(id);
      // Sent as one job, in this order, so the reward arrives before the ad is reported closed.
      Answer({{"onAdDisplayed", ad}, {"onUserEarnedReward", SimulatedAdsSdk::SampleReward(id)}, {"onAdClosed", ad}});
    } else {
      // The failure text is the sample ad with an "error" object appended; the ordered JSON type
      // keeps the keys in insertion order.
      nlohmann::ordered_json failed = nlohmann::ordered_json::parse(SimulatedAdsSdk::SampleAd(id));
      failed["error"] = {{"code", "-1"}, {"message", "no ad ready for this placement"}};
      Answer({{"onAdFailedToDisplay", failed.dump()}});
    }
    return JavaValue();
  });
  // The placement id is not looked at: one value serves every placement.
  sdk.StaticMethod("fetchAdEcpm", {text}, [](const JavaInvocation&) {
    return JavaValue(With([](AdsState& a) { return a.ecpm; }));
  });
  // The id comes first here and the activity second, the reverse of "loadAd" and "displayAd".
  sdk.StaticMethod("displayBanner", {text, ActivityType()}, [](const JavaInvocation& call) {
    Note("displayBanner|" + Id(call.args[0]));
    return JavaValue();
  });
  sdk.StaticMethod("hideBanner", {text}, [](const JavaInvocation& call) {
    Note("hideBanner|" + Id(call.args[0]));
    return JavaValue();
  });
  sdk.StaticMethod("displayTestView", {ActivityType()}, [](const JavaInvocation&) {
    Note("displayTestView");
    return JavaValue();
  });
  sdk.StaticMethod("isNeedShowUIForUMP", {}, [](const JavaInvocation&) {
    return JavaValue(With([](AdsState& a) { return a.needShowUmp; }));
  });
  sdk.StaticMethod("displaySettingsUMP", {ActivityType()}, [](const JavaInvocation&) {
    Note("displaySettingsUMP");
    return JavaValue();
  });
  sdk.StaticMethod("setUserTags", {text}, [](const JavaInvocation& call) {
    Note("setUserTags|" + Id(call.args[0]));
    return JavaValue();
  });
  sdk.StaticMethod("getConsentStateAboutCcpa", {ActivityType()}, [](const JavaInvocation&) {
    return JavaValue(With([](AdsState& a) { return a.state.ccpaConsent; }));
  });
  sdk.StaticMethod("getConsentStateAboutGdpr", {ActivityType()}, [](const JavaInvocation&) {
    return JavaValue(With([](AdsState& a) { return a.state.gdprConsent; }));
  });
  sdk.StaticMethod("setIsAgreePrivacyAboutCcpa", {ActivityType(), JavaType::Boolean()}, [](const JavaInvocation& call) {
    // Agreement is stored as 1 and refusal as 2; "getConsentStateAboutCcpa" returns this number
    // unchanged.
    const int state = call.args[1].AsBool() ? 1 : 2;
    With([&](AdsState& a) { a.state.ccpaConsent = state; });
    return JavaValue();
  });
  sdk.StaticMethod("setIsAgreePrivacyAboutGdpr", {ActivityType(), JavaType::Boolean()}, [](const JavaInvocation& call) {
    // The same coding as for CCPA, held in its own field, so setting one consent leaves the other
    // as it was.
    const int state = call.args[1].AsBool() ? 1 : 2;
    With([&](AdsState& a) { a.state.gdprConsent = state; });
    return JavaValue();
  });
  sdk.StaticMethod("getWebViewInfo", {ActivityType()}, [](const JavaInvocation&) {
    return JavaValue(R"({"webview":"SimWebView","version":"119.0"})");
  });
  sdk.StaticMethod("setTestModel", {text}, [](const JavaInvocation& call) {
    Note("setTestModel|" + Id(call.args[0]));
    return JavaValue();
  });
  // The call is just logged: the listener, the loaded flags and the settings survive it. ResetAds
  // is what clears them.
  sdk.StaticMethod("destroy", {}, [](const JavaInvocation&) {
    Note("destroy");
    return JavaValue();
  });
  Define(std::move(sdk));

  JavaClassDef utils{std::string(SimulatedAdsSdk::kUtilsClass)};
  utils.StaticMethod("showToast", {text}, [](const JavaInvocation& call) {
    // Goes into the same call list as the ad methods, so a snapshot shows toasts in order among
    // them.
    Note("showToast|" + Id(call.args[0]));
    return JavaValue();
  });
  Define(std::move(utils));
}

// The listener is swapped into a local declared outside the locked block, so its last reference,
// if this is it, is dropped after the lock is released. Otherwise a destructor that called With
// would deadlock.
void ResetAds() {
  std::shared_ptr<JavaProxy> listener;
  {
    AdsState& ads = Ads();
    std::lock_guard<std::mutex> guard(ads.lock);
    listener.swap(ads.listener);
    ads.state = {};
    ads.loaded.clear();
    // Read from a fresh AdsState, so the default is written in one place.
    ads.ecpm = AdsState().ecpm;
    ads.needShowUmp = false;
  }
}

}  // namespace sim

// A copy, so later SDK calls do not alter what the caller holds.
SimulatedAdsSdk::State SimulatedAdsSdk::Snapshot() {
  return With([](AdsState& a) { return a.state; });
}

// The ad JSON that automatic answers carry. All values are strings, and for "p1" the "platformId"
// is "sim-unit-p1". The text depends on the id alone, so tests can compare against it.
std::string SimulatedAdsSdk::SampleAd(std::string_view positionId) {
  nlohmann::ordered_json ad = {
      {"positionId", positionId}, {"adType", "4"},  {"platformId", "sim-unit-" + std::string(positionId)},
      {"platformDesc", "SimNetwork"}, {"bid", "0.0125"},
  };
  return ad.dump();
}

// Carries the same ids as SampleAd under other keys: for "p1", "nimPosId" is "p1" and
// "platformPosId" is "sim-unit-p1".
std::string SimulatedAdsSdk::SampleReward(std::string_view positionId) {
  nlohmann::ordered_json reward = {
      {"platform", "SimNetwork"}, {"nimPosId", positionId}, {"platformPosId", "sim-unit-" + std::string(positionId)},
      {"rewardType", "coins"},     {"rewardAmount", "1"},   {"bid", "0.0125"},
  };
  return reward.dump();
}

// Sends one callback on the named thread, false when no listener is set. A missing `json` becomes
// a Java null argument. The loaded flags are not touched, so delivering "onAdLoaded" does not make
// "isLoaded" true; call SetLoaded for that.
bool SimulatedAdsSdk::Deliver(std::string_view method, std::optional<std::string> json, std::string_view thread) {
  auto listener = Listener();
  if (!listener) return false;
  return sim::PostTo(thread, [listener, method = std::string(method), json = std::move(json)] {
    if (method == "onInitializationCompletion") {
      listener->Invoke(method, {});
    } else {
      listener->Invoke(method, {json ? JavaValue(*json) : JavaValue()});
    }
  });
}

// Passes `args` exactly as given, with no special case for "onInitializationCompletion", so a test
// can send argument lists that Deliver cannot build.
bool SimulatedAdsSdk::DeliverArgs(std::string_view method, JavaArgs args, std::string_view thread) {
  auto listener = Listener();
  if (!listener) return false;
  return sim::PostTo(thread, [listener, method = std::string(method), args = std::move(args)] { listener->Invoke(method, args); });
}

// Sets the flag in either mode without calling the listener; in automatic mode the next
// "displayAd" of this id acts on it and clears it.
void SimulatedAdsSdk::SetLoaded(std::string_view positionId, bool loaded) {
  With([&](AdsState& a) { a.loaded[std::string(positionId)] = loaded; });
}

// The text is stored unchecked and returned as it stands.
void SimulatedAdsSdk::SetEcpm(std::string ecpm) {
  With([&](AdsState& a) { a.ecpm = std::move(ecpm); });
}

void SimulatedAdsSdk::SetNeedShowUmp(bool need) {
  With([&](AdsState& a) { a.needShowUmp = need; });
}

}  // namespace fv::platform
