/*
 * Takes the game from process start to running scripts. Awake sets up logging, device facts and
 * the engine context; Start then begins a chain in which each load starts the next step from its
 * callback: version file, dynamic update, version file again, file indices, script and text
 * bundles, StartGame. Development mode leaves out the update and the bundles and uses project
 * folders instead. The steps share m_EngineSystem and m_Platform, both set in Awake, so Awake has
 * to run first. Callbacks that need the launcher are wrapped by Guarded.
 */
#include "app/boot/launcher.h"

#include <utility>
#include <vector>

#include "app/hub/app_bindings.h"
#include "app/boot/bridge_core.h"
#include "app/config/config_manager.h"
#include "app/config/game_const.h"
#include "app/hub/game_helper.h"
#include "app/localization/localization.h"
#include "app/logging/log_manager.h"
#include "app/hub/logic_context.h"
#include "app/hub/main_application.h"
#include "app/boot/new_app_processor.h"
#include "app/hub/recording_delegates.h"
#include "app/logging/x_debug.h"
#include "engine/bundles/dev_resource_manager.h"
#include "engine/core/engine_config.h"
#include "engine/core/engine_system.h"
#include "engine/indexload/file_manager.h"
#include "engine/files/file_util.h"
#include "engine/bundles/load_bundle_task.h"
#include "engine/files/load_version_task.h"
#include "engine/core/misuse_errors.h"
#include "engine/bundles/text_file_cache.h"
#include "platform/core/player_prefs.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/ui_graphics.h"

namespace fv {
namespace {

Launcher::UpdateStarter& StarterSeam() {
  static Launcher::UpdateStarter starter;
  return starter;
}

void StartDynamicUpdate(const std::string& url, EngineSystem* engine, platform::ACTION_BOOL onFinished,
                        DynamicUpdateProcessorAsync::InfoCallbackDelegate onProgress) {
  // The replacement takes over completely, callbacks included, so it must call onFinished itself
  // or start-up stops here.
  if (const Launcher::UpdateStarter& seam = StarterSeam()) {
    seam(url, engine, std::move(onFinished), std::move(onProgress));
    return;
  }
  // The processor keeps itself alive until its outcome call.
  auto processor = std::make_shared<DynamicUpdateProcessorAsync>(url, engine, std::move(onFinished),
                                                                 std::move(onProgress));
  processor->Start();
}

// The project folder's copy of an engine path ("Assets/FernVale/..."), development mode.
std::string ProjectPath(const EngineSystem& engine, std::string_view id) {
  return FileUtil::PathCombine(platform::Application::dataPath(), engine.GetFullPath(id));
}

constexpr const char* kTextAssetFolder = "assets/fernVale/localization/";
constexpr const char* kScriptAssetFolder = "assets/fernvale/bin";

}  // namespace

// The first value is developMode, true for the two editors only. It decides in Awake whether
// dynamic updates are enabled, and later whether texts and scripts come from project folders or
// bundles. An unlisted platform still starts, as a player.
LaunchPlatform LaunchPlatformOf(platform::RuntimePlatform running) {
  using platform::RuntimePlatform;
  switch (running) {
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor:
      return {true, "StandaloneWindows64", "FernVale"};
    case RuntimePlatform::Android:
      return {false, "Android", "Android"};
    case RuntimePlatform::IPhonePlayer:
      return {false, "iOS", "iOS"};
    case RuntimePlatform::WindowsPlayer:
      return {false, "StandaloneWindows64", "StandaloneWindows64"};
    default:
      return {false, "Unknow", "Android"};
  }
}

void InstallLaunchServices(const LaunchServices& services) {
  AddAppLuaBindings();
  SyncRpc::SetSettings(services.keyValueService);
  if (services.recordingDelegates) RegisterRecordingDelegates();
}

// Nests LoginPanel in Canvas and sliderBg in LoginPanel; under sliderBg, slider gets an Image
// while loadingText and Tips get a Text.
void BuildLoginPanel() {
  platform::SceneObject* canvas = platform::SceneObject::Create("Canvas");
  platform::SceneObject* panel = platform::SceneObject::Create("LoginPanel");
  panel->SetParent(canvas);
  platform::SceneObject* sliderBg = platform::SceneObject::Create("sliderBg");
  sliderBg->SetParent(panel);
  for (const char* name : {"slider", "loadingText", "Tips"}) {
    platform::SceneObject* child = platform::SceneObject::Create(name);
    child->SetParent(sliderBg);
    if (std::string_view(name) == "slider") {
      child->AddComponent<platform::Image>();
    } else {
      child->AddComponent<platform::Text>();
    }
  }
}

void BuildLaunchScene(platform::Scene& scene) {
  (void)scene;  // objects made inside a builder go to the scene being built
  BuildLoginPanel();
  platform::SceneObject::Create("Launcher")->AddComponent<Launcher>();
}

// Passing an empty starter restores the real processor. It has to be set before the first version
// read ends, because StartDynamicUpdate looks at it then.
void Launcher::SetUpdateStarterForTests(UpdateStarter starter) { StarterSeam() = std::move(starter); }

Launcher::~Launcher() = default;

Launcher* Launcher::Current() { return platform::SceneObject::FindObjectOfType<Launcher>(); }

// Wraps a callback so that it receives the launcher by reference and is skipped once the launcher
// is gone. An asynchronous load can outlast the launcher, and a captured raw this would then
// dangle. The return type is deduced, so this definition must stay above its first use.
template <class F>
auto Launcher::Guarded(F fn) {
  return [self = platform::Ref<Launcher>(this), fn = std::move(fn)](auto&&... args) {
    if (Launcher* launcher = self.Get()) fn(*launcher, std::forward<decltype(args)>(args)...);
  };
}

void Launcher::Awake() {
  // Before anything can make the Lua VM (an error line asks it for a traceback).
  AddAppLuaBindings();
  LogManager::Instance()->Init("");
  // HTTP settings: nothing to set here, see the header.

  FeatureContext::DeviceLevel = Bridge::Core::DeviceLevel();
  FeatureContext::LegacyDevice = Bridge::Core::IsLowLevelDevice();

  // There is no vertical sync to switch off headless: the runtime paces frames.
  platform::Screen::set_sleepTimeout(platform::SleepTimeout::NeverSleep);
  platform::Application::set_targetFrameRate(GameConst::fpsTarget);

  m_EngineSystem = std::make_unique<EngineSystem>();
  m_Platform = LaunchPlatformOf(platform::Application::platform());
  // One flag for two settings below: GUID bundle names and dynamic updates are both on outside the
  // editors. Android, for example, gives developMode false and player true.
  const bool player = !m_Platform.developMode;
  try {
    EngineConfig::AssetBundlesNameWithGUID.SetValue(player);
  } catch (const InvalidOperationException& e) {
    // A second launcher in one process: the first one's choice stands.
    XDebug::LogError(std::string("Launcher: AssetBundlesNameWithGUID ") + e.what());
  }
  m_EngineSystem->Init(this, m_Platform.developMode, nullptr);
  if (m_Platform.developMode) {
    auto manager = std::make_unique<DevResourceManager>(platform::Application::dataPath());
    manager->Init(m_EngineSystem.get());
    m_EngineSystem->SetResourceManager(std::move(manager));
  }

  m_EngineSystem->SetDecryptLuaBytecodeEnabled(false);
  m_EngineSystem->SetDynamicUpdateEnabled(player);
  m_EngineSystem->SetPlatform(m_Platform.platformName);
  m_EngineSystem->SetRelativePath(std::string_view(m_Platform.relativePath));
  m_EngineSystem->SetCpuBit(sizeof(void*) == 4 ? 32 : 64);
  m_EngineSystem->SetRelativeAssetPath("Assets/FernVale");
  m_EngineSystem->AddPersistObject(&sceneObject());

  // Runs after the platform and path are set and before Start requests the version file. The
  // processor is a temporary, destroyed at the end of this statement.
  NewAppProcessor(m_EngineSystem.get(), kBuildVersion).Start();
}

void Launcher::Start() {
  MainApplication::Instance()->Init();
  m_LoadingView = std::make_unique<LoadingView>();
  GameConst::s_versionApp = GameHelper::LoadStringFromResourcesPath("Version/AppVersion");
  MainApplication::Instance()->DcBI_Loading(2, 0);
  // Without a file manager the chain does not begin, and StartGame is not reached from here.
  if (FileManager* files = m_EngineSystem->FileManager()) {
    files->LoadVersionFile(Guarded([](Launcher& l, SysObject* sender) { l.OnVersionLoaded(sender); }));
  }
}

// Used after both version reads. The counter also rises when sender is not a LoadVersionTask, in
// which case the versions set earlier stay.
void Launcher::ApplyVersions(SysObject* sender) {
  ++m_VersionReads;
  const auto* task = dynamic_cast<const LoadVersionTask*>(sender);
  if (!task) return;
  m_EngineSystem->SetAppBundleVersion(task->AppBundleVersion());
  m_EngineSystem->SetDynamicUpdatedVersion(task->DynamicUpdateVersion());
  m_EngineSystem->SetRequiredVersion(
      Version::DecideCurrentLocalVersion(task->AppBundleVersion(), task->DynamicUpdateVersion()));
}

void Launcher::OnVersionLoaded(SysObject* sender) {
  ApplyVersions(sender);
  // With updates disabled there is nothing to wait for, so the finish step is entered directly as
  // a success.
  if (!m_EngineSystem->DynamicUpdateEnabled()) {
    OnDynamicUpdateFinished(true);
    MainApplication::Instance()->DcBI_Loading(3, GameConst::DynamicSize);
    return;
  }
  StartDynamicUpdate(
      Rules::GetUpdateUrl(GameConst::DynUpdateUrl()), m_EngineSystem.get(),
      Guarded([](Launcher& l, bool success) {
        MainApplication::Instance()->DcBI_Loading(3, GameConst::DynamicSize);
        if (l.m_LoadingView) l.m_LoadingView->SetFinished();
        l.OnDynamicUpdateFinished(success);
      }),
      Guarded([](Launcher& l, float percent, const std::string& info) {
        // Empty info drops the whole report, percentage included, so the view keeps its last
        // progress.
        if (info.empty() || !l.m_LoadingView) return;
        l.m_LoadingView->SetProgress(percent);
        l.m_LoadingView->SetInfo(info);
      }));
}

// A failed update does not stop the game: it goes on with the versions from the first read. After
// a success the version file is read again, since the update may have changed the dynamic version,
// and ReadyToStartGame waits for that read. In one start-up m_VersionReads therefore ends at 1
// after a failure and 2 after a success.
void Launcher::OnDynamicUpdateFinished(bool success) {
  if (!success) {
    XDebug::LogWarning(kUpdateFailedLine);
    ReadyToStartGame();
    return;
  }
  FileManager* files = m_EngineSystem->FileManager();
  if (!files) return;
  files->LoadVersionFile(Guarded([](Launcher& l, SysObject* sender) {
    l.ApplyVersions(sender);
    l.ReadyToStartGame();
  }));
}

void Launcher::ReadyToStartGame() {
  MainApplication::Instance()->DcBI_Loading(4, 0);
  FileManager* files = m_EngineSystem->FileManager();
  if (!files) return;
  files->LoadFileIndices(Guarded([](Launcher& l, SysObject*) { l.OnFileIndicesLoaded(); }));
}

// Called for the start language and again through the registrar set in OnFileIndicesLoaded. With
// lang "en", development mode reads "Localization/en" in the project folder; otherwise the cache
// is tied to the I18NName bundle.
void Launcher::AddTextCache(const std::string& lang) {
  BaseResourceManager* resources = m_EngineSystem->ResourceManager();
  if (!resources) return;
  if (m_Platform.developMode) {
    resources->AddTextFileCache(std::make_shared<DevTextFileCache>(ProjectPath(*m_EngineSystem, "Localization/" + lang)));
  } else {
    resources->AddTextFileCache(std::make_shared<TextFileCache>(std::string(EngineSystem::I18NName),
                                                                kTextAssetFolder + lang));
  }
}

void Launcher::OnFileIndicesLoaded() {
  BaseResourceManager* resources = m_EngineSystem->ResourceManager();
  if (!resources) return;
  // Looks the engine up on each call and captures nothing, so a lookup without a live engine or
  // resource manager gives nullopt.
  Localization::SetTextTableLookup([](const std::string& name) -> std::optional<std::string> {
    EngineSystem* engine = EngineSystem::Instance();
    BaseResourceManager* manager = engine ? engine->ResourceManager() : nullptr;
    return manager ? manager->GetTxtTable(name) : std::nullopt;
  });
  Localization::SetTextCacheRegistrar(Guarded([](Launcher& l, const std::string& lang) { l.AddTextCache(lang); }));

  // Text and script caches are registered before StartGame in both modes, so they are in place
  // when the game starts.
  AddTextCache(GameHelper::GetLang());
  if (m_Platform.developMode) {
    resources->AddLuaFileCache(std::make_shared<DevLuaFileCache>(ProjectPath(*m_EngineSystem, "LuaScript")));
    StartGame();
    return;
  }
  resources->AddLuaFileCache(std::make_shared<LuaFileCache>(std::string(EngineSystem::LuaBundleName), kScriptAssetFolder));
  const std::vector<std::string> bundles{std::string(EngineSystem::LuaBundleName), std::string(EngineSystem::I18NName)};
  resources->SetBundlesPersist(&bundles, true);
  resources->LoadBundles(
      &bundles,
      Guarded([](Launcher& l, SysObject* sender) {
        // The cast guards the reference counting only: StartGame below runs for another kind of
        // sender too.
        if (auto* task = dynamic_cast<LoadBundleTask*>(sender)) {
          if (BaseResourceManager* manager = l.m_EngineSystem->ResourceManager()) {
            // One reference per loaded bundle that nobody releases: the scripts and texts
            // stay loaded for the run.
            const BundleCachePtr cache = manager->GetBundleCache();
            for (const auto& [name, proxy] : task->LoadedBundleList()) (void)cache->CopyProxy(proxy);
          }
          // Clean comes after the loop, which still reads the task's bundle list.
          task->Clean();
        }
        l.StartGame();
      }),
      nullptr, true);
}

void Launcher::StartGame() {
  // Set before the call, so code run by MainApplication::Start already finds the flag true.
  m_GameStarted = true;
  MainApplication::Instance()->Start();
}

// A later link replaces an earlier one; scripts read the newest through Bridge.Core.StartupArgs.
void Launcher::OnDeeplink(const std::string& deeplink) { Bridge::Core::StartupArgs = deeplink; }

bool Launcher::OnRemoteCertificateValidationCallback(const void* sender, const void* certificate, const void* chain,
                                                     SslPolicyErrors sslPolicyErrors) {
  (void)sender;
  (void)certificate;
  (void)chain;
  // Accepts the certificate only when no policy error was reported; any other value refuses it.
  return sslPolicyErrors == SslPolicyErrors::None;
}

void Launcher::OnApplicationQuit() { platform::PlayerPrefs::Save(); }

void Launcher::OnDestroy() { LogManager::Instance()->Close(); }

}  // namespace fv
