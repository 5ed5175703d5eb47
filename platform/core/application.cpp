/*
 * Keeps the process-wide facts about the player (platform, paths, device, build identifiers) in
 * one AppState behind one mutex, and hands quit, exit and open-URL requests to installed
 * callbacks. The Application methods reach that state through Locked, which returns copies, so no
 * reference outlives the lock. The data root and the machine facts are worked out on first need,
 * then kept. Callbacks are copied out under the lock and called after it is released: the mutex is
 * not recursive, so a callback that asked for a fact would otherwise deadlock.
 */
#include "platform/core/application.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "platform/core/main_thread_dispatcher.h"

namespace fv::platform {

namespace {

// Text of nothing but whitespace gives an empty string; without that early return, substr would
// throw on npos. " 2400000\r" gives "2400000".
std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A file that can't be opened gives an empty string, because getline on a failed stream leaves the
// line empty. Callers take empty as "not available" and fall back.
std::string FirstLine(const char* file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return Trimmed(line);
}

// A 32-digit hexadecimal id like the engine's: the machine id when the system has one, else
// one made at random for this process (stable within the run).
std::string MachineIdentifier() {
  // Exactly 32 lowercase hexadecimal digits pass; an empty, shorter or uppercase id falls through
  // to the random one.
  std::string id = FirstLine("/etc/machine-id");
  if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) return id;
  std::random_device rd;
  static const char kHex[] = "0123456789abcdef";
  id.clear();
  // Each call that gets here draws a different id. It holds steady for callers because
  // AppState::Device keeps the first result.
  for (int i = 0; i < 32; ++i) id.push_back(kHex[rd() % 16]);
  return id;
}

int ProcessorMegahertz() {
  // cpufreq reports kHz; without it the kernel's cpuinfo has a "cpu MHz" line.
  const std::string khz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  // The file counts in kHz, so 2400000 gives 2400. If the text is not a number, stoll throws and
  // the empty catch lets cpuinfo have its turn.
  if (!khz.empty()) {
    try {
      return static_cast<int>(std::stoll(khz) / 1000);
    } catch (...) {
    }
  }
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) break;
    try {
      // stod skips the blanks after the colon and the cast drops the fraction: "cpu MHz :
      // 2399.998" gives 2399. The first matching line decides, so the other cores are not looked
      // at.
      return static_cast<int>(std::stod(line.substr(colon + 1)));
    } catch (...) {
      break;
    }
  }
  // Zero means that neither source gave a usable number.
  return 0;
}

DeviceFacts MachineFacts() {
  DeviceFacts facts;
  facts.deviceUniqueIdentifier = MachineIdentifier();
  facts.deviceModel = "FernVale Headless";
  utsname names{};
  if (uname(&names) == 0) {
    facts.operatingSystem = std::string(names.sysname) + " " + names.release + " " + names.machine;
  } else {
    facts.operatingSystem = "Linux";
  }
  // sysconf returns -1 when it can't tell; the memory size then stays 0.
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    // Widened before the multiplication so that the byte count can't overflow a 32-bit long:
    // 2097152 pages of 4096 bytes give 8192 megabytes.
    facts.systemMemorySize = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
  }
  facts.graphicsMemorySize = 4096;  // there is no GPU; a mid-range device's figure
  facts.processorFrequency = ProcessorMegahertz();
  // The standard library may answer 0 here when the count is unknown.
  facts.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  return facts;
}

// The first variable that is set and not empty wins; an empty one counts as unset. FV_DATA_ROOT is
// used as it stands, while the other choices get a "fernvale" folder below them.
std::filesystem::path DefaultRoot() {
  if (const char* root = std::getenv("FV_DATA_ROOT"); root && *root) return root;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "fernvale";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "fernvale";
  }
  return std::filesystem::temp_directory_path() / "fernvale";
}

// std::_Exit does not flush the C streams, so output still in their buffers would be lost without
// these two calls.
void DefaultForcedExit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // No static destructors: other threads may still be running when a forced exit comes.
  std::_Exit(status);
}

// Everything `ResetToDefaults` restores.
struct AppSettings {
  RuntimePlatform platform = RuntimePlatform::Android;
  // Empty until it is set or first asked for; Root() then fills it in.
  std::optional<std::filesystem::path> root;
  // An empty optional means "derive from the root at each read", so a later change of root moves
  // these paths too. A path set to "" still counts as set.
  std::optional<std::string> streamingAssetsPath, persistentDataPath, dataPath, preferencesFile;
  std::optional<DeviceFacts> device;  // machine facts are read on first use
  SystemLanguage language = SystemLanguage::English;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string version = "1.0";
  std::string engineVersion = "2021.3.16f1";
  std::string identifier = "com.fernvale.game";
  std::string productName = "FernVale";
  std::string companyName = "FernVale";
  int targetFrameRate = -1;
  bool quitRequested = false;
  std::vector<std::string> openedURLs;
  int vibrations = 0;
};

// The settings sit in a base class so that a reset can assign that part alone. A new member
// belongs in AppSettings if a reset should clear it, and here if it must survive one.
struct AppState : AppSettings {
  std::mutex lock;  // guards everything, the settings included
  std::function<void()> quitHandler;
  std::function<void(int)> forcedExitHook;
  std::function<void(const std::string&)> openURLHandler;

  // Call with the lock held. The default is stored at the first call, so later changes to the
  // environment have no effect until a reset empties `root`.
  std::filesystem::path Root() {
    if (!root) root = DefaultRoot();
    return *root;
  }
  // Call with the lock held, and copy what is needed before releasing it: the reference points
  // into the shared state. The first call reads system files while other callers wait.
  const DeviceFacts& Device() {
    if (!device) device = MachineFacts();
    return *device;
  }
};

// Built at the first call; the language makes that initialisation thread safe.
AppState& State() {
  static AppState state;
  return state;
}

// Runs `f` on the state under the lock. The plain `auto` return type drops references, so callers
// get a copy even where `f` returns a member. `f` must not call an Application method, which would
// lock the same mutex again.
template <class F>
auto Locked(F&& f) {
  AppState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return f(s);
}

}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::OSXEditor: return "OSXEditor";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
  }
  // Reached by a number outside the enum, such as 5 cast to RuntimePlatform.
  return "Unknown";
}

RuntimePlatform Application::platform() {
  return Locked([](AppState& s) { return s.platform; });
}
void Application::set_platform(RuntimePlatform platform) {
  Locked([&](AppState& s) { s.platform = platform; });
}
bool Application::isEditor() {
  // Read once, so that all the comparisons see the same value even if another thread changes the
  // platform meanwhile.
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::LinuxEditor;
}
bool Application::isMobilePlatform() {
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

std::filesystem::path Application::dataRoot() {
  return Locked([](AppState& s) { return s.Root(); });
}
void Application::set_dataRoot(std::filesystem::path root) {
  Locked([&](AppState& s) { s.root = std::move(root); });
}

std::string Application::streamingAssetsPath() {
  return Locked([](AppState& s) {
    // With the root at "/srv/fv" this gives "/srv/fv/data/StreamingAssets". The derived path is
    // not stored, and no folder is created.
    return s.streamingAssetsPath ? *s.streamingAssetsPath : (s.Root() / "data" / "StreamingAssets").string();
  });
}
// Once set, the path no longer follows the root; ResetToDefaults is the way back to the derived
// one. The other path setters work alike.
void Application::set_streamingAssetsPath(std::string path) {
  Locked([&](AppState& s) { s.streamingAssetsPath = std::move(path); });
}
std::string Application::persistentDataPath() {
  return Locked([](AppState& s) {
    return s.persistentDataPath ? *s.persistentDataPath : (s.Root() / "persistent").string();
  });
}
void Application::set_persistentDataPath(std::string path) {
  Locked([&](AppState& s) { s.persistentDataPath = std::move(path); });
}
std::string Application::dataPath() {
  return Locked([](AppState& s) { return s.dataPath ? *s.dataPath : (s.Root() / "data").string(); });
}
void Application::set_dataPath(std::string path) {
  Locked([&](AppState& s) { s.dataPath = std::move(path); });
}
std::string Application::preferencesFile() {
  return Locked([](AppState& s) {
    return s.preferencesFile ? *s.preferencesFile : (s.Root() / "prefs" / "playerprefs.json").string();
  });
}
void Application::set_preferencesFile(std::string path) {
  Locked([&](AppState& s) { s.preferencesFile = std::move(path); });
}

DeviceFacts Application::device() {
  return Locked([](AppState& s) { return s.Device(); });
}
// Replaces the whole set: a field left at its default is reported as such, not filled in from the
// machine. If this comes before the first read, the machine is not asked at all.
void Application::set_device(DeviceFacts facts) {
  Locked([&](AppState& s) { s.device = std::move(facts); });
}
// Each of these getters locks on its own; use device() when several fields must belong together.
std::string Application::deviceUniqueIdentifier() {
  return Locked([](AppState& s) { return s.Device().deviceUniqueIdentifier; });
}
std::string Application::deviceModel() {
  return Locked([](AppState& s) { return s.Device().deviceModel; });
}
std::string Application::operatingSystem() {
  return Locked([](AppState& s) { return s.Device().operatingSystem; });
}
int Application::systemMemorySize() {
  return Locked([](AppState& s) { return s.Device().systemMemorySize; });
}

SystemLanguage Application::systemLanguage() {
  return Locked([](AppState& s) { return s.language; });
}
void Application::set_systemLanguage(SystemLanguage language) {
  Locked([&](AppState& s) { s.language = language; });
}

NetworkReachability Application::internetReachability() {
  return Locked([](AppState& s) { return s.reachability; });
}
void Application::set_internetReachability(NetworkReachability reachability) {
  Locked([&](AppState& s) { s.reachability = reachability; });
}

std::string Application::engineVersion() {
  return Locked([](AppState& s) { return s.engineVersion; });
}
void Application::set_engineVersion(std::string version) {
  Locked([&](AppState& s) { s.engineVersion = std::move(version); });
}

std::string Application::version() {
  return Locked([](AppState& s) { return s.version; });
}
void Application::set_version(std::string version) {
  Locked([&](AppState& s) { s.version = std::move(version); });
}
std::string Application::identifier() {
  return Locked([](AppState& s) { return s.identifier; });
}
void Application::set_identifier(std::string identifier) {
  Locked([&](AppState& s) { s.identifier = std::move(identifier); });
}
std::string Application::productName() {
  return Locked([](AppState& s) { return s.productName; });
}
void Application::set_productName(std::string name) {
  Locked([&](AppState& s) { s.productName = std::move(name); });
}
std::string Application::companyName() {
  return Locked([](AppState& s) { return s.companyName; });
}
void Application::set_companyName(std::string name) {
  Locked([&](AppState& s) { s.companyName = std::move(name); });
}

int Application::targetFrameRate() {
  return Locked([](AppState& s) { return s.targetFrameRate; });
}
// Stored as given, with no range check.
void Application::set_targetFrameRate(int fps) {
  Locked([&](AppState& s) { s.targetFrameRate = fps; });
}

void Application::Quit() {
  // Set before the handler is posted, so quitRequested() is true as soon as Quit returns, whether
  // or not the handler has run.
  Locked([](AppState& s) { s.quitRequested = true; });
  // The runtime's handler reaches components, which live on the main thread; the handler is
  // read there, outside the lock, since it may read application facts.
  MainThreadDispatcher::Post([] {
    // Looked up when the posted call runs, so a handler replaced or removed since Quit was called
    // is respected. Two calls to Quit post two handler calls.
    std::function<void()> handler = Locked([](AppState& s) { return s.quitHandler; });
    if (handler) handler();
  });
}
void Application::SetQuitHandler(std::function<void()> handler) {
  Locked([&](AppState& s) { s.quitHandler = std::move(handler); });
}
bool Application::quitRequested() {
  return Locked([](AppState& s) { return s.quitRequested; });
}

void Application::ForceExit(int status) {
  // The hook runs on the calling thread. If it returns, so does ForceExit, and the caller carries
  // on; the default never returns.
  std::function<void(int)> hook = Locked([](AppState& s) { return s.forcedExitHook; });
  if (hook) {
    hook(status);
  } else {
    DefaultForcedExit(status);
  }
}
void Application::SetForcedExitHook(std::function<void(int status)> hook) {
  Locked([&](AppState& s) { s.forcedExitHook = std::move(hook); });
}

void Application::OpenURL(std::string url) {
  // Recording the address and picking the handler share one lock, and the address is recorded
  // first, so a handler that reads openedURLs() finds its own entry there.
  std::function<void(const std::string&)> handler = Locked([&](AppState& s) {
    s.openedURLs.push_back(url);
    return s.openURLHandler;
  });
  if (handler) handler(url);
}
void Application::SetOpenURLHandler(std::function<void(const std::string& url)> handler) {
  Locked([&](AppState& s) { s.openURLHandler = std::move(handler); });
}
std::vector<std::string> Application::openedURLs() {
  return Locked([](AppState& s) { return s.openedURLs; });
}

void Application::Vibrate() {
  Locked([](AppState& s) { ++s.vibrations; });
}
int Application::vibrationCount() {
  return Locked([](AppState& s) { return s.vibrations; });
}

void Application::ResetToDefaults() {
  // The cast limits the assignment to the AppSettings part, leaving the held mutex and the
  // callbacks alone. Root and device become empty again, so the next use reads the environment and
  // the machine afresh.
  Locked([](AppState& s) { static_cast<AppSettings&>(s) = AppSettings{}; });
}

}  // namespace fv::platform
