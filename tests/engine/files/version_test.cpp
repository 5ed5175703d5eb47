#include "engine/files/version.h"

#include <gtest/gtest.h>

#include <string>

namespace fv {
namespace {

struct ParseRow {
  std::string text;
  bool ok;
  int major, mid, min;
};

// `IsVersion` accepts exactly three non-negative integer parts in the standard integer
// style, and its outputs hold what was read up to the first failing part.
TEST(Version, IsVersionTable) {
  const ParseRow rows[] = {
      {"1.2.3", true, 1, 2, 3},
      {"0.0.0", true, 0, 0, 0},
      {"1.02.3", true, 1, 2, 3},
      {"1.2.3\n", true, 1, 2, 3},
      {" 1 . +2 .3\r\n", true, 1, 2, 3},
      {"2147483647.0.1", true, 2147483647, 0, 1},
      {"-0.0.0", true, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"1.2", false, 0, 0, 0},
      {"1.2.3.4", false, 0, 0, 0},
      {"a.b.c", false, 0, 0, 0},
      {"1.-2.3", false, 1, -2, 3},
      {"1.2.x", false, 1, 2, 0},
      {"1..3", false, 1, 0, 0},
      {"1.2.", false, 1, 2, 0},
      {"2147483648.0.0", false, 0, 0, 0},
      {"1.2 3.4", false, 1, 0, 0},
      {"1.+.3", false, 1, 0, 0},
      {"1.2.3 x", false, 1, 2, 0},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE("text '" + row.text + "'");
    int major = 7, mid = 7, min = 7;
    EXPECT_EQ(Version::IsVersion(row.text, major, mid, min), row.ok);
    EXPECT_EQ(major, row.major);
    EXPECT_EQ(mid, row.mid);
    EXPECT_EQ(min, row.min);
  }
}

// One shared instance per exact text; texts with the same numbers are distinct instances
// that are equal in value and ordered neither way.
TEST(Version, FromStringInternsByExactText) {
  const VersionPtr a = Version::FromString("1.2.3");
  const VersionPtr b = Version::FromString("1.2.3");
  const VersionPtr c = Version::FromString("1.02.3");
  ASSERT_TRUE(a && c);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_FALSE(*a < *c);
  EXPECT_FALSE(*a > *c);
  EXPECT_TRUE(*a == *c);
  EXPECT_EQ(c->ToString(), "1.2.3");
}

// Refused texts give null and are not interned (a later good parse is unaffected).
TEST(Version, FromStringRefusesBadTexts) {
  for (const char* text : {"", "1.2", "1.2.3.4", "a.b.c", "1.-2.3"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Version::FromString(text), nullptr);
    EXPECT_EQ(Version::FromString(text), nullptr);
  }
}

// "0.0.0" is the `Empty` instance; another 0.0.0 value is not empty.
TEST(Version, EmptyIsRecognisedByIdentity) {
  EXPECT_EQ(Version::FromString("0.0.0"), Version::Empty());
  EXPECT_TRUE(Version::IsNullOrEmpty(nullptr));
  EXPECT_TRUE(Version::IsNullOrEmpty(Version::Empty()));
  const VersionPtr padded = Version::FromString("00.0.0");
  ASSERT_TRUE(padded);
  EXPECT_FALSE(Version::IsNullOrEmpty(padded));
  EXPECT_FALSE(Version::IsNullOrEmpty(Version::Make(0, 0, 0)));
}

// Ordering is field by field; `>=` is the negation of `<`.
TEST(Version, OrdersFieldByField) {
  struct Row {
    Version a, b;
    bool less;
  };
  const Row rows[] = {
      {{1, 2, 3}, {1, 2, 4}, true}, {{1, 2, 9}, {1, 3, 0}, true}, {{1, 9, 9}, {2, 0, 0}, true},
      {{2, 0, 0}, {1, 9, 9}, false}, {{1, 2, 3}, {1, 2, 3}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.a.ToString() + " vs " + row.b.ToString());
    EXPECT_EQ(row.a < row.b, row.less);
    EXPECT_EQ(row.b > row.a, row.less);
    EXPECT_EQ(row.a >= row.b, !row.less);
  }
}

// A tie between distinct instances picks the update version; a greater app version wins.
TEST(Version, DecideCurrentLocalVersion) {
  const VersionPtr app = Version::Make(1, 2, 3);
  const VersionPtr update = Version::Make(1, 2, 3);
  EXPECT_EQ(Version::DecideCurrentLocalVersion(app, update), update);
  const VersionPtr newerApp = Version::Make(1, 3, 0);
  EXPECT_EQ(Version::DecideCurrentLocalVersion(newerApp, update), newerApp);
  EXPECT_EQ(Version::DecideCurrentLocalVersion(nullptr, update), update);
  EXPECT_EQ(Version::DecideCurrentLocalVersion(app, nullptr), app);
  EXPECT_EQ(Version::DecideCurrentLocalVersion(nullptr, nullptr), Version::Empty());
}

// A derived version is a new value: the shared interned instance never changes.
TEST(Version, DerivingLeavesTheSharedInstanceAlone) {
  const VersionPtr shared = Version::FromString("3.4.5");
  const VersionPtr target = shared->WithMinVersion(9);
  EXPECT_EQ(target->ToString(), "3.4.9");
  EXPECT_EQ(shared->ToString(), "3.4.5");
  EXPECT_EQ(Version::FromString("3.4.5")->MinVersion(), 5);
  EXPECT_EQ(Version::ToString(7, 0, 12), "7.0.12");
}

}  // namespace
}  // namespace fv
