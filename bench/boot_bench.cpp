// The program's start: wall time from spawning `fernvale run` on the demo content to the
// demo's first "gameUpdate" (its "demo: first frame" line), with the bare process start of
// the same binary (printing its usage) as the peer. Virtual clock: frames run unpaced, so
// the figure is the work of the boot, not the frame pacing; the paced run is measured too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Seconds from spawning the program until `marker` appears on its standard error (or, with
// no marker, until it closes it); -1 when the marker never came.
double SecondsUntil(const std::vector<std::string>& args, const std::string& marker) {
  std::vector<std::string> argv{FV_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto start = std::chrono::steady_clock::now();
  fv::test::ChildWithErrPipe child(argv);
  if (!child.started()) return -1;
  if (marker.empty()) {
    child.ReadToEnd();
  } else if (!child.ReadUntil(marker)) {
    return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, double seconds) {
  if (seconds < 0) {
    state.SkipWithError("the program did not reach its marker");
    return;
  }
  state.SetIterationTime(seconds);
}

void BM_ProcessStartToFirstGameUpdate(benchmark::State& state, bool paced) {
  for (auto _ : state) {
    fv::test::TempDir data;
    std::vector<std::string> args{"run", "--content", FV_DEMO_CONTENT, "--data",
                                  data.path().string()};
    if (!paced) args.push_back("--virtual-clock");
    Report(state, SecondsUntil(args, "demo: first frame"));
  }
}
BENCHMARK_CAPTURE(BM_ProcessStartToFirstGameUpdate, virtual_clock, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ProcessStartToFirstGameUpdate, paced_60fps, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Peer: the same binary started and ended at once (an unknown command prints its usage),
// the floor of any start.
void BM_PeerBareProcessStart(benchmark::State& state) {
  for (auto _ : state) Report(state, SecondsUntil({"help"}, ""));
}
BENCHMARK(BM_PeerBareProcessStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
