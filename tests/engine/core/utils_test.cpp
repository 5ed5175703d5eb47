#include "engine/core/utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/shortcut_listener.h"
#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "tests/support/temp_dir.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::Input;
using platform::KeyCode;

class UtilsTest : public ::testing::Test {
 protected:
  UtilsTest() {
    platform::Console::SetEcho(false);
    m_Dir.Write("Resources/Version/AppVersion.bytes", "\xEF\xBB\xBF" "1.4.2\n");
    m_Dir.Write("Resources/Config.asset", R"({"fields":{"on":true}})");
    platform::Resources::SetRoot(m_Dir / "Resources");
  }
  test::TempDir m_Dir;
};

// Built-in texts load by path; an empty path or a missing resource writes its error line.
TEST_F(UtilsTest, ResourceLoads) {
  ConsoleCapture capture;
  EXPECT_EQ(Utils::LoadStringFromResourcesPath("Version/AppVersion"), "1.4.2\n");
  EXPECT_TRUE(Utils::InstantiateFromResourcesPath("Config"));
  EXPECT_EQ(Utils::LoadStringFromResourcesPath("Config"), "");  // not a text
  EXPECT_TRUE(capture.Messages(platform::LogType::Error).empty());
  EXPECT_FALSE(Utils::InstantiateFromResourcesPath(""));
  EXPECT_EQ(Utils::LoadStringFromResourcesPath("Version/Missing"), "");
  EXPECT_EQ(capture.Messages(platform::LogType::Error),
            (std::vector<std::string>{
                "GameUtil.InstantiateFromResourcesPath: Null or empty resource file path!",
                "GameUtil.InstantiateFromResourcesPath: Can not get resource from path: Version/Missing"}));
}

// Unloading unused assets drops what nothing holds; the next load reads the file afresh.
TEST_F(UtilsTest, MemoryGCUnloadsUnused) {
  platform::Ref<platform::Asset> loaded = Utils::InstantiateFromResourcesPath("Version/AppVersion");
  ASSERT_TRUE(loaded);
  Utils::MemoryGC();
  EXPECT_FALSE(loaded);
}

class ShortcutListenerTest : public ::testing::Test {
 protected:
  ~ShortcutListenerTest() override { Input::Reset(); }
  static void Frame(std::initializer_list<KeyCode> down) {
    for (KeyCode k : down) Input::QueueKeyDown(k);
    Input::Latch();
  }
  ShortcutListener listener;
};

// Only with left Shift held, only letters a to y, the first in key order.
TEST_F(ShortcutListenerTest, LettersWithLeftShift) {
  Frame({KeyCode::A});
  EXPECT_EQ(listener.Update(), -1);  // no Shift
  Frame({KeyCode::LeftShift, KeyCode::Z});
  EXPECT_EQ(listener.Update(), -1);  // z is not scanned
  Frame({KeyCode::Y, KeyCode::C});
  EXPECT_EQ(listener.Update(), static_cast<int>(KeyCode::C));
  Frame({});
  EXPECT_EQ(listener.Update(), -1);  // held letters do not repeat
  Frame({KeyCode::RightShift});
  Frame({KeyCode::B});
  EXPECT_EQ(listener.Update(), 98);
}

}  // namespace
}  // namespace fv
