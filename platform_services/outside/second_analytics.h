#pragma once
// The second analytics service and the attribution SDK, outside SDKs the second analytics
// delegate stands on, told by kind: what the delegate calls, with a recording fake of each.
//
// Every analytics call names the SDK instance it is for; the delegate passes the empty text,
// which selects the default instance. The attribution SDK delivers its four conversion
// callbacks ("onConversionDataSuccess", "onConversionDataFail", "onAppOpenAttribution",
// "onAppOpenAttributionFailure", each with one text) as named messages to the receiver
// object given to `Init`, so they run on the main thread in the next frame.
//
// Fakes: automatic (the program's healthy services: the attribution SDK answers `Start`
// with an organic install) or scripted (the test sends each conversion). Their lines
// (outside_log.h) withhold the attribution developer key.
//
// Threads: the delegates call on the main thread; the fakes guard their state, so tests may
// read them from any thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/native/simulated_sdks.h"
#include "platform_services/common/value_dictionary.h"
#include "platform_services/outside/outside_log.h"

namespace fv::services {

class SecondAnalyticsSdk {
 public:
  enum class Mode { Normal = 0, Debug = 1, DebugOnly = 2 };
  // Automatic tracking kinds (a mask).
  static constexpr int kAppStart = 1;
  static constexpr int kAppEnd = 2;
  static constexpr int kAppInstall = 32;

  virtual ~SecondAnalyticsSdk() = default;
  virtual void Configure(const std::string& appId, const std::string& serverUrl, Mode mode,
                         const std::string& instance) = 0;
  virtual void Init(const std::string& instance) = 0;
  virtual void SetDistinctId(const std::string& id, const std::string& instance) = 0;
  virtual std::string DistinctId(const std::string& instance) = 0;
  virtual void SetSuperProperties(const ValueDictionary& properties, const std::string& instance) = 0;
  virtual ValueDictionary SuperProperties(const std::string& instance) = 0;
  virtual void UnsetSuperProperty(const std::string& key, const std::string& instance) = 0;
  virtual void ClearSuperProperties(const std::string& instance) = 0;
  virtual void UserSetOnce(const ValueDictionary& properties, const std::string& instance) = 0;
  virtual void Track(const std::string& eventName, const ValueDictionary& properties, const std::string& instance) = 0;
  // A first-time event: the service keeps only the first of each name per device.
  virtual void TrackFirst(const std::string& eventName, const ValueDictionary& properties,
                          const std::string& instance) = 0;
  virtual void TimeEvent(const std::string& eventName, const std::string& instance) = 0;
  virtual void Login(const std::string& accountId, const std::string& instance) = 0;
  virtual void Logout(const std::string& instance) = 0;
  virtual void EnableAutoTrack(int kinds, const ValueDictionary& properties, const std::string& instance) = 0;
  // Data sharing with the attribution SDK.
  virtual void EnableAttributionSharing(const std::string& instance) = 0;
  virtual ValueDictionary PresetProperties(const std::string& instance) = 0;
  virtual std::string LocalRegion() = 0;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void SetDebugLog(bool enabled) = 0;
  // `developerKey` is a secret; `receiverObject` names the scene object the conversion
  // callbacks are sent to.
  virtual void Init(const std::string& developerKey, const std::string& appId, const std::string& receiverObject) = 0;
  virtual void Start() = 0;
  virtual void SendEvent(const std::string& eventName, const TextMap& values) = 0;
  virtual void Log(const std::string& method, const std::string& text) = 0;
  // A callback text as a map; text that is no JSON object gives an empty map.
  virtual ValueDictionary ParseCallback(const std::string& text) = 0;
};

class FakeSecondAnalytics : public SecondAnalyticsSdk {
 public:
  FakeSecondAnalytics() : m_Log("second-analytics") {}

  void Configure(const std::string& appId, const std::string& serverUrl, Mode mode, const std::string& instance) override;
  void Init(const std::string& instance) override;
  void SetDistinctId(const std::string& id, const std::string& instance) override;
  std::string DistinctId(const std::string& instance) override;
  void SetSuperProperties(const ValueDictionary& properties, const std::string& instance) override;
  ValueDictionary SuperProperties(const std::string& instance) override;
  void UnsetSuperProperty(const std::string& key, const std::string& instance) override;
  void ClearSuperProperties(const std::string& instance) override;
  void UserSetOnce(const ValueDictionary& properties, const std::string& instance) override;
  void Track(const std::string& eventName, const ValueDictionary& properties, const std::string& instance) override;
  void TrackFirst(const std::string& eventName, const ValueDictionary& properties, const std::string& instance) override;
  void TimeEvent(const std::string& eventName, const std::string& instance) override;
  void Login(const std::string& accountId, const std::string& instance) override;
  void Logout(const std::string& instance) override;
  void EnableAutoTrack(int kinds, const ValueDictionary& properties, const std::string& instance) override;
  void EnableAttributionSharing(const std::string& instance) override;
  ValueDictionary PresetProperties(const std::string& instance) override;
  std::string LocalRegion() override;

  // Scripted answers.
  void SetPresetProperties(ValueDictionary properties);
  void SetLocalRegion(std::string region);

  // What the service was sent: one line per call, "Track(\"loading\", {...})" and so on.
  std::vector<std::string> Lines() const { return m_Log.Lines(); }
  // The properties user-set once, by key, first value kept.
  ValueDictionary UserProperties() const;

 private:
  void Write(std::string_view call, const std::string& instance);

  OutsideLog m_Log;
  mutable std::mutex m_Lock;  // guards the fields below
  std::string m_DistinctId = "sim-distinct-0001";
  std::string m_AccountId;
  ValueDictionary m_Super;
  ValueDictionary m_UserOnce;
  ValueDictionary m_Preset;
  bool m_PresetSet = false;
  std::string m_Region = "US";
};

class FakeAttribution : public AttributionSdk {
 public:
  explicit FakeAttribution(platform::SimulationMode mode) : m_Mode(mode), m_Log("attribution") {}

  // The conversion data an automatic `Start` sends.
  static constexpr std::string_view kOrganicInstall = R"({"af_status":"Organic","is_first_launch":true})";

  void SetDebugLog(bool enabled) override;
  void Init(const std::string& developerKey, const std::string& appId, const std::string& receiverObject) override;
  void Start() override;
  void SendEvent(const std::string& eventName, const TextMap& values) override;
  void Log(const std::string& method, const std::string& text) override;
  ValueDictionary ParseCallback(const std::string& text) override;

  // Scripted: sends the conversion callback `method` with `text` to the receiver object as a
  // named message (delivered in the next frame). False before `Init`.
  bool Deliver(std::string_view method, std::string text);

  std::vector<std::string> Lines() const { return m_Log.Lines(); }
  std::size_t developerKeyChars() const;

 private:
  const platform::SimulationMode m_Mode;
  OutsideLog m_Log;
  mutable std::mutex m_Lock;  // guards the fields below
  std::string m_Receiver;
  std::size_t m_KeyChars = 0;  // the key itself is not kept
};

// A JSON text as a value map, numbers kept exact (integers as int64, others as double);
// nullopt unless the text is a JSON object.
std::optional<ValueDictionary> ValueDictionaryFromJson(std::string_view text);

}  // namespace fv::services
