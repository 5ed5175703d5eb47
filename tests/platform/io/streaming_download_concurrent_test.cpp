#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/thread_pool.h"
#include "platform/io/streaming_download.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

using test::LoopbackReply;
using test::LoopbackServer;

// Downloads from many threads at once each get their own file, whole and unmixed.
TEST(StreamingDownloadConcurrent, ParallelDownloadsStayApart) {
  LoopbackServer server;
  test::TempDir dir;
  constexpr int kFiles = 12;
  std::vector<std::string> bodies;
  for (int i = 0; i < kFiles; ++i) {
    bodies.push_back(std::string(50'000 + i * 7919, static_cast<char>('A' + i)));
    server.Script("/f" + std::to_string(i),
                  {.body = bodies.back(), .encoding = i % 2 ? LoopbackReply::Encoding::Gzip : LoopbackReply::Encoding::Identity});
  }
  std::vector<StreamingDownloadResult> results(kFiles);
  std::vector<std::thread> threads;
  for (int i = 0; i < kFiles; ++i) {
    threads.emplace_back([&, i] {
      results[i] = StreamingDownload::Run(
          {.url = server.Url("/f" + std::to_string(i)), .file = dir / ("f" + std::to_string(i))});
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].result, WebRequestResult::Success) << results[i].error;
    EXPECT_EQ(test::TempDir::Read(dir / ("f" + std::to_string(i))), bodies[i]);
  }
}

// An abort raised by another thread mid-body stops the download after the piece in hand,
// and the published byte count is what the file holds.
TEST(StreamingDownloadConcurrent, AbortFromAnotherThreadStopsMidBody) {
  LoopbackServer server;
  test::TempDir dir;
  server.Script("/stall", {.body = std::string(100'000, 's'), .fault = LoopbackReply::Fault::StallMidBody,
                           .faultAfterBytes = 20'000});
  std::atomic<bool> abort{false};
  std::atomic<std::int64_t> written{0};
  StreamingDownloadResult result;
  std::thread worker([&] {
    result = StreamingDownload::Run(
        {.url = server.Url("/stall"), .file = dir / "out", .abort = &abort, .bytesWritten = &written});
  });
  while (written.load() < 20'000) std::this_thread::yield();
  abort = true;
  worker.join();
  EXPECT_EQ(result.result, WebRequestResult::ConnectionError);
  EXPECT_EQ(result.error, "Request aborted");
  EXPECT_EQ(result.bytesWritten, 20'000);
  EXPECT_EQ(written.load(), 20'000);
  EXPECT_EQ(test::TempDir::Read(dir / "out").size(), 20'000u);
}

// Stopping a pool (what the exit does to the shared one) cancels the downloads its workers
// run, so the join returns instead of waiting out the stalled transfers; queued ones are
// dropped.
TEST(StreamingDownloadConcurrent, StoppingThePoolCancelsItsDownloads) {
  LoopbackServer server;
  test::TempDir dir;
  server.Script("/stall", {.body = std::string(100'000, 's'), .fault = LoopbackReply::Fault::StallMidBody,
                           .faultAfterBytes = 20'000});
  constexpr int kWorkers = 3;
  ThreadPool pool(kWorkers, "stop-test");
  std::vector<std::atomic<std::int64_t>> written(kWorkers);
  std::vector<StreamingDownloadResult> results(kWorkers);
  for (int i = 0; i < kWorkers; ++i) {
    ASSERT_TRUE(pool.Post([&, i] {
      results[i] = StreamingDownload::Run(
          {.url = server.Url("/stall"), .file = dir / ("out" + std::to_string(i)), .bytesWritten = &written[i]});
    }));
  }
  std::future<int> queued = pool.Submit([] { return 1; });
  for (int i = 0; i < kWorkers; ++i) {
    while (written[i].load() < 20'000) std::this_thread::yield();
  }
  pool.Stop();
  for (int i = 0; i < kWorkers; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].result, WebRequestResult::ConnectionError);
    EXPECT_EQ(results[i].error, "Request aborted");
  }
  EXPECT_THROW((void)queued.get(), std::future_error);
}

}  // namespace
}  // namespace fv::platform
