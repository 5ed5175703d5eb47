#include "platform/core/player_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console::SetEcho(false);
    Application::ResetToDefaults();
    Application::set_dataRoot(m_Dir.path());
    PlayerPrefs::Reload();
  }
  void TearDown() override {
    PlayerPrefs::Reload();
    Application::ResetToDefaults();
  }
  std::filesystem::path File() const { return Application::preferencesFile(); }
  static std::string Bytes(const std::filesystem::path& file) { return test::TempDir::Read(file); }
  static void Overwrite(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  test::TempDir m_Dir;
};

// Saved entries of every type come back after the store is read again from its file.
TEST_F(PlayerPrefsTest, EntriesSurviveAReload) {
  PlayerPrefs::SetInt("kSession", 41);
  PlayerPrefs::SetInt("negative", -2147483647 - 1);
  PlayerPrefs::SetFloat("volume", 0.75f);
  PlayerPrefs::SetString("kUserName", "Héloïse");
  PlayerPrefs::SetString(std::string("bin\0key", 7), std::string("a\0b\xff", 4));
  PlayerPrefs::SetString("empty", "");
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".tmp"));

  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("kSession"), 41);
  EXPECT_EQ(PlayerPrefs::GetInt("negative"), -2147483647 - 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
  EXPECT_EQ(PlayerPrefs::GetString("kUserName"), "Héloïse");
  EXPECT_EQ(PlayerPrefs::GetString(std::string("bin\0key", 7)), std::string("a\0b\xff", 4));
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
  EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
}

// The file lives outside the persistent data folder: wiping that folder keeps preferences.
TEST_F(PlayerPrefsTest, WipingPersistentDataKeepsPreferences) {
  std::filesystem::create_directories(Application::persistentDataPath());
  PlayerPrefs::SetString("kAppBundle", "18.1.0");
  ASSERT_TRUE(PlayerPrefs::Save());
  std::filesystem::remove_all(Application::persistentDataPath());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("kAppBundle"), "18.1.0");
}

// A key holds one type: reading it as another type gives the default; setting it with
// another type replaces it.
TEST_F(PlayerPrefsTest, ReadingAsAnotherTypeGivesTheDefault) {
  PlayerPrefs::SetInt("i", 5);
  PlayerPrefs::SetFloat("f", 2.5f);
  PlayerPrefs::SetString("s", "12");
  struct Row {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  const Row rows[] = {{"i", 5, -1.0f, "dflt"}, {"f", -1, 2.5f, "dflt"}, {"s", -1, -1.0f, "12"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(PlayerPrefs::HasKey(row.key));
    EXPECT_EQ(PlayerPrefs::GetInt(row.key, -1), row.asInt);
    EXPECT_EQ(PlayerPrefs::GetFloat(row.key, -1.0f), row.asFloat);
    EXPECT_EQ(PlayerPrefs::GetString(row.key, "dflt"), row.asString);
  }
  PlayerPrefs::SetString("i", "now text");
  EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

// Changes reach the file only through Save; deletions are saved like any change.
TEST_F(PlayerPrefsTest, OnlySaveWritesAndDeletesPersist) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("a")) << "unsaved changes are not in the file";

  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteKey("a");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
  PlayerPrefs::DeleteAll();
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

// A file cut short at any length, or with any byte changed, starts an empty store with a
// warning; a missing file starts empty silently.
TEST_F(PlayerPrefsTest, TruncatedOrDamagedFileStartsEmptyWithAWarning) {
  PlayerPrefs::SetInt("kSession", 3);
  PlayerPrefs::SetString("kUID", "player-1");
  ASSERT_TRUE(PlayerPrefs::Save());
  const std::string good = Bytes(File());
  ASSERT_GT(good.size(), 20u);

  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "cut at " << length);
    Overwrite(File(), good.substr(0, length));
    ConsoleCapture capture;
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("kSession"));
    EXPECT_EQ(capture.Messages(LogType::Warning).size(), 1u);
    EXPECT_TRUE(capture.Contains("is damaged"));
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "byte " << at << " flipped");
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x5A);
    Overwrite(File(), bad);
    ConsoleCapture capture;
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("kUID"));
    EXPECT_EQ(capture.Messages(LogType::Warning).size(), 1u);
  }

  // The damaged store can be written again and then reads back normally.
  PlayerPrefs::SetInt("kSession", 4);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("kSession"), 4);

  std::filesystem::remove(File());
  ConsoleCapture quiet;
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("kSession"));
  EXPECT_TRUE(quiet.Messages().empty());
}

// A file that cannot be written is reported; the entries stay in memory.
TEST_F(PlayerPrefsTest, SaveFailureIsReportedAndKeepsEntries) {
  const auto blocker = m_Dir.Write("blocker", "a file where a folder should be");
  Application::set_preferencesFile((blocker / "prefs.bin").string());
  ConsoleCapture capture;
  PlayerPrefs::SetInt("kept", 9);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_TRUE(capture.Contains("PlayerPrefs: could not save"));
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 9);
}

// Pointing the application at another file makes the store read that file.
TEST_F(PlayerPrefsTest, AnotherPreferenceFileIsReadOnNextUse) {
  PlayerPrefs::SetInt("where", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  Application::set_preferencesFile((m_Dir / "other.bin").string());
  EXPECT_FALSE(PlayerPrefs::HasKey("where"));
  PlayerPrefs::SetInt("where", 2);
  ASSERT_TRUE(PlayerPrefs::Save());
  Application::ResetToDefaults();
  Application::set_dataRoot(m_Dir.path());
  EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
}

}  // namespace
}  // namespace fv::platform
