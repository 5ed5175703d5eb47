#include "platform/serialization/json_object_mapper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mapper_test {

enum class Kind : int { None = 0, Android = 1, iOS = 2 };

struct Row {
  Kind Platform = Kind::None;
  std::string AppID;
  int Weight = 7;
};
constexpr auto JsonMembersOf(std::type_identity<Row>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("Platform", &Row::Platform), JsonField("AppID", &Row::AppID),
                                   JsonField("Weight", &Row::Weight));
}

struct Settings {
  std::string Token = "default-token";
  bool Debug = false;
  float Speed = 1.5f;
  std::int8_t Small = 0;
  std::uint32_t Count = 0;
  fv::platform::Vector3 Position{1, 2, 3};
  Row Main;
  std::vector<Row> Rows;
  std::optional<std::string> Note = "kept";
  std::map<std::string, int> Limits;
};
constexpr auto JsonMembersOf(std::type_identity<Settings>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("Token", &Settings::Token), JsonField("Debug", &Settings::Debug),
                                   JsonField("Speed", &Settings::Speed), JsonField("Small", &Settings::Small),
                                   JsonField("Count", &Settings::Count), JsonField("Position", &Settings::Position),
                                   JsonField("Main", &Settings::Main), JsonField("Rows", &Settings::Rows),
                                   JsonField("Note", &Settings::Note), JsonField("Limits", &Settings::Limits));
}

// A record that keeps a value behind accessors, and one computed value only written out.
class Account {
 public:
  const std::string& name() const { return m_Name; }
  void set_name(std::string name) {
    m_Name = std::move(name);
    ++setCalls;
  }
  int setCalls = 0;

 private:
  std::string m_Name = "anon";
};
constexpr auto JsonMembersOf(std::type_identity<Account>) {
  return fv::platform::JsonMembers(
      fv::platform::JsonProperty<Account>("name", &Account::name, &Account::set_name),
      fv::platform::JsonReadOnlyProperty<Account>("nameLength",
                                                  [](const Account& a) { return static_cast<int>(a.name().size()); }));
}

// Recursive through a list, so JSON input alone decides the depth.
struct Node {
  std::vector<Node> children;
};
constexpr auto JsonMembersOf(std::type_identity<Node>) {
  return fv::platform::JsonMembers(fv::platform::JsonField("children", &Node::children));
}

}  // namespace mapper_test

namespace {

using fv::platform::JsonObjectMapper;
using mapper_test::Kind;
using mapper_test::Settings;
using nlohmann::ordered_json;

// Members are found by their exact key; other spellings and unknown keys are ignored.
TEST(JsonObjectMapper, ReadsMembersByExactKeyAndIgnoresOthers) {
  Settings s;
  auto result = JsonObjectMapper::Read(
      ordered_json::parse(R"({"Token":"t1","token":"wrong","DEBUG":true,"Extra":{"a":1}})"), s);
  EXPECT_TRUE(result.ok()) << result.Summary();
  EXPECT_EQ(s.Token, "t1");
  EXPECT_FALSE(s.Debug);
}

// Absent members and members set to null keep what the record had; an optional is emptied.
TEST(JsonObjectMapper, AbsentAndNullMembersKeepDefaults) {
  Settings s;
  auto result = JsonObjectMapper::Read(ordered_json::parse(R"({"Token":null,"Speed":null,"Note":null})"), s);
  EXPECT_TRUE(result.ok()) << result.Summary();
  EXPECT_EQ(s.Token, "default-token");
  EXPECT_FLOAT_EQ(s.Speed, 1.5f);
  EXPECT_EQ(s.Position, (fv::platform::Vector3{1, 2, 3}));
  EXPECT_FALSE(s.Note.has_value());
  EXPECT_EQ(s.Main.Weight, 7);
}

// Enumerations are integers, the engine's vectors {x, y, z}, nested records objects, lists of
// records arrays (replacing the list), maps objects.
TEST(JsonObjectMapper, ReadsEnumsVectorsNestedRecordsListsAndMaps) {
  Settings s;
  s.Rows.push_back({});  // replaced, not appended to
  auto result = JsonObjectMapper::Read(ordered_json::parse(R"({
      "Position": {"x": 4.5, "z": -1},
      "Main": {"Platform": 2, "AppID": "ios-id"},
      "Rows": [{"Platform": 1, "AppID": "a1"}, null, {"Platform": 1, "AppID": "a2", "Weight": 3}],
      "Limits": {"b": 2, "a": 1}
  })"),
                                       s);
  ASSERT_TRUE(result.ok()) << result.Summary();
  EXPECT_EQ(s.Position, (fv::platform::Vector3{4.5f, 2, -1}));
  EXPECT_EQ(s.Main.Platform, Kind::iOS);
  EXPECT_EQ(s.Main.AppID, "ios-id");
  ASSERT_EQ(s.Rows.size(), 3u);
  EXPECT_EQ(s.Rows[0].AppID, "a1");
  EXPECT_EQ(s.Rows[0].Weight, 7);
  EXPECT_EQ(s.Rows[1].Platform, Kind::None);  // null element: a default record
  EXPECT_EQ(s.Rows[2].Weight, 3);
  EXPECT_EQ(s.Limits, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
}

// A value of the wrong kind keeps its member, is reported by path, and the rest still read.
TEST(JsonObjectMapper, MismatchesAreReportedByPathAndTheRestStillReads) {
  struct Case {
    const char* json;
    const char* problem;
  };
  const Case cases[] = {
      {R"({"Token": 5})", "Token: expected a string"},
      {R"({"Debug": 1})", "Debug: expected true or false"},
      {R"({"Speed": "fast"})", "Speed: expected a number"},
      {R"({"Small": 300})", "Small: expected an integer within range"},
      {R"({"Count": -1})", "Count: expected an integer within range"},
      {R"({"Count": 2.5})", "Count: expected an integer within range"},
      {R"({"Main": {"Platform": "Android"}})", "Main.Platform: expected an integer (enumeration)"},
      {R"({"Rows": [{}, {"AppID": []}]})", "Rows[1].AppID: expected a string"},
      {R"({"Rows": {"AppID": "x"}})", "Rows: expected a list"},
      {R"({"Position": [1, 2, 3]})", "Position: expected an object"},
      {R"({"Limits": {"a": "x"}})", "Limits.a: expected an integer within range"},
      {R"({"Speed": 1e300})", "Speed: number out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Settings s;
    ordered_json json = ordered_json::parse(c.json);
    json["Note"] = "read anyway";
    auto result = JsonObjectMapper::Read(json, s);
    EXPECT_THAT(result.problems, ::testing::ElementsAre(c.problem));
    EXPECT_EQ(s.Note, "read anyway");
    EXPECT_EQ(s.Token, "default-token");
  }
  Settings top;
  EXPECT_THAT(JsonObjectMapper::Read(ordered_json::array(), top).problems,
              ::testing::ElementsAre("(top): expected an object"));
}

// Whole floats fill integers; integers at the edges of their type are taken.
TEST(JsonObjectMapper, IntegersTakeWholeNumbersWithinTheirRange) {
  Settings s;
  auto result = JsonObjectMapper::Read(ordered_json::parse(R"({"Small": -128, "Count": 4294967295})"), s);
  EXPECT_TRUE(result.ok()) << result.Summary();
  EXPECT_EQ(s.Small, -128);
  EXPECT_EQ(s.Count, 4294967295u);
  result = JsonObjectMapper::Read(ordered_json::parse(R"({"Count": 3.0})"), s);
  EXPECT_TRUE(result.ok()) << result.Summary();
  EXPECT_EQ(s.Count, 3u);
}

// The largest float writes as its shortest text, which reads back (a little above it in
// double) as that float; a number clearly beyond it is refused.
TEST(JsonObjectMapper, LargestFloatRoundTrips) {
  Settings s;
  s.Speed = std::numeric_limits<float>::max();
  Settings back;
  std::string error;
  ASSERT_TRUE(JsonObjectMapper::ReadText(JsonObjectMapper::WriteText(s), back, error)) << error;
  EXPECT_EQ(back.Speed, std::numeric_limits<float>::max());
  s.Speed = -std::numeric_limits<float>::max();
  ASSERT_TRUE(JsonObjectMapper::ReadText(JsonObjectMapper::WriteText(s), back, error)) << error;
  EXPECT_EQ(back.Speed, -std::numeric_limits<float>::max());
  EXPECT_FALSE(JsonObjectMapper::ReadText(R"({"Speed": 3.5e38})", back, error));
}

// Writing lists the members in description order, enums as integers, floats shortest, and
// what is written reads back equal.
TEST(JsonObjectMapper, WritesInDescriptionOrderAndRoundTrips) {
  Settings s;
  s.Token = "tok";
  s.Speed = 0.1f;
  s.Main = {Kind::Android, "and", 2};
  s.Rows = {{Kind::iOS, "i", 1}};
  s.Note.reset();
  s.Limits = {{"x", 9}};
  const std::string text = JsonObjectMapper::WriteText(s);
  EXPECT_EQ(text,
            R"({"Token":"tok","Debug":false,"Speed":0.1,"Small":0,"Count":0,"Position":{"x":1.0,"y":2.0,"z":3.0},)"
            R"("Main":{"Platform":1,"AppID":"and","Weight":2},"Rows":[{"Platform":2,"AppID":"i","Weight":1}],)"
            R"("Note":null,"Limits":{"x":9}})");
  Settings back;
  std::string error;
  ASSERT_TRUE(JsonObjectMapper::ReadText(text, back, error)) << error;
  EXPECT_EQ(back.Token, s.Token);
  EXPECT_EQ(back.Speed, s.Speed);
  EXPECT_EQ(back.Main.Platform, Kind::Android);
  EXPECT_EQ(back.Rows.size(), 1u);
  EXPECT_EQ(back.Rows[0].Platform, Kind::iOS);
  EXPECT_FALSE(back.Note.has_value());
  EXPECT_EQ(back.Limits, s.Limits);
}

// Properties are read through their setter; a property without one is written, never read.
TEST(JsonObjectMapper, PropertiesGoThroughTheirAccessors) {
  mapper_test::Account account;
  EXPECT_EQ(JsonObjectMapper::WriteText(account), R"({"name":"anon","nameLength":4})");
  auto result = JsonObjectMapper::Read(ordered_json::parse(R"({"name":"maria","nameLength":99})"), account);
  EXPECT_TRUE(result.ok()) << result.Summary();
  EXPECT_EQ(account.name(), "maria");
  EXPECT_EQ(account.setCalls, 1);
}

// The one nesting check counts objects and arrays, not brackets inside strings, and takes
// each caller's limit (the asset readers allow more than the mapper's default).
TEST(JsonObjectMapper, ParseTextCountsNestingAgainstTheCallersLimit) {
  struct Row {
    const char* text;
    int limit;
    bool ok;
  } rows[] = {
      {R"({"a":[{"b":1}]})", 3, true},
      {R"({"a":[{"b":[]}]})", 3, false},
      {R"({"a":"[[[[{{{{\"]]"})", 1, true},
      {R"([[["\\"],[]]])", 3, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    nlohmann::json out;
    std::string error;
    EXPECT_EQ(JsonObjectMapper::ParseText(row.text, out, error, row.limit), row.ok) << error;
    if (!row.ok) {
      EXPECT_EQ(error, "JSON: nested deeper than " + std::to_string(row.limit) + " levels");
    }
  }
}

// Nesting is bounded: deep input is reported, never walked into the stack's end.
TEST(JsonObjectMapper, DeepNestingIsRefused) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += R"({"children":[)";
  deep += "{}";
  for (int i = 0; i < 200; ++i) deep += "]}";
  mapper_test::Node node;
  std::string error;
  EXPECT_FALSE(JsonObjectMapper::ReadText(deep, node, error));
  EXPECT_THAT(error, ::testing::HasSubstr("nested deeper than 64"));

  // A tree built in memory (not parsed) is bounded by the reader itself.
  nlohmann::json tree = nlohmann::json::object();
  for (int i = 0; i < 100; ++i) {
    nlohmann::json parent = nlohmann::json::object();
    parent["children"] = nlohmann::json::array({std::move(tree)});
    tree = std::move(parent);
  }
  auto result = JsonObjectMapper::Read(tree, node);
  EXPECT_THAT(result.Summary(), ::testing::HasSubstr("nested too deep"));
}

TEST(JsonObjectMapper, ReadTextReportsUnreadableText) {
  Settings s;
  std::string error;
  EXPECT_FALSE(JsonObjectMapper::ReadText("{\"Token\": ", s, error));
  EXPECT_THAT(error, ::testing::StartsWith("JSON: "));
  EXPECT_EQ(s.Token, "default-token");
}

}  // namespace
