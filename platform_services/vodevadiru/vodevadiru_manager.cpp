/*
 * Passes outgoing requests from the manager to the Android bridge, and turns the named messages
 * that come back into calls on the manager's actions. `Instance()` puts both components on one
 * scene object. The handlers fetch the manager anew for each message, so they follow the one
 * currently held. Those that lead to an action log first, then look for the action, and only then
 * parse the text.
 */
#include "platform_services/vodevadiru/vodevadiru_manager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/engine_name.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform_services/common/facade_resets.h"
#include "platform_services/vodevadiru/vodevadiru_android.h"
#include "platform_services/vodevadiru/vodevadiru_logger.h"
#include "sdk_core/loom/loom_util.h"

namespace VODevadiruSDK {
namespace {

// The holder is a function static, so it exists before its first use whatever the start-up order,
// and the reset is registered once, along with it.
fv::platform::Ref<VODevadiruManager>& Held() {
  static fv::platform::Ref<VODevadiruManager> held;
  static const bool s_Reset = fv::services::FacadeResets::Register("VODevadiruManager", [] {
    VODevadiruManager::ResetForTests();
  });
  (void)s_Reset;
  return held;
}

// The size test must come first: `std::equal` takes no end for `b` and would read past a shorter
// one. The `unsigned char` parameters matter too, since `tolower` is undefined for negative
// values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool IsBlank(unsigned char c) { return std::isspace(c) != 0; }

// Returns a view into the caller's buffer, with no copy. Text that is all white space ends up
// empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

// --- VODevadiruManager ---

VODevadiruManager* VODevadiruManager::Instance() {
  fv::platform::Ref<VODevadiruManager>& held = Held();
  // The usual path: while the held manager lives, there is no search by name and its initialized
  // flag is left alone.
  if (VODevadiruManager* live = held.Get()) return live;
  fv::platform::SceneObject* object = fv::platform::SceneObject::Find(kObjectName);
  if (object == nullptr) {
    object = fv::platform::SceneObject::Create(std::string(kObjectName));
    fv::platform::SceneObject::DontDestroyOnLoad(object);
  }
  // An object of that name made elsewhere may lack either component.
  VODevadiruManager* manager = object->GetComponent<VODevadiruManager>();
  // The two components are checked separately, so a found object gains only what it lacks and
  // never a second copy.
  if (manager == nullptr) manager = object->AddComponent<VODevadiruManager>();
  if (object->GetComponent<VODevadiruMessage>() == nullptr) object->AddComponent<VODevadiruMessage>();
  // A newly held manager counts as not initialized, even one found with the flag set, until `Init`
  // runs through it.
  manager->m_IsInitialized = false;
  held = manager;
  fv::QNSDK::Util::LoomUtil::Initialize();
  return manager;
}

void VODevadiruManager::Init(bool isDebug) {
  // Set before the native call, so lines logged while that call runs already follow the new
  // setting.
  VODevadiruLogger::set_isDebug(isDebug);
  VODevadiruAndroid::Instance().init(isDebug);
  // Comes last: if the bridge throws, this line is not reached and a first `Init` leaves the flag
  // false.
  m_IsInitialized = true;
}

void VODevadiruManager::openWebView(Text language, Text playerId, Text playerName, Text playerInfo, Text deviceId,
                                    WorkLevel workLevel, Text archiveId) {
  VODevadiruAndroid::Instance().openWebView(std::make_shared<QNOpenWebViewParam>(
      std::move(language), std::move(playerId), std::move(playerName), std::move(playerInfo), std::move(deviceId),
      workLevel, std::move(archiveId)));
}

void VODevadiruManager::openWebView(const std::shared_ptr<QNOpenWebViewParam>& param) {
  VODevadiruAndroid::Instance().openWebView(param);
}

void VODevadiruManager::getNewMessage(const Text& playerId) { VODevadiruAndroid::Instance().getNewMessage(playerId); }

void VODevadiruManager::ResetForTests() {
  // Drops only the reference; the next `Instance()` searches for the object by name again.
  Held() = nullptr;
  VODevadiruLogger::set_isDebug(false);
  VODevadiruAndroid::ResetForTests();
}

// --- VODevadiruMessage ---

bool VODevadiruMessage::OnMessage(std::string_view method, std::string_view text) {
  if (method == "OnWebViewBeforeOpen") {
    OnWebViewBeforeOpen();
  } else if (method == "OnWebViewClosed") {
    OnWebViewClosed();
  } else if (method == "OnWebViewError") {
    OnWebViewError(text);
  } else if (method == "OnReceiveNewMessage") {
    OnReceiveNewMessage(text);
  } else if (method == "Xcode2EngineLog") {
    Xcode2EngineLog(text);
  } else if (method == "Xcode2EngineWarningLog") {
    Xcode2EngineWarningLog(text);
  } else if (method == "Xcode2EngineErrorLog") {
    Xcode2EngineErrorLog(text);
  } else {
    // Names not listed here go to the base class, and its answer is returned.
    return Component::OnMessage(method, text);
  }
  // True means the name was recognised, even when no action was set or the text could not be read.
  return true;
}

void VODevadiruMessage::OnWebViewBeforeOpen() {
  VODevadiruLogger::Log("OnWebViewBeforeOpen");
  // Works on a copy, so the action may reassign the manager's member while it runs.
  const auto action = VODevadiruManager::Instance()->onWebViewBeforeOpenAction;
  if (!action) {
    VODevadiruLogger::LogError("没有注册打开客服Action");
    return;
  }
  action();
}

void VODevadiruMessage::OnWebViewClosed() {
  VODevadiruLogger::Log("OnWebViewClosed");
  const auto action = VODevadiruManager::Instance()->onWebViewClosedAction;
  if (!action) {
    VODevadiruLogger::LogError("没有注册关闭客服Action");
    return;
  }
  action();
}

void VODevadiruMessage::OnWebViewError(std::string_view text) {
  VODevadiruLogger::Log("OnWebViewError(" + std::string(text) + ")");
  const auto action = VODevadiruManager::Instance()->onWebViewErrorAction;
  if (!action) {
    VODevadiruLogger::LogError("没有注册调用客服错误Action");
    return;
  }
  // Reached only with an action set, so a bad text is reported as a parsing error only when
  // someone is listening.
  const std::shared_ptr<VODevadiruError> error = ReadError(text);
  if (!error) {
    VODevadiruLogger::LogError(std::string(fv::platform::kEngineName) + "解析OnWebViewError信息出现异常");
    return;
  }
  VODevadiruLogger::LogError(std::string(fv::platform::kEngineName) + "解析:" + error->ToString());
  action(error);
}

void VODevadiruMessage::OnReceiveNewMessage(std::string_view text) {
  VODevadiruLogger::Log("OnReceiveNewMessage (" + std::string(text) + ")");
  const auto action = VODevadiruManager::Instance()->onReceiveNewMessageAction;
  if (!action) {
    VODevadiruLogger::LogError("没有注册接收客服新消息通知Action");
    return;
  }
  // For example, " TRUE " is trimmed, matches "true" and calls the action with true, whereas "1"
  // matches neither word and stops at the error line.
  const std::optional<bool> hasNew = ParseBool(text);
  if (!hasNew) {
    VODevadiruLogger::LogError("OnReceiveNewMessage int parse fail");
    return;
  }
  action(*hasNew);
}

void VODevadiruMessage::Xcode2EngineLog(std::string_view text) { VODevadiruLogger::Log(text); }
void VODevadiruMessage::Xcode2EngineWarningLog(std::string_view text) { VODevadiruLogger::LogWarning(text); }
void VODevadiruMessage::Xcode2EngineErrorLog(std::string_view text) { VODevadiruLogger::LogError(text); }

// An empty result differs from false: false is passed on to the action, while an empty one never
// reaches it.
std::optional<bool> VODevadiruMessage::ParseBool(std::string_view text) {
  const std::string_view word = Trim(text);
  if (EqualsIgnoringCase(word, "true")) return true;
  if (EqualsIgnoringCase(word, "false")) return false;
  return std::nullopt;
}

}  // namespace VODevadiruSDK
