/*
 * Registers the customer-service types with a Lua environment, the SDK's records and manager first
 * and then the hub's delegate. Scripts hold the delegate as IFAQDelegate, so its bound members go
 * through Faq to reach the concrete class. Script functions are wrapped as std::function before
 * registration, with nil kept as an empty callback for the error, update and UI registrations.
 */
#include "platform_services/delegates/faq_lua.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/delegates/faq_delegate.h"
#include "platform_services/vodevadiru/vodevadiru_manager.h"

namespace fv::services {
namespace {

using VODevadiruSDK::QNOpenWebViewParam;
using VODevadiruSDK::Text;
using VODevadiruSDK::VODevadiruError;
using VODevadiruSDK::VODevadiruManager;
using VODevadiruSDK::WorkLevel;
using ParamPtr = std::shared_ptr<QNOpenWebViewParam>;
using ErrorPtr = std::shared_ptr<VODevadiruError>;

// The hub holds the delegate as its interface; every member here belongs to this delegate.
FAQDelegate& Faq(IFAQDelegate& d) {
  // The cast is checked at run time because the hub's slot could hold another implementation of
  // the interface. A mismatch throws before any member of the wrong type is touched.
  auto* faq = dynamic_cast<FAQDelegate*>(&d);
  if (!faq) throw std::invalid_argument("this FAQDelegate is not the customer-service delegate");
  return *faq;
}

// A nil function gives an empty callback: the wrapper's call fails and the dispatcher logs it.
FAQDelegate::ScriptAction Callback(const platform::ACTION& fn) {
  // Nil has to be turned into an empty function here. Wrapped in the lambda below it would give a
  // callback that looks set.
  if (!fn) return nullptr;
  return [fn] { fn(); };
}

// The names carry the VODevadiruSDK prefix, which puts these types under that table for scripts,
// while the delegate itself is bound under a plain name.
void BindRecords(platform::LuaEnv& env) {
  platform::LuaEnum<WorkLevel>(env, "VODevadiruSDK.WorkLevel")
      .Value("higher", WorkLevel::higher)
      .Value("high", WorkLevel::high)
      .Value("normal", WorkLevel::normal)
      .Value("low", WorkLevel::low)
      .Value("lower", WorkLevel::lower);
  // A script can build the record empty and fill in its fields, or pass all seven values in the
  // order language, playerId, playerName, playerInfo, deviceId, workLevel, archiveId. Both forms
  // return a shared pointer, the type OpenFAQ and openWebView take.
  platform::LuaClass<QNOpenWebViewParam>(env, "VODevadiruSDK.QNOpenWebViewParam")
      .Constructor([] { return std::make_shared<QNOpenWebViewParam>(); })
      .Constructor([](Text language, Text playerId, Text playerName, Text playerInfo, Text deviceId, WorkLevel workLevel,
                      Text archiveId) {
        // Six of the seven values are of the same Text type, so a changed order here would compile
        // and silently put values in the wrong fields.
        return std::make_shared<QNOpenWebViewParam>(std::move(language), std::move(playerId), std::move(playerName),
                                                    std::move(playerInfo), std::move(deviceId), workLevel,
                                                    std::move(archiveId));
      })
      .Field("language", &QNOpenWebViewParam::language)
      .Field("playerId", &QNOpenWebViewParam::playerId)
      .Field("playerName", &QNOpenWebViewParam::playerName)
      .Field("playerInfo", &QNOpenWebViewParam::playerInfo)
      .Field("deviceId", &QNOpenWebViewParam::deviceId)
      .Field("workLevel", &QNOpenWebViewParam::workLevel)
      .Field("archiveId", &QNOpenWebViewParam::archiveId);
  // The error callback hands scripts a shared pointer to this type, so a script that keeps the
  // error keeps the record alive.
  platform::LuaClass<VODevadiruError>(env, "VODevadiruSDK.VODevadiruError")
      .Constructor([](int code, const std::string& desc) { return std::make_shared<VODevadiruError>(code, desc); })
      .Field("code", &VODevadiruError::code)
      .Field("desc", &VODevadiruError::desc)
      .Method("ToString", [](const VODevadiruError& e) { return e.ToString(); });
  // Scripts can also use the manager directly, past the delegate. Init called this way does not
  // update the delegate's isInit, which only InitSDK and a script's own assignment change.
  platform::LuaClass<VODevadiruManager>(env, "VODevadiruSDK.VODevadiruManager")
      .Base<platform::Component>()
      .StaticProperty("Instance", [] { return VODevadiruManager::Instance(); })
      .StaticProperty("SdkVer", [] { return std::string(VODevadiruManager::SdkVer); })
      .Property("IsInitialized", [](const VODevadiruManager& m) { return m.IsInitialized(); })
      .Method("Init", [](VODevadiruManager& m, bool isDebug) { m.Init(isDebug); })
      .Method("openWebView", [](VODevadiruManager& m, const ParamPtr& param) { m.openWebView(param); })
      .Method("openWebView",
              [](VODevadiruManager& m, Text language, Text playerId, Text playerName, Text playerInfo, Text deviceId,
                 WorkLevel workLevel, Text archiveId) {
                // This form of openWebView takes the seven values apart and the one above takes a
                // finished record; the arguments given decide between them.
                m.openWebView(std::move(language), std::move(playerId), std::move(playerName), std::move(playerInfo),
                              std::move(deviceId), workLevel, std::move(archiveId));
              })
      .Method("getNewMessage", [](VODevadiruManager& m, const Text& playerId) { m.getNewMessage(playerId); });
}

}  // namespace

void BindCustomerService(platform::LuaEnv& env) {
  BindRecords(env);
  // Bound to the interface, the type in which the hub holds the delegate, but named FAQDelegate
  // for scripts.
  platform::LuaClass<IFAQDelegate>(env, "FAQDelegate")
      .Method("InitSDK", [](IFAQDelegate& d) { Faq(d).InitSDK(); })
      .Method("OpenFAQ", [](IFAQDelegate& d, const ParamPtr& param) { Faq(d).OpenFAQ(param); })
      .Method("GetNewMessage", [](IFAQDelegate& d, const Text& playerId) { Faq(d).GetNewMessage(playerId); })
      .Method("Regiset_OpenUICallback",
              [](IFAQDelegate& d, platform::ACTION fn) { Faq(d).Regiset_OpenUICallback(Callback(fn)); })
      .Method("Regiset_CloseUICallback",
              [](IFAQDelegate& d, platform::ACTION fn) { Faq(d).Regiset_CloseUICallback(Callback(fn)); })
      .Method("Regiset_ErrorCallback",
              [](IFAQDelegate& d, platform::Action<ErrorPtr> fn) {
                // Starts empty and stays so for nil, for the same reason as in Callback, which
                // fits only functions without arguments.
                FAQDelegate::ErrorCallback callback;
                if (fn) callback = [fn](ErrorPtr error) { fn(std::move(error)); };
                Faq(d).Regiset_ErrorCallback(std::move(callback));
              })
      .Method("Regiset_GetRequestUpdatesCallback",
              [](IFAQDelegate& d, platform::ACTION_BOOL fn) {
                FAQDelegate::BoolCallback callback;
                // The lambda holds its own copy of fn, so the callback stays usable after this
                // binding call has returned.
                if (fn) callback = [fn](bool hasNew) { fn(hasNew); };
                Faq(d).Regiset_GetRequestUpdatesCallback(std::move(callback));
              })
      .Method("Regiset_GetRequestUpdatesCountCallback",
              [](IFAQDelegate& d, platform::ACTION_INT fn) {
                Faq(d).Regiset_GetRequestUpdatesCountCallback([fn](int count) {
                  // Nil is tested at the time of the call here, so the function passed on is never
                  // empty, unlike in the other registrations.
                  if (fn) fn(count);
                });
              })
      .Property("isDebug", [](IFAQDelegate& d) { return Faq(d).isDebug; })
      .Property("isInit", [](IFAQDelegate& d) { return Faq(d).isInit; },
                [](IFAQDelegate& d, bool value) { Faq(d).isInit = value; })
      .Property("getRequestUpdatesCallback", [](IFAQDelegate& d) { return Faq(d).getRequestUpdatesCallback; },
                [](IFAQDelegate& d, platform::ACTION_BOOL fn) { Faq(d).getRequestUpdatesCallback = std::move(fn); })
      .Property("customFields", [](IFAQDelegate& d) { return Faq(d).customFields; },
                [](IFAQDelegate& d, std::map<std::int64_t, std::string> fields) {
                  // The setter replaces the whole map. The getter returns a copy, so a script that
                  // changes a fetched map must assign it back for the delegate to see the change.
                  Faq(d).customFields = std::move(fields);
                });
}

}  // namespace fv::services
