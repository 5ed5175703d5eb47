#pragma once
// Base64 (RFC 4648: the standard alphabet with "+" and "/", "=" padding).
//
// Reading is strict: a character outside the alphabet, "=" anywhere but in the last two
// places of the last group of four, or a letter after "=" fails the whole text. Where the
// readers of this code base differ, `Base64Rules` says so: configuration records skip white
// space and want whole groups; the SDK's replies and keys take no white space but may leave
// the padding off. As most decoders, neither checks that the unused low bits of the last
// letter are zero.
//
// Any thread; no state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

struct Base64Rules {
  // Space, tab, line feed, vertical tab, form feed and carriage return are skipped anywhere.
  bool skipWhitespace = false;
  // A text that stops short of a whole group reads as if "=" filled it (two letters at the
  // least, as in a padded group).
  bool paddingOptional = false;
};

// Padded base64 of `bytes`.
std::string EncodeBase64(std::string_view bytes);

// The bytes of `text` into `out` (replacing what it held); false for text the rules refuse,
// with `out` holding an unspecified prefix.
bool DecodeBase64(std::string_view text, std::string& out, Base64Rules rules = {});
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out, Base64Rules rules = {});
// The bytes of `text`; nullopt for text the rules refuse.
std::optional<std::string> DecodeBase64(std::string_view text, Base64Rules rules = {});

}  // namespace fv::platform
