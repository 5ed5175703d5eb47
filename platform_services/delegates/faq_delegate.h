#pragma once
// The game's customer-service delegate: the hub's `faqDelegate`, the scripts' one way to the
// customer-service SDK. Each registration replaces the manager's action of its kind with a
// wrapper that posts the script callback, with what the SDK sent, to the main-thread
// dispatcher; the SDK's answers arrive as named messages on the main thread, so the
// callback runs inside the message's delivery.
//
//   delegate->Regiset_GetRequestUpdatesCallback([](bool hasNew) { ... });
//   delegate->InitSDK();             // isInit = the manager's IsInitialized
//   delegate->GetNewMessage("p-1");  // answered by "OnReceiveNewMessage" in a later frame
//
// `OpenFAQ` and `GetNewMessage` reach the SDK without an init check. An empty callback
// installs a wrapper whose call fails when its answer arrives; the dispatcher logs it.
// `getRequestUpdatesCallback` and `customFields` are the scripts' own: nothing native reads
// them.
//
// Threads: main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/hub/platform_delegates.h"
#include "platform/lua/lua_delegate.h"
#include "platform_services/vodevadiru/vodevadiru_records.h"

namespace fv::services {

class FAQDelegate : public IFAQDelegate {
 public:
  using ScriptAction = std::function<void()>;
  using ErrorCallback = std::function<void(std::shared_ptr<VODevadiruSDK::VODevadiruError>)>;
  using BoolCallback = std::function<void(bool)>;

  void InitSDK();
  void OpenFAQ(const std::shared_ptr<VODevadiruSDK::QNOpenWebViewParam>& param);
  void GetNewMessage(const VODevadiruSDK::Text& playerId);
  void Regiset_OpenUICallback(ScriptAction callback);
  void Regiset_CloseUICallback(ScriptAction callback);
  void Regiset_ErrorCallback(ErrorCallback callback);
  void Regiset_GetRequestUpdatesCallback(BoolCallback callback);
  void Regiset_GetRequestUpdatesCountCallback(const std::function<void(int)>&) {}

  const bool isDebug = false;  // nothing sets it: the SDK always starts with logging off
  bool isInit = false;
  platform::ACTION_BOOL getRequestUpdatesCallback;
  std::map<std::int64_t, std::string> customFields;
};

// The factory slot of the hub: a new delegate.
std::shared_ptr<IFAQDelegate> MakeFAQDelegate();
// Registers the customer-service delegate's factory in `factories` and its members, with
// the SDK's records, for scripts.
void InstallCustomerService(PlatformDelegateFactories& factories);

}  // namespace fv::services
