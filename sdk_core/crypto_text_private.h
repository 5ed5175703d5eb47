#pragma once
// Base64 and PEM body helpers of the SDK core's ciphers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fv::QNSDK::Plugin::detail {

// Standard base64 with padding.
std::string Base64Encode(std::string_view bytes);
// Standard base64; missing "=" padding is added first and white space is skipped. Throws
// FormatException for anything else that is not base64.
std::string Base64Decode(std::string_view text);
// The base64 body of a PEM text: lines split at line feeds, trimmed of blanks, carriage
// returns and tabs, empty lines and lines starting with "---" dropped, the rest joined. A
// text of one line is its own body.
std::string PemBody(std::string_view pem);

// Overwrites the bytes before they are freed.
void Wipe(std::string& bytes);
void Wipe(std::vector<std::uint8_t>& bytes);

}  // namespace fv::QNSDK::Plugin::detail
