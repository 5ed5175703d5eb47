// The version file: what the start-up read finds for each state of the two copies, and
// that writing goes through the safe replacement.
#include "engine/files/load_version_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/files/file_util.h"
#include "tests/engine/engine_fixture.h"
#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/io/web_request.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv {
namespace {

namespace fs = std::filesystem;
using platform::ConsoleCapture;
using platform::LogType;
using test::TempDir;

class LoadVersionTaskTest : public test::EngineFixture {
 protected:
  std::string FileUrl(const std::string& relative) const { return "file://" + (temp / relative).string(); }
  std::string Path(const std::string& relative) const { return (temp / relative).string(); }

  // Runs the task to its end; network waits happen between frames, never inside one.
  void RunToEnd(const std::shared_ptr<LoadVersionTask>& task) {
    task->FinishedEvent.Add([this](SysObject*) { ++finished; });
    task->Run();
    for (int frame = 0; frame < 2000 && !task->Finished(); ++frame) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      Step();
    }
    ASSERT_TRUE(task->Finished());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(task->Success());
    EXPECT_EQ(task->Error(), "");
  }

  TempDir temp;
  int finished = 0;
};

struct StartupRow {
  const char* what;
  const char* shipped;  // nullptr: no file
  const char* dynamic;
  const char* dynamicBackup;
  std::string appVersion, dynamicVersion;
  bool warning = false;
};

TEST_F(LoadVersionTaskTest, StartupReadOfBothCopies) {
  const StartupRow rows[] = {
      {"both present, line breaks", "1.2.3\n", "1.2.5\n", nullptr, "1.2.3", "1.2.5"},
      {"no line break", "1.2.3", "2.0.0", nullptr, "1.2.3", "2.0.0"},
      {"shipped missing", nullptr, "2.0.0\n", nullptr, "0.0.0", "2.0.0", true},
      {"shipped not a version", "abc\n", nullptr, nullptr, "0.0.0", "0.0.0"},
      {"hot-update first line not a version", "1.0.0\n", "x.y\n1.2.3\n", nullptr, "1.0.0", "0.0.0"},
      {"hot-update later lines ignored", "1.0.0\n", "3.2.1\r\nrubbish\n", nullptr, "1.0.0", "3.2.1"},
      {"hot-update only as backup", "1.0.0\n", nullptr, "1.4.0\n", "1.0.0", "1.4.0"},
      {"hot-update missing", "1.0.0\n", nullptr, nullptr, "1.0.0", "0.0.0"},
  };
  for (const StartupRow& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    if (row.shipped) dir.Write("stream/Version/Version.bytes", row.shipped);
    if (row.dynamic) dir.Write("persist/Version/Version.bytes", row.dynamic);
    if (row.dynamicBackup) dir.Write("persist/Version/Version.bytes.bak", row.dynamicBackup);
    ConsoleCapture capture;
    finished = 0;
    auto task = std::make_shared<LoadVersionTask>("file://" + (dir / "stream/Version/Version.bytes").string(),
                                                  (dir / "persist/Version/Version.bytes").string());
    RunToEnd(task);
    EXPECT_EQ(task->AppBundleVersion()->ToString(), row.appVersion);
    EXPECT_EQ(task->DynamicUpdateVersion()->ToString(), row.dynamicVersion);
    if (row.appVersion == "0.0.0") {
      EXPECT_EQ(task->AppBundleVersion(), Version::Empty());
    }
    if (row.dynamicVersion == "0.0.0") {
      EXPECT_EQ(task->DynamicUpdateVersion(), Version::Empty());
    }
    EXPECT_EQ(capture.Contains("Load AppVersion Failed:"), row.warning);
    EXPECT_TRUE(capture.Contains("AppBundle Version is " + row.appVersion));
    EXPECT_TRUE(capture.Contains("DynamicUpdate Version is " + row.dynamicVersion));
    EXPECT_TRUE(capture.Messages(LogType::Exception).empty());
  }
}

// The shipped copy may come over http (a streaming folder inside a package is served).
TEST_F(LoadVersionTaskTest, ShippedCopyOverHttp) {
  test::LoopbackServer server;
  server.Script("/Version/Version.bytes", {.body = "4.5.6\n"});
  auto task = std::make_shared<LoadVersionTask>(server.Url("/Version/Version.bytes"), Path("none"));
  RunToEnd(task);
  EXPECT_EQ(task->AppBundleVersion()->ToString(), "4.5.6");

  ConsoleCapture capture;
  finished = 0;
  auto missing = std::make_shared<LoadVersionTask>(server.Url("/nothing"), Path("none"));
  RunToEnd(missing);
  EXPECT_EQ(missing->AppBundleVersion(), Version::Empty());
  EXPECT_TRUE(capture.Contains("Load AppVersion Failed:"));
}

// Written exactly as the version text and one line break, nothing left beside it, and read
// back equal in numbers.
TEST_F(LoadVersionTaskTest, WriteThenReadRoundTrip) {
  const std::string path = Path("persist/Version/Version.bytes");
  ASSERT_TRUE(LoadVersionTask::WriteDynamicVersionFile(Version::Make(1, 20, 300), path));
  EXPECT_EQ(TempDir::Read(path), "1.20.300\n");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_FALSE(fs::exists(path + ".bak"));
  const VersionPtr read = LoadVersionTask::ReadDynamicVersionFile(path);
  EXPECT_EQ(*read, *Version::Make(1, 20, 300));

  ASSERT_TRUE(LoadVersionTask::WriteDynamicVersionFile(Version::Make(1, 20, 301), path));
  EXPECT_EQ(TempDir::Read(path), "1.20.301\n");
  EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST_F(LoadVersionTaskTest, ReadOfMissingOrBackupOnly) {
  const std::string path = Path("v/Version.bytes");
  ConsoleCapture capture;
  EXPECT_EQ(LoadVersionTask::ReadDynamicVersionFile(path), Version::Empty());
  EXPECT_TRUE(capture.Messages().empty());
  temp.Write("v/Version.bytes.bak", "\xEF\xBB\xBF" "7.8.9\n");
  EXPECT_EQ(LoadVersionTask::ReadDynamicVersionFile(path)->ToString(), "7.8.9");
  temp.Write("v/Version.bytes", "");
  EXPECT_EQ(LoadVersionTask::ReadDynamicVersionFile(path), Version::Empty());  // no line
}

TEST_F(LoadVersionTaskTest, WriteFailuresKeepTheOldCopy) {
  ConsoleCapture capture;
  EXPECT_FALSE(LoadVersionTask::WriteDynamicVersionFile(nullptr, Path("v/Version.bytes")));
  EXPECT_TRUE(capture.Contains("Null Dynamic Version"));

  temp.Write("blocked", "a file where the folder should be");
  const std::string blocked = Path("blocked/Version/Version.bytes");
  EXPECT_FALSE(LoadVersionTask::WriteDynamicVersionFile(Version::Make(1, 0, 0), blocked));
  EXPECT_TRUE(capture.Contains("Can't Create Folder For " + blocked));

  const std::string path = Path("v/Version.bytes");
  ASSERT_TRUE(LoadVersionTask::WriteDynamicVersionFile(Version::Make(1, 0, 0), path));
  FileUtil::SetReplaceFaultForTest([](FileUtil::ReplaceStep step) { return step != FileUtil::ReplaceStep::Rename; });
  const bool written = LoadVersionTask::WriteDynamicVersionFile(Version::Make(2, 0, 0), path);
  FileUtil::SetReplaceFaultForTest(nullptr);
  EXPECT_FALSE(written);
  EXPECT_TRUE(capture.Contains("Write DynamicVersionFile Failed " + path));
  EXPECT_EQ(capture.Messages(LogType::Exception).size(), 1u);
  EXPECT_EQ(LoadVersionTask::ReadDynamicVersionFile(path)->ToString(), "1.0.0");
}

class DevLoadVersionTaskTest : public LoadVersionTaskTest {
 protected:
  void SetUp() override {
    LoadVersionTaskTest::SetUp();
    savedRoot = platform::Resources::Root();
    platform::Resources::SetRoot(temp / "resources");
  }
  void TearDown() override {
    platform::Resources::SetRoot(savedRoot);
    LoadVersionTaskTest::TearDown();
  }
  fs::path savedRoot;
};

// Development mode reads the built-in resource and never the two files.
TEST_F(DevLoadVersionTaskTest, ReadsTheBuiltInResource) {
  temp.Write("resources/Version/AppVersion.bytes", "3.1.4\n");
  temp.Write("persist/Version/Version.bytes", "9.9.9\n");
  auto task = std::make_shared<DevLoadVersionTask>(FileUrl("none"), Path("persist/Version/Version.bytes"));
  RunToEnd(task);
  ASSERT_NE(task->AppBundleVersion(), nullptr);
  EXPECT_EQ(task->AppBundleVersion()->ToString(), "3.1.4");
  EXPECT_EQ(task->DynamicUpdateVersion(), Version::Empty());
}

TEST_F(DevLoadVersionTaskTest, MissingResourceIsNone) {
  auto task = std::make_shared<DevLoadVersionTask>(FileUrl("none"), Path("none"));
  RunToEnd(task);
  EXPECT_EQ(task->AppBundleVersion(), nullptr);
  // The engine context's setter then stores the empty version.
  engine->SetAppBundleVersion(task->AppBundleVersion());
  EXPECT_EQ(engine->AppBundleVersion(), Version::Empty());
}

}  // namespace
}  // namespace fv
