// fernvale: the program. `fernvale run` boots the game; `fernvale pack` packs content.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "run") == 0) {
    std::printf("fernvale: runtime not built yet\n");
    return 0;
  }
  std::fprintf(stderr, "usage: fernvale run [options] | fernvale pack [options]\n");
  return 2;
}
