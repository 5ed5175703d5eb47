#pragma once
// The launcher: the component of the first scene that turns a cold process into a running
// script game. How the program starts a run:
//
//   InstallLaunchServices();                                  // once, before anything else
//   platform::SceneManager::RegisterScene("Launch", &BuildLaunchScene);
//   platform::SceneManager::LoadSceneAsync("Launch");
//   ... step frames; the terminal reads the bar:
//   if (Launcher* l = Launcher::Current()) if (LoadingView* v = l->loadingView()) v->fillAmount();
//
// The boot is a one-way chain of frame-stepped tasks hosted on the launcher, each step
// going on from the completion of the one before:
//   creation (Awake): error-log hook, device flags, frame pacing, the engine context by the
//     platform table (`LaunchPlatformOf`), first-launch processing (`NewAppProcessor`);
//   first frame (Start): the service hub's `Init`, the loading bar, the app version text,
//     loading step 2, the version files;
//   versions read: player mode runs the start-up update (development mode skips it), then
//     loading step 3 with the megabytes fetched; after a good update the versions are read
//     again; a failed one writes "Launcher: OnDynamicUpdateFinished(failed)!" and goes on;
//   `ReadyToStartGame`: loading step 4, the file index, the text and script caches, the two
//     pinned bundles ("bin.x", "local.x");
//   `StartGame`: the hub's game start, whose main-loop driver runs the script entry.
// Only the update's outcome is checked; every other step goes on whatever its task found.
//
// Locations: the engine context derives them from `Application`. On Android (the default
// running platform) the streaming location is the streaming path as it stands, because a
// device gives a URL into the package there; headless, give that path as a "file://" URL:
//   Application::set_streamingAssetsPath("file:///srv/game/StreamingAssets");
// Development mode (the editor platforms) reads the project folder `Application::dataPath()`:
// "Assets/FernVale/LuaScript" and "Assets/FernVale/Localization/<lang>" below it.
//
// HTTP: the framework's transports already apply, per request and for the whole process,
// what the launcher would set: at most 128 connections per host (the shared multi handle
// and the streaming downloads' count), TLS 1.2 or later, and the standard verification of
// the peer and host name (`OnRemoteCertificateValidationCallback` states that rule).
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/update/dynamic_update_processor.h"
#include "app/boot/loading_view.h"
#include "app/http/sync_rpc.h"
#include "engine/tasks/action_sysobject.h"
#include "platform/core/application.h"
#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

namespace platform {
class Scene;
}
class EngineSystem;
class LoadVersionTask;

// One row of the platform table: mode, platform name and the content's relative path.
struct LaunchPlatform {
  bool developMode = false;
  std::string platformName;
  std::string relativePath;
};
// Windows or macOS editor: development, "StandaloneWindows64", "FernVale"; Android:
// "Android", "Android"; iOS: "iOS", "iOS"; Windows player: "StandaloneWindows64" twice;
// any other: "Unknow", "Android". All but the editors are player mode.
LaunchPlatform LaunchPlatformOf(platform::RuntimePlatform running);

// What the standard server-certificate validation reported (a bit set).
enum class SslPolicyErrors : int {
  None = 0,
  RemoteCertificateNotAvailable = 1,
  RemoteCertificateNameMismatch = 2,
  RemoteCertificateChainErrors = 4,
};

// The process-wide services the program installs before the launch scene.
struct LaunchServices {
  // Until the platform SDK bridges exist: every platform delegate, the crash-reporting
  // platform and the analytics sink are the recording fakes (app/hub/recording_delegates.h),
  // whose analytics calls show as info lines.
  bool recordingDelegates = true;
  // The key-value service of the configuration override; no address, no fetch.
  SyncRpcSettings keyValueService{};
};
void InstallLaunchServices(const LaunchServices& services = {});

// The loading bar's objects: "Canvas" > "LoginPanel" > "sliderBg" > "slider" (Image,
// fill 1), "loadingText" (Text), "Tips" (Text), as roots of the scene being built (or of
// the active scene).
void BuildLoginPanel();
// The first scene: the loading bar, then the object "Launcher" holding the `Launcher`.
// Use it as the scene builder (`SceneManager::RegisterScene`).
void BuildLaunchScene(platform::Scene& scene);

class Launcher : public platform::Component {
 public:
  // The app build's version: first-launch processing compares it with "kAppBundle".
  static constexpr const char* kBuildVersion = "18.1.0";
  static constexpr const char* kUpdateFailedLine = "Launcher: OnDynamicUpdateFinished(failed)!";

  // Starts the start-up update; by default a `DynamicUpdateProcessorAsync` (tests put in
  // another outcome). `onFinished` is called once, `onProgress` any number of times.
  using UpdateStarter =
      std::function<void(const std::string& url, EngineSystem* engine, platform::ACTION_BOOL onFinished,
                         DynamicUpdateProcessorAsync::InfoCallbackDelegate onProgress)>;
  // Null restores the default.
  static void SetUpdateStarterForTests(UpdateStarter starter);

  ~Launcher() override;

  // The launcher of the loaded scenes, or null.
  static Launcher* Current();

  // Loading step 4, the file index, then the caches and bundles, then `StartGame`.
  void ReadyToStartGame();
  // The service hub's game start.
  void StartGame();
  // A launch link from outside: kept in `Bridge.Core.StartupArgs` for the scripts.
  void OnDeeplink(const std::string& deeplink);
  // True only when the standard validation reported no policy error. The other arguments
  // are what the validation saw; the answer does not depend on them.
  static bool OnRemoteCertificateValidationCallback(const void* sender, const void* certificate, const void* chain,
                                                    SslPolicyErrors sslPolicyErrors);

  EngineSystem* engineSystem() const { return m_EngineSystem.get(); }
  // The loading bar, from the first frame on (null before).
  LoadingView* loadingView() const { return m_LoadingView.get(); }
  const LaunchPlatform& launchPlatform() const { return m_Platform; }
  // How often the version files were read: 2 after a good or skipped update, else 1.
  int versionReads() const { return m_VersionReads; }
  bool gameStarted() const { return m_GameStarted; }

 protected:
  // The creation step.
  void Awake() override;
  // The first-frame step.
  void Start() override;
  // Saves the preference store.
  void OnApplicationQuit() override;
  // Closes the error-log hook.
  void OnDestroy() override;

 private:
  void OnVersionLoaded(SysObject* sender);
  void ApplyVersions(SysObject* sender);
  void OnDynamicUpdateFinished(bool success);
  void OnFileIndicesLoaded();
  void AddTextCache(const std::string& lang);
  // `fn(launcher)` while this launcher lives: tasks may finish after it is gone.
  template <class F>
  auto Guarded(F fn);

  std::unique_ptr<EngineSystem> m_EngineSystem;
  std::unique_ptr<LoadingView> m_LoadingView;
  LaunchPlatform m_Platform;
  int m_VersionReads = 0;
  bool m_GameStarted = false;
};

}  // namespace fv
