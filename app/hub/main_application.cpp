/*
 * Builds and holds the game's central services and gives C++ and Lua one place to reach them. The
 * constructor hooks scene events and error reporting, Init creates the engine root, its components
 * and the SDK delegates, and Start brings up localization and then the script driver. Service
 * handles are static, so Bind can expose them without an instance and Destroy has to empty them by
 * hand. Analytics calls go through whichever delegates exist and are dropped when there is none.
 */
#include "app/hub/main_application.h"

#include <pthread.h>

#include <array>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "app/config/config_manager.h"
#include "app/logging/crash_manager.h"
#include "app/hub/game_helper.h"
#include "app/scenes/game_util.h"
#include "app/config/local_storage.h"
#include "app/localization/localization.h"
#include "app/hub/logic_context.h"
#include "app/driver/script.h"
#include "app/logging/x_debug.h"
#include "engine/core/engine_system.h"
#include "engine/lua/lua_script_mgr.h"
#include "engine/files/version.h"
#include "platform/core/application.h"
#include "platform/core/player_prefs.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_scene_objects.h"
#include "platform/lua/lua_env.h"

namespace fv {
namespace {

std::mutex& FactoryLock() {
  // Function-local statics here and below are built on first use, so factories can be registered
  // before the hub exists, whatever the order of static initialisation.
  static std::mutex lock;
  return lock;
}
HubServiceFactories& Factories() {
  static HubServiceFactories factories;
  return factories;
}
MainApplication::Clock& ClockSeam() {
  static MainApplication::Clock clock;
  return clock;
}

// Names the calling thread, so Init has to run on the main thread. The buffer starts zeroed: if
// the name cannot be read it compares as empty and the name is set anyway.
void NameMainThread() {
  std::array<char, 32> name{};
  pthread_getname_np(pthread_self(), name.data(), name.size());
  if (std::string(name.data()) != MainApplication::kMainThreadName) {
    pthread_setname_np(pthread_self(), MainApplication::kMainThreadName);
  }
}

// Accepts null, which DcBI passes when there is no engine; the event then carries the text of the
// empty version.
std::string VersionText(const VersionPtr& version) { return (version ? version : Version::Empty())->ToString(); }

}  // namespace

MainApplication::MainApplication() : lastSendTime(ClockSeam()) {
  // The handler captures `this`, so the id is kept: RemoveSceneRoutes needs it to unhook the
  // handler before the hub goes away.
  m_SceneLoadedId = platform::SceneManager::sceneLoaded().Add(
      [this](platform::Scene& scene, platform::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
  m_SceneUnloadedId =
      platform::SceneManager::sceneUnloaded().Add([this](platform::Scene& scene) { OnSceneUnloaded(scene); });
  // Loads the stored player id before the report routes exist, because DcBI puts GetUid() into
  // each event it sends.
  LogicContext::Instance()->Init();
  // Last, and through `this`: a route that asked `Instance` while the hub is being made
  // would wait on the lock its own making holds. `Destroy` removes the routes.
  LogManager::SetReportRoutes(ErrorReportRoutes{
      .checkExceptThreshold = [this] { return CheckExceptThreshold(); },
      .dc = [this](const std::string& name, const std::string& value) { Dc(name, value); },
      .dcBI = [this](const std::string& name, const std::string& value) { DcBI(name, value); },
      .luaTraceback = [] { return MyLogCallbackExtrasHandler(); },
  });
}

// Scripts may keep the hub alive after `Destroy`, so the routes go there; the destructor
// covers a hub that was never destroyed. Removing twice is a no-op.
MainApplication::~MainApplication() { RemoveSceneRoutes(); }

void MainApplication::RemoveSceneRoutes() {
  if (m_SceneLoadedId != 0) platform::SceneManager::sceneLoaded().Remove(m_SceneLoadedId);
  if (m_SceneUnloadedId != 0) platform::SceneManager::sceneUnloaded().Remove(m_SceneUnloadedId);
  // Id 0 stands for "not registered". Zeroing both lets the destructor call this again after
  // Destroy without removing anything twice.
  m_SceneLoadedId = m_SceneUnloadedId = 0;
}

// Unhooks first and releases afterwards: the scene handlers and report routes capture this hub, so
// they must be gone before the services are emptied and the singleton lets go of it.
void MainApplication::Destroy() {
  RemoveSceneRoutes();
  LogManager::SetReportRoutes({});
  ClearServices();
  // The qualifier is needed: this method hides the base's function of the same name, and a plain
  // Destroy() would call itself.
  SingletonNotMono<MainApplication>::Destroy();
}

// The fields are static and would otherwise carry the old services over to the next hub.
// `firstLaunch` is not reset here and keeps its value.
void MainApplication::ClearServices() {
  httpClient = {};
  s_goEngineRoot = {};
  s_goAudioRoot = {};
  luaSceneManager = {};
  scheduler = {};
  facebook = {};
  qnaDelegate = {};
  audioManager = {};
  firebaseDelegate = {};
  qnDelegate = {};
  notificationDelegate = {};
  nimboDelegate = nullptr;
  thinkingDataDelegate = {};
  faqDelegate = nullptr;
  spriteAtlasLoader = {};
}

void MainApplication::RegisterServiceFactories(HubServiceFactories factories) {
  std::lock_guard lock(FactoryLock());
  // Replaces the whole set, so a second registration drops factories that it leaves empty. Init
  // works from a copy, so this has an effect only if it comes before Init.
  Factories() = std::move(factories);
}

void MainApplication::SetClockForTests(Clock clock) { ClockSeam() = std::move(clock); }

// Creates the services in dependency order: root, root components, SDK delegates, audio. An
// exception is logged and not passed on. It skips the steps after it, while fields already set
// stay set, so users of a service must expect an empty handle.
void MainApplication::Init() {
  try {
    // An existing root is reused. Only a newly made one is marked to survive scene loads, since
    // otherwise the next scene change would destroy it together with the services on it.
    platform::SceneObject* root = platform::SceneObject::Find("__EngineRoot__");
    if (!root) {
      root = platform::SceneObject::Create("__EngineRoot__");
      platform::SceneObject::DontDestroyOnLoad(root);
    }
    s_goEngineRoot = root;

    // The engine layer's main-thread dispatcher is a frame service, not a component: it
    // exists from start-up and needs nothing here.
    HubServiceFactories factories;
    {
      // Copied under the lock but called outside it: a factory that itself registered factories
      // would otherwise block on this non-recursive mutex.
      std::lock_guard lock(FactoryLock());
      factories = Factories();
    }
    // An empty factory is skipped. The handle then stays empty, and Start leaves out the loader's
    // set-up.
    if (factories.spriteAtlasLoader) spriteAtlasLoader = factories.spriteAtlasLoader(*root);
    httpClient = AddComponent<HttpClient>();
    luaSceneManager = AddComponent<LuaSceneManager>();
    scheduler = AddComponent<Scheduler>();
    Scheduler::SetShared(scheduler.Get());

    // On other platforms the delegates stay empty. Dc, DcBI, DcBI_Loading and CheckExceptThreshold
    // each test their handle, so no further platform check is needed there.
    if (GameHelper::SdkEnabled()) {
      facebook = PlatformDelegates::CreateFacebookDelegate(*root);
      thinkingDataDelegate = PlatformDelegates::CreateThinkingDataDelegate(*root);
      firebaseDelegate = PlatformDelegates::CreateFirebaseDelegate(*root);
      qnaDelegate = PlatformDelegates::CreateQNADelegate(*root);
      qnDelegate = PlatformDelegates::CreateQnDelegate(*root);
      // The one delegate that also depends on configuration; with "Ad" not opened, scripts read
      // nil.
      if (ConfigManager::Instance()->IsOpened("Ad", false)) nimboDelegate = PlatformDelegates::CreateNimboDelegate();
      faqDelegate = PlatformDelegates::CreateFAQDelegate();
      notificationDelegate = PlatformDelegates::CreateNotification(*root);
    }

    platform::SceneObject* audioRoot = CorvinaGame::GameUtil::FindorCreateGO(root, "AudioRoot");
    s_goAudioRoot = audioRoot;
    if (factories.audioManager) audioManager = factories.audioManager(*audioRoot);

    NameMainThread();
  } catch (const std::exception& e) {
    XDebug::LogException(std::string_view(e.what()));
  } catch (...) {
    XDebug::LogException(std::string_view("MainApplication.Init: unknown failure"));
  }
}

// Runs the steps that need Init's services. Localization comes before the Script component is
// added, so its tables are set up by the time that component runs.
void MainApplication::Start() {
  Localization::Instance()->Init();
  if (ISpriteAtlasLoader* loader = spriteAtlasLoader.Get()) {
    const EngineSystem* engine = EngineSystem::Instance();
    // Without an engine the loader is given a null delegate instead of being skipped.
    loader->SetDelegate(engine ? engine->ResourceManager() : nullptr);
  }
  AddComponent<Script>();
  // The tween capacity (500 tweens, 64 sequences) is set here once a tweening library exists.
}

void MainApplication::OnSceneLoaded(platform::Scene& scene, platform::LoadSceneMode mode) {
  // The scripts' callback is optional and runs first; the crash log gets its line with or without
  // one, for example "SceneLoaded:Main" for a scene named Main.
  if (LuaSceneLoadedCallback) LuaSceneLoadedCallback(scene, mode);
  CrashManager::Instance()->Log("SceneLoaded:" + scene.name());
}

void MainApplication::OnSceneUnloaded(platform::Scene& scene) {
  if (luaSceneUnloadedCallback) luaSceneUnloadedCallback(scene);
  CrashManager::Instance()->Log("SceneUnloaded:" + scene.name());
}

std::string MainApplication::GetUid() const { return LogicContext::Instance()->UID(); }

// Use this rather than LogicContext::set_UID when the player changes: it is the one that also
// tells the crash reports whose session this is.
void MainApplication::SetUid(const std::string& uid) {
  LogicContext::Instance()->set_UID(uid);
  LocalStorage::SetString(LocalStorage::StorageKey::kUID, uid);
  CrashManager::Instance()->SetUserId(uid);
}

void MainApplication::Dc(const std::string& name, const std::string& val) {
  if (IFirebaseDelegate* d = firebaseDelegate.Get()) d->LogInternal(name, val);
}

void MainApplication::DcBI(const std::string& name, const std::string& value) {
  IQnDelegate* d = qnDelegate.Get();
  // Checked before anything is collected, so without the delegate no engine or device value is
  // read.
  if (!d) return;
  const EngineSystem* engine = EngineSystem::Instance();
  EventParameters parameters;
  parameters["val"] = value;
  parameters["uid"] = GetUid();
  // The engine may not exist yet when an early error is reported; platform is then "" and the
  // event is still sent.
  parameters["platform"] = engine ? engine->Platform() : std::string();
  parameters["version"] = VersionText(engine ? engine->RequiredVersion() : nullptr);
  parameters["deviceId"] = platform::Application::deviceUniqueIdentifier();
  d->LogEvent(name, parameters, false);
}

// The two sinks are independent: if one delegate is missing, the other still gets the event.
void MainApplication::DcEx(const std::string& name, const std::string& val) {
  Dc(name, val);
  DcBI(name, val);
}

void MainApplication::DcBI_Loading(int step, int updateSize) {
  if (IQnDelegate* d = qnDelegate.Get()) d->LogLoadingEvent(step, updateSize);
  if (IThinkingDataDelegate* d = thinkingDataDelegate.Get()) d->LogLoadingEvent(step, updateSize);
}

// LogManager asks this through the route set in the constructor. Without the delegate there is no
// threshold to apply, so the answer is false and lastSendTime is not consulted.
bool MainApplication::CheckExceptThreshold() {
  IQnDelegate* d = qnDelegate.Get();
  if (!d) return false;
  return lastSendTime.Check(d->exceptThreshold());
}

// A normal quit is left to the engine and returns at once. A forced one ends the process directly,
// so the preferences have to be saved by hand.
void MainApplication::GameClientQuit(bool forceClose) {
  if (!forceClose) {
    platform::Application::Quit();
    return;
  }
  // Saved first: a forced exit that works never returns to save.
  platform::PlayerPrefs::Save();
  try {
    platform::Application::ForceExit(0);
  } catch (const std::exception& e) {
    CrashManager::Instance()->Log(std::string("GameClientServices :: Quit has exception ") + e.what());
  } catch (...) {
    CrashManager::Instance()->Log("GameClientServices :: Quit has exception unknown");
  }
  // Reached only when the forced exit threw or returned. The game then runs on, and this saves
  // whatever changed since the first save.
  platform::PlayerPrefs::Save();
}

std::string MainApplication::MyLogCallbackExtrasHandler() { return LuaScriptMgr::Instance()->Traceback(); }

namespace {

// A delegate field as scripts see it: the delegate's component, or nil. A script may set it
// to nil or to a component that is such a delegate.
template <class I>
void BindDelegateField(platform::LuaClass<MainApplication>& cls, const char* name, DelegateHandle<I>& field) {
  // The accessors hold a reference to `field`, which is valid for the VM's whole life because the
  // fields passed in are static members.
  cls.StaticProperty(
      name, [&field]() -> platform::Component* { return field ? field.component() : nullptr; },
      [&field, name](platform::Component* component) {
        if (!component) {
          field = {};
          return;
        }
        // Casts across from the component to the delegate interface. A component of another kind,
        // such as an HttpClient assigned to "facebook", gives null and throws, and the field keeps
        // its earlier delegate.
        I* api = dynamic_cast<I*>(component);
        if (!api) throw std::invalid_argument(std::string("MainApplication.") + name + " takes its own delegate type");
        // The handle keeps both views of one object: the component, which the getter returns to
        // scripts, and the interface, which the C++ code calls.
        field = DelegateHandle<I>(component, api);
      });
}

// Adds the component content names `typeName` (the component factory's name) to the engine
// root unless the root has one that scripts know by that name; the root's component either
// way, nil before `Init`.
platform::Component* AddComponentByName(lua_State* L, const std::string& typeName) {
  platform::SceneObject* root = MainApplication::s_goEngineRoot.Get();
  if (!root) return nullptr;
  // Asking twice for the same name returns the first component, so scripts may call this
  // repeatedly without stacking duplicates on the root.
  if (platform::Component* existing = platform::FindComponentByScriptName(L, *root, typeName)) return existing;
  std::string error;
  // Created with an empty JSON object, so content supplies no settings on this path. An unknown
  // type name leaves `made` null, and the reason in `error` reaches the script as a Lua error.
  std::unique_ptr<platform::Component> made = platform::ComponentFactory::Create(typeName, nlohmann::json::object(), error);
  if (!made) throw std::invalid_argument("AddComponent: " + error);
  return root->AddComponent(std::move(made));
}

}  // namespace

void MainApplication::Bind(platform::LuaEnv& env) {
  using S = std::string;
  using platform::LoadSceneMode;
  using platform::Scene;
  // The two plain delegates have no members for scripts yet; their types let the fields
  // cross as themselves.
  platform::LuaClass<AdsDelegate>(env, "AdsDelegate");
  platform::LuaClass<IFAQDelegate>(env, "FAQDelegate");
  platform::LuaClass<MainApplication> cls(env, "MainApplication");
  BindDelegateField(cls, "facebook", facebook);
  BindDelegateField(cls, "qnaDelegate", qnaDelegate);
  BindDelegateField(cls, "firebaseDelegate", firebaseDelegate);
  BindDelegateField(cls, "qnDelegate", qnDelegate);
  BindDelegateField(cls, "notificationDelegate", notificationDelegate);
  BindDelegateField(cls, "thinkingDataDelegate", thinkingDataDelegate);
  // These two are shared_ptr fields with no component behind them, so they cross directly instead
  // of through BindDelegateField.
  cls.StaticProperty("nimboDelegate", [] { return nimboDelegate; },
                     [](std::shared_ptr<AdsDelegate> d) { nimboDelegate = std::move(d); })
      .StaticProperty("faqDelegate", [] { return faqDelegate; },
                      [](std::shared_ptr<IFAQDelegate> d) { faqDelegate = std::move(d); })
      .StaticProperty("audioManager", [] { return audioManager.Get(); },
                      [](platform::Component* c) { audioManager = c; })
      .Method("SetLuaSceneLoadedCallback",
              [](MainApplication& m, platform::Action<Scene*, LoadSceneMode> callback) {
                // nil has to clear the callback: a lambda wrapped around an empty action would
                // count as set, and OnSceneLoaded would then call into nothing.
                if (!callback) return m.ClearLuaSceneLoadedCallback();
                // The action is captured by value, so it outlives this call. The scene goes over
                // as a pointer because that is the type the script action takes.
                m.SetLuaSceneLoadedCallback([callback](Scene& s, LoadSceneMode mode) { callback(&s, mode); });
              })
      .Method("ClearLuaSceneLoadedCallback", &MainApplication::ClearLuaSceneLoadedCallback)
      .Method("SetLuaSceneUnloadedCallback",
              [](MainApplication& m, platform::Action<Scene*> callback) {
                // Same rule as for the loaded callback: nil clears instead of being wrapped.
                if (!callback) return m.ClearLuaSceneUnloadedCallback();
                m.SetLuaSceneUnloadedCallback([callback](Scene& s) { callback(&s); });
              })
      .Method("ClearLuaSceneUnloadedCallback", &MainApplication::ClearLuaSceneUnloadedCallback)
      .Method("AddComponent", [](MainApplication&, lua_State* L, const S& typeName) {
        return AddComponentByName(L, typeName);
      });
  // Properties below that have just a getter are read-only for scripts, so a script cannot replace
  // the HTTP client, scene manager or scheduler; `firstLaunch` can be written.
  cls.StaticProperty("Instance", [] { return MainApplication::Instance(); })
      .StaticProperty("firstLaunch", [] { return firstLaunch; }, [](bool v) { firstLaunch = v; })
      .StaticProperty("httpClient", [] { return httpClient.Get(); })
      .StaticProperty("luaSceneManager", [] { return luaSceneManager.Get(); })
      .StaticProperty("scheduler", [] { return scheduler.Get(); })
      .Method("GetUid", &MainApplication::GetUid)
      .Method("SetUid", [](MainApplication& m, const S& uid) { m.SetUid(uid); })
      .Method("Dc", [](MainApplication& m, const S& n, const S& v) { m.Dc(n, v); })
      .Method("DcBI", [](MainApplication& m, const S& n, const S& v) { m.DcBI(n, v); })
      .Method("DcEx", [](MainApplication& m, const S& n, const S& v) { m.DcEx(n, v); })
      .Method("DcBI_Loading", [](MainApplication& m, int step, int size) { m.DcBI_Loading(step, size); })
      .Method("CheckExceptThreshold", [](MainApplication& m) { return m.CheckExceptThreshold(); })
      .Method("GameClientQuit", [](MainApplication& m, bool force) { m.GameClientQuit(force); });
}

}  // namespace fv
