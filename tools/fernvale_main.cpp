// fernvale: the program. Each subcommand lives in tools/<name>_command.{h,cpp}.
#include <iostream>
#include <string>
#include <vector>

#include "tools/command_help.h"

int main(int argc, char** argv) {
  return fv::tools::RunFernvale(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
