#pragma once
// The simulated Java side of the native SDKs, defined on the bridge (java_bridge.h) under
// Java names of our own: the maker's analytics, ad mediation, event-tracking, account and
// customer-service SDKs, the host activity's own methods and the platform's advertising-id
// client.
//
// Two modes. Automatic: a healthy SDK that answers by itself (the program's mode): the
// analytics SDK answers a device-info request with a full device-info JSON and an attribution
// listener with one attribution, each on the SDK's own thread "analytics". Scripted: nothing
// answers by itself; the test triggers each answer, picks the thread it comes on (any name:
// several, for races) and its text (empty or malformed included), or makes a method throw or
// go missing (`JavaVm::RemoveMethod`).
//
// Each SDK answers on its own thread in automatic mode: "analytics", "ads", "tracking",
// "account" and "customer-service" (the last answering only by named messages to the
// object "VODevadiruManager", as that SDK does).
//
// Answers the Parts say come at once (the host activity, the advertising-id client, the
// analytics getters) return on the caller's thread.
//
// Threads: `Start` and `ResetForTests` on the main thread with no SDK thread running; the
// triggers and getters from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/java_value.h"

namespace fv::platform {

enum class SimulationMode { Automatic, Scripted };

class SimulatedSdks {
 public:
  // Defines every simulated SDK's classes in `mode` (again: fresh state).
  static void Start(SimulationMode mode);
  // Forgets the simulated SDKs' state and classes' answers (the fixture, after Shutdown).
  static void ResetForTests();
  static SimulationMode mode();
  // From now on every call of `className`.`method` throws `javaClass` (a Java exception
  // class name) before doing anything; an empty `javaClass` undoes it. Reset by ResetForTests.
  static void SetMethodThrows(std::string_view className, std::string_view method,
                              std::string javaClass = "java.lang.IllegalStateException");
};

// The maker's native analytics SDK: the entry class's statics and the instance from
// "getInstance", with the argument orders the analytics bridge uses.
class SimulatedAnalyticsSdk {
 public:
  static constexpr std::string_view kEntryClass = "org.fernvale.sim.analytics.AnalyticsSdk";
  static constexpr std::string_view kDeviceInfoCallback = "org.fernvale.sim.analytics.DeviceInfoCallback";
  static constexpr std::string_view kAttributeListener = "org.fernvale.sim.analytics.AttributionListener";

  // What the SDK was told, for tests.
  struct State {
    bool initialised = false;
    std::string appId;
    bool debug = false;
    bool encrypt = false;
    std::string engineSdkVersion;
    std::string engineVersion;
    bool privacyAgreed = false;
    std::vector<std::string> trackedEvents;  // "action|json|switch"
    std::vector<std::string> attributionSent;  // "channel|json"
    std::vector<std::string> profileCalls;     // "method|json"
    std::string onlineTimeParams;
    int deviceInfoRequests = 0;
    int attributionListeners = 0;
  };
  static State Snapshot();

  // The device-info JSON the automatic SDK answers with (18 keys).
  static std::string HealthyDeviceInfo();

  // Scripted answers, each posted to the named SDK thread (made on first use). False when
  // no request or listener is waiting, or the thread refuses.
  static bool AnswerDeviceInfo(std::string text, std::string_view thread = "analytics");
  static bool ChangeAttribution(std::string channel, std::string attribution, std::string_view thread = "analytics");
  static bool OpenAttribution(std::string channel, std::string attribution, std::string_view thread = "analytics");
  // The stored attribution that "getAttributionData" answers.
  static void SetAttributionData(std::string json);
};

// The host activity's own methods and the advertising-id client.
class SimulatedHost {
 public:
  static constexpr std::string_view kAdvertisingIdClient = "org.fernvale.sim.ads.AdvertisingIdClient";
  static constexpr std::string_view kAdvertisingIdInfo = "org.fernvale.sim.ads.AdvertisingIdClient$Info";

  // "NotificationsEnabled" answers this (true unless set).
  static void SetNotificationsEnabled(bool enabled);
  // Times "OpenSettings" was called.
  static int settingsOpened();

  // "getAdvertisingIdInfo": an info object whose "getId" gives `id`; nullopt answers null.
  static void SetAdvertisingId(std::optional<std::string> id);
  // From now on "getAdvertisingIdInfo" throws (java.io.IOException).
  static void SetAdvertisingIdThrows(bool throws);
};

// The maker's ad mediation SDK: statics of the entry class, with the argument orders the ad
// bridge uses ("init"(activity, gameId, appId, sdkToken, publicKey, mediationJson, boolean
// debug); "displayBanner"(id, activity): the id first), and one listener set with
// "setEngineForListener", called by name on the SDK's thread.
//
// Automatic: "init" answers onInitializationCompletion; "loadAd" answers onAdLoaded with
// `SampleAd` (the placement then counts as loaded); "displayAd" of a loaded placement answers
// onAdDisplayed, onUserEarnedReward and onAdClosed in that order, of any other placement
// onAdFailedToDisplay with an error; all on the thread "ads". "isLoaded", "fetchAdEcpm", the
// consent getters, "isNeedShowUIForUMP" and "getWebViewInfo" answer at once.
class SimulatedAdsSdk {
 public:
  static constexpr std::string_view kEntryClass = "org.fernvale.sim.ads.AdMediationSdk";
  static constexpr std::string_view kListener = "org.fernvale.sim.ads.AdMediationListener";
  // The SDK's utility class: static "showToast"(text), noted as "showToast|text".
  static constexpr std::string_view kUtilsClass = "org.fernvale.sim.ads.AdUtils";

  struct State {
    int inits = 0;
    std::string gameId;
    std::string appId;
    std::size_t sdkTokenChars = 0;  // the token itself is not kept
    std::string publicKey;
    std::string mediationJson;
    bool debug = false;
    std::string engineSdkVersion;
    std::string engineVersion;
    int listenersSet = 0;
    // Every other call in order: "loadAd|id", "displayAd|id", "displayBanner|id",
    // "hideBanner|id", "displayTestView", "displaySettingsUMP", "setUserTags|a,b",
    // "setTestModel|env", "destroy", "showToast|text".
    std::vector<std::string> calls;
    int ccpaConsent = 0;  // ConsentState values: 0 unknown, 1 share, 2 do not share
    int gdprConsent = 0;
  };
  static State Snapshot();

  // The ad and reward JSON the automatic SDK answers with for `positionId`.
  static std::string SampleAd(std::string_view positionId);
  static std::string SampleReward(std::string_view positionId);

  // Scripted: calls the listener's `method` on `thread` with `json` as its one argument
  // (nullopt passes null; onInitializationCompletion takes none and ignores it). False when
  // no listener is set or the thread refuses.
  static bool Deliver(std::string_view method, std::optional<std::string> json, std::string_view thread = "ads");
  // Scripted: calls the listener's `method` with `args` as they are (wrong kinds included).
  static bool DeliverArgs(std::string_view method, JavaArgs args, std::string_view thread = "ads");
  // What "isLoaded", "fetchAdEcpm" and "isNeedShowUIForUMP" answer.
  static void SetLoaded(std::string_view positionId, bool loaded);
  static void SetEcpm(std::string ecpm);
  static void SetNeedShowUmp(bool need);
};

// The maker's event-tracking SDK: a config-options class ("isDebug"(boolean) returns the
// options to use), the entry class's static "getNewInstance"(activity, source, version,
// options) returning a tracker instance ("startSDKWithAppId", "registerSuperPropertiesForEngine",
// "trackEventForEngine"(name, "D", json), "getAnonymousId"), and the user-id manager's static
// "getUserIdIni"(activity, callback), answered on the callback's "onResult" (automatic: on the
// thread "tracking") or "onQueryDBFail".
class SimulatedTrackingSdk {
 public:
  static constexpr std::string_view kEntryClass = "org.fernvale.sim.track.TrackSdk";
  static constexpr std::string_view kConfigOptions = "org.fernvale.sim.track.TrackConfigOptions";
  static constexpr std::string_view kInstanceClass = "org.fernvale.sim.track.TrackInstance";
  static constexpr std::string_view kUserIdManager = "org.fernvale.sim.track.UserIdIniManager";
  static constexpr std::string_view kUserIdCallback = "org.fernvale.sim.track.UserIdIniCallback";
  static constexpr std::string_view kAutomaticUserIdIni = "sim-user-ini-0001";

  struct Tracker {
    std::string source;
    std::string version;
    bool debug = false;
    std::optional<std::string> appId;  // set by "startSDKWithAppId"
    std::vector<std::string> superProperties;  // each JSON as given
    std::vector<std::string> events;           // "name|D|json"
    std::string anonymousId;
  };
  struct State {
    std::vector<Tracker> trackers;  // in creation order
    int userIdRequests = 0;
  };
  static State Snapshot();

  // Scripted: answers the oldest waiting "getUserIdIni" callback on `thread`. False when none
  // waits or the thread refuses.
  static bool AnswerUserIdIni(std::string userIdIni, std::string_view thread = "tracking");
  static bool FailUserIdIni(std::string errorMessage, std::string_view thread = "tracking");
};

// The maker's account SDK: the entry class's static "getInstance" gives the object that
// answers "init"(activity, appId, appSecret, boolean debug, JSON listener), "share"(activity,
// int platform, content, url, share listener), "canShareMessage"(activity, int platform) and
// "shareMessage"(activity, int platform, url, share listener). Results come by name on the
// listeners from the SDK's thread.
//
// Automatic: "init" answers onInitResult(true, ""); each share answers onStart(platform)
// then onResult(platform); "canShareMessage" answers true; on the thread "account".
class SimulatedAccountSdk {
 public:
  static constexpr std::string_view kEntryClass = "org.fernvale.sim.account.AccountSdk";
  static constexpr std::string_view kJsonListener = "org.fernvale.sim.account.JsonResultListener";
  static constexpr std::string_view kShareListener = "org.fernvale.sim.account.ShareResultListener";

  struct State {
    int inits = 0;
    std::string appId;
    std::size_t appSecretChars = 0;  // the secret itself is not kept
    bool debug = false;
    // "share|platform|content|url", "shareMessage|platform|url", "canShareMessage|platform".
    std::vector<std::string> calls;
  };
  static State Snapshot();

  // Scripted: calls the JSON listener (the last one given to "init") with `method` and
  // `args` on `thread` ("onInitResult"(boolean, error), "onSignInResult"(msg, error), ...).
  static bool DeliverResult(std::string_view method, JavaArgs args, std::string_view thread = "account");
  // Scripted: calls the share listener of share number `share` (0 the first since Start)
  // with `method` and `args` ("onStart"(int), "onResult"(int), "onError"(int, error),
  // "onCancel"(int)). False for no such share or a refusing thread.
  static bool DeliverShare(std::size_t share, std::string_view method, JavaArgs args, std::string_view thread = "account");
  // What "canShareMessage" answers (true unless set).
  static void SetCanShare(bool canShare);
};

// The maker's customer-service SDK: the engine-facing class's static "getInstance" gives the
// object that answers "init"(activity, boolean debug), "openWebView"(an input-parameter
// object, `kParamClass`, made by its parameterless constructor with the text fields
// "language", "playerId", "playerName", "playerInfo", "deviceId", "archiveId" and the int
// field "workLevel") and "getNewMessage"(playerId). It answers only by named messages to the
// object `kManagerObject`, sent from its own thread.
//
// Automatic: "openWebView" sends "OnWebViewBeforeOpen" then "OnWebViewClosed" (the player
// closes the pages); "getNewMessage" sends "OnReceiveNewMessage" with "False" (or "True"
// after `SetHasNewMessage(true)`); on the thread "customer-service".
class SimulatedCustomerService {
 public:
  static constexpr std::string_view kEngineClass = "org.fernvale.sim.service.CustomerServiceEngine";
  static constexpr std::string_view kParamClass = "org.fernvale.sim.service.OpenWebViewParam";
  static constexpr std::string_view kManagerObject = "VODevadiruManager";

  struct State {
    int inits = 0;
    bool debug = false;
    // Each opened page's fields: "language|playerId|playerName|playerInfo|deviceId|workLevel|archiveId"
    // (null as "<null>").
    std::vector<std::string> opened;
    std::vector<std::string> messageQueries;  // the player ids asked about
  };
  static State Snapshot();

  // Scripted: sends the named message `message` with `text` to `kManagerObject` from
  // `thread`. False when the thread refuses.
  static bool Send(std::string_view message, std::string text, std::string_view thread = "customer-service");
  static void SetHasNewMessage(bool hasNew);
};

}  // namespace fv::platform
