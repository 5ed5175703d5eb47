// The key-value listing and configuration readers over arbitrary bytes (a server's reply):
// they never crash or read out of bounds, and reading the same bytes twice gives the same
// record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/config/config_manager.h"
#include "platform/core/console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fv::platform::Console::SetEcho(false);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)fv::ConfigManager::Deserializes(bytes, "qvo", "18.1.0", "p1");
  const auto first = fv::ConfigManager::Deserialize(bytes);
  const auto second = fv::ConfigManager::Deserialize(bytes);
  if (first.has_value() != second.has_value()) std::abort();
  if (first && (first->parameters != second->parameters || first->switchers != second->switchers)) std::abort();
  return 0;
}
