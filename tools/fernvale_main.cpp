// fernvale: the program. Each subcommand lives in tools/<name>_command.{h,cpp}.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/pack_command.h"
#include "tools/run_command.h"
#include "tools/serve_updates_command.h"

int main(int argc, char** argv) {
  const std::string command = argc < 2 ? "run" : argv[1];
  const std::vector<std::string> args(argc < 2 ? argv + argc : argv + 2, argv + argc);
  if (command == "run") return fv::tools::RunRunCommand(args, std::cout, std::cerr);
  if (command == "pack") return fv::tools::RunPackCommand(args, std::cout, std::cerr);
  if (command == "serve-updates") return fv::tools::RunServeUpdatesCommand(args, std::cout, std::cerr);
  std::cerr << "usage: fernvale run [options] | fernvale pack [options] | fernvale serve-updates <tree> [options]\n";
  return 2;
}
