#pragma once
// The record every outside-service fake keeps of the calls it was given, one line per call
// ("<service>: <call>"), and, when the program switches printing on, the same line written
// as an info line "[outside] <service>: <call>".
//
// Keys and tokens (a developer key, an access token, a push token) never reach a line: the
// fakes write them as `Withheld(text)`, "<N chars withheld>", the form the Java call
// recorder uses, so neither a kept line nor a printed one holds them.
//
// Threads: every member from any thread (one lock per log).

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/containers/ordered_string_map.h"

namespace fv::services {

// Text to text, in the caller's order (the outside SDKs' "map of text to text").
using TextMap = OrderedStringMap<std::string>;

class OutsideLog {
 public:
  explicit OutsideLog(std::string service) : m_Service(std::move(service)) {}

  // Keeps "<service>: <call>" and prints it when printing is on.
  void Write(std::string_view call);
  std::vector<std::string> Lines() const;
  void Clear();

  // Process-wide: the program prints every fake's lines.
  static void SetPrinting(bool printing);

  // "<N chars withheld>", N counted in UTF-8 characters.
  static std::string Withheld(std::string_view secret);
  // `text` as a JSON string (quoted, escaped, invalid UTF-8 as U+FFFD).
  static std::string Quote(std::string_view text);
  // A text map as a JSON object of strings, in order.
  static std::string Json(const TextMap& map);

 private:
  const std::string m_Service;
  mutable std::mutex m_Lock;  // guards m_Lines
  std::vector<std::string> m_Lines;
};

}  // namespace fv::services
