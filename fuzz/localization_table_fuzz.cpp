// The localization table parser and the placeholder parser over arbitrary bytes: they never
// crash or read out of bounds, every parsed pair is a well-formed line, and filling no
// placeholders never makes a text longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "app/localization/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto pairs = fv::Localization::ParseTable(bytes);
  std::set<std::string> keys;
  for (const auto& [key, value] : pairs) {
    if (key.empty() || value.empty()) std::abort();
    if (key.find_first_of("=\n") != std::string::npos) std::abort();
    if (value.find('\n') != std::string::npos || value.front() == '=') std::abort();
    if (!keys.insert(key).second) std::abort();
  }
  const fv::DefaultParamParser parser;
  if (parser.Parse(bytes, {}).size() > bytes.size()) std::abort();
  return 0;
}
