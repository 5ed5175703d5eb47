#pragma once
// Running the real program on packed fixtures: the `fernvale` binary of this build as a
// child process, its content packed by the same binary from a copy of the demo content.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace fv::test {

struct ProgramRun : ChildRun {
  // True when `err` holds `text`.
  bool Logged(std::string_view text) const { return err.find(text) != std::string::npos; }
  // Where `text` first appears in `err`, or npos.
  std::size_t Position(std::string_view text) const { return err.find(text); }
  // With `--trace-frames`: the frame in which `text` was first written (the last "frame N"
  // marker before it), or -1 when it was not written.
  int FrameOf(std::string_view text) const;
  // "ran N frames, T s of game time" from the program's closing line, or "".
  std::string Summary() const;
};

// The call line of loading step `step` reaching the simulated analytics SDK: the analytics
// delegate's "loading" event as the bridge's "trackEvent" prints it.
std::string LoadingStepLine(int step);

// Runs `fernvale <args...>`, waiting at most `limitSeconds` of wall time.
ProgramRun RunProgram(const std::vector<std::string>& args, int limitSeconds = 120);

// The demo content as the build assembles it: content/demo with the media the build writes.
std::filesystem::path DemoContentSource();

// Copies a folder tree.
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

// `fernvale pack content <content> <out>/Android --version <version> [--update-tree <tree>]`;
// fails the test when the pack fails.
void PackContent(const std::filesystem::path& content, const std::filesystem::path& out,
                 const std::string& version, const std::filesystem::path& updateTree = {});

}  // namespace fv::test
