#include "tools/run_command.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>

#include "app/config/game_const.h"
#include "app/boot/launcher.h"
#include "app/localization/localization_components.h"
#include "platform/animation/animator.h"
#include "platform/assets/resources.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/integer_text.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/thread_pool.h"
#include "platform/core/time.h"
#include "platform/io/web_request.h"
#include "platform/io/web_request_security.h"
#include "platform/media/media_register.h"
#include "platform/ui/ui_graphics.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_2d.h"
#include "platform/render/camera.h"
#include "platform_services/platform_services.h"
#include "presentation/presentation_services.h"
#include "tools/command_help.h"
#include "world/world_services.h"

namespace fv::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: fernvale run [--content <folder>] [--data <folder>] [--persistent <folder>]\n"
    "                    [--frames N] [--virtual-clock | --unpaced] [--time-limit S]\n"
    "                    [--update-server <url>] [--launch-link <text>] [--language <code>]\n"
    "                    [--fixed-step S] [--trace-frames]\n";
constexpr int kMaxFrames = 100000000;
constexpr int kDefaultTimeLimitSeconds = 300;
constexpr const char* kLaunchSceneName = "Launch";

struct RunOptions {
  fs::path content;
  fs::path data;
  fs::path persistent;
  std::optional<int> frames;
  bool virtualClock = false;
  bool unpaced = false;
  bool traceFrames = false;  // "frame N" on standard error as each frame begins
  int timeLimitSeconds = kDefaultTimeLimitSeconds;
  std::string updateServer;
  std::optional<std::string> launchLink;
  std::string language;
  std::optional<float> fixedStep;
};

// The demo content the build packs beside the program: <build>/content/demo.
fs::path DefaultContentFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().parent_path() / "content" / "demo";
}

bool ParseCount(const std::string& text, int max, int& value) {
  return platform::TryParseInt32(text, value) && value >= 0 && value <= max;
}

// The update server is where the content comes from: the web requests' own rules (https, or
// plain http to a loopback host only).
bool IsAcceptedServerUrl(std::string_view url) {
  return platform::web_security::CheckUrl(url, platform::WebRequestSecurity{}).empty();
}

std::optional<platform::SystemLanguage> LanguageOf(std::string_view code) {
  if (code == "en") return platform::SystemLanguage::English;
  if (code == "zh") return platform::SystemLanguage::ChineseSimplified;
  return std::nullopt;
}

// Returns an error text, or empty when the options are good.
std::string Parse(const std::vector<std::string>& args, RunOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    auto value = [&]() -> const std::string& { return args[++i]; };
    if (a == "--virtual-clock") {
      o.virtualClock = true;
    } else if (a == "--unpaced") {
      o.unpaced = true;
    } else if (a == "--trace-frames") {
      o.traceFrames = true;
    } else if (!hasValue) {
      return "unknown option or missing value: '" + a + "'";
    } else if (a == "--frames") {
      int n = 0;
      if (!ParseCount(value(), kMaxFrames, n))
        return "--frames takes a whole number from 0 to " + std::to_string(kMaxFrames);
      o.frames = n;
    } else if (a == "--time-limit") {
      int n = 0;
      if (!ParseCount(value(), 86400, n) || n == 0)
        return "--time-limit takes whole seconds from 1 to 86400";
      o.timeLimitSeconds = n;
    } else if (a == "--fixed-step") {
      const std::string& t = value();
      float step = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), step);
      if (ec != std::errc() || end != t.data() + t.size() || !(step >= 0.0001f && step <= 1.0f))
        return "--fixed-step takes seconds from 0.0001 to 1";
      o.fixedStep = step;
    } else if (a == "--content") {
      o.content = value();
    } else if (a == "--data") {
      o.data = value();
    } else if (a == "--persistent") {
      o.persistent = value();
    } else if (a == "--update-server") {
      o.updateServer = value();
      if (!IsAcceptedServerUrl(o.updateServer))
        return "--update-server takes an https URL, or http on a loopback host";
    } else if (a == "--launch-link") {
      o.launchLink = value();
    } else if (a == "--language") {
      o.language = value();
      if (!LanguageOf(o.language)) return "--language takes en or zh";
    } else {
      return "unknown option '" + a + "'";
    }
  }
  return {};
}

// The launcher's loading bar, drawn as a line on standard error whenever what it shows
// changes, until the game starts.
class LoadingBarPrinter {
 public:
  explicit LoadingBarPrinter(std::ostream& err) : m_Err(err) {}

  // True while the bar shows an update's progress.
  bool updating() const { return m_Updating; }

  void Frame(const Launcher* launcher) {
    const LoadingView* view = launcher && !launcher->gameStarted() ? launcher->loadingView() : nullptr;
    m_Updating = view && view->showsProgress();
    if (!view) return;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(std::lround(std::clamp(view->fillAmount(), 0.0f, 1.0f) * kWidth));
    std::string line =
        "loading [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " + view->loadingText();
    if (std::string tips = view->tips(); !tips.empty()) line += "  " + tips;
    if (line == m_Last) return;
    m_Last = line;
    m_Err << line << "\n" << std::flush;
  }

 private:
  std::ostream& m_Err;
  std::string m_Last;
  bool m_Updating = false;
};

void ApplyDeviceSettings(const RunOptions& o) {
  using platform::Application;
  // A device reports its shipped content as a URL; here that is a file URL.
  Application::set_streamingAssetsPath("file://" +
                                       fs::absolute(o.content).lexically_normal().string());
  if (!o.data.empty()) Application::set_dataRoot(fs::absolute(o.data));
  if (!o.persistent.empty())
    Application::set_persistentDataPath(fs::absolute(o.persistent).string());
  if (!o.language.empty()) Application::set_systemLanguage(*LanguageOf(o.language));
  Application::set_targetFrameRate(GameConst::fpsTarget);
  // Built-in resources ship with the program, beside the content of the running platform.
  platform::Resources::SetRoot(fs::absolute(o.content) / "Android" / "Resources");
  if (!o.updateServer.empty()) GameConst::SetUpdateHost(o.updateServer);
}

void RegisterProgramServices() {
  platform::RegisterUiComponentTypes();
  platform::RegisterAnimationComponentTypes();
  platform::RegisterRenderComponentTypes();
  platform::RegisterPhysicsComponentTypes();
  platform::RegisterPhysics2DComponentTypes();
  platform::RegisterMediaComponentTypes();
  RegisterLocalizationComponentTypes();
  RegisterPresentationServices();
  // The platform services bring the delegates (their recording stand-ins until each facade
  // exists) and the simulated native SDKs.
  InstallLaunchServices(LaunchServices{.recordingDelegates = false});
  services::RegisterPlatformServices();
  RegisterWorldServices();
}

}  // namespace

int RunRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (AsksForHelp(args)) return PrintHelp(kUsage, out);
  RunOptions o;
  if (std::string error = Parse(args, o); !error.empty()) {
    err << "fernvale run: " << error << "\n" << kUsage;
    return 2;
  }
  if (o.content.empty()) o.content = DefaultContentFolder();
  std::error_code ec;
  if (!fs::is_regular_file(o.content / "Android" / "Version" / "FileIndex.bytes", ec)) {
    err << "fernvale run: no packed content in '" << o.content.string()
        << "' (expected Android/Version/FileIndex.bytes; see fernvale pack content)\n";
    return 1;
  }
  if (!o.launchLink && !o.updateServer.empty()) o.launchLink = "server=" + o.updateServer;

  using namespace fv::platform;
  ApplyDeviceSettings(o);
  RegisterProgramServices();

  RuntimeOptions options;
  options.realTime = !o.virtualClock;
  options.targetFrameRate = o.unpaced ? 0 : GameConst::fpsTarget;
  Runtime runtime(options);
  // Whatever the run ends on, downloads and hashing may still be running on the shared pool.
  // Stop it here, before the runtime and the statics its jobs use go: the stop cancels their
  // transfers, so the join is short and the exit status is ours.
  struct StopWorkers {
    ~StopWorkers() { ThreadPool::Shared().Stop(); }
  } stopWorkers;
  // Every native SDK thread is joined before the runtime and the statics its jobs use go.
  struct StopSdks {
    ~StopSdks() {
      ShutdownWorldServices();
      services::ShutdownPlatformServices();
    }
  } stopSdks;
  if (o.fixedStep) Time::set_fixedDeltaTime(*o.fixedStep);
  SceneManager::RegisterScene(kLaunchSceneName, [](Scene& scene) { BuildLaunchScene(scene); });
  SceneManager::LoadSceneAsync(kLaunchSceneName);

  LoadingBarPrinter bar(err);
  platform::Ref<Launcher> launcher;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.timeLimitSeconds);
  int ran = 0;
  bool timedOut = false;
  double worstMs = 0;
  double worstUpdateMs = -1;
  int worstFrame = 0;
  while (!runtime.quitRequested() && (!o.frames || ran < *o.frames)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    // A virtual clock runs ahead of the network: while web requests are in flight, give
    // each frame up to its own length of real time, so their time-outs mean what they say.
    if (o.virtualClock && platform::WebRequest::InFlightCount() > 0) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(1000 / GameConst::fpsTarget));
    }
    // Every line after the marker until the next one came from that frame (or, on a virtual
    // clock, from the engine work the frame waited for before it began).
    if (o.traceFrames) err << "frame " << ran + 1 << "\n" << std::flush;
    runtime.Step();
    const double ms = runtime.lastFrameWorkSeconds() * 1000.0;
    ++ran;
    if (ms > worstMs) {
      worstMs = ms;
      worstFrame = ran;
    }
    // The launcher lives for the run once its scene is built: found once, the link given once.
    if (!launcher) {
      launcher = Launcher::Current();
      if (launcher && o.launchLink) launcher->OnDeeplink(*o.launchLink);
    }
    bar.Frame(launcher.Get());
    if (bar.updating()) worstUpdateMs = std::max(worstUpdateMs, ms);
  }

  char line[256];
  std::snprintf(line, sizeof line,
                "fernvale: ran %d frames, %.3f s of game time, scene '%s'%s; longest frame %.2f ms "
                "(frame %d)\n",
                ran, Time::time(), SceneManager::GetActiveScene()->name().c_str(),
                runtime.quitRequested() ? ", the game quit" : "", worstMs, worstFrame);
  out << line;
  if (worstUpdateMs >= 0) {
    std::snprintf(line, sizeof line, "fernvale: longest frame during the content update %.2f ms\n",
                  worstUpdateMs);
    out << line;
  }
  if (timedOut) {
    err << "fernvale run: the game did not quit within " << o.timeLimitSeconds << " s\n";
    return 1;
  }
  return 0;
}

}  // namespace fv::tools
