#pragma once
// The game's account delegate: a component on the engine root (the hub's `qnaDelegate`)
// that starts the account SDK when it wakes and lets the scripts share to the social
// network (`LoginPlatform::Facebook`) with a text result.
//
//   delegate->Share("content", "https://...", [](const std::string& result) { ... });
//
// Result texts: "complete", "cancel", "error:" followed by the error's JSON text ("error:"
// alone without one); a started share hands on nothing. The SDK gives the result on the main
// thread in its action queue's step; the delegate re-posts it through the main-thread
// dispatcher, which runs it there at once.
//
// Every delegate starts the SDK with the one shared init callback, which only writes the
// outcome to the console: "QNADelegate Init:Initialized: Failed" and the error's message, or
// "QNADelegate Init:Initialized: Success".
//
// Threads: main thread.

#include <functional>
#include <string>

#include "app/hub/platform_delegates.h"
#include "platform/core/component.h"
#include "platform_services/vazuzir/vazuzir_sdk.h"

namespace fv::services {

class QNADelegate : public platform::Component, public IQNADelegate {
 public:
  using ScriptCallback = std::function<void(const std::string& result)>;

  void Awake() override;

  bool CanShareMessage();
  void Share(const std::string& content, const std::string& url, ScriptCallback cb);
  void ShareMessage(const std::string& url, ScriptCallback cb);

  // The text a share result hands to the script; nullopt for none (`start`).
  static std::optional<std::string> ResultText(VAZUzir::SDK::ShareState state, const VAZUzir::SDK::MaybeError& error);
};

// The registered factory's slot: adds a QNADelegate to the root.
DelegateHandle<IQNADelegate> AddQNADelegate(platform::SceneObject& root);
// Registers the account delegate's factory in `factories` and its members for scripts.
void InstallAccount(PlatformDelegateFactories& factories);

}  // namespace fv::services
