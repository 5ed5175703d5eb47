#pragma once
// Unpredictable bytes, identifiers and nonces from the operating system's secure random
// source (through OpenSSL's RAND_bytes). Use this, never `RandomUtil`, for anything a peer
// must not guess. Thread safe. A failing source throws std::runtime_error: there is no
// weaker fallback.

#include <cstdint>
#include <span>
#include <string>

namespace fv::QNSDK::Plugin {

class SecureRandom {
 public:
  static void Fill(std::span<std::uint8_t> bytes);
  // A random (version 4) GUID as 32 lower-case hexadecimal digits without hyphens.
  static std::string NewGuidHex();
  // The same kind of GUID in groups of 8, 4, 4, 4 and 12 digits joined by "-".
  static std::string NewGuidText();
  // `byteCount` random bytes as 2 * `byteCount` lower-case hexadecimal digits.
  static std::string NewNonceHex(std::size_t byteCount);
};

}  // namespace fv::QNSDK::Plugin
