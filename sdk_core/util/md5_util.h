#pragma once
// MD5 digests of bytes, texts and files, as 32 lower-case hexadecimal digits, and a small
// integer hash taken from the digest. MD5 is a checksum here, never a protection.
//
// Every member is static and thread safe.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/console.h"
#include "platform/serialization/json_object_mapper.h"

namespace fv::QNSDK::Plugin {

class MD5Util {
 public:
  // MD5 of the bytes, two lower-case hexadecimal digits per digest byte.
  static std::string GetMD5(std::span<const std::uint8_t> data);
  // `GetMD5` of the text's UTF-8 bytes (a std::string holds them as they are).
  static std::string StrToMD5(std::string_view data);
  // MD5 of the whole file. Throws std::runtime_error "md5file() fail, error:" followed by
  // the cause when the file is missing or cannot be read.
  static std::string MD5OfFile(const std::string& filePath);

  // The object's serialized bytes: the JSON object mapper's text of its described members,
  // so equal objects give equal bytes (and digests).
  template <class T>
  static std::vector<std::uint8_t> Object2Bytes(const T& obj) {
    const std::string text = platform::JsonObjectMapper::WriteText(obj);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }
  // `GetMD5(Object2Bytes(*obj))`; for null the error line "obj is Null !" and "".
  template <class T>
  static std::string GetObjectMD5(const T* obj) {
    if (obj == nullptr) {
      platform::Console::Error("obj is Null !");
      return {};
    }
    return GetMD5(Object2Bytes(*obj));
  }

  // A 32-bit hash of the text's bytes (UTF-8, the platform's default encoding).
  static std::int32_t ToHash(std::string_view content);
  // The same as `ToHash`.
  static std::int32_t GetStringToHash(std::string_view content);
  // The wrapping sum over i = 0..3 of (h[i] + h[i+1] + h[i+2] + h[i]) << 8*i, where h is
  // the digest and each byte is unsigned.
  static std::int32_t GetHashMD5(std::span<const std::uint8_t> data);
};

}  // namespace fv::QNSDK::Plugin
