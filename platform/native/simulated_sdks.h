#pragma once
// The simulated Java side of the native SDKs, defined on the bridge (java_bridge.h) under
// Java names of our own. Built so far: the maker's analytics SDK, the host activity's own
// methods and the platform's advertising-id client.
//
// Two modes. Automatic: a healthy SDK that answers by itself (the program's mode): the
// analytics SDK answers a device-info request with a full device-info JSON and an attribution
// listener with one attribution, each on the SDK's own thread "analytics". Scripted: nothing
// answers by itself; the test triggers each answer, picks the thread it comes on (any name:
// several, for races) and its text (empty or malformed included), or makes a method throw or
// go missing (`JavaVm::RemoveMethod`).
//
// Answers the Parts say come at once (the host activity, the advertising-id client, the
// analytics getters) return on the caller's thread.
//
// Threads: `Start` and `ResetForTests` on the main thread with no SDK thread running; the
// triggers and getters from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

enum class SimulationMode { Automatic, Scripted };

class SimulatedSdks {
 public:
  // Defines every simulated SDK's classes in `mode` (again: fresh state).
  static void Start(SimulationMode mode);
  // Forgets the simulated SDKs' state and classes' answers (the fixture, after Shutdown).
  static void ResetForTests();
  static SimulationMode mode();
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

}  // namespace fv::platform
