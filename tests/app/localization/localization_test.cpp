// The localization table: the line format, merging across tables, placeholders, lookups,
// loading over frames, and the player name.

#include "app/localization/localization.h"

#include <gtest/gtest.h>

#include <map>

#include "app/hub/app_bindings.h"
#include "app/hub/logic_context.h"
#include "platform/lua/lua_env.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Pairs is an ordered vector, so the order counts as well as the texts. In the first row the later
// a=3 replaces the value but keeps the place of a=1, giving a, b and not b, a. Leading = signs and
// the whole run of = after the key are dropped, while any = inside the value stays. A line that is
// left without a key or without a value adds nothing: =abc loses its = and is then a key alone.
TEST(LocalizationTable, ParsesLinesAsTheFormatSays) {
  const struct {
    const char* name;
    std::string text;
    Pairs parsed;
  } rows[] = {
      {"a later line replaces an earlier one", "a=1\nb=2\na=3", {{"a", "3"}, {"b", "2"}}},
      {"k==v", "k==v", {{"k", "v"}}},
      {"k=v=w keeps = in the value", "k=v=w", {{"k", "v=w"}}},
      {"=k=v skips leading =", "=k=v", {{"k", "v"}}},
      {"k= and k and =abc are ignored", "k=\nk\n=abc\nabc=", {}},
      {"a CR stays in the value", "k=v\r\nx=y\r", {{"k", "v\r"}, {"x", "y\r"}}},
      {"empty lines are skipped", "\n\na=1\n\n", {{"a", "1"}}},
      {"spaces belong to key and value", " a = b ", {{" a ", " b "}}},
      {"a byte-order mark is not part of the first key", "\xEF\xBB\xBFk=v", {{"k", "v"}}},
      {"UTF-8 passes as bytes", "\xe5\x90\x8d=\xe5\xad\x97", {{"\xe5\x90\x8d", "\xe5\xad\x97"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Localization::ParseTable(row.text), row.parsed);
  }
}

TEST(LocalizationPlaceholders, FillsNamesAndKeepsEscapedBraces) {
  DefaultParamParser parser;
  // The empty name is a usable key, which is how {} becomes EMPTY. The entry n has an empty value,
  // to tell a found but empty value, which shows nothing, from an unknown name, which shows the
  // name itself without its braces.
  const TextArgs args = {{"$playername", "Ann"}, {"a", "A"}, {"", "EMPTY"}, {"n", ""}};
  const struct {
    const char* source;
    const char* shown;
  } rows[] = {
      {"Hi {$playername}!", "Hi Ann!"},
      {"{unknown} x", "unknown x"},
      {"a \\{b} c", "a \\{b} c"},
      {"a {b", "a {b"},
      {"{}", "EMPTY"},
      {"{a}{b}", "Ab"},
      {"x}y", "x}y"},
      {"{a{b}", "a{b"},
      {"{n}|", "|"},
      {"{a\\}b}", "a\\}b"},
      {"", ""},
  };
  // A name runs from the first open brace to the next unescaped closing one. So {a{b} looks up
  // "a{b", finds nothing and shows that name. A backslash before a brace turns off its meaning and
  // stays in the output.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    EXPECT_EQ(parser.Parse(row.source, args), row.shown);
  }
  EXPECT_EQ(parser.Parse("{}", {}), "");
}

class LocalizationTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The lookup is static and captures this fixture, so TearDown has to unset it before the
    // fixture goes away. It is in place before Init and before any table is loaded.
    Localization::SetTextTableLookup([this](const std::string& name) -> std::optional<std::string> {
      // The name is recorded before the search, so asked holds failed requests too, in call order.
      asked.push_back(name);
      auto it = tables.find(name);
      if (it == tables.end()) return std::nullopt;
      return it->second;
    });
    table = Localization::Instance();
    table->Init();
  }
  void TearDown() override {
    Localization::SetTextTableLookup(nullptr);
    Localization::SetTextCacheRegistrar(nullptr);
    LogicContext::SetPlayerNameSink(nullptr);
    LogicContext::Instance()->Destroy();
    AppFixture::TearDown();
  }
  std::map<std::string, std::string> tables;
  std::vector<std::string> asked;
  std::shared_ptr<Localization> table;
};

// Two rules meet here. Inside one table the last line wins, so a is 3. Across tables the first
// loaded text wins, so the 9 from table two is dropped.
TEST_F(LocalizationTest, TheFirstLoadedTextOfAKeyWinsAcrossTables) {
  tables["one"] = "a=1\nb=2\na=3";
  tables["two"] = "a=9\nc=4";
  table->LoadFile("one");
  EXPECT_EQ(table->GetText("a"), "3");
  EXPECT_EQ(table->GetText("b"), "2");
  table->LoadFile("two");
  EXPECT_EQ(table->GetText("a"), "3");
  EXPECT_EQ(table->GetText("c"), "4");
  // The list is compared whole: the repeated a inside table one gives no warning, only the clash
  // between tables does.
  EXPECT_EQ(console.Messages(platform::LogType::Warning),
            std::vector<std::string>{"Localization Error: Key:a is already exists in the dictionary!!"});
  // Table two still lists a among its keys, although its text for a was not taken.
  EXPECT_EQ(table->GetTextKeys("two"), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(table->GetTextKeys("three").empty());
}

TEST_F(LocalizationTest, AMissingTableWritesOneErrorAndTheRestGoesOn) {
  tables["ok"] = "k=v";
  table->LoadFiles({"absent", "ok"}, {});
  EXPECT_EQ(console.Messages(platform::LogType::Error),
            std::vector<std::string>{"Localization.LoadFile(absent) the text table was not found"});
  EXPECT_EQ(table->GetText("k"), "v");
}

TEST_F(LocalizationTest, GetTextUsesTheCallersArgumentsOrTheTransferValues) {
  tables["t"] = "hi=Hi {$playername}{br}{x}\nplain=no braces";
  LogicContext::Instance()->set_UserName("Ann");
  table->LoadFile("t");
  EXPECT_EQ(table->GetText("nope"), "nope");
  // With no map given, the name and br come from the transfer values, where br is a newline.
  // Nothing supplies x, so it shows as its own name.
  EXPECT_EQ(table->GetText("hi"), "Hi Ann\nx");
  TextArgs empty;
  EXPECT_EQ(table->GetText("hi", &empty), "Hi Ann\nx");
  TextArgs onlyX = {{"x", "!"}};
  EXPECT_EQ(table->GetText("hi", &onlyX), "Hi Ann\n!");
  EXPECT_EQ(onlyX, (TextArgs{{"$playername", "Ann"}, {"br", "\n"}, {"x", "!"}})) << "the caller's map gains them";
  TextArgs other = {{"$playername", "Bo"}};
  // Transfer values only fill gaps: the caller's Bo is not overwritten by Ann.
  EXPECT_EQ(table->GetText("hi", &other), "Hi Bo\nx");
  TextArgs forMissing = {{"x", "1"}};
  table->GetText("nope", &forMissing);
  EXPECT_EQ(forMissing.size(), 1u) << "a missing key processes nothing";
}

TEST_F(LocalizationTest, LoadFilesLoadsTheFirstListNowAndTheSecondOnePerFrame) {
  tables = {{"x", "x=1"}, {"y", "y=1"}, {"z", "z=1"}};
  Step();
  table->LoadFiles({"x"}, {"y", "z"});
  // Checked before the next Step: the call itself loads the whole first list and also the first
  // name of the second list. Only z waits for a later frame.
  EXPECT_EQ(asked, (std::vector<std::string>{"x", "y"}));
  Step();
  EXPECT_EQ(asked, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(table->GetText("z"), "1");
}

TEST_F(LocalizationTest, ReloadWithLangEmptiesTheTableButKeepsTransferValues) {
  std::string registered;
  Localization::SetTextCacheRegistrar([&](const std::string& language) { registered = language; });
  tables["t"] = "k=v";
  table->LoadFile("t");
  table->SetTransferValue("$playername", "Cy");
  LogicContext::Instance()->set_Language("fr");
  table->ReloadWithLang();
  EXPECT_EQ(registered, "fr");
  // A missing key comes back as itself, so this shows that the entry is gone.
  EXPECT_EQ(table->GetText("k"), "k");
  // The same table name now brings a different text. It is accepted because the reload emptied the
  // table; otherwise the first loaded text of k would have won.
  tables["t"] = "k=Hello {$playername}";
  table->LoadFile("t");
  EXPECT_EQ(table->GetText("k"), "Hello Cy");
  table->Init();
  EXPECT_EQ(table->Count(), 0u);
}

TEST_F(LocalizationTest, ANewPlayerNameBecomesThePlayernameValue) {
  tables["t"] = "w=Welcome {$playername}";
  table->LoadFile("t");
  // The name is set after the table was loaded and still shows, because placeholders are filled at
  // GetText and not at load time.
  LogicContext::Instance()->set_UserName("Dee");
  EXPECT_EQ(table->GetText("w"), "Welcome Dee");
}

// The Lua table {who = 'Eve'} arrives as the argument map, and a call without one returns the
// missing key as native code would. The handler added from the script must run exactly once for
// one OnLanguageChanged.
TEST_F(LocalizationTest, ScriptsDriveTheTable) {
  tables["t"] = "greet=Hi {who}";
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  BindApp(env);
  platform::LuaStatus s = env.DoString(R"(
    local l = Localization.Instance
    fired = 0
    l.onLanguageChanged:Add(function() fired = fired + 1 end)
    l:LoadFile('t')
    a = l:GetText('greet', {who = 'Eve'})
    b = l:GetText('missing')
    l:OnLanguageChanged()
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_EQ(env.GetGlobal<std::string>("a"), "Hi Eve");
  EXPECT_EQ(env.GetGlobal<std::string>("b"), "missing");
  EXPECT_EQ(env.GetGlobal<int>("fired"), 1);
  table->onLanguageChanged.Clear();  // its script handler goes with this VM
}

}  // namespace
}  // namespace fv::test
