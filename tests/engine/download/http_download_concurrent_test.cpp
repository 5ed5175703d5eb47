// Downloads on pool threads against counters read every frame on the main thread; run
// again under ThreadSanitizer.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/download/http_download_files_task.h"
#include "engine/download/in_game_update_task.h"
#include "engine/download/update_files_task.h"
#include "tests/engine/download/download_test_support.h"

namespace fv {
namespace {

using test::LoopbackReply;

class HttpDownloadConcurrentTest : public test::DownloadFixture {};

// 50 files through one queue: never more than 4 in flight, seen by the queue every frame and
// by the server (requests it is answering at once), and every file in place.
TEST_F(HttpDownloadConcurrentTest, FiftyFilesAtMostFourInFlight) {
  constexpr int kFiles = 50;
  std::atomic<int> answering{0};
  std::atomic<int> mostAnswering{0};
  std::vector<std::string> bodies;
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = "/c/f" + std::to_string(i) + ".x";
    bodies.push_back(test::ContentBytes(16384 + 97 * i, i));
    const std::string body = bodies.back();
    http.ScriptHandler(path, [&, body](const test::RecordedRequest&) {
      const int now = ++answering;
      int seen = mostAnswering.load();
      while (now > seen && !mostAnswering.compare_exchange_weak(seen, now)) {
      }
      // Hold the reply a moment so that a fifth download, if one were started, would
      // overlap this one here.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      --answering;
      return LoopbackReply{.body = body};
    });
    queue->AddFileInfo(http.Url(path), (dir / ("out/c/f" + std::to_string(i) + ".x")).string(), test::Md5Of(body),
                       static_cast<std::int64_t>(body.size()), "");
  }
  int mostInFlight = 0;
  std::int64_t lastBytes = 0;
  bool bytesWentBack = false;
  queue->ProcessEvent.Add([&](SysObject*) {
    mostInFlight = std::max(mostInFlight, queue->InFlightCount());
    if (queue->Processbytes() < lastBytes) bytesWentBack = true;
    lastBytes = queue->Processbytes();
  });
  queue->Run();
  RunToEnd(*queue);

  EXPECT_TRUE(queue->Success());
  EXPECT_EQ(queue->ProcessFileCount(), kFiles);
  EXPECT_EQ(mostInFlight, 4);
  EXPECT_LE(mostAnswering.load(), 4);
  EXPECT_FALSE(bytesWentBack) << "completed bytes only grow";
  EXPECT_EQ(queue->Processbytes(), queue->TotalFileSize());
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(test::TempDir::Read(dir / ("out/c/f" + std::to_string(i) + ".x")), bodies[i]) << i;
  }
  EXPECT_FALSE(test::AnyTempFileUnder(dir.path()));
}

// Many downloads of one target at once from separate queues: one writer at a time, and the
// target ends up holding one complete body.
TEST_F(HttpDownloadConcurrentTest, OneWriterPerTargetAcrossQueues) {
  const std::string body = test::ContentBytes(64 * 1024, 9);
  http.Script("/same.x", {.body = body});
  const std::string target = (dir / "same/t.x").string();
  std::vector<std::shared_ptr<HttpDownloadTask>> tasks;
  for (int i = 0; i < 8; ++i) {
    tasks.push_back(std::make_shared<HttpDownloadTask>(http.Url("/same.x"), target, test::Md5Of(body), 0, "", false));
  }
  for (auto& t : tasks) t->Run();
  int succeeded = 0;
  for (auto& t : tasks) {
    WaitDone(*t);
    if (t->Success()) {
      ++succeeded;
    } else {
      EXPECT_NE(t->Error().find("is already being written"), std::string::npos) << t->Error();
    }
  }
  EXPECT_GE(succeeded, 1);
  EXPECT_EQ(test::TempDir::Read(target), body);
  EXPECT_FALSE(test::AnyTempFileUnder(dir.path()));
}

// A prefetch stages 50 files, then the start-up update hashes and moves them in on the pool
// while the main thread steps frames.
TEST_F(HttpDownloadConcurrentTest, PrefetchThenUpdateOfFiftyFiles) {
  test::UseNamesWithContentHash();
  UpdateFilesTask::SetMainThreadBlockForTest([](std::chrono::milliseconds) {});
  std::vector<test::ContentFile> files;
  for (int i = 0; i < 50; ++i) {
    files.push_back({.name = "p/f" + std::to_string(i) + ".x", .hash = "H" + std::to_string(i),
                     .body = test::ContentBytes(4096 + 31 * i, 100 + i)});
    http.Script("/base/" + files.back().Stored(), {.body = files.back().body});
  }
  const std::string text = test::IndexText(files);
  http.Script("/remote_index", {.body = text});
  auto prefetch = std::make_shared<InGameUpdateTask>(http.Url("/remote_index"), http.Url("/base"), test::Md5Of(text),
                                                     nullptr, (dir / "persist/.fetch").string());
  prefetch->Run();
  RunToEnd(*prefetch);
  EXPECT_TRUE(prefetch->Success());

  dir.Write("persist/Version/FileIndex_Remote.bytes", text);
  http.ClearRequests();
  auto update = std::make_shared<UpdateFilesTask>(http.Url("/base"), (dir / "persist").string(),
                                                  (dir / "persist/Version/FileIndex_Remote.bytes").string(), "", nullptr);
  update->Run();
  RunToEnd(*update);
  UpdateFilesTask::SetMainThreadBlockForTest(nullptr);
  EXPECT_TRUE(update->Success());
  EXPECT_EQ(update->MovedFromStagingCount(), 50);
  EXPECT_EQ(http.RequestCount(), 0u);
  for (const test::ContentFile& f : files) EXPECT_EQ(test::TempDir::Read(dir / ("persist/" + f.Stored())), f.body);
}

}  // namespace
}  // namespace fv
