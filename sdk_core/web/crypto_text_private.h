#pragma once
// Base64 and key wiping for the SDK core's ciphers (reading PEM bodies is QNCommUtil's:
// `ParsePemContent`). The coding itself is platform/serialization/base64.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/base64.h"

namespace fv::QNSDK::Plugin::detail {

// How the SDK reads base64 (`QNCommUtil::FromBase64String`): no white space, padding optional.
inline constexpr platform::Base64Rules kSdkBase64{.paddingOptional = true};

// Standard base64 with padding.
inline std::string Base64Encode(std::string_view bytes) { return platform::EncodeBase64(bytes); }
// `QNCommUtil::FromBase64String` as bytes in a string; throws FormatException as it does.
std::string Base64Decode(std::string_view text);
// The FormatException of text that is not base64.
[[noreturn]] void ThrowInvalidBase64();

// Overwrites the bytes before they are freed.
void Wipe(std::string& bytes);
void Wipe(std::vector<std::uint8_t>& bytes);

}  // namespace fv::QNSDK::Plugin::detail
