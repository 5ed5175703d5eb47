/*
 * Sends share requests to VAZUzirSDK for one fixed platform and turns each outcome into a short
 * text for the script. Both share calls wrap the script callback in `Mapping`, which gets the text
 * from `ResultText` and posts it to the main thread. The wrapper holds the callback and not the
 * delegate, so a result may arrive after the delegate is gone.
 */
#include "platform_services/delegates/qna_delegate.h"

#include <optional>
#include <utility>

#include "platform/core/console.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform_services/delegates/qna_lua.h"

namespace fv::services {
namespace {

using VAZUzir::SDK::LoginPlatform;
using VAZUzir::SDK::MaybeError;
using VAZUzir::SDK::ShareState;
using VAZUzir::SDK::VAZUzirSDK;

constexpr LoginPlatform kPlatform = LoginPlatform::Facebook;

// Made once, shared by every delegate.
const VAZUzir::SDK::FlagCallback& InitCallback() {
  // The error alone decides between the two log lines; the flag is ignored. With no captures, the
  // callback depends on no delegate.
  static const VAZUzir::SDK::FlagCallback callback = [](bool, const MaybeError& error) {
    if (error) {
      platform::Console::Error("QNADelegate Init:Initialized: Failed" + error->ErrorMsg);
    } else {
      platform::Console::Info("QNADelegate Init:Initialized: Success");
    }
  };
  return callback;
}

// The text is made on the thread that reports the result, so only a string and the callback cross
// to the main thread. An empty callback drops the result before anything is posted. A share that
// reports start and then complete calls the script once, with "complete".
VAZUzir::SDK::ShareResultCallback Mapping(QNADelegate::ScriptCallback cb) {
  return [cb = std::move(cb)](LoginPlatform, ShareState state, const MaybeError& error) {
    if (!cb) return;
    std::optional<std::string> text = QNADelegate::ResultText(state, error);
    if (!text) return;
    platform::MainThreadDispatcher::Post([cb, text = std::move(*text)] { cb(text); });
  };
}

}  // namespace

void QNADelegate::Awake() { VAZUzirSDK::Init(false, InitCallback()); }

bool QNADelegate::CanShareMessage() { return VAZUzirSDK::CanShareMessage(kPlatform); }

void QNADelegate::Share(const std::string& content, const std::string& url, ScriptCallback cb) {
  VAZUzirSDK::Share(kPlatform, content, url, Mapping(std::move(cb)));
}

void QNADelegate::ShareMessage(const std::string& url, ScriptCallback cb) {
  VAZUzirSDK::ShareMessage(kPlatform, url, Mapping(std::move(cb)));
}

// `start` is no outcome and gives nullopt, which `Mapping` takes as nothing to report. An error
// state without details still gives "error:", so scripts should match the prefix and not the whole
// text.
std::optional<std::string> QNADelegate::ResultText(ShareState state, const MaybeError& error) {
  switch (state) {
    case ShareState::complete: return "complete";
    case ShareState::cancel: return "cancel";
    case ShareState::error: return "error:" + (error ? error->ToString() : std::string());
    case ShareState::start: break;
  }
  return std::nullopt;
}

DelegateHandle<IQNADelegate> AddQNADelegate(platform::SceneObject& root) {
  auto* delegate = root.AddComponent<QNADelegate>();
  return DelegateHandle<IQNADelegate>(delegate, delegate);
}

// Stores the factory without calling it; `Awake`, and with it the SDK's initialisation, waits
// until the slot adds the component to a root.
void InstallAccount(PlatformDelegateFactories& factories) {
  factories.qnaDelegate = &AddQNADelegate;
  platform::LuaBindings::Add("account", &BindAccount);
}

}  // namespace fv::services
