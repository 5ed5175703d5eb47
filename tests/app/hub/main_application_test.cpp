// The service hub: what `Init` builds on the engine root (with and without the SDKs), the
// analytics forwarders and the error-report rate limit, the scene breadcrumbs, the player
// id, the two ways to quit, and the game start.

#include "app/hub/main_application.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/config/config_manager.h"
#include "app/logging/crash_manager.h"
#include "app/config/local_storage.h"
#include "app/logging/log_manager.h"
#include "app/hub/logic_context.h"
#include "app/driver/script.h"
#include "app/logging/x_debug.h"
#include "engine/lua/lua_script_mgr.h"
#include "platform/assets/resources.h"
#include "platform/core/application.h"
#include "platform/core/player_prefs.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_scene_objects.h"
#include "platform/assets/component_factory.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/recording_delegates.h"

namespace fv::test {
namespace {

using platform::LogType;
using platform::SceneObject;

// The components of the hub that sit above this library, as plain recorders.
class FakeAtlasLoader : public platform::Component, public ISpriteAtlasLoader {
 public:
  void SetDelegate(BaseResourceManager* inst) override {
    ++delegateCalls;
    manager = inst;
  }
  int delegateCalls = 0;
  BaseResourceManager* manager = nullptr;
};
class FakeAudioManager : public platform::Component {};
class FakeThinkingData : public platform::Component, public IThinkingDataDelegate {
 public:
  void LogLoadingEvent(int step, int updateSize) override {
    calls.push_back(std::to_string(step) + "/" + std::to_string(updateSize));
  }
  std::vector<std::string> calls;
};
class FakeFacebook : public platform::Component, public IFacebookDelegate {};
class FakeQNA : public platform::Component, public IQNADelegate {};
class FakeNotification : public platform::Component, public INotificationDelegate {};

template <class C, class I>
DelegateHandle<I> Add(SceneObject& root) {
  C* c = root.AddComponent<C>();
  return DelegateHandle<I>(c, c);
}

PlatformDelegateFactories AllDelegates() {
  PlatformDelegateFactories f = RecordingFactories();
  f.thinkingDataDelegate = Add<FakeThinkingData, IThinkingDataDelegate>;
  f.facebookDelegate = Add<FakeFacebook, IFacebookDelegate>;
  f.qnaDelegate = Add<FakeQNA, IQNADelegate>;
  f.notification = Add<FakeNotification, INotificationDelegate>;
  f.nimboDelegate = [] { return std::make_shared<AdsDelegate>(); };
  f.faqDelegate = [] { return std::make_shared<IFAQDelegate>(); };
  return f;
}

class MainApplicationTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    platform::Resources::SetRoot(temp / "resources");
    UseConfig(true);
    PlatformDelegates::Register(AllDelegates());
    MainApplication::RegisterServiceFactories(HubServiceFactories{
        .spriteAtlasLoader = Add<FakeAtlasLoader, ISpriteAtlasLoader>,
        .audioManager = [](SceneObject& audioRoot) -> platform::Component* {
          return audioRoot.AddComponent<FakeAudioManager>();
        },
    });
    MainApplication::SetClockForTests([this] { return now; });
    crash = std::make_shared<RecordingCrashPlatform>();
    CrashManager::SetPlatform(crash);
    CrashManager::Instance()->set_Enabled(true);
  }
  void TearDown() override {
    if (hub) hub->Destroy();
    hub.reset();
    LogManager::Instance()->Destroy();  // its console hook must go before the console does
    runtime.reset();
    LuaScriptMgr::Instance()->Destroy();
    MainApplication::SetClockForTests(nullptr);
    MainApplication::RegisterServiceFactories({});
    PlatformDelegates::Reset();
    ConfigManager::Instance()->Destroy();
    LogicContext::Instance()->Destroy();
    CrashManager::Instance()->set_Enabled(false);
    CrashManager::SetPlatform(nullptr);
    AppFixture::TearDown();
  }
  void UseConfig(bool ad) {
    temp.Write("resources/config.json",
               std::string(R"({"switchers":{"Ad":)") + (ad ? "true" : "false") + R"(},"parameters":{}})");
  }
  std::shared_ptr<MainApplication> Hub() {
    if (!hub) hub = MainApplication::Instance();
    return hub;
  }
  // The root's component types in order, by the fakes' names (the transform left out).
  std::vector<std::string> RootComponents() {
    std::vector<std::string> out;
    for (platform::Component* c : root->GetComponents<platform::Component>()) {
      if (dynamic_cast<FakeAtlasLoader*>(c)) out.push_back("atlas");
      else if (dynamic_cast<HttpClient*>(c)) out.push_back("http");
      else if (dynamic_cast<LuaSceneManager*>(c)) out.push_back("scenes");
      else if (dynamic_cast<Scheduler*>(c)) out.push_back("scheduler");
      else if (dynamic_cast<FakeFacebook*>(c)) out.push_back("facebook");
      else if (dynamic_cast<FakeThinkingData*>(c)) out.push_back("thinkingData");
      else if (dynamic_cast<RecordingFirebaseDelegate*>(c)) out.push_back("firebase");
      else if (dynamic_cast<FakeQNA*>(c)) out.push_back("qna");
      else if (dynamic_cast<RecordingQnDelegate*>(c)) out.push_back("qn");
      else if (dynamic_cast<FakeNotification*>(c)) out.push_back("notification");
    }
    return out;
  }
  RecordingQnDelegate* Qn() { return root->GetComponent<RecordingQnDelegate>(); }
  RecordingFirebaseDelegate* Firebase() { return root->GetComponent<RecordingFirebaseDelegate>(); }

  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::shared_ptr<RecordingCrashPlatform> crash;
  std::shared_ptr<MainApplication> hub;
};

// With the SDKs: the services in their order on the existing root, the delegates, the
// audio manager under "AudioRoot", and the main thread's name.
TEST_F(MainApplicationTest, InitBuildsTheServicesAndDelegatesOnTheExistingRoot) {
  Hub()->Init();
  EXPECT_EQ(MainApplication::s_goEngineRoot.Get(), root);
  EXPECT_EQ(RootComponents(), (std::vector<std::string>{"atlas", "http", "scenes", "scheduler", "facebook",
                                                        "thinkingData", "firebase", "qna", "qn", "notification"}));
  EXPECT_TRUE(MainApplication::httpClient && MainApplication::luaSceneManager && MainApplication::scheduler);
  EXPECT_EQ(Scheduler::Shared(), MainApplication::scheduler.Get());
  EXPECT_TRUE(MainApplication::facebook && MainApplication::thinkingDataDelegate && MainApplication::firebaseDelegate &&
              MainApplication::qnaDelegate && MainApplication::qnDelegate && MainApplication::notificationDelegate);
  EXPECT_NE(MainApplication::nimboDelegate, nullptr);
  EXPECT_NE(MainApplication::faqDelegate, nullptr);

  SceneObject* audioRoot = MainApplication::s_goAudioRoot.Get();
  ASSERT_NE(audioRoot, nullptr);
  EXPECT_EQ(audioRoot->name(), "AudioRoot");
  EXPECT_EQ(audioRoot->parent(), root);
  EXPECT_EQ(MainApplication::audioManager.Get(), audioRoot->GetComponent<FakeAudioManager>());

  std::array<char, 32> name{};
  pthread_getname_np(pthread_self(), name.data(), name.size());
  EXPECT_STREQ(name.data(), "Vorlan.Logic");
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
}

// Where the SDKs are off only the shell's own services exist, every analytics call does
// nothing and no error report passes the rate limit.
TEST_F(MainApplicationTest, WithoutSdksOnlyTheShellServicesExistAndAnalyticsIsSilent) {
  platform::Application::set_platform(platform::RuntimePlatform::LinuxPlayer);
  Hub()->Init();
  EXPECT_EQ(RootComponents(), (std::vector<std::string>{"atlas", "http", "scenes", "scheduler"}));
  EXPECT_TRUE(MainApplication::audioManager);
  EXPECT_FALSE(MainApplication::qnDelegate || MainApplication::firebaseDelegate || MainApplication::facebook);
  EXPECT_EQ(MainApplication::nimboDelegate, nullptr);
  EXPECT_EQ(MainApplication::faqDelegate, nullptr);
  Hub()->Dc("a", "1");
  Hub()->DcBI("a", "1");
  Hub()->DcEx("a", "1");
  Hub()->DcBI_Loading(2, 0);
  now += std::chrono::hours(1);
  EXPECT_FALSE(Hub()->CheckExceptThreshold());
}

// The switch "Ad" off: no ad delegate, every other delegate still made.
TEST_F(MainApplicationTest, AdSwitchOffLeavesOnlyTheAdDelegateEmpty) {
  UseConfig(false);
  Hub()->Init();
  EXPECT_EQ(MainApplication::nimboDelegate, nullptr);
  EXPECT_NE(MainApplication::faqDelegate, nullptr);
  EXPECT_TRUE(MainApplication::qnDelegate && MainApplication::notificationDelegate);
}

// With no engine root in the scene, one is made and kept across scene changes.
TEST_F(MainApplicationTest, InitMakesAKeptRootWhenNoneExists) {
  platform::Object::DestroyImmediate(root);
  Hub()->Init();
  SceneObject* made = MainApplication::s_goEngineRoot.Get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name(), "__EngineRoot__");
  EXPECT_EQ(made->scene()->name(), "DontDestroyOnLoad");
  EXPECT_NE(made->GetComponent<HttpClient>(), nullptr);
}

// A failure stops the remaining steps with one error line holding its text; what was made
// before it stays.
TEST_F(MainApplicationTest, AFailingStepStopsInitWithOneErrorLine) {
  PlatformDelegateFactories f = AllDelegates();
  f.firebaseDelegate = [](SceneObject&) -> DelegateHandle<IFirebaseDelegate> {
    throw std::runtime_error("firebase refused");
  };
  PlatformDelegates::Register(f);
  Hub()->Init();
  EXPECT_EQ(console.Messages(LogType::Error), std::vector<std::string>{"firebase refused"});
  EXPECT_TRUE(MainApplication::scheduler && MainApplication::facebook && MainApplication::thinkingDataDelegate);
  EXPECT_FALSE(MainApplication::qnDelegate || MainApplication::s_goAudioRoot || MainApplication::audioManager);
}

// Threshold 10 s: 5 s after the last report is refused, 70 s after it passes, and only a
// passing check moves the window.
TEST_F(MainApplicationTest, ErrorReportsAreRateLimitedByTheMakersThreshold) {
  Hub()->Init();
  Qn()->threshold = 10;
  struct Row {
    int afterSeconds;  // since the previous check
    bool passes;
  };
  const Row rows[] = {{5, false}, {70, true}, {5, false}, {6, true}, {11, true}};
  // {5, false}, {6, true}: the refused check at 5 s did not restart the window (11 s > 10).
  for (const Row& row : rows) {
    SCOPED_TRACE(row.afterSeconds);
    now += std::chrono::seconds(row.afterSeconds);
    EXPECT_EQ(Hub()->CheckExceptThreshold(), row.passes);
  }
}

// The forwarders: `DcEx` reaches both analytics delegates, the maker's with the five keys in
// the hub's order;
// the loading steps reach both analytics SDKs.
TEST_F(MainApplicationTest, AnalyticsReachTheDelegatesWithTheHubsKeys) {
  platform::DeviceFacts facts = platform::Application::device();
  facts.deviceUniqueIdentifier = "dev-1";
  platform::Application::set_device(facts);
  Hub()->Init();
  Hub()->SetUid("p-7");
  Hub()->DcEx("DFileIndices", "true");
  Hub()->DcBI_Loading(3, 12);
  EXPECT_EQ(Firebase()->calls, std::vector<std::string>{"DFileIndices=true"});
  EXPECT_EQ(Qn()->calls, (std::vector<std::string>{
                             "event:DFileIndices{val=true,uid=p-7,platform=,version=0.0.0,deviceId=dev-1}",
                             "loading:3/12"}));
  EXPECT_EQ(root->GetComponent<FakeThinkingData>()->calls, std::vector<std::string>{"3/12"});
}

// The error-log hook reports through the hub: "log_error" to both forwarders, once per window.
TEST_F(MainApplicationTest, ErrorLinesReachTheAnalyticsThroughTheHubsRoutes) {
  LogManager::Instance()->Init("");
  Hub()->Init();
  Qn()->threshold = 10;
  now += std::chrono::seconds(11);
  XDebug::LogError("boom");
  XDebug::LogError("again");  // within the window
  EXPECT_EQ(Firebase()->calls, std::vector<std::string>{"log_error=boom"});
  ASSERT_EQ(Qn()->calls.size(), 1u);
  EXPECT_NE(Qn()->calls[0].find("event:log_error{"), std::string::npos);
}

// The player id goes to the player context, the preference "kUID" and the crash reports.
TEST_F(MainApplicationTest, SetUidKeepsThePlayerIdInStep) {
  Hub()->SetUid("p-42");
  EXPECT_EQ(Hub()->GetUid(), "p-42");
  EXPECT_EQ(LocalStorage::GetString(LocalStorage::StorageKey::kUID, ""), "p-42");
  EXPECT_EQ(crash->calls, std::vector<std::string>{"user:p-42"});
}

// Scene loads and unloads reach the script callbacks first, then leave breadcrumbs; with no
// callback set (or before `Init`) the breadcrumb is still left.
TEST_F(MainApplicationTest, SceneEventsLeaveBreadcrumbsWithOrWithoutACallback) {
  platform::SceneManager::RegisterScene("Town", [](platform::Scene&) {});
  Hub();
  platform::SceneManager::LoadSceneAsync("Town", platform::LoadSceneMode::Additive);
  Step(3);
  std::vector<std::string> seen;
  Hub()->SetLuaSceneLoadedCallback([&](platform::Scene& s, platform::LoadSceneMode mode) {
    seen.push_back("loaded:" + s.name() + (mode == platform::LoadSceneMode::Additive ? "+" : ""));
    crash->calls.push_back("(callback)");
  });
  Hub()->SetLuaSceneUnloadedCallback([&](platform::Scene& s) { seen.push_back("unloaded:" + s.name()); });
  platform::SceneManager::UnloadSceneAsync("Town");
  Step(3);
  platform::SceneManager::LoadSceneAsync("Town", platform::LoadSceneMode::Additive);
  Step(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"unloaded:Town", "loaded:Town+"}));
  EXPECT_EQ(crash->calls, (std::vector<std::string>{"log:SceneLoaded:Town", "log:SceneUnloaded:Town", "(callback)",
                                                    "log:SceneLoaded:Town"}));
  platform::SceneManager::UnregisterScene("Town");
}

// The forced exit saves the preferences before the exit call and again when it returns;
// a failing call leaves the breadcrumb. The orderly quit goes through the engine.
TEST_F(MainApplicationTest, ForcedExitSavesPreferencesAroundTheExitCall) {
  std::vector<std::string> events;
  platform::Application::SetForcedExitHook([&](int status) {
    platform::PlayerPrefs::Reload();  // what the file holds at the moment of the exit
    events.push_back("exit:" + std::to_string(status) + " saved=" + platform::PlayerPrefs::GetString("k", "none"));
    platform::PlayerPrefs::SetString("k", "after");
    throw std::runtime_error("no exit here");
  });
  platform::PlayerPrefs::SetString("k", "before");
  Hub()->GameClientQuit(true);
  platform::Application::SetForcedExitHook(nullptr);
  platform::PlayerPrefs::Reload();
  EXPECT_EQ(events, std::vector<std::string>{"exit:0 saved=before"});
  EXPECT_EQ(platform::PlayerPrefs::GetString("k", "none"), "after");
  EXPECT_EQ(crash->calls, std::vector<std::string>{"log:GameClientServices :: Quit has exception no exit here"});

  EXPECT_FALSE(runtime->quitRequested());
  Hub()->GameClientQuit(false);
  EXPECT_TRUE(runtime->quitRequested());
}

// The game start hands the resource manager to the atlas loader and adds the main-loop
// driver, whose creation starts the Lua game.
TEST_F(MainApplicationTest, StartAddsTheDriverAndFeedsTheAtlasLoader) {
  LuaScriptMgr::Instance()->SetLoader([](const std::string& path) -> std::optional<std::string> {
    if (path != "Launcher") return std::nullopt;
    return std::string("started = true");
  });
  Hub()->Init();
  Hub()->Start();
  EXPECT_EQ(root->GetComponent<FakeAtlasLoader>()->delegateCalls, 1);
  EXPECT_NE(root->GetComponent<Script>(), nullptr);
  EXPECT_EQ(LuaScriptMgr::Instance()->Env().GetGlobal<bool>("started"), true);
  EXPECT_EQ(MainApplication::MyLogCallbackExtrasHandler(), "");  // no script call in progress
}

// The scripts reach the hub's services and operations through the binding.
TEST_F(MainApplicationTest, ScriptsReachTheHubThroughTheBinding) {
  Hub()->Init();
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  MainApplication::Bind(env);
  Scheduler::Bind(env);
  platform::LuaStatus s = env.DoString(R"(
    local app = MainApplication.Instance
    app:SetUid('p-9')
    app:DcEx('ev', 'v')
    assert(app:GetUid() == 'p-9')
    assert(MainApplication.scheduler ~= nil and MainApplication.firstLaunch == false)
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_EQ(Firebase()->calls, std::vector<std::string>{"ev=v"});
  EXPECT_EQ(LogicContext::Instance()->UID(), "p-9");
}

// Every public member of the hub is reachable from scripts: the delegate fields read as the
// delegates (component delegates as their components) and may be cleared or set back, the
// scene callbacks take script functions, and `AddComponent` adds by the factory's name once.
TEST_F(MainApplicationTest, ScriptsReachEveryPublicMemberOfTheHub) {
  platform::ComponentFactory::Register<FakeAudioManager>("FakeAudioManager");
  platform::SceneManager::RegisterScene("Town", [](platform::Scene&) {});
  Hub()->Init();
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  platform::BindSceneObjects(env);
  platform::LuaClass<FakeAudioManager>(env, "FakeAudioManager").Base<platform::Component>();
  MainApplication::Bind(env);
  platform::LuaStatus s = env.DoString(R"(
    local M = MainApplication
    for _, name in ipairs({'facebook', 'qnaDelegate', 'firebaseDelegate', 'qnDelegate',
                           'notificationDelegate', 'thinkingDataDelegate', 'nimboDelegate',
                           'faqDelegate', 'audioManager'}) do
      assert(M[name] ~= nil, name .. ' should be set after Init')
    end
    local fb = M.facebook
    assert(fb.sceneObject.name == '__EngineRoot__')
    M.facebook = nil
    assert(M.facebook == nil)
    M.facebook = fb
    assert(M.facebook == fb)
    local ok, err = pcall(function() M.facebook = M.audioManager end)
    assert(not ok and tostring(err):find('own delegate type'), tostring(err))
    local ads = M.nimboDelegate
    M.nimboDelegate = nil
    assert(M.nimboDelegate == nil)
    M.nimboDelegate = ads

    events = {}
    local app = M.Instance
    app:SetLuaSceneLoadedCallback(function(scene, mode) events[#events + 1] = 'loaded:' .. mode end)
    app:SetLuaSceneUnloadedCallback(function(scene) events[#events + 1] = 'unloaded' end)

    added = app:AddComponent('FakeAudioManager')
    again = app:AddComponent('FakeAudioManager')
    assert(added ~= nil and added == again)
    ok, err = pcall(function() app:AddComponent('NoSuchComponent') end)
    assert(not ok and tostring(err):find('NoSuchComponent'), tostring(err))
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_TRUE(MainApplication::facebook);
  EXPECT_NE(root->GetComponent<FakeAudioManager>(), nullptr);

  platform::SceneManager::LoadSceneAsync("Town", platform::LoadSceneMode::Additive);
  Step(3);
  platform::SceneManager::UnloadSceneAsync("Town");
  Step(3);
  ASSERT_TRUE(env.DoString("assert(table.concat(events, ',') == 'loaded:1,unloaded', table.concat(events, ','))"
                           "\nMainApplication.Instance:ClearLuaSceneLoadedCallback()", "=test")
                  .ok);
  platform::SceneManager::LoadSceneAsync("Town", platform::LoadSceneMode::Additive);
  Step(3);
  platform::LuaStatus after = env.DoString("assert(#events == 2, table.concat(events, ','))", "=test");
  EXPECT_TRUE(after.ok) << after.ToString();
  platform::SceneManager::UnregisterScene("Town");
  platform::ComponentFactory::Unregister("FakeAudioManager");
}

}  // namespace
}  // namespace fv::test
