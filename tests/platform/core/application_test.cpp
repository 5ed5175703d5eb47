#include "platform/core/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/main_thread.h"
#include "platform/core/main_thread_dispatcher.h"

namespace fv::platform {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Claim();
    Application::ResetToDefaults();
  }
  void TearDown() override {
    Application::SetQuitHandler({});
    Application::SetForcedExitHook({});
    Application::SetOpenURLHandler({});
    Application::ResetToDefaults();
  }
};

// The player runs as Android unless told otherwise; editor platforms report isEditor.
TEST_F(ApplicationTest, PlatformDefaultsToAndroidAndEditorFollowsPlatform) {
  EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  EXPECT_FALSE(Application::isEditor());
  EXPECT_TRUE(Application::isMobilePlatform());
  struct Row {
    RuntimePlatform platform;
    int number;
    bool editor;
  };
  const Row rows[] = {
      {RuntimePlatform::OSXEditor, 0, true},      {RuntimePlatform::WindowsPlayer, 2, false},
      {RuntimePlatform::WindowsEditor, 7, true},  {RuntimePlatform::IPhonePlayer, 8, false},
      {RuntimePlatform::Android, 11, false},      {RuntimePlatform::LinuxPlayer, 13, false},
      {RuntimePlatform::LinuxEditor, 16, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(RuntimePlatformName(row.platform));
    Application::set_platform(row.platform);
    EXPECT_EQ(Application::platform(), row.platform);
    EXPECT_EQ(static_cast<int>(row.platform), row.number);
    EXPECT_EQ(Application::isEditor(), row.editor);
  }
}

// Paths follow the data root unless set one by one; the preference file is never inside the
// persistent data folder, so wiping that folder keeps the preferences.
TEST_F(ApplicationTest, PathsFollowTheRootAndKeepPreferencesOutsidePersistentData) {
  Application::set_dataRoot("/tmp/fv-root");
  EXPECT_EQ(Application::persistentDataPath(), "/tmp/fv-root/persistent");
  EXPECT_EQ(Application::dataPath(), "/tmp/fv-root/data");
  EXPECT_EQ(Application::streamingAssetsPath(), "/tmp/fv-root/data/StreamingAssets");
  const std::filesystem::path prefs = Application::preferencesFile();
  const std::filesystem::path persistent = Application::persistentDataPath();
  EXPECT_EQ(prefs.lexically_relative(persistent).string().rfind("..", 0), 0u)
      << prefs << " lies under " << persistent;

  Application::set_persistentDataPath("/elsewhere/p");
  Application::set_dataRoot("/tmp/other");
  EXPECT_EQ(Application::persistentDataPath(), "/elsewhere/p");
  EXPECT_EQ(Application::dataPath(), "/tmp/other/data");
  Application::ResetToDefaults();
  EXPECT_NE(Application::persistentDataPath(), "/elsewhere/p");
}

// Device facts have usable machine defaults and can be replaced as a whole.
TEST_F(ApplicationTest, DeviceFactsDefaultFromTheMachineAndAreSettable) {
  EXPECT_EQ(Application::deviceUniqueIdentifier().size(), 32u);
  EXPECT_EQ(Application::deviceUniqueIdentifier(), Application::deviceUniqueIdentifier());
  EXPECT_FALSE(Application::operatingSystem().empty());
  EXPECT_GT(Application::systemMemorySize(), 0);

  Application::set_device(DeviceFacts{.deviceUniqueIdentifier = "abc",
                                      .deviceModel = "Pixel 7",
                                      .operatingSystem = "Android OS 13 / API-33",
                                      .systemMemorySize = 2048});
  EXPECT_EQ(Application::deviceUniqueIdentifier(), "abc");
  EXPECT_EQ(Application::deviceModel(), "Pixel 7");
  EXPECT_EQ(Application::operatingSystem(), "Android OS 13 / API-33");
  EXPECT_EQ(Application::systemMemorySize(), 2048);
}

// Language, reachability and frame rate keep the engine's numbering and defaults.
TEST_F(ApplicationTest, EnumsUseTheEngineNumbering) {
  EXPECT_EQ(Application::systemLanguage(), SystemLanguage::English);
  EXPECT_EQ(static_cast<int>(SystemLanguage::Chinese), 6);
  EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseTraditional), 41);
  EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 42);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(static_cast<int>(NetworkReachability::ReachableViaCarrierDataNetwork), 1);
  EXPECT_EQ(static_cast<int>(NetworkReachability::ReachableViaLocalAreaNetwork), 2);
  Application::set_internetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(Application::targetFrameRate(), -1);
  Application::set_targetFrameRate(60);
  EXPECT_EQ(Application::targetFrameRate(), 60);
}

// Quit goes to the runtime's handler; without one the request is still remembered.
TEST_F(ApplicationTest, QuitCallsTheHandlerAndIsRemembered) {
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());

  int calls = 0;
  Application::SetQuitHandler([&] {
    ++calls;
    // The handler may read facts: it runs outside the state lock.
    (void)Application::platform();
  });
  Application::Quit();
  EXPECT_EQ(calls, 1);

  // From another thread the handler waits for the main thread's next frame step.
  std::thread([] { Application::Quit(); }).join();
  EXPECT_EQ(calls, 1);
  MainThreadDispatcher::Drain();
  EXPECT_EQ(calls, 2);
}

// A forced exit reaches the hook and never ends a test process.
TEST_F(ApplicationTest, ForcedExitGoesThroughTheHook) {
  std::vector<int> statuses;
  Application::SetForcedExitHook([&](int status) { statuses.push_back(status); });
  Application::ForceExit(0);
  Application::ForceExit(3);
  EXPECT_EQ(statuses, (std::vector<int>{0, 3}));
}

// Opened addresses reach the handler and are kept in order until a reset.
TEST_F(ApplicationTest, OpenURLIsHandledAndRecorded) {
  std::vector<std::string> handled;
  Application::OpenURL("https://example.com/a");
  Application::SetOpenURLHandler([&](const std::string& url) { handled.push_back(url); });
  Application::OpenURL("market://details?id=x");
  EXPECT_EQ(handled, (std::vector<std::string>{"market://details?id=x"}));
  EXPECT_EQ(Application::openedURLs(), (std::vector<std::string>{"https://example.com/a", "market://details?id=x"}));
  Application::ResetToDefaults();
  EXPECT_TRUE(Application::openedURLs().empty());
}

}  // namespace
}  // namespace fv::platform
