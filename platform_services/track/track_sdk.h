#pragma once
// The event-tracking SDK's facade: one tracker per source, each with its own native
// instance, reached through a bridge (`ITrackInterface`; here always the Android bridge
// `QNATrackAndroid`, `QNATrackDefault` being the editor's).
//
//   auto tracker = QNATrackSDK::Init("CVNAdHubFernVale", "2.1.0", false);
//   tracker->TrackEvent("AdClickedCallback", &map);   // adds "track_platform" to `map`
//
// The app id comes from "QNSDKCommonSettings" (Android row); a missing asset or an empty id
// writes "请填入AppId后更新配置" and the tracker still starts, with the empty id.
//
// Threads: `Init` on the main thread. A tracker's bridge and native instance are made by
// `Init` before the tracker is returned, and never change after, so `TrackEvent` may then
// run on any thread (the ad listener sends from the SDK's thread); the native SDK takes
// calls from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/native/java_bridge.h"
#include "platform_services/common/value_dictionary.h"

namespace CorvinaGames::SDK::Track {

using fv::services::ValueDictionary;
using UserIdListener = std::function<void(const std::string&)>;

class ITrackInterface {
 public:
  virtual ~ITrackInterface() = default;
  virtual void InitInstanceAndStartSDK(const std::string& source, const std::string& version, const std::string& appId,
                                       bool isDebug) = 0;
  virtual void RegisterSuper(ValueDictionary* parameters) = 0;
  virtual void TrackEvent(const std::string& eventName, ValueDictionary* parameters) = 0;
  virtual void GetIniUserId(UserIdListener listener) = 0;
  virtual std::string AnonymousId() = 0;
};

// Map to JSON for the native SDK: "" for null; date-time values are first rewritten in the
// caller's map as "yyyy-MM-dd HH:mm:ss.fff" text; keys in map order, null as null.
class FormatTools {
 public:
  static std::string Conversion(ValueDictionary* parameters);
};

class QNATrackSDK {
 public:
  // A new tracker with a new, started native instance.
  static std::shared_ptr<QNATrackSDK> Init(const std::string& source, const std::string& version, bool isDebug);

  // A null map becomes an empty one; "track_platform" (the engine's name) is added to the
  // caller's map unless it has one.
  void TrackEvent(const std::string& eventName, ValueDictionary* parameters);
  void RegisterSuper(ValueDictionary* parameters);
  // A null listener is ignored.
  void GetIniUserId(UserIdListener listener);
  std::string AnonymousId();

  ITrackInterface& bridge();

 private:
  std::shared_ptr<ITrackInterface> _tempInterface;
};

class QNATrackAndroid : public ITrackInterface {
 public:
  void InitInstanceAndStartSDK(const std::string& source, const std::string& version, const std::string& appId,
                               bool isDebug) override;
  void RegisterSuper(ValueDictionary* parameters) override;
  void TrackEvent(const std::string& eventName, ValueDictionary* parameters) override;
  void GetIniUserId(UserIdListener listener) override;
  std::string AnonymousId() override;

  // Forgets the cached class handles and activity (the Java side was reset).
  static void ResetForTests();

 private:
  // Throws "java.lang.NullPointerException" before `InitInstanceAndStartSDK`.
  const fv::platform::JavaObject& Instance() const;
  std::optional<fv::platform::JavaObject> _androidTrackInstance;
};

// The proxy of the user-id reply: "onResult"(text) calls the listener, "onQueryDBFail"(text)
// writes an info line.
class QNAAndroidCallback : public fv::platform::JavaProxy {
 public:
  explicit QNAAndroidCallback(UserIdListener listener);
  const UserIdListener tempListener;
};

// The editor's bridge: every line an info line beginning with "EditorLog：".
class QNATrackDefault : public ITrackInterface {
 public:
  void InitInstanceAndStartSDK(const std::string& source, const std::string& version, const std::string& appId,
                               bool isDebug) override;
  void RegisterSuper(ValueDictionary* parameters) override;
  void TrackEvent(const std::string& eventName, ValueDictionary* parameters) override;
  void GetIniUserId(UserIdListener listener) override;
  std::string AnonymousId() override { return "456"; }
};

}  // namespace CorvinaGames::SDK::Track
