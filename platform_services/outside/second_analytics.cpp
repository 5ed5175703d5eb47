/*
 * Stands in for an analytics service and an attribution SDK by logging their calls and keeping
 * just enough state to answer queries. Setters change their state under the object's lock, release
 * it, and then write the log line, which has a lock of its own. Attribution needs Init before
 * Start or Deliver, because Init supplies the receiver that callbacks are sent to. Callback text
 * becomes a value map through the JSON conversion at the top, which ParseCallback uses.
 */
#include "platform_services/outside/second_analytics.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/send_message.h"
#include "sdk_core/util/date_util.h"

namespace fv::services {
namespace {

using QNSDK::Plugin::DateTime;

// Converts one JSON value and calls itself for array elements and object members, so nesting of
// any depth carries over. Null falls to the default case and becomes an empty BoxedValue.
BoxedValue FromJson(const nlohmann::ordered_json& json) {
  switch (json.type()) {
    case nlohmann::ordered_json::value_t::boolean: return BoxedValue(json.get<bool>());
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned: {
      // The parser stores non-negative integers as unsigned, so this must come before the int64
      // read: 9223372036854775808 is one past INT64_MAX and becomes a double.
      if (json.is_number_unsigned() && json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return BoxedValue(json.get<double>());
      }
      const std::int64_t value = json.get<std::int64_t>();
      // The box's type depends on the size of the number: 5 is boxed as an int, 3000000000 as an
      // int64. Code that unboxes a number has to expect both.
      if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        return BoxedValue(static_cast<int>(value));
      }
      return BoxedValue(value);
    }
    // A number written with a fraction stays a double even when it is whole, so 1.0 does not
    // become an int.
    case nlohmann::ordered_json::value_t::number_float: return BoxedValue(json.get<double>());
    case nlohmann::ordered_json::value_t::string: return BoxedValue(json.get<std::string>());
    case nlohmann::ordered_json::value_t::array: {
      ValueList list;
      for (const auto& element : json) list.push_back(FromJson(element));
      return BoxedValue(std::move(list));
    }
    case nlohmann::ordered_json::value_t::object: {
      ValueDictionary map;
      for (auto it = json.begin(); it != json.end(); ++it) map.Set(it.key(), FromJson(it.value()));
      return BoxedValue(std::move(map));
    }
    default: return BoxedValue();
  }
}

// The suffix that names the instance in a log line. The default instance, given as empty text,
// adds nothing: Init for instance "b" is logged as Init(), instance "b", and for the default as
// Init().
std::string Instance(const std::string& instance) {
  return instance.empty() ? std::string() : ", instance " + OutsideLog::Quote(instance);
}

}  // namespace

std::optional<ValueDictionary> ValueDictionaryFromJson(std::string_view text) {
  // Keys in the text's order: the ordered parser keeps them.
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
  // With exceptions turned off, malformed text comes back as a discarded value. Valid JSON of
  // another kind, such as [1], is refused too, while {} gives an empty map rather than nullopt.
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  ValueDictionary map;
  for (auto it = json.begin(); it != json.end(); ++it) {
    map.Set(it.key(), FromJson(it.value()));
  }
  return map;
}

// --- FakeSecondAnalytics ---

void FakeSecondAnalytics::Write(std::string_view call, const std::string& instance) {
  m_Log.Write(std::string(call) + Instance(instance));
}

void FakeSecondAnalytics::Configure(const std::string& appId, const std::string& serverUrl, Mode mode,
                                    const std::string& instance) {
  // The mode is logged as its number, so Debug appears as 1.
  Write("Configure(" + OutsideLog::Quote(appId) + ", " + OutsideLog::Quote(serverUrl) + ", " +
            std::to_string(static_cast<int>(mode)) + ")",
        instance);
}

void FakeSecondAnalytics::Init(const std::string& instance) { Write("Init()", instance); }

void FakeSecondAnalytics::SetDistinctId(const std::string& id, const std::string& instance) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_DistinctId = id;
  }
  Write("SetDistinctId(" + OutsideLog::Quote(id) + ")", instance);
}

// The instance is ignored: one distinct id serves them all, and the last SetDistinctId wins
// whichever instance it named.
std::string FakeSecondAnalytics::DistinctId(const std::string&) {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_DistinctId;
}

void FakeSecondAnalytics::SetSuperProperties(const ValueDictionary& properties, const std::string& instance) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Merges into the stored properties; keys that are not in this call keep their values until
    // UnsetSuperProperty or ClearSuperProperties removes them.
    for (const auto& entry : properties) m_Super.Set(entry.key, entry.value);
  }
  Write("SetSuperProperties(" + properties.ToJson() + ")", instance);
}

ValueDictionary FakeSecondAnalytics::SuperProperties(const std::string&) {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Super;
}

void FakeSecondAnalytics::UnsetSuperProperty(const std::string& key, const std::string& instance) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Super.Remove(key);
  }
  Write("UnsetSuperProperty(" + OutsideLog::Quote(key) + ")", instance);
}

void FakeSecondAnalytics::ClearSuperProperties(const std::string& instance) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Super.Clear();
  }
  Write("ClearSuperProperties()", instance);
}

void FakeSecondAnalytics::UserSetOnce(const ValueDictionary& properties, const std::string& instance) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Add rather than Set, because the first value given for a key is the one to keep. The log
    // line below still shows everything passed in, including keys that were already set.
    for (const auto& entry : properties) m_UserOnce.Add(entry.key, entry.value);
  }
  Write("UserSetOnce(" + properties.ToJson() + ")", instance);
}

void FakeSecondAnalytics::Track(const std::string& eventName, const ValueDictionary& properties,
                                const std::string& instance) {
  Write("Track(" + OutsideLog::Quote(eventName) + ", " + properties.ToJson() + ")", instance);
}

void FakeSecondAnalytics::TrackFirst(const std::string& eventName, const ValueDictionary& properties,
                                     const std::string& instance) {
  // Repeats are not filtered here: a second call with the same name writes a second line.
  Write("TrackFirst(" + OutsideLog::Quote(eventName) + ", " + properties.ToJson() + ")", instance);
}

void FakeSecondAnalytics::TimeEvent(const std::string& eventName, const std::string& instance) {
  Write("TimeEvent(" + OutsideLog::Quote(eventName) + ")", instance);
}

void FakeSecondAnalytics::Login(const std::string& accountId, const std::string& instance) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_AccountId = accountId;
  }
  Write("Login(" + OutsideLog::Quote(accountId) + ")", instance);
}

void FakeSecondAnalytics::Logout(const std::string& instance) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_AccountId.clear();
  }
  Write("Logout()", instance);
}

void FakeSecondAnalytics::EnableAutoTrack(int kinds, const ValueDictionary& properties, const std::string& instance) {
  // The mask is logged as a decimal sum, so kAppStart with kAppInstall appears as 33.
  Write("EnableAutoTrack(" + std::to_string(kinds) + ", " + properties.ToJson() + ")", instance);
}

void FakeSecondAnalytics::EnableAttributionSharing(const std::string& instance) {
  Write("EnableAttributionSharing()", instance);
}

ValueDictionary FakeSecondAnalytics::PresetProperties(const std::string&) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Scripted presets replace the defaults below as a whole; the two are not merged.
  if (m_PresetSet) return m_Preset;
  // A healthy device's presets; the install time is a fixed reading, so every run matches.
  return ValueDictionary{{"#os", "Android"},
                         {"#os_version", "13"},
                         {"#device_model", "FernVale Simulated Device"},
                         {"#network_type", "WIFI"},
                         {"#zone_offset", 0.0},
                         {"#install_time", DateTime(2026, 1, 1, 0, 0, 0, 0, QNSDK::Plugin::DateTimeKind::Utc)}};
}

std::string FakeSecondAnalytics::LocalRegion() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Region;
}

void FakeSecondAnalytics::SetPresetProperties(ValueDictionary properties) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Preset = std::move(properties);
  // A separate flag, so that a test can script an empty map and get it back instead of the
  // defaults.
  m_PresetSet = true;
}

void FakeSecondAnalytics::SetLocalRegion(std::string region) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Region = std::move(region);
}

ValueDictionary FakeSecondAnalytics::UserProperties() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_UserOnce;
}

// --- FakeAttribution ---

void FakeAttribution::SetDebugLog(bool enabled) { m_Log.Write(std::string("SetDebugLog(") + (enabled ? "true" : "false") + ")"); }

void FakeAttribution::Init(const std::string& developerKey, const std::string& appId, const std::string& receiverObject) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Receiver = receiverObject;
    // Only the key's length in bytes is stored, and the log line below gets the withheld form, so
    // the key text stays out of both.
    m_KeyChars = developerKey.size();
  }
  m_Log.Write("Init(" + OutsideLog::Withheld(developerKey) + ", " + OutsideLog::Quote(appId) + ", " +
              OutsideLog::Quote(receiverObject) + ")");
}

void FakeAttribution::Start() {
  m_Log.Write("Start()");
  // In automatic mode the organic install is sent at once. Without an earlier Init there is no
  // receiver, so Deliver returns false and the call is only logged.
  if (m_Mode == platform::SimulationMode::Automatic) Deliver("onConversionDataSuccess", std::string(kOrganicInstall));
}

void FakeAttribution::SendEvent(const std::string& eventName, const TextMap& values) {
  m_Log.Write("SendEvent(" + OutsideLog::Quote(eventName) + ", " + OutsideLog::Json(values) + ")");
}

void FakeAttribution::Log(const std::string& method, const std::string& text) {
  m_Log.Write("Log(" + OutsideLog::Quote(method) + ", " + OutsideLog::Quote(text) + ")");
}

ValueDictionary FakeAttribution::ParseCallback(const std::string& text) {
  // Malformed text, a non-object and {} all give an empty map, so a caller cannot tell them apart;
  // ValueDictionaryFromJson does separate the first two from the last.
  return ValueDictionaryFromJson(text).value_or(ValueDictionary());
}

bool FakeAttribution::Deliver(std::string_view method, std::string text) {
  std::string receiver;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Copied under the lock so that the lock is not held during SendMessage.
    receiver = m_Receiver;
  }
  // True means the message was handed to SendMessage, not that an object received it.
  if (receiver.empty()) return false;
  platform::SendMessage(receiver, method, text);
  return true;
}

std::size_t FakeAttribution::developerKeyChars() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_KeyChars;
}

}  // namespace fv::services
