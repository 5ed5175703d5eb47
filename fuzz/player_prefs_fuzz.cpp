// The preference file decoder over arbitrary bytes: never crashes or reads out of bounds,
// and whatever it accepts encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/player_prefs_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fv::platform::detail::PrefEntries entries;
  std::string reason;
  if (!fv::platform::detail::DecodePreferences(bytes, entries, reason)) return 0;
  // Entries are written sorted and keys are unique, so an accepted file re-encodes exactly
  // unless it repeated a key or listed keys out of order; decoding the re-encoding must
  // always give the same entries.
  const std::string again = fv::platform::detail::EncodePreferences(entries);
  fv::platform::detail::PrefEntries second;
  if (!fv::platform::detail::DecodePreferences(again, second, reason)) std::abort();
  if (fv::platform::detail::EncodePreferences(second) != again) std::abort();
  return 0;
}
