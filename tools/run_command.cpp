#include "tools/run_command.h"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace fv::tools {

namespace {
constexpr const char* kUsage = "usage: fernvale run [--frames N] [--virtual-clock]\n";
constexpr int kDefaultFrames = 60;
constexpr int kMaxFrames = 100000000;

bool ParseFrames(const std::string& text, int& frames) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, frames);
  return ec == std::errc() && ptr == end && frames >= 0 && frames <= kMaxFrames;
}
}  // namespace

int RunRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int frames = kDefaultFrames;
  bool virtualClock = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--frames" && i + 1 < args.size()) {
      if (!ParseFrames(args[++i], frames)) {
        err << "fernvale run: --frames takes a whole number from 0 to " << kMaxFrames << "\n" << kUsage;
        return 2;
      }
    } else if (args[i] == "--virtual-clock") {
      virtualClock = true;
    } else {
      err << "fernvale run: unknown option '" << args[i] << "'\n" << kUsage;
      return 2;
    }
  }

  using namespace fv::platform;
  RuntimeOptions options;
  options.realTime = !virtualClock;
  options.targetFrameRate = 60;
  Runtime runtime(options);
  SceneManager::RegisterScene("Boot", [](Scene&) {});
  SceneManager::LoadSceneAsync("Boot");
  const int ran = runtime.Run(frames);
  char line[160];
  std::snprintf(line, sizeof line, "fernvale: ran %d frames, %.3f s of game time, scene '%s'%s\n", ran, Time::time(),
                SceneManager::GetActiveScene()->name().c_str(), runtime.quitRequested() ? ", quit asked" : "");
  out << line;
  return 0;
}

}  // namespace fv::tools
