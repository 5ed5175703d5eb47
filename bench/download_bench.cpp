// Content download throughput: 20 files of 8 MiB from the loopback server, 4 at a time,
// written to files. Measured side by side with the curl command line doing the same job
// (`xargs -P4 curl`), which is the peer: a libcurl client with no engine around it.
//
//   BM_StreamingDownload   four worker threads running StreamingDownload::Run
//   BM_WebRequest          the main-thread WebRequest queue, frames run back to back
//   BM_CurlCommandLine     xargs -P4 -n1 curl -s --output-dir <dir> -O

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/frame_hooks.h"
#include "platform/io/streaming_download.h"
#include "platform/io/web_request.h"
#include "tests/support/temp_dir.h"

#include "bench/download_bench_support.h"

namespace {

using namespace fv;

using bench::ContentServer;
using bench::kFileBytes;
using bench::kFiles;
using bench::kParallel;

void Finish(benchmark::State& state) {
  bench::SetContentBytesProcessed(state);
  state.counters["files"] = kFiles;
}

void BM_StreamingDownload(benchmark::State& state) {
  ContentServer& f = ContentServer::Get();
  for (auto _ : state) {
    test::TempDir dir;
    const int failures = bench::FetchOnWorkers([&](int i) {
      const auto r =
          platform::StreamingDownload::Run({.url = f.urls[i], .file = dir / ("file" + std::to_string(i) + ".bin")});
      return r.ok() && r.bytesWritten == static_cast<std::int64_t>(kFileBytes);
    });
    if (failures > 0) state.SkipWithError("a download failed");
  }
  Finish(state);
}

void BM_WebRequest(benchmark::State& state) {
  ContentServer& f = ContentServer::Get();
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
  bench::CurlCommandLine(state, false);
  state.counters["files"] = kFiles;
}

BENCHMARK(BM_StreamingDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WebRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
