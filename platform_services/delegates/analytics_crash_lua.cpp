/*
 * Registers two delegates with Lua and converts property maps between script tables and
 * ValueDictionary. On the way in, Values and Texts build native maps, with FromScript choosing a
 * kind for each value; on the way out, Table and ToScript turn a dictionary into a map of
 * std::any. The bound lambdas convert around a single delegate call and keep no data. Maps are
 * handed back as copies, so editing a returned table does not change the delegate.
 */
#include "platform_services/delegates/analytics_crash_lua.h"

#include <any>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/delegates/firebase_delegate.h"
#include "platform_services/delegates/thinking_data_delegate.h"

namespace fv::services {
namespace {

using ScriptValues = std::optional<std::map<std::string, std::any>>;
using ScriptTexts = std::optional<std::map<std::string, std::string>>;

// std::any_cast matches the exact held type, so the order of these tests does not matter, and a
// type outside the four falls through to a null value. The key stays in the map with that null.
BoxedValue FromScript(const std::any& value) {
  if (const bool* b = std::any_cast<bool>(&value)) return BoxedValue(*b);
  if (const std::int64_t* i = std::any_cast<std::int64_t>(&value)) {
    // Integers take the narrowest kind that fits: 2147483647 becomes Int and 2147483648 becomes
    // Int64. The JSON digits are the same either way, but BoxedValue equality compares kinds, so
    // the choice shows there.
    if (*i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max()) return BoxedValue(static_cast<int>(*i));
    return BoxedValue(*i);
  }
  if (const double* d = std::any_cast<double>(&value)) return BoxedValue(*d);
  if (const std::string* s = std::any_cast<std::string>(&value)) return BoxedValue(*s);
  return BoxedValue();
}

ValueDictionary Values(const ScriptValues& table) {
  ValueDictionary map;
  if (!table) return map;
  // std::map iterates in key order and the dictionary keeps insertion order, so { b = 1, a = 2 }
  // is stored as a, then b.
  for (const auto& [key, value] : *table) map.Set(key, FromScript(value));
  return map;
}

TextMap Texts(const ScriptTexts& table) {
  TextMap map;
  if (!table) return map;
  for (const auto& [key, value] : *table) map.insert_or_assign(key, value);
  return map;
}

// Numbers widen to the two types FromScript knows, std::int64_t and double. An Int 7 put through
// ToScript and then FromScript is Int 7 again, while a Float comes back as a Double of the same
// value.
std::any ToScript(const BoxedValue& value) {
  using Kind = BoxedValue::Kind;
  switch (value.kind()) {
    case Kind::Null: return {};
    case Kind::Bool: return *value.boolValue();
    case Kind::Int: return static_cast<std::int64_t>(*value.intValue());
    case Kind::Int64: return *value.int64Value();
    case Kind::Float: return static_cast<double>(*value.floatValue());
    case Kind::Double: return *value.doubleValue();
    case Kind::Text: return *value.text();
    default: {
      // Decimals, date-times, lists and maps: their JSON form, a string unquoted.
      std::string json = value.ToJson();
      // Of the kinds that reach here only a date-time is written in quotes, so its 25 characters
      // of JSON become 23 of text, while the decimal -12.50 and the list [1,2] pass unchanged. The
      // size test keeps a lone quote from counting as both ends.
      if (json.size() >= 2 && json.front() == '"' && json.back() == '"') json = json.substr(1, json.size() - 2);
      return json;
    }
  }
}

// The result is sorted by key; the dictionary's own insertion order is lost.
std::map<std::string, std::any> Table(const ValueDictionary& map) {
  std::map<std::string, std::any> table;
  for (const auto& [key, value] : map) table[key] = ToScript(value);
  return table;
}

}  // namespace

void BindAnalyticsAndCrash(platform::LuaEnv& env) {
  using S = std::string;
  using T = ThinkingDataDelegate;
  // LogEvent, LogStartTime, LogAFEvent, LogFirstEvent and SetAllSuperPropertie treat a nil table
  // as an empty one. LogRegister, LogLoadingComplete and SetOnlineTimeParams pass a null pointer
  // for nil, so the delegate can tell the two apart.
  platform::LuaClass<T>(env, "ThinkingDataDelegate")
      .Base<platform::Component>()
      .Field("exceptThreshold", &T::exceptThreshold)
      .Method("GetDistinctId", [](T& d) { return d.GetDistinctId(); })
      .Method("SetDistinctId", [](T& d, const S& id) { d.SetDistinctId(id); })
      .Method("InitAdsProperty", [](T& d) { d.InitAdsProperty(); })
      .Method("InitSuperProperties", [](T& d) { d.InitSuperProperties(); })
      .Method("SetOnAttributeChangeLuaCallback",
              [](T& d, platform::ACTION_STRING callback) {
                if (!callback) return d.SetOnAttributeChangeLuaCallback(nullptr);
                d.SetOnAttributeChangeLuaCallback([callback](const S& text) { callback(text); });
              })
      .Method("GetAttributeData", [](T& d) { return d.GetAttributeData(); })
      .Method("GetIDFA", [](T& d) { return d.GetIDFA(); })
      .Method("GetIDFV", [](T& d) { return d.GetIDFV(); })
      .Method("GetUseIni", [](T& d) { return d.GetUseIni(); })
      .Method("GetAndroidId", [](T&) { return T::GetAndroidId(); })
      .Method("GetAndroidGaId", [](T& d) { return d.GetAndroidGaId(); })
      .Method("GetLocalRegion", [](T& d) { return d.GetLocalRegion(); })
      .Method("LogEvent", [](T& d, const S& name, const ScriptValues& p) { d.LogEvent(name, Values(p)); })
      .Method("LogStartTime",
              [](T& d, const S& name, const ScriptValues& p, bool appsfly) { d.LogStartTime(name, Values(p), appsfly); })
      .Method("LogAFEvent", [](T& d, const S& name, const ScriptTexts& p) { d.LogAFEvent(name, Texts(p)); })
      .Method("LogFirstEvent",
              [](T& d, const S& name, const ScriptValues& p, const S& checkID, bool appsfly) {
                d.LogFirstEvent(name, Values(p), checkID, appsfly);
              })
      .Method("LogLogin", [](T& d, const S& uid) { d.LogLogin(uid); })
      .Method("Logout", [](T& d) { d.Logout(); })
      .Method("TimeEvent", [](T& d, const S& name) { d.TimeEvent(name); })
      .Method("GetDeviceInfo", [](T& d) { return Table(d.GetDeviceInfo()); })
      .Method("SetExceptFrequency", [](T& d, float value) { d.SetExceptFrequency(value); })
      .Method("LogLoadingEvent", [](T& d, int step, int updateSize) { d.LogLoadingEvent(step, updateSize); })
      .Method("SetSuperPropertie", [](T& d, const S& key, const std::any& value) { d.SetSuperPropertie(key, FromScript(value)); })
      .Method("SetAllSuperPropertie", [](T& d, const ScriptValues& p) { d.SetAllSuperPropertie(Values(p)); })
      .Method("GetSuperProperties", [](T& d) { return Table(d.GetSuperProperties()); })
      .Method("UnsetSuperProperty", [](T& d, const S& key) { d.UnsetSuperProperty(key); })
      .Method("ClearSuperProperties", [](T& d) { d.ClearSuperProperties(); })
      .Method("LogRegister",
              [](T& d, const S& channel, const S& uid, const ScriptValues& p, bool appsfly) {
                const ValueDictionary map = Values(p);
                d.LogRegister(channel, uid, p ? &map : nullptr, appsfly);
              })
      .Method("LogLoadingComplete",
              [](T& d, bool success, const ScriptValues& p, bool appsfly) {
                const ValueDictionary map = Values(p);
                d.LogLoadingComplete(success, p ? &map : nullptr, appsfly);
              })
      .Method("SetOnlineTimeParams",
              [](T& d, const ScriptValues& p) {
                const ValueDictionary map = Values(p);
                // The dictionary dies when this lambda returns, so parameters meant to last must
                // be copied by the delegate during the call.
                d.SetOnlineTimeParams(p ? &map : nullptr);
              })
      .Method("onConversionDataSuccess", [](T& d, const S& text) { d.onConversionDataSuccess(text); })
      .Method("onConversionDataFail", [](T& d, const S& text) { d.onConversionDataFail(text); })
      .Method("onAppOpenAttribution", [](T& d, const S& text) { d.onAppOpenAttribution(text); })
      .Method("onAppOpenAttributionFailure", [](T& d, const S& text) { d.onAppOpenAttributionFailure(text); });

  using F = FirebaseDelegate;
  platform::LuaClass<F>(env, "FirebaseDelegate")
      .Base<platform::Component>()
      .Method("Log",
              [](F& d, const S& name, const StringStringDictionary* parameters) {
                // The conditional yields a temporary in both cases, so the delegate reads a copy,
                // and a null pointer becomes an empty dictionary.
                d.Log(name, parameters ? *parameters : StringStringDictionary());
              })
      .Method("LogEventInt", [](F& d, const S& name, int val) { d.LogEventInt(name, val); })
      .Method("LogEventString", [](F& d, const S& name, const S& val) { d.LogEventString(name, val); })
      .Method("LogInternal", [](F& d, const S& name, const S& val) { d.LogInternal(name, val); })
      .Method("GetAppInstanceId", [](F& d) { return d.GetAppInstanceId(); });
}

}  // namespace fv::services
