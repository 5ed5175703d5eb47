#pragma once
// Base64 writing and key wiping for the SDK core's ciphers (reading base64 and PEM bodies is
// QNCommUtil's: `FromBase64String`, `ParsePemContent`).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fv::QNSDK::Plugin::detail {

// Standard base64 with padding.
std::string Base64Encode(std::string_view bytes);
// `QNCommUtil::FromBase64String` as bytes in a string.
std::string Base64Decode(std::string_view text);

// Overwrites the bytes before they are freed.
void Wipe(std::string& bytes);
void Wipe(std::vector<std::uint8_t>& bytes);

}  // namespace fv::QNSDK::Plugin::detail
