#include "sdk_core/types/obj_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace parser_test {

enum class Color : int { Red = 0, Green = 1, Blue = 7 };

struct Item {
  std::string Name;
  int Count = 1;
};
constexpr auto JsonMembersOf(std::type_identity<Item>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("Name", &Item::Name), JsonField("Count", &Item::Count));
}

// One member of every kind the parser maps.
struct Everything {
  bool Flag = false;
  std::int16_t Short = 0;
  int Int = 42;
  std::int64_t Long = 0;
  float Single = 0;
  double Double = 0;
  std::string Text = "ctor";
  Color Hue = Color::Red;
  fv::QNSDK::Plugin::DateTime When;
  std::vector<int> Numbers;
  std::vector<Item> Items;
  std::map<std::string, Item> ByName;
  std::map<int, std::string> ById;
  std::optional<std::string> Maybe;
  Item Nested;
  std::string renamedField;  // described under its lower-case name
};
constexpr auto JsonMembersOf(std::type_identity<Everything>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(
      JsonField("Flag", &Everything::Flag), JsonField("Short", &Everything::Short), JsonField("Int", &Everything::Int),
      JsonField("Long", &Everything::Long), JsonField("Single", &Everything::Single),
      JsonField("Double", &Everything::Double), JsonField("Text", &Everything::Text), JsonField("Hue", &Everything::Hue),
      JsonField("When", &Everything::When), JsonField("Numbers", &Everything::Numbers),
      JsonField("Items", &Everything::Items), JsonField("ByName", &Everything::ByName),
      JsonField("ById", &Everything::ById), JsonField("Maybe", &Everything::Maybe),
      JsonField("Nested", &Everything::Nested), JsonField("renamedfield", &Everything::renamedField));
}

struct Node {
  std::vector<Node> children;
};
constexpr auto JsonMembersOf(std::type_identity<Node>) {
  return fv::platform::JsonMembers(fv::platform::JsonField("children", &Node::children));
}

}  // namespace parser_test

namespace fv::QNSDK::Plugin {
namespace {

using parser_test::Color;
using parser_test::Everything;
using parser_test::Item;

// Every value kind survives a round trip with its exact value.
TEST(ObjParser, RoundTripsEveryValueKind) {
  Everything e;
  e.Flag = true;
  e.Short = -32768;
  e.Int = std::numeric_limits<int>::min();
  e.Long = std::numeric_limits<std::int64_t>::max();
  e.Single = 0.1f;
  e.Double = 0.1 + 0.2;
  e.Text = "quote \" and ünïcode";
  e.Hue = Color::Blue;
  e.When = DateTime(2024, 3, 31, 1, 59, 58, 123, DateTimeKind::Utc);
  e.Numbers = {3, 1, 2};
  e.Items = {{"a", 1}, {"b", 2}};
  e.ByName = {{"x", {"ix", 9}}};
  e.ById = {{10, "ten"}, {-2, "minus two"}};
  e.Maybe = "here";
  e.Nested = {"n", 5};
  e.renamedField = "r";
  const std::string json = ObjParser::ToJson(e);
  EXPECT_THAT(json, ::testing::HasSubstr(R"("Single":0.1,)"));
  EXPECT_THAT(json, ::testing::HasSubstr(R"("Hue":7,)"));
  EXPECT_THAT(json, ::testing::HasSubstr(R"("When":"2024-03-31T01:59:58.123000Z")"));
  EXPECT_THAT(json, ::testing::HasSubstr(R"("renamedfield":"r")"));
  EXPECT_THAT(json, ::testing::StartsWith(R"({"Flag":true,"Short":-32768,)"));  // description order

  const std::optional<Everything> back = ObjParser::ParseObj<Everything>(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Flag, e.Flag);
  EXPECT_EQ(back->Short, e.Short);
  EXPECT_EQ(back->Int, e.Int);
  EXPECT_EQ(back->Long, e.Long);
  EXPECT_EQ(back->Single, e.Single);
  EXPECT_EQ(back->Double, e.Double);
  EXPECT_EQ(back->Text, e.Text);
  EXPECT_EQ(back->Hue, e.Hue);
  EXPECT_EQ(back->When, e.When);
  EXPECT_EQ(back->Numbers, e.Numbers);
  ASSERT_EQ(back->Items.size(), 2u);
  EXPECT_EQ(back->Items[1].Name, "b");
  EXPECT_EQ(back->ByName.at("x").Count, 9);
  EXPECT_EQ(back->ById, e.ById);
  EXPECT_EQ(back->Maybe, e.Maybe);
  EXPECT_EQ(back->Nested.Count, 5);
  EXPECT_EQ(back->renamedField, "r");
}

// Lenient conversions: texts to numbers, numbers to texts; null and absent keep the
// constructor's values.
TEST(ObjParser, ConvertsScalarsLeniently) {
  auto e = ObjParser::ParseObj<Everything>(
      R"({"Int":"17","Long":" -5 ","Double":"2.5e3","Flag":"TRUE","Text":12.5,"Short":3,"Hue":"1","Single":2})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Int, 17);
  EXPECT_EQ(e->Long, -5);
  EXPECT_EQ(e->Double, 2500.0);
  EXPECT_TRUE(e->Flag);
  EXPECT_EQ(e->Text, "12.5");
  EXPECT_EQ(e->Hue, Color::Green);
  EXPECT_EQ(e->Single, 2.0f);
  auto kept = ObjParser::ParseObj<Everything>(R"({"Int":null,"Text":null})");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Int, 42);
  EXPECT_EQ(kept->Text, "ctor");
  EXPECT_EQ(ObjParser::ParseObj<Everything>(R"({"Int":2.5})")->Int, 2);  // halves to even
}

// The older forms still read: enumerations, dates and 16-bit integers as empty maps.
TEST(ObjParser, ReadsTheOlderMapForms) {
  auto e = ObjParser::ParseObj<Everything>(R"({"Hue":{},"When":{},"Short":{},"Int":5})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Hue, Color::Red);
  EXPECT_EQ(e->When, DateTime());
  EXPECT_EQ(e->Short, 0);
  EXPECT_EQ(e->Int, 5);
}

// Failures throw, by kind; a bare number, null or unreadable text is no object.
TEST(ObjParser, BadValuesThrowAndNonObjectsAreNothing) {
  EXPECT_THROW(ObjParser::ParseObj<Everything>(R"({"Int":"twelve"})"), FormatException);
  EXPECT_THROW(ObjParser::ParseObj<Everything>(R"({"Int":3000000000})"), std::out_of_range);
  EXPECT_THROW(ObjParser::ParseObj<Everything>(R"({"Short":40000})"), std::out_of_range);
  EXPECT_THROW(ObjParser::ParseObj<Everything>(R"({"Text":[1]})"), std::invalid_argument);
  EXPECT_THROW(ObjParser::ParseObj<Everything>(R"({"ById":{"1":"a","01":"b"}})"), std::invalid_argument);
  EXPECT_THROW(ObjParser::ParseObj<Everything>(R"({"When":"yesterday"})"), FormatException);
  EXPECT_EQ(ObjParser::ParseObj<Everything>("12"), std::nullopt);
  EXPECT_EQ(ObjParser::ParseObj<Everything>("null"), std::nullopt);
  EXPECT_EQ(ObjParser::ParseObj<Everything>("{\"Int\":"), std::nullopt);
  // A list at the top reads as a list.
  auto items = ObjParser::ParseObj<std::vector<Item>>(R"([{"Name":"a"},null])");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[1].Count, 1);
}

// Dates: every kind reads back as written; offsets give the local reading of the instant.
TEST(ObjParser, DatesRoundTripInIsoForm) {
  const DateTime values[] = {DateTime(1999, 12, 31, 23, 59, 59, 0, DateTimeKind::Unspecified),
                             DateTime(2024, 7, 1, 12, 0, 0, 5, DateTimeKind::Utc),
                             DateTime(2024, 7, 1, 12, 0, 0, 0, DateTimeKind::Local)};
  for (const DateTime& value : values) {
    SCOPED_TRACE(ObjParser::DateToIso(value));
    EXPECT_EQ(ObjParser::DateFromIso(ObjParser::DateToIso(value)), value);
  }
  EXPECT_EQ(ObjParser::DateFromIso("2024-07-01T12:00:00+02:00").ToUniversalTime(),
            DateTime(2024, 7, 1, 10, 0, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(ObjParser::DateFromIso("2024-07-01"), DateTime(2024, 7, 1));
}

TEST(ObjParser, NestingIsLimited) {
  parser_test::Node node;
  parser_test::Node* at = &node;
  for (int i = 0; i < 100; ++i) {
    at->children.emplace_back();
    at = &at->children.back();
  }
  EXPECT_THROW(ObjParser::ToJson(node), std::length_error);
  // A text that deep is refused by the reader; a tree that deep (built in memory) by the walk.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += R"({"children":[)";
  for (int i = 0; i < 40; ++i) deep += "]}";
  EXPECT_EQ(ObjParser::ParseObj<parser_test::Node>(deep), std::nullopt);
  ObjParser::Json tree = ObjParser::Json::object();
  for (int i = 0; i < 100; ++i) {
    ObjParser::Json parent = ObjParser::Json::object();
    parent["children"] = ObjParser::Json::array({std::move(tree)});
    tree = std::move(parent);
  }
  EXPECT_THROW(ObjParser::ParseObj<parser_test::Node>(tree), std::length_error);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
