// Login results delivered from two platform threads while frames step and a script starts a
// new prompt, replacing its callbacks, every frame: each result reaches the scripts once, on
// the main thread only, and goes to the callbacks stored when it is handled; the analytics
// delegate is called on the main thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/hub/main_application.h"
#include "app/hub/recording_delegates.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/main_thread.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/native/native_sdk_host.h"
#include "platform_services/delegates/facebook_delegate.h"
#include "platform_services/delegates/social_notification_lua.h"
#include "platform_services/outside/outside_services.h"
#include "tests/platform_services/support/services_fixture.h"

namespace fv::services {
namespace {

// A social SDK that keeps each login's callback for the test to answer from a platform
// thread, and reports every second login step as logged in.
class ThreadedSocial : public FakeSocialSdk {
 public:
  ThreadedSocial() : FakeSocialSdk(platform::SimulationMode::Scripted) {}
  void LogInWithReadPermissions(const std::vector<std::string>&, LoginCallback callback) override {
    pending.push_back(std::move(callback));
  }
  void LogOut() override {}
  bool IsLoggedIn() override {
    if (!platform::MainThread::IsCurrent()) ++offMain;
    return ++questions % 2 == 0;
  }
  std::optional<SocialAccessToken> CurrentAccessToken() override {
    return SocialAccessToken{"user-1", "tok-SECRET", {"public_profile"}};
  }

  std::vector<LoginCallback> pending;  // main thread
  int questions = 0;
  std::atomic<int> offMain{0};
};

class MainCheckingQn : public RecordingQnDelegate {
 public:
  void LogEvent(const std::string& eventName, const EventParameters& parameters,
                bool appsfly) override {
    if (!platform::MainThread::IsCurrent()) ++offMain;
    RecordingQnDelegate::LogEvent(eventName, parameters, appsfly);
  }
  std::atomic<int> offMain{0};
};

class SocialLoginConcurrentTest : public test::ServicesFixture {
 protected:
  ~SocialLoginConcurrentTest() override {
    for (int id : m_Hooks) platform::FrameHooks::Remove(id);
  }
  void TearDown() override {
    MainApplication::facebook = {};
    MainApplication::qnDelegate = {};
    test::ServicesFixture::TearDown();
  }
  void Hook(platform::FramePhase phase, std::function<void()> hook) {
    m_Hooks.push_back(platform::FrameHooks::Add(phase, std::move(hook)));
  }

 private:
  std::vector<int> m_Hooks;
};

TEST_F(SocialLoginConcurrentTest, ResultsFromTwoThreadsReachTheCurrentCallbacksOnce) {
  constexpr int kFrames = 200;
  auto social = std::make_shared<ThreadedSocial>();
  OutsideFakes fakes;
  fakes.social = social;
  OutsideServices::Install(fakes);
  platform::SceneObject* root = platform::SceneObject::Create("__EngineRoot__");
  auto* qn = root->AddComponent<MainCheckingQn>();
  MainApplication::qnDelegate = DelegateHandle<IQnDelegate>(qn, qn);
  MainApplication::facebook = AddFacebookDelegate(*root);

  platform::LuaEnv env;
  MainApplication::Bind(env);
  BindSocialAndNotifications(env);
  ASSERT_TRUE(env.DoString(R"(
    generation, wrong, ok, fail = 0, 0, 0, 0
    function install()
      generation = generation + 1
      local mine = generation
      MainApplication.facebook:ShowLoginPrompt(
        function() if mine ~= generation then wrong = wrong + 1 end; ok = ok + 1 end,
        function(reason) if mine ~= generation or reason ~= 'Login Cancelled' then wrong = wrong + 1 end; fail = fail + 1 end)
    end
  )",
                           "=test")
                  .ok);
  Hook(platform::FramePhase::BeginFrame, [&] { ASSERT_TRUE(env.Call("install").ok); });

  std::shared_ptr<platform::NativeThread> threads[] = {
      platform::NativeSdkHost::CreateThread("social-a"),
      platform::NativeSdkHost::CreateThread("social-b")};
  int posted = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    Step();
    // Every waiting login is answered, alternately from each thread.
    for (auto& callback : social->pending) {
      SocialLoginResult result{{R"({"cancelled":true})", "", true}, std::nullopt};
      ASSERT_TRUE(threads[posted % 2]->Post(
          [callback = std::move(callback), result] { callback(result); }));
      ++posted;
    }
    social->pending.clear();
  }
  Step();  // the last answers arrive

  const int ok = env.GetGlobal<int>("ok").value_or(-1);
  const int fail = env.GetGlobal<int>("fail").value_or(-1);
  EXPECT_EQ(env.GetGlobal<int>("wrong"), 0);
  EXPECT_EQ(posted, kFrames);
  EXPECT_EQ(ok + fail, posted);
  EXPECT_EQ(social->questions, ok + fail);
  EXPECT_EQ(static_cast<int>(qn->calls.size()), fail);
  EXPECT_EQ(social->offMain.load(), 0);
  EXPECT_EQ(qn->offMain.load(), 0);
}

}  // namespace
}  // namespace fv::services
