#pragma once
// What the download tests share: the least engine (a runtime and an engine context), a
// plain and an HTTPS loopback server, downloads pointed at the test CA, and helpers that
// run frames until a task is done. Real servers on 127.0.0.1; the pacing loop yields real
// time because the transfers are real, but no test asserts a duration.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/tasks/coroutine_task.h"
#include "engine/core/engine_config.h"
#include "engine/files/file_index.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/download/http_download_task.h"
#include "engine/download/update_files_task.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv::test {

// Bytes that differ per seed, so a wrong file never passes for another.
inline std::string ContentBytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 7) >> 3);
  return bytes;
}

inline std::string Md5Of(const std::string& bytes) { return FileUtil::StringMD5(std::string_view(bytes)); }

// Every regular file below `root`, as paths relative to it, sorted.
inline std::vector<std::string> FilesUnder(const std::filesystem::path& root) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline bool AnyTempFileUnder(const std::filesystem::path& root) {
  for (const std::string& f : FilesUnder(root)) {
    if (f.size() >= 4 && f.compare(f.size() - 4, 4, ".tmp") == 0) return true;
  }
  return false;
}

// Replies that wait until the test opens their gate (or the gate is torn down), so a test
// can hold downloads in flight.
class ReplyGates {
 public:
  ~ReplyGates() { OpenAll(); }
  void Open(const std::string& path) {
    {
      std::lock_guard lock(m_Mutex);
      m_Open[path] = true;
    }
    m_Changed.notify_all();
  }
  void OpenAll() {
    {
      std::lock_guard lock(m_Mutex);
      m_AllOpen = true;
    }
    m_Changed.notify_all();
  }
  // Blocks the server thread until `path` is opened (at most 30 s, a safety net).
  void Wait(const std::string& path) {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_AllOpen || m_Open[path]; });
  }
  LoopbackServer::Handler Gated(const std::string& path, LoopbackReply reply) {
    return [this, path, reply](const RecordedRequest&) {
      Wait(path);
      return reply;
    };
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::map<std::string, bool> m_Open;  // guarded by m_Mutex
  bool m_AllOpen = false;              // guarded by m_Mutex
};

class DownloadFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    saved = HttpDownloadTask::Settings();
    HttpDownloadSettings settings;
    settings.security.caFile = LoopbackServer::TestCaFile().string();
    settings.foreground = {.responseMs = 20000, .readStallMs = 20000};
    settings.background = {.responseMs = 20000, .readStallMs = 20000};
    // These tests' content is plain bytes, not bundles; the bundle check has its own test.
    settings.checkBundles = false;
    HttpDownloadTask::SetSettings(settings);
  }
  static void CheckBundles() {
    HttpDownloadSettings settings = HttpDownloadTask::Settings();
    settings.checkBundles = true;
    HttpDownloadTask::SetSettings(settings);
  }
  void TearDown() override {
    gates.OpenAll();
    HttpDownloadTask::SetSettings(saved);
    EngineFixture::TearDown();
  }

  static void SetReadStall(int ms) {
    HttpDownloadSettings settings = HttpDownloadTask::Settings();
    settings.foreground.readStallMs = ms;
    settings.background.readStallMs = ms;
    HttpDownloadTask::SetSettings(settings);
  }

  // Steps frames until `done()` holds; fails the test after a generous real-time limit so a
  // broken download cannot hang the run.
  template <class Done>
  void StepUntil(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << "gave up waiting";
        return;
      }
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void RunToEnd(CoroutineTask& task) {
    StepUntil([&] { return task.Finished(); });
  }
  // Waits for a bare pool download (no frames needed).
  static void WaitDone(const AsynTask& task) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!task.IsDone() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(task.IsDone()) << "gave up waiting";
  }

  static std::size_t RequestsFor(const LoopbackServer& server, const std::string& path) {
    std::size_t n = 0;
    for (const RecordedRequest& r : server.Requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  HttpDownloadSettings saved;
  // Declared before the servers, so it outlives their handler threads.
  ReplyGates gates;
  TempDir dir;
  LoopbackServer http;
  LoopbackServer https{LoopbackServer::Tls::TestCa};
};

// One entry of a remote index, and the bytes the server holds for it.
struct ContentFile {
  std::string name;
  std::string hash;
  std::string body;
  std::string md5 = "(of body)";  // "(of body)": the body's MD5; otherwise as given

  BundleFileInfoPtr Entry() const {
    auto entry = std::make_shared<BundleFileInfo>(name);
    entry->SetContentHash(hash);
    entry->SetFileMd5(md5 == "(of body)" ? Md5Of(body) : md5);
    entry->SetSize(static_cast<std::int64_t>(body.size()));
    return entry;
  }
  std::string Stored() const { return StoredFileName(name, hash); }
};

inline std::string IndexText(const std::vector<ContentFile>& files) {
  FileIndices indices;
  for (const ContentFile& f : files) indices.FileList().push_back(f.Entry());
  return indices.ToText();
}

// The update tasks as the player build runs them: content hashes in stored and remote names.
inline void UseNamesWithContentHash() {
  if (!EngineConfig::AssetBundlesNameWithGUID.Value()) EngineConfig::AssetBundlesNameWithGUID.SetValue(true);
}

// The update tasks' tests: names with content hashes, and `UpdateFilesTask`'s main-thread
// hold recorded in `blocks` instead of slept.
class UpdateTaskFixture : public DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    UseNamesWithContentHash();
    UpdateFilesTask::SetMainThreadBlockForTest([this](std::chrono::milliseconds span) {
      blocks.push_back({Frame(), span});
    });
  }
  void TearDown() override {
    UpdateFilesTask::SetMainThreadBlockForTest(nullptr);
    DownloadFixture::TearDown();
  }

  struct Block {
    int frame;
    std::chrono::milliseconds span;
  };
  std::vector<Block> blocks;
};

}  // namespace fv::test
