#include "sdk_core/util/md5_util.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fv::QNSDK::Plugin {
namespace {

using Digest = std::array<std::uint8_t, 16>;

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

MdCtx NewMd5Context() {
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  return ctx;
}

Digest Finish(EVP_MD_CTX* ctx) {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("MD5 failed");
  }
  return digest;
}

Digest Md5(std::span<const std::uint8_t> data) {
  MdCtx ctx = NewMd5Context();
  if (EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1) throw std::runtime_error("MD5 failed");
  return Finish(ctx.get());
}

std::string Hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(digest.size() * 2, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 0x0f];
  }
  return text;
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string MD5Util::GetMD5(std::span<const std::uint8_t> data) { return Hex(Md5(data)); }

std::string MD5Util::StrToMD5(std::string_view data) { return GetMD5(Bytes(data)); }

std::string MD5Util::MD5OfFile(const std::string& filePath) {
  std::error_code ec;
  if (std::filesystem::is_directory(filePath, ec)) {
    throw std::runtime_error("md5file() fail, error:\"" + filePath + "\" is a folder");
  }
  std::ifstream file(filePath, std::ios::binary);
  if (!file) {
    throw std::runtime_error("md5file() fail, error:Could not open file \"" + filePath + "\": " +
                             std::strerror(errno));
  }
  MdCtx ctx = NewMd5Context();
  std::array<char, 64 * 1024> buffer;
  while (file) {
    file.read(buffer.data(), buffer.size());
    std::streamsize got = file.gcount();
    if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) {
      throw std::runtime_error("md5file() fail, error:MD5 failed");
    }
  }
  if (file.bad()) throw std::runtime_error("md5file() fail, error:Could not read file \"" + filePath + "\"");
  return Hex(Finish(ctx.get()));
}

std::int32_t MD5Util::ToHash(std::string_view content) { return GetHashMD5(Bytes(content)); }

std::int32_t MD5Util::GetStringToHash(std::string_view content) { return ToHash(content); }

std::int32_t MD5Util::GetHashMD5(std::span<const std::uint8_t> data) {
  Digest h = Md5(data);
  std::uint32_t sum = 0;  // unsigned, so the sum wraps without overflow
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::uint32_t term = std::uint32_t{h[i]} + h[i + 1] + h[i + 2] + h[i];
    sum += term << (8 * i);
  }
  return static_cast<std::int32_t>(sum);
}

}  // namespace fv::QNSDK::Plugin
