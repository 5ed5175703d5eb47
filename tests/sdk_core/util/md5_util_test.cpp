#include "sdk_core/util/md5_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fv::QNSDK::Plugin {
namespace {

struct Vector {
  const char* input;
  const char* digest;
};
// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Texts, byte spans and files all give the standard digest in lower-case hexadecimal.
TEST(MD5Util, MatchesTheRfc1321Vectors) {
  fv::test::TempDir dir;
  for (const Vector& v : kRfc1321) {
    SCOPED_TRACE(v.input);
    std::string text = v.input;
    EXPECT_EQ(MD5Util::StrToMD5(text), v.digest);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(MD5Util::GetMD5(bytes), v.digest);
    EXPECT_EQ(MD5Util::MD5OfFile(dir.Write("v.bin", text).string()), v.digest);
  }
}

// Bytes are hashed as they are: embedded zeros and high bytes count, nothing stops early.
TEST(MD5Util, HashesEveryByte) {
  std::string withZero("a\0b", 3);
  EXPECT_NE(MD5Util::StrToMD5(withZero), MD5Util::StrToMD5("a"));
  EXPECT_EQ(MD5Util::StrToMD5("\xc3\xa9"), MD5Util::StrToMD5("é"));  // UTF-8 bytes of the text
  // A file larger than one read buffer gives the same digest as the same bytes in memory.
  fv::test::TempDir dir;
  std::string big(200 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  EXPECT_EQ(MD5Util::MD5OfFile(dir.Write("big.bin", big).string()), MD5Util::StrToMD5(big));
}

// A file that cannot be read is an error with the fixed prefix and the cause.
TEST(MD5Util, MD5OfFileReportsFailures) {
  fv::test::TempDir dir;
  for (const std::string& path : {(dir / "missing.bin").string(), dir.path().string()}) {
    SCOPED_TRACE(path);
    try {
      (void)MD5Util::MD5OfFile(path);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      std::string message = e.what();
      EXPECT_EQ(message.rfind("md5file() fail, error:", 0), 0u) << message;
      EXPECT_GT(message.size(), std::string("md5file() fail, error:").size());
    }
  }
}

// The integer hash sums the digest bytes at i, i+1, i+2 and i again, shifted by 8*i.
TEST(MD5Util, GetHashMD5FoldsTheDigest) {
  // MD5("") = d4 1d 8c d9 8f 00 ...
  const std::uint32_t h[] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00};
  std::uint32_t expected = 0;
  for (int i = 0; i < 4; ++i) expected += (h[i] + h[i + 1] + h[i + 2] + h[i]) << (8 * i);
  EXPECT_EQ(MD5Util::GetHashMD5({}), static_cast<std::int32_t>(expected));
  EXPECT_EQ(MD5Util::ToHash(""), static_cast<std::int32_t>(expected));
  EXPECT_EQ(MD5Util::GetStringToHash("abc"), MD5Util::ToHash("abc"));
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
