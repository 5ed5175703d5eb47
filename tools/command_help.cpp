/*
 * Picks the fernvale subcommand from the first argument and passes it the remaining ones, with the
 * streams to write to. The command's return value becomes the result; help gives 0 and an unknown
 * command 2.
 */
#include "tools/command_help.h"

#include <algorithm>
#include <ostream>

#include "tools/pack_command.h"
#include "tools/run_command.h"
#include "tools/serve_updates_command.h"

namespace fv::tools {
namespace {

constexpr std::string_view kUsage =
    "usage: fernvale [run] [options]              boot and play the game (fernvale run --help)\n"
    "       fernvale pack bundle|content ...      pack content (fernvale pack --help)\n"
    "       fernvale serve-updates <tree> ...     serve an update tree on 127.0.0.1\n"
    "                                             (fernvale serve-updates --help)\n"
    "       fernvale --help                       this text\n";

}  // namespace

// Matches whole arguments at any position, so "--help" also counts when it follows another option.
bool AsksForHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int PrintHelp(std::string_view usage, std::ostream& out) {
  out << usage;
  return 0;
}

int RunFernvale(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Must come first: front() and begin() + 1 below need at least one argument.
  if (args.empty()) return RunRunCommand({}, out, err);
  const std::string& command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") return PrintHelp(kUsage, out);
  if (command == "run") return RunRunCommand(rest, out, err);
  if (command == "pack") return RunPackCommand(rest, out, err);
  if (command == "serve-updates") return RunServeUpdatesCommand(rest, out, err);
  // The usage goes to err here, so out stays empty when the command is wrong.
  err << "fernvale: unknown command " << command << "\n" << kUsage;
  return 2;
}

}  // namespace fv::tools
