/*
 * Turns the facade's calls into Java calls on one native engine object, fetched on first use and
 * cached in the instance. The operations reach it through `Sdk()`, so whichever comes first fills
 * the cache.
 */
#include "platform_services/vodevadiru/vodevadiru_android.h"

#include "platform/native/simulated_sdks.h"
#include "platform_services/common/facade_resets.h"
#include "platform_services/vodevadiru/vodevadiru_logger.h"

namespace VODevadiruSDK {
namespace {

using fv::platform::JavaClass;
using fv::platform::JavaObject;
using fv::platform::JavaValue;
using Native = fv::platform::SimulatedCustomerService;  // the native SDK's Java names

// An unset text becomes a default `JavaValue` and not an empty string, so absent and empty stay
// apart.
JavaValue TextValue(const Text& text) { return text ? JavaValue(*text) : JavaValue(); }

}  // namespace

VODevadiruAndroid& VODevadiruAndroid::Instance() {
  static VODevadiruAndroid instance;
  static const bool s_Reset = fv::services::FacadeResets::Register("VODevadiruAndroid", [] { ResetForTests(); });
  (void)s_Reset;
  return instance;
}

JavaObject& VODevadiruAndroid::Sdk() {
  // `getInstance` is evaluated before the emplace, so a call that throws leaves the cache empty
  // and the next use tries again.
  if (!m_Sdk) m_Sdk.emplace(JavaClass(Native::kEngineClass).CallStatic("getInstance"));
  return *m_Sdk;
}

void VODevadiruAndroid::init(bool isDebug) {
  const JavaValue activity = JavaClass(fv::platform::kPlayerClass).GetStatic("currentActivity");
  Sdk().Call("init", {activity, isDebug});
}

void VODevadiruAndroid::openWebView(const std::shared_ptr<QNOpenWebViewParam>& param) {
  if (!param) {
    VODevadiruLogger::LogError("openWebView param null");
    return;
  }
  // A new parameter object for each call, so no field set for an earlier page can carry over.
  const JavaObject input = JavaObject::New(Native::kParamClass);
  input.Set("language", TextValue(param->language));
  input.Set("playerId", TextValue(param->playerId));
  input.Set("playerName", TextValue(param->playerName));
  input.Set("playerInfo", TextValue(param->playerInfo));
  input.Set("deviceId", TextValue(param->deviceId));
  input.Set("workLevel", static_cast<int>(param->workLevel));
  input.Set("archiveId", TextValue(param->archiveId));
  Sdk().Call("openWebView", {input.AsValue()});
}

void VODevadiruAndroid::getNewMessage(const Text& playerId) { Sdk().Call("getNewMessage", {TextValue(playerId)}); }

void VODevadiruAndroid::ResetForTests() {
  // The one instance lives for the process; only what it cached goes.
  Instance().m_Sdk.reset();
}

}  // namespace VODevadiruSDK
