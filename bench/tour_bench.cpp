// The demo tour as a whole: wall time of `fernvale run` on the virtual clock (frames run
// unpaced) from spawn to exit, with the program's own longest frame (wall clock) as a
// counter, beside the empty boot: the same content whose entry module quits in its first
// frame, the floor under any game's run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEmptyLauncher =
    "function gameInit() end\nfunction Start() end\n"
    "function gameUpdate() MainApplication.Instance:GameClientQuit(false) end\n"
    "function gameLateUpdate() end\nfunction gameKeyEvent() end\nfunction gamePause() end\n"
    "function gameFocus() end\nfunction gameRelease() end\nfunction I_ShotcutDown() end\n";

// The packed content of an empty game (made once).
const fs::path& EmptyContent() {
  static fv::test::TempDir dir;
  static const fs::path packed = [] {
    const fs::path source = dir / "source";
    fs::copy(FV_DEMO_CONTENT_SOURCE, source, fs::copy_options::recursive);
    dir.Write("source/bin/assets/fernvale/bin/Launcher.bytes", kEmptyLauncher);
    const fv::test::ChildRun pack = fv::test::RunChild(
        {FV_PROGRAM, "pack", "content", source.string(), (dir / "packed/Android").string(), "--version",
         "18.1.0", "--quiet"});
    return pack.exitCode == 0 ? dir / "packed" : fs::path();
  }();
  return packed;
}

// The number after `label` in `text`, or -1.
double NumberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

void RunGame(benchmark::State& state, const fs::path& content, const char* endMarker) {
  if (content.empty()) {
    state.SkipWithError("no content");
    return;
  }
  double longest = 0, frames = 0;
  for (auto _ : state) {
    fv::test::TempDir data;
    const auto start = std::chrono::steady_clock::now();
    const fv::test::ChildRun run = fv::test::RunChild(
        {FV_PROGRAM, "run", "--content", content.string(), "--data", data.path().string(), "--virtual-clock"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.exitCode != 0 || run.err.find(endMarker) == std::string::npos) {
      state.SkipWithError("the run failed");
      return;
    }
    state.SetIterationTime(seconds);
    longest = std::max(longest, NumberAfter(run.out, "longest frame "));
    frames = NumberAfter(run.out, "ran ");
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = frames;
}

void BM_WholeTourUnpaced(benchmark::State& state) { RunGame(state, FV_DEMO_CONTENT, "[tour] "); }
BENCHMARK(BM_WholeTourUnpaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PeerEmptyBoot(benchmark::State& state) { RunGame(state, EmptyContent(), "SDK threads joined"); }
BENCHMARK(BM_PeerEmptyBoot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
