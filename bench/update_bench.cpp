// The main thread during a start-up content update of 500 files: the program, paced at 60
// frames a second, updates the demo content plus 500 small bundles from the development
// update server on 127.0.0.1; the figure is its longest frame while the loading bar shows
// the update, against the 16.7 ms budget of a 60 fps frame. Also the update's wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_engine.h"
#include "engine/download/update_files_task.h"
#include "engine/files/file_index.h"
#include "platform/core/thread_pool.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/dev_update_server.h"
#include "tools/pack_content.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 500;

bool Pack(const fs::path& content, const fs::path& out, const char* version,
          const fs::path& tree = {}) {
  std::vector<std::string> args{content.string(), (out / "Android").string(), "--version", version,
                                "--quiet"};
  if (!tree.empty()) {
    args.push_back("--update-tree");
    args.push_back(tree.string());
  }
  std::ostringstream o, e;
  return fv::tools::RunPackContentCommand(args, o, e) == 0;
}

// The demo content and 500 bundles of one 8 KiB file each; `salt` changes every file.
void WriteContent(const fs::path& dir, int salt) {
  fs::create_directories(dir);
  fs::copy(FV_DEMO_CONTENT_SOURCE, dir,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string json =
      R"({ "bundles": [ { "name": "bin.x", "folder": "bin" }, { "name": "local.x", "folder": "local" },)"
      R"( { "name": "art.x", "folder": "art" }, { "name": "scenes.x", "folder": "scenes", "dependencies": ["art.x"] })";
  std::mt19937 rng(static_cast<unsigned>(salt));
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%03d", i);
    json +=
        std::string(R"(, { "name": "pack/)") + name + R"(.x", "folder": "pack/)" + name + "\" }";
    const fs::path file =
        dir / "pack" / name / "assets/fernvale/pack" / (std::string(name) + ".bytes");
    fs::create_directories(file.parent_path());
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + rng() % 26);
    std::ofstream(file, std::ios::binary) << bytes;
  }
  json += " ] }\n";
  std::ofstream(dir / "content.json") << json;
}

// Runs the program to its end; its standard output.
std::string RunProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argv{FV_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  return fv::test::RunChild(argv).out;
}

double Parse(const std::string& out, const std::string& prefix) {
  const std::size_t at = out.find(prefix);
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + prefix.size());
}

void BM_LongestFrameDuring500FileUpdate(benchmark::State& state) {
  fv::test::TempDir tmp;
  WriteContent(tmp / "v0", 1);
  WriteContent(tmp / "v1", 2);
  if (!Pack(tmp / "v0", tmp / "shipped", "18.1.0") ||
      !Pack(tmp / "v1", tmp / "next", "18.1.1", tmp / "tree")) {
    state.SkipWithError("pack failed");
    return;
  }
  fv::tools::DevUpdateServer server;
  server.SetLogSink([](const std::string&) {});
  std::string error;
  if (!server.Start({.tree = tmp / "tree"}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double wallTotal = 0;
  for (auto _ : state) {
    fs::remove_all(tmp / "data");
    const auto start = std::chrono::steady_clock::now();
    const std::string out =
        RunProgram({"run", "--content", (tmp / "shipped").string(), "--data",
                    (tmp / "data").string(), "--update-server", server.BaseUrl()});
    wallTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double worst = Parse(out, "longest frame during the content update ");
    if (worst < 0) {
      state.SkipWithError(("no update was seen: " + out).c_str());
      return;
    }
    state.SetIterationTime(worst / 1000.0);
  }
  state.counters["budget_ms"] = 1000.0 / 60.0;
  state.counters["run_wall_s"] = wallTotal / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestFrameDuring500FileUpdate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The main thread's own CPU time: on a shared machine a wall-clock frame also counts the
// time the thread waited for a core.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_LongestFrameQueueingIndex(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  fv::test::TempDir tmp;
  fv::FileIndices index;
  for (int i = 0; i < entries; ++i) {
    auto entry = std::make_shared<fv::BundleFileInfo>("pack/p" + std::to_string(i) + ".x");
    entry->SetContentHash("h" + std::to_string(i));
    entry->SetFileMd5("0123456789abcdef0123456789abcdef");
    entry->SetSize(8192);
    index.FileList().push_back(std::move(entry));
  }
  const fs::path indexPath = tmp / "persist/Version/FileIndex_Remote.bytes";
  fs::create_directories(indexPath.parent_path());
  std::ofstream(indexPath, std::ios::binary) << index.ToText();

  fv::UpdateFilesTask::SetMainThreadBlockForTest([](std::chrono::milliseconds) {});
  double frames = 0;
  for (auto _ : state) {
    // A fresh engine each time: its end drops the previous run's queue with it.
    fv::platform::RuntimeOptions options;
    options.realTime = true;
    options.targetFrameRate = 0;
    fv::bench::BenchEngine engine(options);
    // Port 9 on loopback refuses at once: the downloads fail fast, the frames are the figure.
    auto task = std::make_shared<fv::UpdateFilesTask>("http://127.0.0.1:9/base", (tmp / "persist").string(),
                                                      indexPath.string(), "", nullptr);
    task->Run();
    double worst = 0;
    int after = 0;
    int stepped = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (after < 10 && std::chrono::steady_clock::now() < giveUp) {
      const double start = ThreadCpuSeconds();
      engine.runtime->Step();
      worst = std::max(worst, ThreadCpuSeconds() - start);
      ++stepped;
      if (task->TotalFileCount() + static_cast<int>(task->ErrorList()->size()) >= entries) ++after;
    }
    if (after < 10) {
      state.SkipWithError("the entries were not all queued");
      return;
    }
    task->Cancel();
    fv::platform::ThreadPool::Shared().WaitIdle();
    frames += stepped;
    state.SetIterationTime(worst);
  }
  fv::UpdateFilesTask::SetMainThreadBlockForTest(nullptr);
  state.counters["budget_ms"] = 1000.0 / 60.0;
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestFrameQueueingIndex)
    ->Arg(500)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
