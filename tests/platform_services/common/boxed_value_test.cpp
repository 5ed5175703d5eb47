/*
 * Tests the boxed value that carries parameters of many kinds and the insertion-ordered map built
 * from it. Values go in by conversion from C++ types and come out either through accessors for one
 * kind, which return null for another kind, or through ToJson, which walks nested lists and maps.
 * Containers own their contents, so a change to a copy leaves the source alone. Decimals differ on
 * the way in: they come from text through a factory that can refuse it.
 */
#include "platform_services/common/boxed_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform_services/common/value_dictionary.h"

namespace fv::services {
namespace {

// Every kind, nesting and bad input written by the one writer the facades share.
TEST(BoxedValueJson, WritesEveryKindAsTheReceiverReadsIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    BoxedValue value;
    std::string json;
  };
  // NaN and the infinities have no JSON form and become null, alone or inside a list. Invalid
  // UTF-8 becomes U+FFFD, counted by how the bytes break: a stray 80 gives one, the cut-off pair
  // E2 82 gives one for both bytes, and the overlong C0 AF gives two. The milliseconds of a
  // date-time are padded, so 32 is written .032, and the Utc kind leaves no mark in the text.
  const Row rows[] = {
      {"null", BoxedValue(), "null"},
      {"nullptr", BoxedValue(nullptr), "null"},
      {"true", true, "true"},
      {"false", false, "false"},
      {"int min", std::numeric_limits<int>::min(), "-2147483648"},
      {"int64 max", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {"int64 min", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      // A float is written as the float it is, not as its widened double 0.10000000149011612.
      {"float", 0.1f, "0.1"},
      {"double", 0.1, "0.1"},
      {"double round trip", 1.0 / 3.0, "0.3333333333333333"},
      {"whole double", 2.0, "2"},
      {"large double", 1e300, "1e+300"},
      {"negative zero", -0.0, "-0"},
      {"nan", nan, "null"},
      {"infinity", inf, "null"},
      {"negative infinity float", -std::numeric_limits<float>::infinity(), "null"},
      {"decimal kept as given", *BoxedValue::Decimal("-12.50"), "-12.50"},
      {"decimal beyond double precision", *BoxedValue::Decimal("79228162514264337593543950335"),
       "79228162514264337593543950335"},
      {"text", "plain", "\"plain\""},
      {"text escapes", "a\"b\\c\n\t\x01", "\"a\\\"b\\\\c\\n\\t\\u0001\""},
      {"text utf-8 kept", "caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"stray continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"truncated sequence at end", "a\xE2\x82", "\"a\xEF\xBF\xBD\""},
      {"overlong encoding", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"date-time", QNSDK::Plugin::DateTime(2026, 3, 7, 9, 5, 4, 32), "\"2026-03-07 09:05:04.032\""},
      {"date-time of the first year", QNSDK::Plugin::DateTime(), "\"0001-01-01 00:00:00.000\""},
      {"utc date-time as its reading",
       QNSDK::Plugin::DateTime(1999, 12, 31, 23, 59, 59, 999, QNSDK::Plugin::DateTimeKind::Utc),
       "\"1999-12-31 23:59:59.999\""},
      {"empty list", ValueList{}, "[]"},
      {"empty map", ValueDictionary{}, "{}"},
      {"list of kinds", ValueList{1, "two", 3.5, nullptr, nan}, "[1,\"two\",3.5,null,null]"},
      {"nested", ValueDictionary{{"z", ValueList{ValueDictionary{{"b", 1}, {"a", 2}}}}, {"a", ValueDictionary{}}},
       "{\"z\":[{\"b\":1,\"a\":2}],\"a\":{}}"},
      {"key with invalid utf-8", ValueDictionary{{"k\xFF", 1}}, "{\"k\xEF\xBF\xBD\":1}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value.ToJson(), row.json);
  }
}

// Parameters are written in the order the caller gave them, not sorted.
TEST(ValueDictionary, KeepsInsertionOrder) {
  ValueDictionary map;
  // Sorted keys would start with deviceId, so this list tells insertion order from sorting.
  for (const char* key : {"val", "uid", "platform", "version", "deviceId"}) map.Set(key, key);
  EXPECT_EQ(map.ToJson(),
            "{\"val\":\"val\",\"uid\":\"uid\",\"platform\":\"platform\",\"version\":\"version\","
            "\"deviceId\":\"deviceId\"}");

  map.Set("uid", 7);  // replacing keeps the place
  // Add refuses a key that is present and leaves its value alone, so "val" keeps its text below,
  // whereas Set overwrites.
  EXPECT_FALSE(map.Add("val", 1));
  EXPECT_TRUE(map.Remove("platform"));
  EXPECT_FALSE(map.Remove("platform"));
  EXPECT_TRUE(map.Add("platform", true));  // back, now last
  EXPECT_EQ(map.ToJson(), "{\"val\":\"val\",\"uid\":7,\"version\":\"version\",\"deviceId\":\"deviceId\",\"platform\":true}");

  // A repeated key in a list of entries keeps its first place and its last value.
  const ValueDictionary repeated{{"a", 1}, {"b", 2}, {"a", 3}};
  EXPECT_EQ(repeated.ToJson(), "{\"a\":3,\"b\":2}");
}

// Only plain decimal text becomes a decimal, so what is written is always a JSON number.
TEST(BoxedValue, DecimalAcceptsOnlyPlainDecimalText) {
  for (const char* good : {"0", "-0", "12", "-12.50", "0.001", "100.0"}) {
    SCOPED_TRACE(good);
    const auto value = BoxedValue::Decimal(good);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->kind(), BoxedValue::Kind::Decimal);
    ASSERT_NE(value->decimalText(), nullptr);
    EXPECT_EQ(*value->decimalText(), good);
    // Although kept as characters, a decimal does not answer as text, so a caller can tell it from
    // a quoted value.
    EXPECT_EQ(value->text(), nullptr);
  }
  // The rule is narrower than JSON's own: 1e5 is a valid JSON number but is refused too, while .5,
  // 5., +1 and 007 would be invalid JSON if written as given.
  for (const char* bad : {"", "-", ".5", "5.", "1e5", "+1", " 1", "1 ", "1,5", "NaN", "1.2.3", "0x10", "007", "-01.5"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(BoxedValue::Decimal(bad).has_value());
  }
}

// Kinds are told apart (a literal is text, not bool; int and int64 stay distinct), copies
// are deep and comparison follows content and order.
TEST(BoxedValue, KindsCopiesAndEquality) {
  // Without special handling a literal would turn into bool, because C++ prefers the
  // pointer-to-bool conversion over building a string.
  EXPECT_EQ(BoxedValue("x").kind(), BoxedValue::Kind::Text);
  EXPECT_EQ(BoxedValue(QNSDK::Plugin::DateTime(2000, 1, 2)).kind(), BoxedValue::Kind::DateTime);
  EXPECT_EQ(BoxedValue(QNSDK::Plugin::DateTime(2000, 1, 2)).dateTime()->Day(), 2);
  EXPECT_EQ(BoxedValue(1).kind(), BoxedValue::Kind::Int);
  EXPECT_EQ(BoxedValue(std::int64_t{1}).kind(), BoxedValue::Kind::Int64);
  EXPECT_EQ(BoxedValue(1.0f).kind(), BoxedValue::Kind::Float);
  EXPECT_NE(BoxedValue(1), BoxedValue(std::int64_t{1}));
  EXPECT_EQ(BoxedValue(1).int64Value(), nullptr);

  BoxedValue original = ValueDictionary{{"list", ValueList{1, 2}}, {"inner", ValueDictionary{{"k", "v"}}}};
  BoxedValue copy = original;
  // Find points into the map itself, so these edits change copy in place, below its top level; a
  // shallow copy would let them reach original.
  copy.map()->Find("inner")->map()->Set("k", "changed");
  copy.map()->Find("list")->list()->push_back(3);
  EXPECT_EQ(original.ToJson(), "{\"list\":[1,2],\"inner\":{\"k\":\"v\"}}");
  EXPECT_NE(copy, original);

  BoxedValue moved = std::move(copy);
  EXPECT_EQ(moved.ToJson(), "{\"list\":[1,2,3],\"inner\":{\"k\":\"changed\"}}");

  const ValueDictionary ab{{"a", 1}, {"b", 2}};
  const ValueDictionary ba{{"b", 2}, {"a", 1}};
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ab, (ValueDictionary{{"a", 1}, {"b", 2}}));
  EXPECT_NE(ab, ba);
}

}  // namespace
}  // namespace fv::services
