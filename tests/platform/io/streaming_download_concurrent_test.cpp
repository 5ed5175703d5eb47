#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace fv::platform
