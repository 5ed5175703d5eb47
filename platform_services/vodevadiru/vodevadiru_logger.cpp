/*
 * Puts the header before each message and passes it to the console at the chosen level; the flag
 * is checked first, so a logger that is off builds no line.
 */
#include "platform_services/vodevadiru/vodevadiru_logger.h"

#include <string>

#include "platform/core/console.h"

namespace VODevadiruSDK {
namespace {

std::string Line(std::string_view message) {
  std::string line(VODevadiruLogger::kHeader);
  line += message;
  return line;
}

}  // namespace

void VODevadiruLogger::Log(std::string_view message) {
  if (isDebug()) fv::platform::Console::Info(Line(message));
}
void VODevadiruLogger::LogWarning(std::string_view message) {
  if (isDebug()) fv::platform::Console::Warning(Line(message));
}
void VODevadiruLogger::LogError(std::string_view message) {
  if (isDebug()) fv::platform::Console::Error(Line(message));
}

}  // namespace VODevadiruSDK
