/*
 * Exercises the typed preference wrappers against a PlayerPrefs store kept in a temporary
 * directory. A wrapper is built from a key and a default, changed through set_Value or its own
 * object, and then checked from the other side: by reading the raw key, or by building a second
 * wrapper on the same key. Corrupt or older texts go the opposite way, planted with SetString
 * before a wrapper reads them. The fixture empties the store around each test, so the tests can
 * reuse key names such as "ratio" and "profile".
 */
#include "sdk_core/settings/pref_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/player_prefs.h"
#include "tests/support/temp_dir.h"

namespace pref_test {

struct Profile {
  std::string Name;
  int Level = 1;
  bool operator==(const Profile&) const = default;
};
// Sits in Profile's namespace so that argument-dependent lookup can find it through
// std::type_identity<Profile>.
constexpr auto JsonMembersOf(std::type_identity<Profile>) {
  using fv::platform::JsonField;
  return fv::platform::JsonMembers(JsonField("Name", &Profile::Name), JsonField("Level", &Profile::Level));
}

// A value that reports its own changes.
class Bag : public fv::QNSDK::Plugin::Pref::PrefObject {
 public:
  std::vector<int> items;
  void Add(int item) {
    items.push_back(item);
    // Must follow the push_back: the change is written out during this call, so the text would
    // otherwise lack the new item.
    OnDataChange();
  }
  std::shared_ptr<PrefObject> Clone() const override { return std::make_shared<Bag>(*this); }
  bool IsEqual(const PrefObject* other) const override {
    // The cast gives null both for a null argument and for another PrefObject type, so either one
    // compares unequal.
    const auto* bag = dynamic_cast<const Bag*>(other);
    return bag != nullptr && bag->items == items;
  }
};
constexpr auto JsonMembersOf(std::type_identity<Bag>) {
  return fv::platform::JsonMembers(fv::platform::JsonField("items", &Bag::items));
}

}  // namespace pref_test

namespace fv::QNSDK::Plugin::Pref {
namespace {

using platform::PlayerPrefs;

class PrefDataTest : public ::testing::Test {
 protected:
  PrefDataTest() {
    platform::Console::SetEcho(false);
    // The path has to be set before Reload, which then reads the temporary file instead of the
    // default one.
    platform::Application::set_preferencesFile((m_Dir / "prefs.bin").string());
    PlayerPrefs::Reload();
    PlayerPrefs::DeleteAll();
  }
  ~PrefDataTest() override {
    // Clears while the path still names the temporary file; after ResetToDefaults the same call
    // would wipe the default store. m_Dir outlives this body, since members are destroyed after
    // it.
    PlayerPrefs::DeleteAll();
    platform::Application::ResetToDefaults();
    PlayerPrefs::Reload();
  }
  test::TempDir m_Dir;
  platform::ConsoleCapture m_Capture;
};

// Integers and bools compare with the cached value; the flush and the event come always.
TEST_F(PrefDataTest, IntAndBoolWriteOnlyChangesButAlwaysAnnounce) {
  IntPrefData level("level", 5);
  EXPECT_EQ(level.Value(), 5);
  level.Save();
  EXPECT_FALSE(PlayerPrefs::HasKey("level"));
  FloatPrefData volume("volume", 0.5f);
  volume.Save();
  // The float was saved unchanged as well, yet its key exists; the -1 default would show up if it
  // did not.
  EXPECT_EQ(PlayerPrefs::GetFloat("volume", -1), 0.5f);

  int events = 0;
  level.AddValueChanged([&events] { ++events; });
  level.set_Value(5);
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("level"));
  level.set_Value(7);
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 7);
  EXPECT_TRUE(level.IsChanged());
  // Moves the baseline up to 7 and leaves the value alone, so IsChanged turns false while the
  // wrapper still reads 7.
  level.ResetLastValue();
  EXPECT_FALSE(level.IsChanged());
  EXPECT_EQ(static_cast<int>(level), 7);

  for (const auto& [stored, expected] : std::initializer_list<std::pair<int, bool>>{{7, true}, {1, true}, {0, false}, {-1, false}}) {
    // The default passed below is the opposite of the expected result, so falling back to it would
    // fail. Positive numbers read as true: 7 and 1 do, 0 and -1 do not.
    PlayerPrefs::SetInt("flag", stored);
    EXPECT_EQ(BoolPrefData("flag", !expected).Value(), expected) << stored;
  }
}

// Values survive a reload of the store; a null string deletes its key.
TEST_F(PrefDataTest, ValuesSurviveAReload) {
  {
    DoublePrefData ratio("ratio", 0);
    // The sum is 0.30000000000000004 as a double, so a text cut to fewer digits would read back as
    // 0.3 and fail the exact comparison.
    ratio.set_Value(0.1 + 0.2);
    DatePrefData when("when", DateTime());
    when.set_Value(DateTime(2024, 2, 29, 13, 14, 15, 16, DateTimeKind::Utc));
    StringPrefData name("name", std::nullopt);
    name.set_Value("Ada");
    ObjPrefData<pref_test::Profile> profile("profile", nullptr);
    profile.set_Value(std::make_shared<pref_test::Profile>(pref_test::Profile{"Bo", 3}));
    ObjectPrefData<pref_test::Profile> mapped("mapped", nullptr);
    mapped.set_Value(std::make_shared<pref_test::Profile>(pref_test::Profile{"Cy", 4}));
  }
  PlayerPrefs::Reload();
  EXPECT_EQ(DoublePrefData("ratio", 0).Value(), 0.1 + 0.2);
  EXPECT_EQ(DatePrefData("when", DateTime()).Value(), DateTime(2024, 2, 29, 13, 14, 15, 16, DateTimeKind::Utc));
  EXPECT_EQ(StringPrefData("name", "none").Value(), "Ada");
  auto profile = ObjPrefData<pref_test::Profile>("profile", nullptr).Value();
  ASSERT_TRUE(profile);
  EXPECT_EQ(*profile, (pref_test::Profile{"Bo", 3}));
  auto mapped = ObjectPrefData<pref_test::Profile>("mapped", nullptr).Value();
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->Level, 4);

  PlayerPrefs::SetInt("number", 3);  // a key of another type reads the default
  EXPECT_EQ(StringPrefData("number", "fallback").Value(), "fallback");

  StringPrefData name("name", "none");
  name.set_Value(std::nullopt);
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
  EXPECT_EQ(StringPrefData("name", "none").Value(), "none");
}

// A corrupt stored text gives the default: numbers and dates silently, objects with one
// exception line. Older text forms still read.
TEST_F(PrefDataTest, CorruptTextsGiveDefaults) {
  PlayerPrefs::SetString("ratio", "not a number");
  PlayerPrefs::SetString("when", "someday");
  PlayerPrefs::SetString("profile", "{\"Name\":");
  PlayerPrefs::SetString("mapped", "{\"Level\":\"high\"}");
  EXPECT_EQ(DoublePrefData("ratio", 2.5).Value(), 2.5);
  EXPECT_EQ(DatePrefData("when", DateTime(2000, 1, 1)).Value(), DateTime(2000, 1, 1));
  // Checked before any object is read, because the capture accumulates and the object reads below
  // do log.
  EXPECT_TRUE(m_Capture.Lines().empty());
  auto fallback = std::make_shared<pref_test::Profile>(pref_test::Profile{"default", 0});
  EXPECT_EQ(ObjPrefData<pref_test::Profile>("profile", fallback).Value(), nullptr);  // unreadable text: null
  EXPECT_EQ(ObjectPrefData<pref_test::Profile>("mapped", fallback).Value(), fallback);
  PlayerPrefs::SetString("profile", "{\"Level\":\"high\"}");
  EXPECT_EQ(ObjPrefData<pref_test::Profile>("profile", fallback).Value(), fallback);
  // Three object reads give two lines, matching the two whose "Level" had the wrong kind and that
  // returned the fallback.
  EXPECT_EQ(m_Capture.Messages(platform::LogType::Exception).size(), 2u);

  PlayerPrefs::SetString("old", "1E+20");
  EXPECT_EQ(DoublePrefData("old", 0).Value(), 1e20);
  // Month first with a 12-hour clock: 1:59:58 PM becomes 13:59:58.
  PlayerPrefs::SetString("olddate", "3/31/2024 1:59:58 PM");
  EXPECT_EQ(DatePrefData("olddate", DateTime()).Value(), DateTime(2024, 3, 31, 13, 59, 58));
}

// A comma-decimal process locale changes nothing: the texts are invariant.
TEST_F(PrefDataTest, LocaleSwitchKeepsNumbersReadable) {
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The new locale owns the facet, so nothing here deletes it. The global locale affects the whole
  // process and must be put back before the test ends; the EXPECT checks in between don't return
  // early.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  DoublePrefData ratio("ratio", 0);
  ratio.set_Value(1.5);
  EXPECT_EQ(PlayerPrefs::GetString("ratio"), "1.5");
  PlayerPrefs::Reload();
  EXPECT_EQ(DoublePrefData("ratio", 0).Value(), 1.5);
  std::locale::global(previous);
  EXPECT_EQ(DoublePrefData("ratio", 0).Value(), 1.5);
}

TEST_F(PrefDataTest, StringArraysSplitIntoTextsAndIntegers) {
  StringArrayPrefData list("list", std::optional<std::string>("1,x,3"));
  EXPECT_THAT(list.StrArray(), ::testing::ElementsAre("1", "x", "3"));
  // A piece that is no integer becomes 0 rather than being dropped, so both arrays keep the same
  // positions.
  EXPECT_THAT(list.IntArray(), ::testing::ElementsAre(1, 0, 3));
  std::vector<int> seenAtEvent;
  // Reads the array inside the event, which proves the split pieces are already refreshed when
  // listeners run.
  list.AddValueChanged([&] { seenAtEvent = list.IntArray(); });
  const std::vector<int> numbers = {4, 5};
  list.set_IntArray(&numbers);
  EXPECT_EQ(PlayerPrefs::GetString("list"), "4,5");
  EXPECT_THAT(seenAtEvent, ::testing::ElementsAre(4, 5));
  EXPECT_THAT(list.StrArray(), ::testing::ElementsAre("4", "5"));
  StringArrayPrefData empty("empty", std::optional<std::string>(""));
  EXPECT_TRUE(empty.StrArray().empty() && empty.IntArray().empty());
  const std::vector<std::string> pieces = {"a", "", "b"};
  StringArrayPrefData fromTexts("texts", &pieces);
  // Adjacent commas keep their gap, so "a,,b" splits into three pieces, not two.
  EXPECT_EQ(fromTexts.Value(), "a,,b");
  EXPECT_EQ(fromTexts.StrArray().size(), 3u);
}

// A value that reports a change is written, flushed and announced once; its baseline is a clone.
TEST_F(PrefDataTest, PrefObjectsReportTheirOwnChanges) {
  ObjPrefData<pref_test::Bag> bagPref("bag", std::make_shared<pref_test::Bag>());
  int events = 0;
  bagPref.AddValueChanged([&events] { ++events; });
  EXPECT_FALSE(bagPref.IsChanged());
  // Changes the object in place without set_Value; the wrapper learns of it only through
  // OnDataChange.
  bagPref.Value()->Add(9);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(PlayerPrefs::GetString("bag"), R"({"items":[9]})");
  // Needs the cloned baseline: it still holds no items while the value holds 9. A baseline sharing
  // the pointer would compare equal to itself.
  EXPECT_TRUE(bagPref.IsChanged());
  bagPref.ResetLastValue();
  EXPECT_FALSE(bagPref.IsChanged());

  ObjectPrefData<pref_test::Profile> none("none", nullptr);
  EXPECT_FALSE(none.IsChanged());  // both null
  // The callback's argument is the current value, null here, so it is ignored and a new object
  // returned.
  none.UpdateValue([](const std::shared_ptr<pref_test::Profile>&) {
    return std::make_shared<pref_test::Profile>(pref_test::Profile{"new", 2});
  });
  EXPECT_TRUE(none.IsChanged());
  none.set_Value(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("none"));
}

}  // namespace
}  // namespace fv::QNSDK::Plugin::Pref
