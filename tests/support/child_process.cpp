/*
 * Starts other programs as child processes and makes sure they are reaped. RunChild waits for one
 * child and returns its exit code and output, which passes through temporary files.
 * ChildWithErrPipe leaves the child running while the caller follows its standard error.
 * BusyChildren forks copies of the current process that only burn CPU time. Both classes kill and
 * wait for their children on destruction.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fv::test {

namespace {

// The result points into the strings of `argv`, so the callers keep their copy alive and unchanged
// until posix_spawn returns. The closing null marks the end of the list.
std::vector<char*> ArgvOf(std::vector<std::string>& argv) {
  std::vector<char*> c;
  for (auto& a : argv) c.push_back(a.data());
  c.push_back(nullptr);
  return c;
}

std::string ReadAndRemove(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::remove(path);
  return s.str();
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, int limitSeconds) {
  ChildRun run;
  char outPath[] = "/tmp/fv-child-out-XXXXXX";
  char errPath[] = "/tmp/fv-child-err-XXXXXX";
  // Files rather than pipes take the output, so a child that prints a lot never blocks waiting for
  // a reader.
  const int outFd = mkstemp(outPath);
  const int errFd = mkstemp(errPath);
  if (outFd < 0 || errFd < 0 || argv.empty()) return run;
  std::vector<std::string> args = argv;
  std::vector<char*> cargv = ArgvOf(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // posix_spawn takes the program as a path and does not search PATH. A nonzero result skips the
  // wait and leaves exitCode at -1.
  const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  if (rc == 0) {
    // Polling keeps the limit without a second thread; the child does the work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    bool killed = false;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        killed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child that calls exit(3) gives 3; one ended by a signal gives -1, like a time-out.
    run.exitCode = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.out = ReadAndRemove(outPath);
  run.err = ReadAndRemove(errPath);
  return run;
}

ChildWithErrPipe::ChildWithErrPipe(const std::vector<std::string>& argv) {
  int fds[2];
  if (argv.empty() || pipe(fds) != 0) return;
  std::vector<std::string> args = argv;
  std::vector<char*> cargv = ArgvOf(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read() would never report the end of the pipe after the
  // child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return;
  }
  m_Pid = pid;
  m_Fd = fds[0];
}

ChildWithErrPipe::~ChildWithErrPipe() {
  if (m_Pid > 0) {
    kill(m_Pid, SIGKILL);
    int status = 0;
    waitpid(m_Pid, &status, 0);
  }
  if (m_Fd >= 0) close(m_Fd);
}

// Searches all text read so far, so a marker split over two reads is found. Nothing is consumed:
// asking again for a marker already seen returns true at once.
bool ChildWithErrPipe::ReadUntil(std::string_view marker) {
  char buf[4096];
  while (m_Seen.find(marker) == std::string::npos) {
    const ssize_t n = m_Fd >= 0 ? read(m_Fd, buf, sizeof buf) : -1;
    if (n <= 0) return false;
    m_Seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void ChildWithErrPipe::ReadToEnd() {
  char buf[4096];
  while (m_Fd >= 0) {
    const ssize_t n = read(m_Fd, buf, sizeof buf);
    if (n <= 0) return;
    m_Seen.append(buf, static_cast<std::size_t>(n));
  }
}

BusyChildren::BusyChildren(int seconds) {
  const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  for (long i = 0; i < cores; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe work after fork in a threaded process: no allocation, no locks.
      struct timespec start {};
      ::clock_gettime(CLOCK_MONOTONIC, &start);
      // volatile keeps the compiler from removing the loop.
      volatile unsigned long spin = 0;
      for (;;) {
        for (int k = 0; k < 1000000; ++k) spin = spin + 1;
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Only whole seconds are compared: from 10.9 s with a limit of 2, the child ends at 12.0
        // s.
        if (now.tv_sec - start.tv_sec >= seconds) ::_exit(0);
      }
    }
    // A failed fork is skipped, so count() can be below the number of cores.
    if (pid > 0) m_Pids.push_back(pid);
  }
}

BusyChildren::~BusyChildren() {
  // All children are signalled before the first wait, so they stop together.
  for (const pid_t pid : m_Pids) ::kill(pid, SIGKILL);
  for (const pid_t pid : m_Pids) ::waitpid(pid, nullptr, 0);
}

}  // namespace fv::test
