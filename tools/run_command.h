#pragma once
// `fernvale run`: boots the engine runtime and runs frames.
//
//   fernvale run [--frames N] [--virtual-clock]
//
// makes the runtime, loads the empty first scene "Boot" and runs N frames (default 60) paced
// in real time at 60 frames per second, or as fast as it goes under the virtual clock
// (1/60 s a frame) with --virtual-clock. A quit asked for by the game ends the run early.
// Prints one summary line and returns 0; a bad option prints the usage and returns 2.

#include <iosfwd>
#include <string>
#include <vector>

namespace fv::tools {

int RunRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fv::tools
