#include "platform/serialization/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fv::platform {
namespace {

// The two readers of the code base and the plain strict form.
constexpr Base64Rules kStrict{};
constexpr Base64Rules kConfig{.skipWhitespace = true};
constexpr Base64Rules kSdk{.paddingOptional = true};

// RFC 4648 section 10.
TEST(Base64, RfcVectorsEncodeAndDecodeUnderEveryRule) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : vectors) {
    SCOPED_TRACE(text);
    EXPECT_EQ(EncodeBase64(bytes), text);
    for (const Base64Rules rules : {kStrict, kConfig, kSdk}) EXPECT_EQ(DecodeBase64(text, rules), bytes);
  }
}

// Every byte value at every position of a group, as text and as bytes.
TEST(Base64, EveryByteRoundTripsAtEveryLength) {
  std::string all;
  for (int i = 0; i < 300; ++i) all.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
  for (std::size_t length = 0; length <= all.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string bytes = all.substr(0, length);
    const std::string text = EncodeBase64(bytes);
    ASSERT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(DecodeBase64(text), bytes);
    std::vector<std::uint8_t> out = {1, 2, 3};  // replaced, not appended to
    ASSERT_TRUE(DecodeBase64(text, out, kSdk));
    EXPECT_EQ(std::string(out.begin(), out.end()), bytes);
  }
}

// Each row: a text and what each reader makes of it (nullopt: refused).
TEST(Base64, AcceptanceTable) {
  struct Row {
    std::string text;
    std::optional<std::string> strict, config, sdk;
  };
  const std::optional<std::string> no;
  const Row rows[] = {
      // padding left off
      {"Zg", no, no, "f"},
      {"Zm8", no, no, "fo"},
      {"Zm9vYg", no, no, "foob"},
      {"Zm9vYmE", no, no, "fooba"},
      {"Zg=", no, no, "f"},
      {"Zm9vY", no, no, no},  // one letter cannot carry a byte
      {"QUJD=", no, no, no},
      // padding in the wrong place
      {"=", no, no, no},
      {"====", no, no, no},
      {"Z===", no, no, no},
      {"Z=", no, no, no},
      {"Zg=a", no, no, no},
      {"Zg==Zg==", no, no, no},
      {"Zg===", no, no, no},
      {"Zm8=Zm8=", no, no, no},
      // characters outside the alphabet
      {"Zm9v!A==", no, no, no},
      {"Zm9v-_==", no, no, no},  // the URL-safe alphabet is another encoding
      {"Zm9v\x80" "A==", no, no, no},
      {std::string("Zm9v\0A==", 8), no, no, no},
      // white space
      {"Zm 9v", no, "foo", no},
      {"Zm9v\r\nYmFy\n", no, "foobar", no},
      {" Zg = = ", no, "f", no},
      {"\t\n\v\f\r ", no, "", no},
      {"Zm9 vY", no, no, no},  // skipped white space does not make up a group
      // the alphabet's top, and unused low bits that are not zero (read as most decoders do)
      {"+/+/", "\xfb\xff\xbf", "\xfb\xff\xbf", "\xfb\xff\xbf"},
      {"Zh==", "f", "f", "f"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    EXPECT_EQ(DecodeBase64(row.text, kStrict), row.strict);
    EXPECT_EQ(DecodeBase64(row.text, kConfig), row.config);
    EXPECT_EQ(DecodeBase64(row.text, kSdk), row.sdk);
    std::string out;
    EXPECT_EQ(DecodeBase64(row.text, out, kSdk), row.sdk.has_value());
  }
}

}  // namespace
}  // namespace fv::platform
