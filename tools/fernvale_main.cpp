// fernvale: the program. `fernvale run` boots the game; `fernvale pack` packs content.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/pack_command.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "run") == 0) {
    std::printf("fernvale: runtime not built yet\n");
    return 0;
  }
  if (std::strcmp(argv[1], "pack") == 0) {
    return fv::tools::RunPackCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  }
  std::fprintf(stderr, "usage: fernvale run [options] | fernvale pack [options]\n");
  return 2;
}
