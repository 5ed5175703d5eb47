// The code-point walk over unchecked UTF-8: every unit it reports, well-formed or not, and
// the text-element count built on it (categories from the system's Unicode data).

#include "platform/lua/utf8_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fv::platform {
namespace {

// Splits the text into its units by stepping forward by the size of the unit just added. Each size
// has to be at least 1, or the loop would not end. Empty text gives an empty list, and
// units.back() is read only after a push.
std::vector<Utf8Unit> Walk(std::string_view text) {
  std::vector<Utf8Unit> units;
  for (std::size_t at = 0; at < text.size(); at += units.back().size) units.push_back(NextUtf8Unit(text, at));
  return units;
}

TEST(Utf8Walk, EveryUnitWellFormedOrNot) {
  struct Row {
    const char* what;
    std::string text;
    std::vector<std::pair<char32_t, std::size_t>> units;  // code point (U+FFFD: ill-formed), size
  };
  // An ill-formed sequence is reported one byte at a time, so the three bytes of the surrogate
  // give three units of size 1. The literal "\x80" "a" is split because a hex escape would
  // otherwise take the a as another digit.
  const std::vector<Row> rows = {
      {"ASCII", "a", {{U'a', 1}}},
      {"two bytes", "\u00e9", {{U'\u00e9', 2}}},
      {"three bytes", "\u4e2d", {{U'\u4e2d', 3}}},
      {"four bytes", "\U0001F600", {{U'\U0001F600', 4}}},
      {"a stray continuation byte", std::string("\x80" "a"), {{U'\uFFFD', 1}, {U'a', 1}}},
      {"an overlong form", std::string("\xc0\xaf"), {{U'\uFFFD', 1}, {U'\uFFFD', 1}}},
      {"a surrogate", std::string("\xed\xa0\x80"), {{U'\uFFFD', 1}, {U'\uFFFD', 1}, {U'\uFFFD', 1}}},
      {"above U+10FFFF", std::string("\xf4\x90\x80\x80"), {{U'\uFFFD', 1}, {U'\uFFFD', 1}, {U'\uFFFD', 1}, {U'\uFFFD', 1}}},
      {"cut short at the end", std::string("a\xe4\xb8"), {{U'a', 1}, {U'\uFFFD', 1}, {U'\uFFFD', 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::pair<char32_t, std::size_t>> got;
    for (const Utf8Unit& u : Walk(row.text)) {
      got.emplace_back(u.codePoint, u.size);
      // No row holds a correctly encoded U+FFFD, so here that code point alone marks an ill-formed
      // unit.
      EXPECT_EQ(u.valid, u.codePoint != U'\uFFFD');
    }
    EXPECT_EQ(got, row.units);
  }
}

TEST(Utf8Walk, CombiningMarksComeFromTheUnicodeCategories) {
  EXPECT_TRUE(IsCombiningMark(U'\u0301'));   // Mn
  EXPECT_TRUE(IsCombiningMark(U'\u093e'));   // Mc
  EXPECT_TRUE(IsCombiningMark(U'\u20dd'));   // Me
  EXPECT_TRUE(IsCombiningMark(U'\U0001D167'));  // Mn above U+FFFF
  EXPECT_FALSE(IsCombiningMark(U'a'));
  EXPECT_FALSE(IsCombiningMark(U'\u200d'));  // a joiner is a format character, not a mark
  // Four code points make two elements, since each U+0301 joins the e before it.
  EXPECT_EQ(CountTextElements("e\u0301e\u0301"), 2);
}

TEST(Utf8Walk, CountsAndCutsInUtf16UnitsOnCodePointBoundaries) {
  const std::string emoji = "\U0001F600";  // one pair: two units
  EXPECT_EQ(CountUtf16Units(""), 0u);
  EXPECT_EQ(CountUtf16Units("ab"), 2u);
  EXPECT_EQ(CountUtf16Units("\u4e2d\u6587"), 2u);
  EXPECT_EQ(CountUtf16Units("a" + emoji), 3u);
  EXPECT_EQ(CountUtf16Units(std::string("\xe4\xb8") + "a"), 3u) << "each ill-formed byte is a unit";

  struct Row {
    const char* what;
    std::string text;
    std::size_t units;
    std::string kept;
  };
  // The limit counts UTF-16 units while the kept text is UTF-8. In a + emoji + b the units are 1 +
  // 2 + 1, so a limit of 2 leaves one unit for a pair that needs two, and only the a is kept.
  const std::vector<Row> rows = {
      {"nothing", "abc", 0, ""},
      {"inside ASCII", "abc", 2, "ab"},
      {"beyond the end", "abc", 9, "abc"},
      {"a three-byte character is one unit", "\u4e2d\u6587", 1, "\u4e2d"},
      {"before a pair", "a" + emoji + "b", 1, "a"},
      {"inside a pair keeps one unit less", "a" + emoji + "b", 2, "a"},
      {"after a pair", "a" + emoji + "b", 3, "a" + emoji},
      {"ill-formed bytes one at a time", std::string("\xff\xfe" "a"), 1, std::string("\xff")},
      {"a cut-short sequence counts byte by byte", std::string("a\xe4\xb8"), 2, std::string("a\xe4")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(std::string(Utf16Prefix(row.text, row.units)), row.kept);
    // The prefix may use fewer units than the limit: the cut inside a pair uses 1 of 2, and "abc"
    // uses 3 of 9.
    EXPECT_LE(CountUtf16Units(Utf16Prefix(row.text, row.units)), row.units);
  }
}

}  // namespace
}  // namespace fv::platform
