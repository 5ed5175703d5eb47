#pragma once
// The account SDK's results on iOS and in WebGL builds: named messages with one JSON text,
// sent to components on fixed scene objects and handled on the main thread, as the engine
// delivers named messages. The Android build never makes these objects.
//
//   VAZUzirMessageBridge::Init();   // "VAZUzirMessageBridge": account and share messages
//   WebGLAPIMessageBridge::Init();  // "VAZUzirWebGLMessageBridge": the web's account messages
//
// Each account message writes its info line through the SDK logger, reads the text as a
// `JsonMessage` (`RevokeJsonMessage` for revocations; an unreadable text is no message) and
// calls its target callback, when set, with the message's result or the code-0 or code-1
// error of its kind. A share message writes its line and, when `onShareResultCallback` is set,
// passes the platform, the state and the valid error; a share text that does not read as an
// object writes the error line "分享回调：json为空" and calls nothing.
//
// Threads: main thread.

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform_services/vazuzir/vazuzir_records.h"

namespace VAZUzir::SDK {

class VAZUzirMessageBridge : public fv::platform::Component {
 public:
  static constexpr std::string_view kObjectName = "VAZUzirMessageBridge";

  // Finds or makes (kept across scene changes, with a `QNAShareMessageBridge`) the object;
  // its bridge becomes `instance()`.
  static void Init();
  static VAZUzirMessageBridge* instance();

  bool OnMessage(std::string_view method, std::string_view text) override;

  // The forgotten instance (registered with FacadeResets).
  static void ResetForTests();
};

class WebGLAPIMessageBridge : public fv::platform::Component {
 public:
  static constexpr std::string_view kObjectName = "VAZUzirWebGLMessageBridge";

  static void Init();
  bool OnMessage(std::string_view method, std::string_view text) override;
};

class QNAShareMessageBridge : public fv::platform::Component {
 public:
  // Nothing in the game sets it.
  static inline std::function<void(LoginPlatform, ShareState, MaybeError)> onShareResultCallback;

  bool OnMessage(std::string_view method, std::string_view text) override;
};

}  // namespace VAZUzir::SDK
