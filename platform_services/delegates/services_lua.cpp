/*
 * Exposes the analytics delegate to Lua as thin forwarding lambdas. The work lies in the parameter
 * tables: a script's table or nil becomes an optional EventParameters, which goes on either as a
 * value or as a pointer that is null for nil.
 */
#include "platform_services/delegates/services_lua.h"

#include <map>
#include <optional>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/delegates/qn_delegate.h"

namespace fv::services {
namespace {

// A script's table of texts (nil for none), in key order: a Lua table keeps no order of its own.
using ScriptMap = std::optional<std::map<std::string, std::string>>;

// Nil and an empty table stay distinct: nil gives nullopt, while {} gives a set but empty
// EventParameters.
std::optional<EventParameters> Parameters(const ScriptMap& map) {
  if (!map) return std::nullopt;
  EventParameters parameters;
  for (const auto& [key, value] : *map) parameters[key] = value;
  return parameters;
}

// The result points into the argument, so the optional must be a named local that outlives the
// call using the pointer.
const EventParameters* Pointer(const std::optional<EventParameters>& parameters) {
  return parameters ? &*parameters : nullptr;
}

}  // namespace

void BindPlatformServices(platform::LuaEnv& env) {
  using S = std::string;
  platform::LuaClass<QnDelegate>(env, "QnDelegate")
      .Base<platform::Component>()
      .Property("exceptThreshold", &QnDelegate::exceptThreshold, &QnDelegate::set_exceptThreshold)
      .Method("SetExceptFrequency", [](QnDelegate& d, float value) { d.SetExceptFrequency(value); })
      .Method("LogEvent",
              [](QnDelegate& d, const S& name, const ScriptMap& parameters, bool appsfly) {
                // Here the distinction is dropped: LogEvent gets an empty set of parameters both
                // for nil and for {}.
                d.LogEvent(name, Parameters(parameters).value_or(EventParameters()), appsfly);
              })
      .Method("LogLoadingEvent", [](QnDelegate& d, int step, int updateSize) { d.LogLoadingEvent(step, updateSize); })
      .Method("LogLogin",
              [](QnDelegate& d, const S& channel, const S& uid, const S& way, int intime, int outtime, const ScriptMap& parameters,
                 const S& toplevelid, const S& userlevel, int coinnum, int diamondnum, int starnum, bool appsfly) {
                // Held in a local because Pointer(map) refers into it; it dies when this lambda
                // returns.
                const auto map = Parameters(parameters);
                d.LogLogin(channel, uid, way, intime, outtime, Pointer(map), toplevelid, userlevel, coinnum, diamondnum, starnum,
                           appsfly);
              })
      .Method("LogRegister",
              [](QnDelegate& d, const S& channel, const S& uid, const ScriptMap& parameters, bool appsfly) {
                const auto map = Parameters(parameters);
                d.LogRegister(channel, uid, Pointer(map), appsfly);
              })
      .Method("LogLoadingComplete",
              [](QnDelegate& d, bool success, const ScriptMap& parameters, bool appsfly) {
                const auto map = Parameters(parameters);
                d.LogLoadingComplete(success, Pointer(map), appsfly);
              })
      .Method("Logtest", [](QnDelegate& d) { d.Logtest(); })
      .Method("SetOnAttributeChangeLuaCallback",
              [](QnDelegate& d, platform::ACTION_STRING callback) {
                // Nil clears the callback. Without this branch the delegate would hold a non-empty
                // wrapper around nothing and could not tell that no callback is set.
                if (!callback) return d.SetOnAttributeChangeLuaCallback(nullptr);
                d.SetOnAttributeChangeLuaCallback([callback](const std::string& json) { callback(json); });
              })
      .Method("onAttributionChanged", [](QnDelegate& d, const S& json) { d.onAttributionChanged(json); })
      .Method("GetAttributeData", [](QnDelegate& d) { return d.GetAttributeData(); })
      .Method("GetDeviceInfo", [](QnDelegate&) { return QnDelegate::GetDeviceInfo(); });
}

}  // namespace fv::services
