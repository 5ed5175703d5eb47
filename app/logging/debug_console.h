#pragma once
// The on-device debug console's settings that the shell writes: where it uploads its log.
// The console itself (its window and log view) is a development tool outside the shell;
// `XDebug::SetServiceEndpoint` finds an active one among the loaded scenes' objects.

#include <string>

#include "platform/core/component.h"

namespace fv {

class DebugConsole : public platform::Component {
 public:
  // The address the console posts its log to; empty until set.
  std::string logUploadUrl;
};

}  // namespace fv
