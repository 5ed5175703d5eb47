#pragma once
// The service hub: owns the engine root "__EngineRoot__" and the long-lived services on it,
// publishes them in static fields (the scripts read them through the binding), forwards the
// game's analytics to the platform delegates, rate-limits error reports, forwards scene
// loads and unloads to script callbacks with a crash breadcrumb, keeps the player id in step
// and ends the run on request.
//
//   MainApplication::Instance()->Init();    // the launcher's first-frame step
//   ...
//   MainApplication::Instance()->Start();   // the end of the boot: the Lua game starts
//
// Making it (first `Instance`) subscribes it to the scene notifications, installs it as the
// error-log hook's report routes and initialises the player context. It is never destroyed
// in a run (tests call `Destroy`, which unsubscribes and clears the static fields).
//
// Components above this library: the sprite-atlas loader and the audio manager are
// presentation components, so the presentation library registers their factories
// (`RegisterServiceFactories`); without one the hub adds nothing for it and its field stays
// empty. The platform delegates come through `PlatformDelegates` the same way.
//
// Main thread only; `Init` names that thread "Vorlan.Logic".

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/http/http_client.h"
#include "app/logging/log_manager.h"
#include "app/scenes/lua_scene_manager.h"
#include "app/hub/platform_delegates.h"
#include "app/timers/scheduler.h"
#include "engine/core/singleton_not_mono.h"
#include "platform/core/object.h"
#include "platform/core/scene_manager.h"

namespace fv {

namespace platform {
class LuaEnv;
}
class BaseResourceManager;

// What the hub needs of the sprite-atlas loader: the resource manager, handed over at game
// start, after which the atlas requests queued so far are served.
class ISpriteAtlasLoader {
 public:
  virtual ~ISpriteAtlasLoader() = default;
  virtual void SetDelegate(BaseResourceManager* inst) = 0;
};

// The factories of the hub's presentation components. Each adds its component to the given
// object (the engine root; "AudioRoot" for the audio manager) and returns it.
struct HubServiceFactories {
  std::function<DelegateHandle<ISpriteAtlasLoader>(platform::SceneObject& root)> spriteAtlasLoader;
  std::function<platform::Component*(platform::SceneObject& audioRoot)> audioManager;
};

using SceneLoadedCallback = std::function<void(platform::Scene& scene, platform::LoadSceneMode mode)>;
using SceneUnloadedCallback = std::function<void(platform::Scene& scene)>;

class MainApplication : public SingletonNotMono<MainApplication> {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  ~MainApplication() override;
  void Destroy() override;

  // Builds the engine root and its services. A failure stops the remaining steps with one
  // error line holding its text; what was made before stays.
  void Init();
  // The game start: localization, the atlas loader's resource manager, the main-loop driver
  // (whose creation starts the Lua game), the tween capacity.
  void Start();

  void SetLuaSceneLoadedCallback(SceneLoadedCallback callback) { LuaSceneLoadedCallback = std::move(callback); }
  void ClearLuaSceneLoadedCallback() { LuaSceneLoadedCallback = nullptr; }
  void SetLuaSceneUnloadedCallback(SceneUnloadedCallback callback) {
    luaSceneUnloadedCallback = std::move(callback);
  }
  void ClearLuaSceneUnloadedCallback() { luaSceneUnloadedCallback = nullptr; }

  // The player id of the player context; `SetUid` also stores it ("kUID") and gives it to
  // the crash reporter.
  std::string GetUid() const;
  void SetUid(const std::string& uid);

  // Analytics: to the crash-reporting platform's analytics (`Dc`), to the maker's SDK with
  // "val", "uid", "platform", "version", "deviceId" (`DcBI`), to both (`DcEx`); the loading
  // steps to both analytics SDKs (`DcBI_Loading`). A missing delegate is skipped.
  void Dc(const std::string& name, const std::string& val);
  void DcBI(const std::string& name, const std::string& value);
  void DcEx(const std::string& name, const std::string& val);
  void DcBI_Loading(int step, int updateSize);

  // The error-report rate limit: false without the maker's SDK; otherwise true (and the
  // window restarts) when the whole seconds since the last passing check exceed its
  // `exceptThreshold`.
  bool CheckExceptThreshold();

  // false: an orderly quit through the engine. true: the forced exit, with the preferences
  // saved before it and again when it returns (a failure leaves the breadcrumb
  // "GameClientServices :: Quit has exception {0}").
  void GameClientQuit(bool forceClose);

  // The Lua traceback of the script call in progress (the error reports' extras).
  static std::string MyLogCallbackExtrasHandler();

  // Adds a T to the engine root unless the root has one; the root's T either way (null
  // before `Init`).
  template <class T>
  T* AddComponent();

  // Registers `MainApplication` with the scripts: `Instance`, the static services
  // (`httpClient`, `luaSceneManager`, `scheduler`, `audioManager`, `firstLaunch`), the eight
  // delegate fields (readable and writable; a component delegate reads as its component),
  // the scene-callback setters and clearers, `AddComponent(typeName)` (by the component
  // factory's name) and the operations above.
  static void Bind(platform::LuaEnv& env);

  static void RegisterServiceFactories(HubServiceFactories factories);
  // The clock of the error-report window; read when the hub is made (tests).
  static void SetClockForTests(Clock clock);

  SceneLoadedCallback LuaSceneLoadedCallback;
  SceneUnloadedCallback luaSceneUnloadedCallback;

  static inline bool firstLaunch = false;
  static inline platform::Ref<HttpClient> httpClient;
  static inline platform::Ref<platform::SceneObject> s_goEngineRoot;
  static inline platform::Ref<platform::SceneObject> s_goAudioRoot;
  static inline platform::Ref<LuaSceneManager> luaSceneManager;
  static inline platform::Ref<Scheduler> scheduler;
  static inline DelegateHandle<IFacebookDelegate> facebook;
  static inline DelegateHandle<IQNADelegate> qnaDelegate;
  static inline platform::Ref<platform::Component> audioManager;
  static inline DelegateHandle<IFirebaseDelegate> firebaseDelegate;
  static inline DelegateHandle<IQnDelegate> qnDelegate;
  static inline DelegateHandle<INotificationDelegate> notificationDelegate;
  static inline std::shared_ptr<AdsDelegate> nimboDelegate;
  static inline DelegateHandle<IThinkingDataDelegate> thinkingDataDelegate;
  static inline std::shared_ptr<IFAQDelegate> faqDelegate;
  // The sprite-atlas loader on the root (kept so `Start` can hand it the resource manager).
  static inline DelegateHandle<ISpriteAtlasLoader> spriteAtlasLoader;

  // The main thread's name, set by `Init`.
  static constexpr const char* kMainThreadName = "Vorlan.Logic";

 private:
  friend class SingletonNotMono<MainApplication>;
  MainApplication();
  void OnSceneLoaded(platform::Scene& scene, platform::LoadSceneMode mode);
  void OnSceneUnloaded(platform::Scene& scene);
  static void ClearServices();
  void RemoveSceneRoutes();

  ErrorReportRateLimit lastSendTime;
  int m_SceneLoadedId = 0;
  int m_SceneUnloadedId = 0;
};

template <class T>
T* MainApplication::AddComponent() {
  platform::SceneObject* root = s_goEngineRoot.Get();
  if (!root) return nullptr;
  if (T* existing = root->GetComponent<T>()) return existing;
  return root->AddComponent<T>();
}

}  // namespace fv
