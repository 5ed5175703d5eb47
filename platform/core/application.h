#pragma once
// Application facts and the ways out of the run.
//
// The headless player has no real device, so every fact is a setting with a sensible
// default: the running platform (Android, as the shipped player), the three folders
// (streaming assets, persistent data, project data), the device facts, the system
// language, network reachability, the build's version and identifiers and the target frame
// rate. The program sets them at start-up; tests set what they exercise and call
// `ResetToDefaults` in their fixture. Every member is thread safe: pool threads read paths
// and reachability while the main thread may change them.
//
// `Quit` asks for an orderly end of the run through the handler that the runtime installs;
// `ForceExit` ends the process at once through a hook that tests replace, so a test never
// exits.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fv::platform {

// The engine's platform values, with the engine's numbering (only those the system meets).
enum class RuntimePlatform : int {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
  WebGLPlayer = 17,
};

const char* RuntimePlatformName(RuntimePlatform platform);

// The engine's system languages, with the engine's numbering.
enum class SystemLanguage : int {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

// The engine's reachability values. Note the engine's order: carrier data is 1, the local
// area network (Wi-Fi) is 2.
enum class NetworkReachability : int {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

// What the device reports about itself. Sizes in megabytes, frequency in megahertz.
struct DeviceFacts {
  std::string deviceUniqueIdentifier;
  std::string deviceModel;
  std::string operatingSystem;
  int systemMemorySize = 0;
  int graphicsMemorySize = 0;
  int processorFrequency = 0;
  int processorCount = 0;
};

class Application {
 public:
  // The running platform; Android unless set.
  static RuntimePlatform platform();
  static void set_platform(RuntimePlatform platform);
  // True on the editor platforms (macOS, Windows and Linux editors).
  static bool isEditor();
  // True on Android and the iPhone player.
  static bool isMobilePlatform();

  // The folder all default paths live under. Unless set, "$FV_DATA_ROOT", else
  // "$XDG_DATA_HOME/fernvale", else "$HOME/.local/share/fernvale", else the system's
  // temporary folder and "fernvale". Setting it moves every path not set on its own.
  static std::filesystem::path dataRoot();
  static void set_dataRoot(std::filesystem::path root);

  // The read-only shipped content: "<dataRoot>/data/StreamingAssets" unless set.
  static std::string streamingAssetsPath();
  static void set_streamingAssetsPath(std::string path);
  // Where the run keeps downloaded and written files: "<dataRoot>/persistent" unless set.
  static std::string persistentDataPath();
  static void set_persistentDataPath(std::string path);
  // The project data folder: "<dataRoot>/data" unless set.
  static std::string dataPath();
  static void set_dataPath(std::string path);
  // The preference store's file: "<dataRoot>/prefs/playerprefs.json" unless set. It lies
  // outside the persistent data folder on purpose: wiping that folder keeps the preferences.
  static std::string preferencesFile();
  static void set_preferencesFile(std::string path);

  // Device facts. Defaults come from this machine (machine id, kernel, memory size).
  static DeviceFacts device();
  static void set_device(DeviceFacts facts);
  static std::string deviceUniqueIdentifier();
  static std::string deviceModel();
  static std::string operatingSystem();
  static int systemMemorySize();

  // English unless set.
  static SystemLanguage systemLanguage();
  static void set_systemLanguage(SystemLanguage language);

  // The local area network unless set.
  static NetworkReachability internetReachability();
  static void set_internetReachability(NetworkReachability reachability);

  // The version of the engine the player reports, release letter and all ("2021.3.16f1"
  // unless set); the SDKs gate features on it.
  static std::string engineVersion();
  static void set_engineVersion(std::string version);

  // The build: "1.0", "com.fernvale.game", "FernVale" and "FernVale" unless set.
  static std::string version();
  static void set_version(std::string version);
  static std::string identifier();
  static void set_identifier(std::string identifier);
  static std::string productName();
  static void set_productName(std::string name);
  static std::string companyName();
  static void set_companyName(std::string name);

  // Frames per second the program asks for; -1 (the platform's default) unless set.
  static int targetFrameRate();
  static void set_targetFrameRate(int fps);

  // Asks for an orderly end of the run: calls the quit handler, always on the main thread (a
  // call from another thread is posted to the next frame step). Without a handler (no
  // runtime) the request is only remembered.
  static void Quit();
  // Installed by the runtime; an empty handler removes it. Runs on the main thread.
  static void SetQuitHandler(std::function<void()> handler);
  // True once `Quit` was called since start or the last reset.
  static bool quitRequested();

  // Ends the process at once with `status` through the forced-exit hook (by default
  // std::_Exit after flushing standard streams). Tests install a hook that records instead.
  static void ForceExit(int status);
  // An empty hook restores the default.
  static void SetForcedExitHook(std::function<void(int status)> hook);

  // Asks the system to open `url` (a browser, a store page). There is no system here: the
  // address goes to the open-URL handler when one is installed and is kept in
  // `openedURLs()` either way, in order, for tests and tools.
  static void OpenURL(std::string url);
  static void SetOpenURLHandler(std::function<void(const std::string& url)> handler);
  static std::vector<std::string> openedURLs();

  // The device's default vibration. There is no device: each request is counted.
  static void Vibrate();
  static int vibrationCount();

  // Restores every fact and path to its default and clears the quit request, the opened
  // addresses and the vibration count; the handlers and the forced-exit hook are kept (they
  // belong to the runtime and the test).
  static void ResetToDefaults();
};

}  // namespace fv::platform
