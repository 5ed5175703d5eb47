#include "sdk_core/web/secure_random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace fv::QNSDK::Plugin {
namespace {

// Whether `text` matches `shape`: 'h' a lower-case hex digit, 'v' one of 8, 9, a, b, any
// other character itself.
bool Matches(const std::string& text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (shape[i] == 'h' ? !hex : shape[i] == 'v' ? std::string_view("89ab").find(c) == std::string_view::npos
                                                 : c != shape[i]) {
      return false;
    }
  }
  return true;
}

// GUIDs are version-4 texts in the two agreed forms, and never repeat.
TEST(SecureRandom, GuidsHaveTheAgreedFormsAndDoNotRepeat) {
  const std::string_view hex = "hhhhhhhhhhhh4hhhvhhhhhhhhhhhhhhh";
  const std::string_view text = "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh";
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string a = SecureRandom::NewGuidHex();
    std::string b = SecureRandom::NewGuidText();
    EXPECT_TRUE(Matches(a, hex)) << a;
    EXPECT_TRUE(Matches(b, text)) << b;
    seen.insert(a);
    seen.insert(b);
  }
  EXPECT_EQ(seen.size(), 400u);
}

// Nonces have the asked length; the random source does not hand out a constant.
TEST(SecureRandom, NoncesHaveTheAskedLength) {
  EXPECT_EQ(SecureRandom::NewNonceHex(0), "");
  std::string a = SecureRandom::NewNonceHex(16);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, SecureRandom::NewNonceHex(16));
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
