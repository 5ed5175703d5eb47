#include "e2e_helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fv::test {

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, int limitSeconds) {
  char outTemplate[] = "/tmp/fv-e2e-out-XXXXXX";
  char errTemplate[] = "/tmp/fv-e2e-err-XXXXXX";
  const int outFd = mkstemp(outTemplate);
  const int errFd = mkstemp(errTemplate);
  ProgramRun run;
  if (outFd < 0 || errFd < 0) {
    ADD_FAILURE() << "cannot make output files";
    return run;
  }
  std::vector<std::string> argv{FV_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << cargv[0];
  } else {
    // Polling keeps the limit without a second thread; the child does the work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.exitCode = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.out = ReadAll(outTemplate);
  run.err = ReadAll(errTemplate);
  fs::remove(outTemplate);
  fs::remove(errTemplate);
  return run;
}

fs::path DemoContentSource() {
  return FV_DEMO_CONTENT_SOURCE;
}

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void PackContent(const fs::path& content, const fs::path& out, const std::string& version,
                 const fs::path& updateTree) {
  std::vector<std::string> args{
      "pack",      "content", content.string(), (out / "Android").string(),
      "--version", version,   "--quiet"};
  if (!updateTree.empty()) {
    args.push_back("--update-tree");
    args.push_back(updateTree.string());
  }
  const ProgramRun run = RunProgram(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace fv::test
