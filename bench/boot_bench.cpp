// The program's start: wall time from spawning `fernvale run` on the demo content to the
// demo's first "gameUpdate" (its "demo: first frame" line), with the bare process start of
// the same binary (printing its usage) as the peer. Virtual clock: frames run unpaced, so
// the figure is the work of the boot, not the frame pacing; the paced run is measured too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Spawns the program with stderr on a pipe; returns the seconds until `marker` appears on
// it (or the child exits), then ends the child.
double SecondsUntil(const std::vector<std::string>& args, const std::string& marker) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::vector<std::string> argv{FV_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  std::string seen;
  char buf[4096];
  double seconds = -1;
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    if (!marker.empty() && seen.find(marker) != std::string::npos) break;
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!marker.empty() && seen.find(marker) == std::string::npos) seconds = -1;
  kill(pid, SIGKILL);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds;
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
