#pragma once
// The start-up update and the in-game prefetch against real servers on 127.0.0.1: an engine
// context over temporary streaming and persistent folders (shipped content packed there by
// the real packer), the hub's analytics and the crash reporter as recorders, and a
// development update server over an update tree packed from the next content.
//
// Frames run on the virtual clock (1/60 s), which holds each frame until the engine work
// and the web requests of earlier frames are over (see EngineWork), so every step lands at
// the same frame on every run, busy machine or not; a request past the hold limit (a
// stalled server) makes the loop wait for network activity between frames instead.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logging/crash_manager.h"
#include "app/config/game_const.h"
#include "app/update/in_game_update_processor.h"
#include "app/logging/log_manager.h"
#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "engine/core/engine_config.h"
#include "engine/core/engine_system.h"
#include "engine/files/file_util.h"
#include "engine/download/http_download_task.h"
#include "engine/core/misuse_errors.h"
#include "engine/download/update_files_task.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/player_prefs.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/io/web_request.h"
#include "tests/app/support/recording_delegates.h"
#include "tests/support/temp_dir.h"
#include "tools/dev_update_server.h"
#include "tests/support/pack_fixture.h"
#include "tools/pack_content.h"

namespace fv::test {

class UpdateHost : public platform::Component {};

class UpdateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Console::SetEcho(false);
    platform::Application::ResetToDefaults();
    // Not Android: there the streaming location is a package URL, not a file:// one. The
    // engine context's platform name (what the update asks for) is set to Android below.
    platform::Application::set_platform(platform::RuntimePlatform::LinuxPlayer);
    platform::Application::set_streamingAssetsPath((dir / "streaming").string());
    platform::Application::set_persistentDataPath((dir / "persistent").string());
    platform::Application::set_preferencesFile((dir / "prefs.bin").string());
    platform::DeviceFacts device = platform::Application::device();
    device.deviceUniqueIdentifier = "udid-42";
    platform::Application::set_device(device);
    platform::PlayerPrefs::Reload();
    GameConst::ResetForTests();
    InGameUpdateProcessorAsync::ResetRequiredVersionForTests();
    try {
      EngineConfig::AssetBundlesNameWithGUID.SetValue(true);  // the player build's naming
    } catch (const InvalidOperationException&) {
    }
    UpdateFilesTask::SetMainThreadBlockForTest([](std::chrono::milliseconds) {});
    savedDownloads = HttpDownloadTask::Settings();

    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = 1.0 / 60.0});
    root = platform::SceneObject::Create("__EngineRoot__");
    platform::SceneObject::DontDestroyOnLoad(root);
    host = root->AddComponent<UpdateHost>();
    engine = std::make_unique<EngineSystem>();
    engine->Init(host, false, nullptr);
    engine->SetPlatform("Android");

    crash = std::make_shared<RecordingCrashPlatform>();
    CrashManager::SetPlatform(crash);
    CrashManager::Instance()->set_Enabled(true);
    analytics = root->AddComponent<RecordingFirebaseDelegate>();
    MainApplication::firebaseDelegate = DelegateHandle<IFirebaseDelegate>(analytics, analytics);
    MainApplication::Instance()->SetUid("player-7");
    runtime->Step();
  }

  void TearDown() override {
    server.reset();
    MainApplication::firebaseDelegate = {};
    MainApplication::Instance()->Destroy();
    LogManager::Instance()->Destroy();
    LogicContext::Instance()->Destroy();
    CrashManager::Instance()->set_Enabled(false);
    CrashManager::SetPlatform(nullptr);
    engine.reset();
    runtime.reset();
    UpdateFilesTask::SetMainThreadBlockForTest(nullptr);
    HttpDownloadTask::SetSettings(savedDownloads);
    InGameUpdateProcessorAsync::ResetRequiredVersionForTests();
    GameConst::ResetForTests();
    platform::PlayerPrefs::Reload();
    platform::Application::ResetToDefaults();
  }

  // A clean slate inside one test (for tables of cases): folders, recorders, engine.
  void Reset() {
    TearDown();
    for (const char* sub : {"streaming", "persistent", "next", "tree", "content"}) {
      std::error_code ec;
      std::filesystem::remove_all(dir / sub, ec);
    }
    console.Clear();
    {
      std::lock_guard lock(linesMutex);
      serverLines.clear();
    }
    SetUp();
  }

  // Content: a script bundle and an interface bundle whose text is `ui`.
  void WriteContent(const std::string& ui) {
    dir.Write("content/bin/Launcher.bytes", "return 1\n");
    dir.Write("content/ui/Main.bytes", ui);
  }
  tools::PackedContent Pack(const std::string& version, const std::filesystem::path& out,
                            const std::filesystem::path& tree = {}) {
    return test::PackForTest(dir / "content", version, out, tree);
  }
  // The shipped content `shipped` (also the app version text and the engine's versions),
  // then the update tree of `next` made from content whose interface text is `nextUi`.
  tools::PackedContent ShipAndOffer(const std::string& shipped, const std::string& next, const std::string& nextUi) {
    WriteContent("old ui");
    Pack(shipped, dir / "streaming");
    GameConst::s_versionApp = shipped;
    engine->SetAppBundleVersion(Version::FromString(shipped));
    engine->SetRequiredVersion(Version::FromString(shipped));
    WriteContent(nextUi);
    return Pack(next, dir / "next", dir / "tree");
  }
  // Starts the development server over the packed tree; its request lines are kept.
  void Serve(tools::DevUpdateFaults faults = {}) {
    server = std::make_unique<tools::DevUpdateServer>();
    server->SetLogSink([this](const std::string& line) {
      std::lock_guard lock(linesMutex);
      serverLines.push_back(line);
    });
    std::string error;
    ASSERT_TRUE(server->Start({.tree = dir / "tree"}, error)) << error;
    server->SetFaults(std::move(faults));
    GameConst::SetUpdateHost(server->BaseUrl());
  }
  // "METHOD /path" of every request the server logged, in order.
  std::vector<std::string> ServerRequests() {
    std::lock_guard lock(linesMutex);
    std::vector<std::string> out;
    for (const std::string& line : serverLines) {
      const std::size_t second = line.find(' ', line.find(' ') + 1);
      out.push_back(line.substr(0, second));
    }
    return out;
  }
  std::vector<std::string> ServerLines() {
    std::lock_guard lock(linesMutex);
    return serverLines;
  }

  // Runs frames until `done` holds and returns how many ran; fails after a generous
  // real-time limit.
  int StepUntil(const std::function<bool()>& done, double frameSeconds = 1.0 / 60.0) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int frames = 0;
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(50));
      runtime->Step(frameSeconds);
      ++frames;
    }
    if (!done()) ADD_FAILURE() << "gave up waiting";
    return frames;
  }
  // A few more frames, in which nothing more may happen.
  void Settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      runtime->Step();
    }
  }

  std::string Persistent(const std::string& relative) const {
    return FileUtil::PathCombine((dir / "persistent").string(), relative);
  }
  bool Exists(const std::string& path) const {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
  }
  std::string PersistentVersion() const {
    const std::string path = Persistent("Version/Version.bytes");
    return Exists(path) ? TempDir::Read(path) : std::string("(none)");
  }
  std::vector<std::string> CrashReports() const {
    std::vector<std::string> out;
    for (const std::string& call : crash->calls) {
      if (call.rfind("exception:", 0) == 0) out.push_back(call.substr(10));
    }
    return out;
  }
  // Console lines of `type` that start with `prefix`.
  std::vector<std::string> Lines(platform::LogType type, const std::string& prefix = {}) const {
    std::vector<std::string> out;
    for (const auto& line : console.Lines()) {
      if (line.type == type && line.message.rfind(prefix, 0) == 0) out.push_back(line.message);
    }
    return out;
  }

  TempDir dir;
  platform::ConsoleCapture console;
  std::unique_ptr<platform::Runtime> runtime;
  platform::SceneObject* root = nullptr;
  UpdateHost* host = nullptr;
  std::unique_ptr<EngineSystem> engine;
  std::shared_ptr<RecordingCrashPlatform> crash;
  RecordingFirebaseDelegate* analytics = nullptr;
  std::unique_ptr<tools::DevUpdateServer> server;
  HttpDownloadSettings savedDownloads;

 private:
  std::mutex linesMutex;
  std::vector<std::string> serverLines;
};

}  // namespace fv::test
