#pragma once
// `fernvale run`: boots the game on shipped content and plays it until the scripts quit.
//
//   fernvale run [--content <folder>] [--data <folder>] [--frames N] [--virtual-clock] ...
//
// (the options are in the usage, `fernvale run --help`). Installs the launch services, loads
// the first scene "Launch" and steps frames, paced at the target frame rate or as fast as
// they go on a virtual clock; returns 0 when the scripts quit, 1 when the time limit passes
// first or the content cannot be read, 2 with the usage on standard error for a bad option.

#include <iosfwd>
#include <string>
#include <vector>

namespace fv::tools {

int RunRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fv::tools
