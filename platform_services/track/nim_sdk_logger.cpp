/*
 * Gives the ad facade a console log that can be switched off, and a few text helpers. The public
 * log calls funnel into two file-local writers, one for a single message and one for a list of
 * parts, and both test the shared flag before they build any text. The toast helper also goes
 * through this log.
 */
#include "platform_services/track/nim_sdk_logger.h"

#include <cstddef>

#include "platform/core/console.h"
#include "platform/native/java_bridge.h"
#include "platform/native/simulated_sdks.h"

namespace com::nimbo::sdk {
namespace {

void Write(fv::platform::LogType type, std::string_view message) {
  if (!SDKLogger::logEnable()) return;
  fv::platform::Console::Write(type, std::string(SDKLogger::TAG) + std::string(message));
}

void WriteParts(fv::platform::LogType type, const std::vector<std::string>* parts) {
  // The null test comes first because the tests after it read through the pointer.
  if (parts == nullptr || parts->empty() || !SDKLogger::logEnable()) return;
  fv::platform::Console::Write(type, SDKLogger::BuildMsg(*parts));
}

}  // namespace

void SDKLogger::Log(std::string_view message) { Write(fv::platform::LogType::Log, message); }
void SDKLogger::LogWarning(std::string_view message) { Write(fv::platform::LogType::Warning, message); }
void SDKLogger::LogError(std::string_view message) { Write(fv::platform::LogType::Error, message); }
void SDKLogger::Log(const std::vector<std::string>* parts) { WriteParts(fv::platform::LogType::Log, parts); }
void SDKLogger::LogWarning(const std::vector<std::string>* parts) { WriteParts(fv::platform::LogType::Warning, parts); }
void SDKLogger::LogError(const std::vector<std::string>* parts) { WriteParts(fv::platform::LogType::Error, parts); }

std::string SDKLogger::BuildMsg(const std::vector<std::string>& parts) {
  std::string out(TAG);
  for (const std::string& part : parts) out += part;
  return out;
}

void NIMUtils::null2Empty(std::vector<std::optional<std::string>>& texts) {
  for (auto& text : texts) {
    // Afterwards every entry holds a value, so a caller may dereference each one without testing
    // it.
    if (!text || text->empty()) text = std::string();
  }
}

void NIMUtils::showToast(const std::string& message) {
  // The flag silences only this log line; the native toast below is called either way.
  SDKLogger::Log(message);
  fv::platform::JavaClass(fv::platform::SimulatedAdsSdk::kUtilsClass).CallStatic("showToast", {message});
}

std::string NIMUtils::ReadPemContent(const std::optional<std::string>& content) {
  if (!content || content->empty()) return "";
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass pushes one line, the last one without a newline to end it. A text that ends in a
  // newline therefore gives a final empty entry.
  while (true) {
    const std::size_t end = content->find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(content->substr(start));
      break;
    }
    lines.push_back(content->substr(start, end - start));
    start = end + 1;
  }
  // The loop pushes at least one entry, so `lines[0]` exists.
  if (lines.size() == 1) return lines[0];
  std::size_t count = 0;
  // `rfind` with position 0 can match only at the start, which makes it a "starts with" test. For
  // the lines "-----BEGIN", "AAA", "BBB", "-----END" the count is 2, so the walk below takes
  // entries 1 and 2 and gives "AAABBB".
  for (const std::string& line : lines) count += !line.empty() && line.rfind("---", 0) != 0;
  std::string out;
  // Taken from the second line on; a text without a header line has one body line fewer
  // left than it counts, and the walk ends at the last line.
  for (std::size_t i = 1; i < lines.size() && i <= count; ++i) out += lines[i];
  return out;
}

}  // namespace com::nimbo::sdk
