// Content downloads through the engine's download queue, against the curl command line, and
// the main thread's frames during a start-up update.
//
//   BM_HttpDownloadFilesTask   20 files of 8 MiB, the queue (4 in flight) driven by frames run
//                              back to back: MD5 check, fsync and rename per file included
//   BM_TransportAndMd5         the same files on 4 worker threads with StreamingDownload and
//                              an MD5 pass each, nothing flushed: the queue without durability
//   BM_CurlCommandLine         the peer: xargs -P4 -n1 curl -s -O on the same URLs, same server
//   BM_CurlCommandLineThenSync the peer with the same durability: then `sync` of the 20 files
//   BM_UpdateFrames            an update of 500 files of 256 KiB (300 in place, 100 staged,
//                              100 to download): the worst main-thread frame, against the
//                              frame budget of 16.7 ms and against hashing the 400 reused
//                              files on the main thread in one step (what the frame would hold)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_config.h"
#include "engine/files/file_index.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/download/http_download_files_task.h"
#include "engine/download/update_files_task.h"
#include "platform/io/streaming_download.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

#include "bench/bench_engine.h"
#include "bench/download_bench_support.h"

namespace {

using namespace fv;
using Clock = std::chrono::steady_clock;

using bench::ContentServer;
using bench::kFileBytes;
using bench::kFiles;

// Frames of 1/60 s on the virtual clock.
struct Engine : bench::BenchEngine {
  Engine() : BenchEngine(platform::RuntimeOptions{.frameSeconds = 1.0 / 60.0}) { runtime->Step(); }
};

void Finish(benchmark::State& state) { bench::SetContentBytesProcessed(state); }

void BM_HttpDownloadFilesTask(benchmark::State& state) {
  ContentServer& f = ContentServer::Get();
  Engine e;
  for (auto _ : state) {
    test::TempDir dir;
    auto queue = std::make_shared<HttpDownloadFilesTask>();
    for (int i = 0; i < kFiles; ++i) {
      queue->AddFileInfo(f.urls[i], (dir / ("file" + std::to_string(i) + ".x")).string(), f.md5s[i],
                         static_cast<std::int64_t>(kFileBytes), "");
    }
    queue->Run();
    while (!queue->Finished()) {
      e.runtime->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!queue->Success()) state.SkipWithError("a download failed");
  }
  Finish(state);
}

void BM_TransportAndMd5(benchmark::State& state) {
  ContentServer& f = ContentServer::Get();
  for (auto _ : state) {
    test::TempDir dir;
    const int failures = bench::FetchOnWorkers([&](int i) {
      const std::string file = (dir / ("file" + std::to_string(i) + ".x")).string();
      const auto r = platform::StreamingDownload::Run({.url = f.urls[i], .file = file});
      return r.ok() && FileUtil::SameMD5(FileUtil::GetMD5(file), f.md5s[i]);
    });
    if (failures > 0) state.SkipWithError("a download failed");
  }
  Finish(state);
}

void BM_CurlCommandLine(benchmark::State& state) { bench::CurlCommandLine(state, false); }
void BM_CurlCommandLineThenSync(benchmark::State& state) { bench::CurlCommandLine(state, true); }

// 500 files: 300 already in place, 100 staged under .fetch, 100 served for download.
void BM_UpdateFrames(benchmark::State& state) {
  constexpr int kUpdateFiles = 500;
  constexpr std::size_t kBytes = 256 * 1024;
  if (!EngineConfig::AssetBundlesNameWithGUID.Value()) EngineConfig::AssetBundlesNameWithGUID.SetValue(true);
  test::LoopbackServer server;
  std::vector<std::string> bodies;
  FileIndices index;
  for (int i = 0; i < kUpdateFiles; ++i) {
    bodies.push_back(bench::ContentBytes(kBytes, 1000 + i));
    auto entry = std::make_shared<BundleFileInfo>("b/f" + std::to_string(i) + ".x");
    entry->SetContentHash("H" + std::to_string(i));
    entry->SetFileMd5(FileUtil::StringMD5(std::string_view(bodies.back())));
    entry->SetSize(static_cast<std::int64_t>(kBytes));
    index.FileList().push_back(entry);
    server.Script("/base/" + StoredFileName(entry->FileName(), entry->ContentHash()), {.body = bodies.back()});
  }
  Engine e;
  // The real 15 ms hold would dominate every frame; it is reported on top of the figures.
  UpdateFilesTask::SetMainThreadBlockForTest([](std::chrono::milliseconds) {});
  double worstMs = 0;
  double mainThreadHashMs = 0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    test::TempDir dir;
    const std::string persist = (dir / "persist").string();
    for (int i = 0; i < 400; ++i) {
      const auto& entry = index.FileList()[i];
      const std::string stored = StoredFileName(entry->FileName(), entry->ContentHash());
      dir.Write((i < 300 ? "persist/" : "persist/.fetch/") + stored, bodies[i]);
    }
    dir.Write("persist/Version/FileIndex_Remote.bytes", index.ToText());
    // What hashing the reused files on the main thread would hold one frame for.
    const auto hashStart = Clock::now();
    for (int i = 0; i < 400; ++i) {
      const auto& entry = index.FileList()[i];
      const std::string stored = StoredFileName(entry->FileName(), entry->ContentHash());
      benchmark::DoNotOptimize(FileUtil::GetMD5((i < 300 ? persist + "/" : persist + "/.fetch/") + stored));
    }
    mainThreadHashMs = std::max(mainThreadHashMs, std::chrono::duration<double, std::milli>(Clock::now() - hashStart).count());
    state.ResumeTiming();

    auto task = std::make_shared<UpdateFilesTask>(server.Url("/base"), persist,
                                                  persist + "/Version/FileIndex_Remote.bytes", "", nullptr);
    task->Run();
    while (!task->Finished()) {
      const auto start = Clock::now();
      e.runtime->Step();
      worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      ++frames;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!task->Success() || task->ProcessFileCount() != 100 || task->MovedFromStagingCount() != 100) {
      state.SkipWithError("the update did not do what was planned");
    }
  }
  UpdateFilesTask::SetMainThreadBlockForTest(nullptr);
  state.counters["worst_frame_ms"] = worstMs;
  state.counters["main_thread_hash_ms"] = mainThreadHashMs;
  state.counters["frame_budget_ms"] = 1000.0 / 60.0;
  state.counters["frames"] = frames;
}

BENCHMARK(BM_HttpDownloadFilesTask)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TransportAndMd5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommandLineThenSync)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_UpdateFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
