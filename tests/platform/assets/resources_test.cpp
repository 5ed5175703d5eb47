#include "platform/assets/resources.h"

#include <gtest/gtest.h>

#include "platform/core/console.h"
#include "tests/platform/assets/bundle_helpers.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

class ResourcesTest : public test::AssetTest {
 protected:
  ResourcesTest() {
    m_Dir.Write("Resources/Version/AppVersion.bytes", "1.2.3\n");
    m_Dir.Write("Resources/QNSDKCommonSettings.asset", R"({"class":"CommSetting","fields":{"token":"t"}})");
    m_Dir.Write("Resources/Both/Thing.txt", "thing as text");
    m_Dir.Write("Resources/Both/Thing.asset", R"({"fields":{"kind":"settings"}})");
    m_Dir.Write("Resources/Broken.asset", "[1,2");
    Resources::SetRoot(m_Dir / "Resources");
  }
  test::TempDir m_Dir;
};

// A path without extension finds its file; text and settings come back typed.
TEST_F(ResourcesTest, TypedLoadsByPath) {
  Ref<TextAsset> version = Resources::LoadText("Version/AppVersion");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->text(), "1.2.3\n");
  EXPECT_EQ(version->path(), "Version/AppVersion.bytes");

  Ref<SettingsAsset> common = Resources::LoadSettings("QNSDKCommonSettings");
  ASSERT_TRUE(common);
  EXPECT_EQ(common->className(), "CommSetting");
  EXPECT_EQ(common->Get<std::string>("token", ""), "t");
  EXPECT_EQ(common->Get<int>("token", -1), -1);  // wrong type reads as the fallback
  EXPECT_EQ(common->name(), "QNSDKCommonSettings");

  // The full file name works too, and an untyped load takes the file's own type.
  EXPECT_EQ(Resources::Load("Version/AppVersion.bytes"), Ref<Asset>(version));
  EXPECT_TRUE(Resources::Load("QNSDKCommonSettings")->Is<SettingsAsset>());
}

// Lookups ignore case, repeat loads give the same live asset, and a destroyed one is reloaded.
TEST_F(ResourcesTest, CaseInsensitiveAndSameLiveAsset) {
  Ref<Asset> first = Resources::Load("version/appversion");
  ASSERT_TRUE(first);
  for (const char* spelling : {"VERSION/APPVERSION", "Version/AppVersion", "version/AppVersion.BYTES"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(Resources::Load(spelling), first);
  }
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_FALSE(first);
  Ref<Asset> again = Resources::Load("Version/AppVersion");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again == first);
}

// When two files share a name, the typed load picks the file of its type.
TEST_F(ResourcesTest, TypedLoadPicksTheFileOfItsType) {
  Ref<TextAsset> text = Resources::LoadText("Both/Thing");
  Ref<SettingsAsset> settings = Resources::LoadSettings("both/thing");
  ASSERT_TRUE(text);
  ASSERT_TRUE(settings);
  EXPECT_EQ(text->text(), "thing as text");
  EXPECT_EQ(settings->Get<std::string>("kind", ""), "settings");
}

// Missing, unsafe and malformed resources give null; only the malformed one logs an error.
TEST_F(ResourcesTest, MissingUnsafeAndMalformedGiveNull) {
  m_Dir.Write("outside.bytes", "outside the root");
  struct Row {
    const char* path;
    bool logs;
  };
  for (const Row& row : {Row{"Nope", false}, Row{"Version/Nope", false}, Row{"../outside", false},
                         Row{"/etc/passwd", false}, Row{"", false}, Row{"Version//AppVersion", false},
                         Row{"Broken", true}}) {
    SCOPED_TRACE(row.path);
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::Load(row.path));
    EXPECT_EQ(capture.Messages(LogType::Error).size(), row.logs ? 1u : 0u);
  }
  EXPECT_FALSE(Resources::LoadSettings("Version/AppVersion"));  // exists, but is text
}

}  // namespace
}  // namespace fv::platform
