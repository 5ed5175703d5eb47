#pragma once
// The preference file's bytes (see player_prefs.h for the layout). Separate from the store
// so the decoder of untrusted bytes can be fuzzed on its own.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace fv::platform::detail {

using PrefValue = std::variant<int, float, std::string>;
using PrefEntries = std::map<std::string, PrefValue, std::less<>>;

std::string EncodePreferences(const PrefEntries& entries);
// Fills `entries` and returns true, or returns false with the reason ("checksum mismatch",
// "truncated entry"...). Every length is checked against the bytes that are left.
bool DecodePreferences(std::string_view bytes, PrefEntries& entries, std::string& reason);

}  // namespace fv::platform::detail
