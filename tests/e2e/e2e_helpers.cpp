/*
 * Starts the program as a child process and reads frame numbers and the closing summary back out
 * of the text it printed. PackContent goes through RunProgram too, so packing and playing share
 * one way of starting the binary and one result type.
 */
#include "e2e_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fv::test {

namespace fs = std::filesystem;

ProgramRun RunProgram(const std::vector<std::string>& args, int limitSeconds) {
  std::vector<std::string> argv{FV_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramRun run;
  // RunChild fills the ChildRun base; ProgramRun adds no data of its own, so assigning the base
  // loses nothing.
  static_cast<ChildRun&>(run) = RunChild(argv, limitSeconds);
  return run;
}

std::string LoadingStepLine(int step) {
  return R"(trackEvent("CustomEvent", "{\"id\":\"loading\",\"name\":\"loading\",\"params\":{\"step\":\")" +
         std::to_string(step) + R"(\")";
}

int ProgramRun::FrameOf(std::string_view text) const {
  const std::size_t at = err.find(text);
  if (at == std::string::npos) return -1;
  const std::size_t marker = err.rfind("\nframe ", at);
  // A marker on the very first line has no newline before it, so rfind misses it. Text written
  // ahead of any marker counts as frame 0.
  if (marker == std::string::npos) return err.starts_with("frame ") ? std::atoi(err.c_str() + 6) : 0;
  return std::atoi(err.c_str() + marker + 7);
}

std::string ProgramRun::Summary() const {
  const std::size_t start = out.find("ran ");
  const std::size_t end = out.find(" of game time", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  // 13 is the length of " of game time", so the cut ends right after "time".
  return out.substr(start, end + 13 - start);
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
