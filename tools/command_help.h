#pragma once
// Help for the program's commands: `fernvale --help`, `fernvale -h` and
// `fernvale <command> --help` print the usage on standard output and exit 0; a mistake
// prints it on standard error and exits 2.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace fv::tools {

// True when the arguments ask for help ("--help" or "-h" anywhere).
bool AsksForHelp(const std::vector<std::string>& args);

// Writes `usage` to `out` and returns 0: the exit of a command asked for its help.
int PrintHelp(std::string_view usage, std::ostream& out);

// The whole program: dispatches `args` (everything after the program's name) to its
// commands; no command means `run`. Returns the exit code.
int RunFernvale(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fv::tools
