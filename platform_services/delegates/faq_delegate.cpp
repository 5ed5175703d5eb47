/*
 * Forwards the customer-service calls to the single VODevadiruManager and installs script
 * callbacks as that manager's actions. The delegate keeps no callback list of its own: a
 * registration overwrites the manager's action, so the latest one wins, even between two
 * delegates. InstallCustomerService makes both the delegate and its script bindings available.
 */
#include "platform_services/delegates/faq_delegate.h"

#include <utility>

#include "platform/core/main_thread_dispatcher.h"
#include "platform/lua/lua_env.h"
#include "platform_services/delegates/faq_lua.h"
#include "platform_services/vodevadiru/vodevadiru_manager.h"

namespace fv::services {
namespace {

using VODevadiruSDK::VODevadiruError;
using VODevadiruSDK::VODevadiruManager;

// The posted function takes its own copy of the callback, so the installed action can fire again
// and does not depend on the delegate's lifetime.
std::function<void()> Reposting(FAQDelegate::ScriptAction callback) {
  return [callback = std::move(callback)] { platform::MainThreadDispatcher::Post([callback] { callback(); }); };
}

}  // namespace

void FAQDelegate::InitSDK() {
  VODevadiruManager* manager = VODevadiruManager::Instance();
  manager->Init(isDebug);
  // Read after Init and kept as a snapshot: a later change in the manager does not reach isInit
  // until InitSDK runs again.
  isInit = manager->IsInitialized();
}

void FAQDelegate::OpenFAQ(const std::shared_ptr<VODevadiruSDK::QNOpenWebViewParam>& param) {
  VODevadiruManager::Instance()->openWebView(param);
}

void FAQDelegate::GetNewMessage(const VODevadiruSDK::Text& playerId) {
  VODevadiruManager::Instance()->getNewMessage(playerId);
}

void FAQDelegate::Regiset_OpenUICallback(ScriptAction callback) {
  VODevadiruManager::Instance()->onWebViewBeforeOpenAction = Reposting(std::move(callback));
}

void FAQDelegate::Regiset_CloseUICallback(ScriptAction callback) {
  VODevadiruManager::Instance()->onWebViewClosedAction = Reposting(std::move(callback));
}

void FAQDelegate::Regiset_ErrorCallback(ErrorCallback callback) {
  VODevadiruManager::Instance()->onWebViewErrorAction =
      [callback = std::move(callback)](std::shared_ptr<VODevadiruError> error) {
        // The posted function shares ownership of the error, which keeps the record alive until
        // the callback has run.
        platform::MainThreadDispatcher::Post([callback, error = std::move(error)] { callback(error); });
      };
}

void FAQDelegate::Regiset_GetRequestUpdatesCallback(BoolCallback callback) {
  VODevadiruManager::Instance()->onReceiveNewMessageAction = [callback = std::move(callback)](bool hasNew) {
    platform::MainThreadDispatcher::Post([callback, hasNew] { callback(hasNew); });
  };
}

std::shared_ptr<IFAQDelegate> MakeFAQDelegate() { return std::make_shared<FAQDelegate>(); }

void InstallCustomerService(PlatformDelegateFactories& factories) {
  factories.faqDelegate = &MakeFAQDelegate;
  // Bindings reach only Lua environments made afterwards, so this must run before the scripts'
  // environment is created.
  platform::LuaBindings::Add("customer_service", &BindCustomerService);
}

}  // namespace fv::services
