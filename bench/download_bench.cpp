// Content download throughput: 20 files of 8 MiB from the loopback server, 4 at a time,
// written to files. Measured side by side with the curl command line doing the same job
// (`xargs -P4 curl`), which is the peer: a libcurl client with no engine around it.
//
//   BM_StreamingDownload   four worker threads running StreamingDownload::Run
//   BM_WebRequest          the main-thread WebRequest queue, frames run back to back
//   BM_CurlCommandLine     xargs -P4 -n1 curl -s --output-dir <dir> -O

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/frame_hooks.h"
#include "platform/io/streaming_download.h"
#include "platform/io/web_request.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace fv;

constexpr int kFiles = 20;
constexpr int kParallel = 4;
constexpr std::size_t kFileBytes = 8u * 1024 * 1024;

struct Fixture {
  test::LoopbackServer server;
  std::vector<std::string> urls;

  Fixture() {
    std::string body(kFileBytes, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 7);
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = "/content/file" + std::to_string(i) + ".bin";
      body[0] = static_cast<char>(i);
      server.Script(path, {.body = body});
      urls.push_back(server.Url(path));
    }
  }

  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
};

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileBytes));
  state.counters["files"] = kFiles;
}

void BM_StreamingDownload(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    test::TempDir dir;
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kParallel; ++w) {
      workers.emplace_back([&] {
        for (int i = next++; i < kFiles; i = next++) {
          const auto r = platform::StreamingDownload::Run(
              {.url = f.urls[i], .file = dir / ("file" + std::to_string(i) + ".bin")});
          if (!r.ok() || r.bytesWritten != static_cast<std::int64_t>(kFileBytes)) ++failures;
        }
      });
    }
    for (std::thread& t : workers) t.join();
    if (failures > 0) state.SkipWithError("a download failed");
  }
  Finish(state);
}

void BM_WebRequest(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    int started = 0;
    int done = 0;
    int failures = 0;
    std::vector<std::shared_ptr<platform::WebRequestAsyncOperation>> inFlight;
    while (done < kFiles) {
      while (started < kFiles && static_cast<int>(inFlight.size()) < kParallel) {
        inFlight.push_back(platform::WebRequest::Get(f.urls[started++])->SendWebRequest());
      }
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      platform::FrameHooks::Run(platform::FramePhase::AsyncOperations);
      std::erase_if(inFlight, [&](const auto& op) {
        if (!op->isDone()) return false;
        ++done;
        if (op->webRequest()->downloadedBytes() != kFileBytes) ++failures;
        return true;
      });
    }
    if (failures > 0) state.SkipWithError("a request failed");
  }
  Finish(state);
}

void BM_CurlCommandLine(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  test::TempDir lists;
  std::string urlList;
  for (const std::string& url : f.urls) urlList += url + "\n";
  const auto listFile = lists.Write("urls.txt", urlList);
  for (auto _ : state) {
    test::TempDir dir;
    const std::string command = "xargs -P" + std::to_string(kParallel) + " -n1 curl -sf --noproxy '*' --output-dir '" +
                                dir.path().string() + "' -O < '" + listFile.string() + "'";
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  Finish(state);
}

BENCHMARK(BM_StreamingDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WebRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
