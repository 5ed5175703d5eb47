#pragma once
// Running a program as a child process, for tests and benches of the built program.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace fv::test {

struct ChildRun {
  int exitCode = -1;  // -1: killed (it outlived its time limit) or not started
  std::string out;
  std::string err;
};

// Runs `argv` (the program first) with standard input from /dev/null to its end, at most
// `limitSeconds` of wall time, capturing both outputs.
ChildRun RunChild(const std::vector<std::string>& argv, int limitSeconds = 120);

// A child whose standard error is a pipe (its standard output goes to /dev/null).
class ChildWithErrPipe {
 public:
  explicit ChildWithErrPipe(const std::vector<std::string>& argv);
  ~ChildWithErrPipe();  // kills and reaps the child
  ChildWithErrPipe(const ChildWithErrPipe&) = delete;
  ChildWithErrPipe& operator=(const ChildWithErrPipe&) = delete;

  bool started() const { return m_Pid > 0; }
  // Reads standard error until `marker` appears (true) or the pipe ends (false).
  bool ReadUntil(std::string_view marker);
  // Reads standard error until the child closes it (usually: exits).
  void ReadToEnd();

 private:
  pid_t m_Pid = -1;
  int m_Fd = -1;
  std::string m_Seen;
};

// A CPU-heavy load for repeatability tests: one child process per core, each a busy loop
// that ends by itself after `seconds` at the latest. The destructor ends and reaps them.
class BusyChildren {
 public:
  explicit BusyChildren(int seconds);
  ~BusyChildren();
  BusyChildren(const BusyChildren&) = delete;
  BusyChildren& operator=(const BusyChildren&) = delete;

  int count() const { return static_cast<int>(m_Pids.size()); }

 private:
  std::vector<pid_t> m_Pids;
};

}  // namespace fv::test
