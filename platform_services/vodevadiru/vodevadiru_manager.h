#pragma once
// The customer-service SDK facade: the manager on the kept scene object "VODevadiruManager",
// and the component beside it that receives the native SDK's named messages.
//
//   VODevadiruManager* m = VODevadiruManager::Instance();   // makes the object once
//   m->onReceiveNewMessageAction = [](bool hasNew) { ... };
//   m->Init(false);
//   m->getNewMessage("p-1");   // answered later by the message "OnReceiveNewMessage"
//
// The native SDK answers only by named messages, delivered on the main thread, so the four
// actions are read and written on the main thread only and need no lock. `openWebView` and
// `getNewMessage` do not check `IsInitialized`: they reach the SDK either way.
//
// Messages (`VODevadiruMessage`), every line through `VODevadiruLogger` (silent unless
// `Init(true)`):
//   "OnWebViewBeforeOpen", "OnWebViewClosed"   the matching action, or its error line
//   "OnWebViewError"(JSON)                      the action with the record read from the text;
//                                               no action set: its error line; no JSON object:
//                                               "<engine>解析OnWebViewError信息出现异常"
//   "OnReceiveNewMessage"(text)                 "True"/"False" in any case, white space
//                                               around allowed; anything else writes
//                                               "OnReceiveNewMessage int parse fail"
//   "Xcode2EngineLog", "...WarningLog", "...ErrorLog"   relayed at their level
//
// Threads: main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform_services/vodevadiru/vodevadiru_records.h"

namespace VODevadiruSDK {

class VODevadiruManager : public fv::platform::Component {
 public:
  static constexpr std::string_view SdkVer = "2.0.3";
  static constexpr std::string_view kObjectName = "VODevadiruManager";

  using ErrorAction = std::function<void(std::shared_ptr<VODevadiruError>)>;

  // The held manager while it lives; else the one on the object "VODevadiruManager" (made,
  // with the message component, and kept across scene changes when there is none), held
  // from now on with `IsInitialized` false, after making sure the SDK action queue exists.
  static VODevadiruManager* Instance();

  void Init(bool isDebug);
  void openWebView(Text language, Text playerId, Text playerName, Text playerInfo, Text deviceId, WorkLevel workLevel,
                   Text archiveId);
  void openWebView(const std::shared_ptr<QNOpenWebViewParam>& param);
  void getNewMessage(const Text& playerId);

  bool IsInitialized() const { return m_IsInitialized; }

  std::function<void()> onWebViewBeforeOpenAction;
  std::function<void()> onWebViewClosedAction;
  ErrorAction onWebViewErrorAction;
  std::function<void(bool)> onReceiveNewMessageAction;

  // The facade as a fresh process has it (registered with FacadeResets).
  static void ResetForTests();

 private:
  bool m_IsInitialized = false;
};

class VODevadiruMessage : public fv::platform::Component {
 public:
  bool OnMessage(std::string_view method, std::string_view text) override;

  void OnWebViewBeforeOpen();
  void OnWebViewClosed();
  void OnWebViewError(std::string_view text);
  void OnReceiveNewMessage(std::string_view text);
  void Xcode2EngineLog(std::string_view text);
  void Xcode2EngineWarningLog(std::string_view text);
  void Xcode2EngineErrorLog(std::string_view text);

  // "True"/"False" in any case with white space around; nullopt for anything else.
  static std::optional<bool> ParseBool(std::string_view text);
};

}  // namespace VODevadiruSDK
