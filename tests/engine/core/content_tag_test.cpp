#include <gtest/gtest.h>

#include <string>

#include "engine/core/language.h"
#include "engine/core/resolution.h"

namespace fv {
namespace {

// Only names from the table exist; a table name is made once, on first use.
TEST(Language, FromStringOnlyKnowsTheTable) {
  EXPECT_EQ(Language::FromString("xx_YY"), nullptr);
  EXPECT_EQ(Language::FromString(""), nullptr);
  EXPECT_EQ(Language::FromString("fr_fr"), nullptr);
  const LanguagePtr fr = Language::FromString("fr_FR");
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->ToString(), "fr_FR");
  EXPECT_EQ(Language::FromString("fr_FR"), fr);
  EXPECT_EQ(Language::FromString("zh_MO")->ToString(), "zh_MO");
}

// The five common instances exist from the start and are the ones `FromString` returns.
TEST(Language, DistinguishedInstances) {
  EXPECT_EQ(Language::FromString("Invariant"), Language::Invariant());
  EXPECT_EQ(Language::FromString("en_US"), Language::en_US());
  EXPECT_EQ(Language::FromString("zh_CN"), Language::zh_CN());
  EXPECT_EQ(Language::FromString("zh_TW"), Language::zh_TW());
  EXPECT_EQ(Language::FromString("ja_JP"), Language::ja_JP());
  EXPECT_TRUE(Language::IsInvariant(Language::Invariant()));
  EXPECT_FALSE(Language::IsInvariant(nullptr));
  EXPECT_TRUE(Language::IsNullOrInvariant(nullptr));
  EXPECT_FALSE(Language::IsNullOrInvariant(Language::en_US()));
  // Same name, not the interned instance: identity decides.
  EXPECT_FALSE(Language::IsInvariant(std::make_shared<const Language>("Invariant")));
}

struct ResolutionRow {
  std::string text;
  bool ok;
  int width, height;
};

// `IsResolution` wants exactly two non-negative integer parts.
TEST(Resolution, IsResolutionTable) {
  const ResolutionRow rows[] = {
      {"1920.1080", true, 1920, 1080}, {"1080.1920", true, 1080, 1920},
      {" 800 .600\n", true, 800, 600}, {"0.0", true, 0, 0},
      {"", false, 0, 0},               {"1920", false, 0, 0},
      {"1.2.3", false, 0, 0},          {"-1.5", false, -1, 5},
      {"5.-1", false, 5, -1},          {"a.5", false, 0, 0},
      {"5.b", false, 5, 0},
  };
  for (const ResolutionRow& row : rows) {
    SCOPED_TRACE("text '" + row.text + "'");
    int width = 7, height = 7;
    EXPECT_EQ(Resolution::IsResolution(row.text, width, height), row.ok);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(height, row.height);
  }
}

// "1920.1080" is `Autofit`; the swapped text is its own instance with the larger side first.
TEST(Resolution, FromStringInternsAndOrdersSides) {
  EXPECT_EQ(Resolution::FromString("1920.1080"), Resolution::Autofit());
  EXPECT_TRUE(Resolution::IsAutofit(Resolution::FromString("1920.1080")));
  const ResolutionPtr swapped = Resolution::FromString("1080.1920");
  ASSERT_TRUE(swapped);
  EXPECT_NE(swapped, Resolution::Autofit());
  EXPECT_EQ(swapped->Width(), 1920);
  EXPECT_EQ(swapped->Height(), 1080);
  EXPECT_EQ(swapped->ToString(), "1920.1080");
  EXPECT_EQ(Resolution::FromString("1080.1920"), swapped);
  EXPECT_EQ(Resolution::FromString("-1.5"), nullptr);
  EXPECT_EQ(Resolution::FromString(""), nullptr);
  EXPECT_TRUE(Resolution::IsNullOrAutofit(nullptr));
  EXPECT_FALSE(Resolution::IsNullOrAutofit(swapped));
}

// A negative side leaves both sides 0.
TEST(Resolution, ConstructorRefusesNegativeSides) {
  EXPECT_EQ(Resolution(-1, 5).ToString(), "0.0");
  EXPECT_EQ(Resolution(5, -1).ToString(), "0.0");
  EXPECT_EQ(Resolution(600, 800).ToString(), "800.600");
  EXPECT_EQ(Resolution::ToString(3, 4), "3.4");
}

}  // namespace
}  // namespace fv
