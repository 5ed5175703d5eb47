/*
 * Keeps one line per call in each log and, while the process-wide switch is on, also sends the
 * line to the console. The static helpers turn arguments into text before a caller passes the
 * finished call to Write.
 */
#include "platform_services/outside/outside_log.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"

namespace fv::services {
namespace {

std::atomic<bool> g_Printing{false};
// Lines of every fake come out in the order they were written.
std::mutex g_PrintLock;

}  // namespace

void OutsideLog::Write(std::string_view call) {
  std::string line = m_Service + ": " + std::string(call);
  {
    // The guard ends before printing, so a slow console does not hold up readers of this log.
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Lines.push_back(line);
  }
  if (g_Printing.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> guard(g_PrintLock);
    platform::Console::Info("[outside] " + line);
  }
}

std::vector<std::string> OutsideLog::Lines() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Lines;
}

void OutsideLog::Clear() {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Lines.clear();
}

void OutsideLog::SetPrinting(bool printing) { g_Printing.store(printing, std::memory_order_release); }

std::string OutsideLog::Withheld(std::string_view secret) {
  std::size_t count = 0;
  for (unsigned char c : secret) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped: "é" is C3 A9 and
    // counts as 1.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return "<" + std::to_string(count) + " chars withheld>";
}

std::string OutsideLog::Quote(std::string_view text) {
  // With the replace handler, invalid UTF-8 does not make dump throw.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string OutsideLog::Json(const TextMap& map) {
  // The ordered type keeps insertion order; plain nlohmann::json would sort the keys.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : map) object[key] = value;
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace fv::services
