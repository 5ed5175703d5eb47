/*
 * Fills buffers from OpenSSL's random source and formats the bytes as hexadecimal nonces and
 * GUIDs. Every path goes through Fill, so a failing source throws before any text is built. The
 * hyphenated GUID is cut from the plain one.
 */
#include "sdk_core/web/secure_random.h"

#include <openssl/rand.h>

#include <array>
#include <climits>
#include <stdexcept>
#include <vector>

namespace fv::QNSDK::Plugin {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0f]);
  }
  return text;
}

std::array<std::uint8_t, 16> NewGuidBytes() {
  std::array<std::uint8_t, 16> bytes{};
  SecureRandom::Fill(bytes);
  // Only the upper four bits are replaced, so 0xff becomes 0x4f and the 13th digit is "4".
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  // Replaces the top two bits, so the 17th digit is 8, 9, a or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return bytes;
}

}  // namespace

void SecureRandom::Fill(std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // RAND_bytes takes an int count, so larger spans are filled in pieces.
    std::size_t chunk = bytes.size() < static_cast<std::size_t>(INT_MAX) ? bytes.size() : INT_MAX;
    if (RAND_bytes(bytes.data(), static_cast<int>(chunk)) != 1) {
      throw std::runtime_error("the secure random source failed");
    }
    bytes = bytes.subspan(chunk);
  }
}

std::string SecureRandom::NewGuidHex() { return Hex(NewGuidBytes()); }

std::string SecureRandom::NewGuidText() {
  std::string hex = NewGuidHex();
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

std::string SecureRandom::NewNonceHex(std::size_t byteCount) {
  std::vector<std::uint8_t> bytes(byteCount);
  Fill(bytes);
  return Hex(bytes);
}

}  // namespace fv::QNSDK::Plugin
