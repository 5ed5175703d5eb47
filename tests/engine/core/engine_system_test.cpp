/*
 * Tests the engine context: what Init builds and records, how the file locations follow platform
 * and relative path, how versions are compared, and how its task manager starts coroutines. The
 * fixture supplies an already initialised `engine` and its `host`, so a further Init in a test is
 * a repeat. Tests that need only paths build their own context and never call Init. The
 * `Application` settings and the current instance are static, so state left by one test would be
 * seen by the next.
 */
#include "engine/core/engine_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/misuse_errors.h"
#include "engine/bundles/resource_manager.h"
#include "engine/tasks/task_manager.h"
#include "tests/engine/engine_fixture.h"
#include "platform/core/application.h"
#include "platform/core/scene_manager.h"

namespace fv {
namespace {

using platform::Application;
using platform::ConsoleCapture;
using platform::RuntimePlatform;

// Fixes the two folders that the location tests' expected strings are built from. Resetting
// `Application` on both sides keeps a platform chosen in one test, such as Android, out of the
// next.
class EngineSystemTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Application::ResetToDefaults();
    Application::set_streamingAssetsPath("/app/StreamingAssets");
    Application::set_persistentDataPath("/data/files");
  }
  void TearDown() override {
    Application::ResetToDefaults();
    EngineFixture::TearDown();
  }
};

// Init records the first context, makes the three managers over the host, and stores the
// required version (null as Empty).
TEST_F(EngineSystemTest, InitMakesManagers) {
  EXPECT_EQ(EngineSystem::Instance(), engine.get());
  EXPECT_EQ(engine->Delay(), host);
  ASSERT_NE(engine->TaskManager(), nullptr);
  EXPECT_EQ(engine->TaskManager()->Behaviour(), host);
  EXPECT_EQ(engine->TaskManager()->Engine(), engine.get());
  ASSERT_NE(engine->ResourceManager(), nullptr);
  EXPECT_EQ(engine->ResourceManager()->Engine(), engine.get());
  ASSERT_NE(engine->FileManager(), nullptr);
  EXPECT_EQ(engine->RequiredVersion(), Version::Empty());
  EXPECT_EQ(engine->Language(), Language::Invariant());
  EXPECT_EQ(engine->Resolution(), Resolution::Autofit());
  EXPECT_TRUE(engine->DynamicUpdateEnabled());
  EXPECT_EQ(engine->InternetProxy(), "");
}

// A second Init logs "Repeat Init" and keeps the first as the instance; a missing host logs
// "Empty Behaviour" and makes no managers.
TEST_F(EngineSystemTest, RepeatInitAndMissingHost) {
  ConsoleCapture capture;
  EngineSystem second;
  second.Init(host, true, Version::FromString("2.0.0"));
  EXPECT_EQ(EngineSystem::Instance(), engine.get());
  // A repeated Init still builds managers for its own context; only the static instance stays with
  // the first.
  EXPECT_NE(second.TaskManager(), nullptr);
  EngineSystem third;
  third.Init(nullptr, false, nullptr);
  EXPECT_EQ(third.TaskManager(), nullptr);
  EXPECT_EQ(third.ResourceManager(), nullptr);
  EXPECT_EQ(third.FileManager(), nullptr);
  // `third` is a repeat as well as hostless, so it logs both lines, "Repeat Init" first.
  EXPECT_EQ(capture.Messages(platform::LogType::Error),
            (std::vector<std::string>{"Repeat Init", "Repeat Init", "Empty Behaviour"}));
  // `second` and `third` are still alive here, yet neither takes over: destroying the registered
  // context leaves no instance.
  engine.reset();
  EXPECT_EQ(EngineSystem::Instance(), nullptr);
}

// The three locations for each platform and relative path.
TEST_F(EngineSystemTest, LocationTable) {
  struct Row {
    RuntimePlatform platform;
    const char* relative;
    const char *streamUrl, *persistUrl, *persistPath;
  };
  const Row rows[] = {
      {RuntimePlatform::Android, "", "/app/StreamingAssets", "file:////data/files", "/data/files"},
      {RuntimePlatform::Android, "res", "/app/StreamingAssets/res", "file:////data/files/res", "/data/files/res"},
      {RuntimePlatform::LinuxPlayer, "", "file:////app/StreamingAssets", "file:////data/files", "/data/files"},
      {RuntimePlatform::LinuxPlayer, "res/hd", "file:////app/StreamingAssets/res/hd", "file:////data/files/res/hd",
       "/data/files/res/hd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(platform::RuntimePlatformName(row.platform)) + " '" + row.relative + "'");
    Application::set_platform(row.platform);
    // A context without Init is enough, since `SetRelativePath` fills in the locations. The
    // platform is set first, so the row's value is in force by then.
    EngineSystem context;
    context.SetRelativePath(row.relative);
    EXPECT_EQ(context.RelativePath(), row.relative);
    EXPECT_EQ(context.StreamAssetsUrl(), row.streamUrl);
    EXPECT_EQ(context.PersisDataUrl(), row.persistUrl);
    EXPECT_EQ(context.PersisDataPath(), row.persistPath);
  }
}

// Setting no relative path keeps the old one and its locations; "" maps to the folders.
TEST_F(EngineSystemTest, RelativePathNullIsIgnored) {
  EngineSystem context;
  context.SetRelativePath("res");
  context.SetRelativePath(nullptr);
  EXPECT_EQ(context.RelativePath(), "res");
  EXPECT_EQ(context.PersisDataPath(), "/data/files/res");
  context.SetRelativePath("");
  EXPECT_EQ(context.PersisDataPath(), Application::persistentDataPath());
  // The relative path sits between "Assets" and the name; when empty it drops out without leaving
  // a double slash.
  EXPECT_EQ(context.GetFullPath("ui/main"), "Assets/ui/main");
  context.SetRelativePath("res");
  EXPECT_EQ(context.GetFullPath("ui/main"), "Assets/res/ui/main");
}

// Versions: null stores Empty; the hot-update content is valid when at least as new.
TEST_F(EngineSystemTest, VersionsAndDynValidate) {
  EXPECT_TRUE(engine->IsDynValidate());  // both Empty
  engine->SetAppBundleVersion(Version::FromString("1.0.5"));
  // The updated version is still Empty, which counts as older than 1.0.5.
  EXPECT_FALSE(engine->IsDynValidate());
  engine->SetDynamicUpdatedVersion(Version::FromString("1.0.5"));
  EXPECT_TRUE(engine->IsDynValidate());
  engine->SetDynamicUpdatedVersion(Version::FromString("1.0.4"));
  EXPECT_FALSE(engine->IsDynValidate());
  engine->SetAppBundleVersion(nullptr);
  EXPECT_EQ(engine->AppBundleVersion(), Version::Empty());
  // The updated version is still 1.0.4 here, and that is newer than Empty.
  EXPECT_TRUE(engine->IsDynValidate());
  engine->SetRequiredVersion(nullptr);
  EXPECT_EQ(engine->RequiredVersion(), Version::Empty());
  engine->SetDynamicUpdatedVersion(nullptr);
  EXPECT_EQ(engine->DynamicUpdatedVersion(), Version::Empty());
}

// A persist object is marked once; missing objects are ignored.
TEST_F(EngineSystemTest, AddPersistObject) {
  platform::SceneObject* keeper = platform::SceneObject::Create("Keeper");
  engine->AddPersistObject(keeper);
  engine->AddPersistObject(keeper);
  engine->AddPersistObject(nullptr);
  // The repeated and the null call pass by leaving this scene unchanged and not throwing.
  EXPECT_EQ(keeper->scene(), platform::SceneManager::GetDontDestroyOnLoadScene());
}

// The task manager needs a host and ignores a missing delegate.
TEST_F(EngineSystemTest, TaskManagerContract) {
  EXPECT_THROW(TaskManager(nullptr), ArgumentNullException);
  TaskManager manager(host);
  EXPECT_FALSE(manager.CoroutineTask(nullptr));
  int steps = 0;
  auto routine = [&]() -> platform::Routine {
    // The counter goes in as a parameter because a coroutine copies its parameters into its frame.
    // A capture would live in this temporary lambda, which is gone before the second step runs.
    return [](int* s) -> platform::Routine {
      ++*s;
      co_await nullptr;
      ++*s;
    }(&steps);
  };
  const platform::Coroutine started = manager.CoroutineTask(routine);
  EXPECT_TRUE(started.isRunning());
  // The body runs up to its first `co_await` inside `CoroutineTask`; the next frame resumes it.
  EXPECT_EQ(steps, 1);
  Step();
  EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace fv
