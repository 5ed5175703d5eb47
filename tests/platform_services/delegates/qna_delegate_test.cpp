// The game's account delegate: sharing from Lua through the hub's field as the game does,
// the result texts, and the start-up line with and without the settings asset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/qna_delegate.h"
#include "platform_services/delegates/qna_lua.h"
#include "platform_services/vazuzir/vazuzir_sdk.h"
#include "tests/platform_services/support/account_fixture.h"

namespace fv::services {
namespace {

using platform::ConsoleCapture;
using platform::LogType;
using platform::SimulatedAccountSdk;
using VAZUzir::SDK::AuthError;
using VAZUzir::SDK::AuthErrorType;
using VAZUzir::SDK::ShareState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class QNADelegateTest : public test::AccountFixture {
 protected:
  // The hub's field is static and outlives the fixture, so it is cleared here to keep a later test
  // from seeing this test's delegate.
  ~QNADelegateTest() override { MainApplication::qnaDelegate = {}; }

  // Puts the same handle in the fixture and in the hub's field. Scripts reach the delegate only
  // through the hub, so this has to run before a chunk reads MainApplication.qnaDelegate.
  void MakeDelegate() {
    root = platform::SceneObject::Create("EngineRoot");
    handle = AddQNADelegate(*root);
    MainApplication::qnaDelegate = handle;
  }
  platform::LuaStatus Run(platform::LuaEnv& env, const char* chunk) { return env.DoString(chunk, "=qna"); }
  // Besides the hub and account bindings, this adds Probe.Thread, which lets a Lua callback record
  // the thread it runs on; ShareFromLua expects "main" there.
  void Bind(platform::LuaEnv& env) {
    MainApplication::Bind(env);
    BindAccount(env);
    platform::LuaNamespace(env, "Probe").Function("Thread", [] { return test::AccountThread(); });
  }

  // The delegate's own lines of one type.
  static std::vector<std::string> Lines(const ConsoleCapture& capture, LogType type) {
    std::vector<std::string> out;
    for (const std::string& line : capture.Messages(type)) {
      // rfind with position 0 matches only at the start of the line, so messages that merely
      // mention the delegate are left out and the tests can compare complete lists.
      if (line.rfind("QNADelegate", 0) == 0) out.push_back(line);
    }
    return out;
  }

  platform::SceneObject* root = nullptr;
  DelegateHandle<IQNADelegate> handle;
};

TEST_F(QNADelegateTest, ResultTexts) {
  // An empty optional means that no text is produced at all, which differs from the bare "error:"
  // of an error without details. A start gives nothing even when an error comes with it, and 9
  // stands for a state outside the handled ones.
  const struct {
    ShareState state;
    VAZUzir::SDK::MaybeError error;
    std::optional<std::string> text;
  } rows[] = {
      {ShareState::start, std::nullopt, std::nullopt},
      {ShareState::start, AuthError(AuthErrorType::LineError, 1, "m"), std::nullopt},
      {ShareState::complete, std::nullopt, "complete"},
      {ShareState::cancel, std::nullopt, "cancel"},
      {ShareState::error, std::nullopt, "error:"},
      {ShareState::error, AuthError(AuthErrorType::VAZUzirSDKError, 1, "m"), R"(error:{"ErrorType":5,"ErrorCode":1,"ErrorMsg":"m"})"},
      {static_cast<ShareState>(9), std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.value_or("<none>"));
    EXPECT_EQ(QNADelegate::ResultText(row.state, row.error), row.text);
  }
}

// From Lua as the game shares: each result reaches the function once, on the main thread.
TEST_F(QNADelegateTest, ShareFromLua) {
  // Capturing starts before the delegate is made, so lines written during creation would also show
  // up in the exact list below.
  ConsoleCapture capture;
  MakeDelegate();
  // The successful init result is delivered before the script runs, because the script asserts
  // that CanShareMessage is true.
  DeliverResult("onInitResult", {true, ""});
  EXPECT_THAT(Lines(capture, LogType::Log), ElementsAre("QNADelegate Init:Initialized: Success"));
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  Bind(env);
  // The four Share calls become shares 0 to 3 and the two ShareMessage calls become 4 and 5. The
  // last one passes nil, so its later result has no function to reach.
  const platform::LuaStatus s = Run(env, R"(
    got = {}
    local qna = MainApplication.qnaDelegate
    assert(qna:CanShareMessage() == true)
    for i = 1, 4 do
      qna:Share("c", "u", function(r) got[#got + 1] = r .. "@" .. Probe.Thread() end)
    end
    qna:ShareMessage("m", function(r) got[#got + 1] = "message " .. r end)
    qna:ShareMessage("n", nil)
  )");
  ASSERT_TRUE(s.ok) << s.ToString();
  // The availability query is logged here too but takes no share number: DeliverShare(0, ...)
  // below addresses the first "share" entry, not the first call.
  EXPECT_THAT(SimulatedAccountSdk::Snapshot().calls,
              ElementsAre("canShareMessage|1", "share|1|c|u", "share|1|c|u", "share|1|c|u", "share|1|c|u",
                          "shareMessage|1|m", "shareMessage|1|n"));
  // Share 0 gets a start and then a result, yet only the result may add an entry. Share 3 gets
  // just a start and must add none.
  DeliverShare(0, "onStart", {1});
  DeliverShare(0, "onResult", {1});
  DeliverShare(1, "onCancel", {1});
  DeliverShare(2, "onError", {1, R"({"type":"VAZUzirSDKError","code":1,"message":"m"})"});
  DeliverShare(3, "onStart", {1});
  // The text "broken" is no JSON, so no error details can be read from it and the script receives
  // only "error:".
  DeliverShare(4, "onError", {1, "broken"});
  DeliverShare(5, "onResult", {1});
  // Six shares leave four entries: shares 0, 1, 2 and 4. Share 3 never finished and share 5 had no
  // function.
  ASSERT_TRUE(Run(env, R"(
    assert(#got == 4, #got)
    assert(got[1] == "complete@main", got[1])
    assert(got[2] == "cancel@main", got[2])
    assert(got[3] == 'error:{"ErrorType":5,"ErrorCode":1,"ErrorMsg":"m"}@main', got[3])
    assert(got[4] == "message error:", got[4])
  )").ok);
}

// Without the asset the start-up fails at once; sharing then follows the SDK's refusal.
TEST_F(QNADelegateTest, WithoutTheAsset) {
  // The settings must go before the delegate is made, because the error line is expected from
  // creation itself, without any delivered init result.
  RemoveSettings();
  ConsoleCapture capture;
  MakeDelegate();
  EXPECT_THAT(Lines(capture, LogType::Error),
              ElementsAre("QNADelegate Init:Initialized: FailedVAZUzirSDK Init param error, it is null or empty, please "
                          "click Corvina中台SDK>统一配置 fix it"));
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  Bind(env);
  // The callback raises a Lua error, so if it were called during the chunk, DoString would fail
  // and so would the assertion.
  ASSERT_TRUE(Run(env, R"(
    local qna = MainApplication.qnaDelegate
    assert(qna:CanShareMessage() == false)
    qna:Share("c", "u", function(r) error("no result without init") end)
  )").ok);
  // back() picks the newest error, since the failed start-up has already written one. The empty
  // call list shows that neither the query nor the share was passed on to the simulated SDK.
  EXPECT_THAT(capture.Messages(LogType::Error).back(), VAZUzir::SDK::VAZUzirSDK::kNotInit);
  EXPECT_THAT(SimulatedAccountSdk::Snapshot().calls, IsEmpty());
}

// One shared init callback: a second delegate replaces nothing visible, and a failed result
// writes the error's message.
TEST_F(QNADelegateTest, InitOutcomeLines) {
  MakeDelegate();
  platform::SceneObject* other = platform::SceneObject::Create("Other");
  AddQNADelegate(*other);
  EXPECT_EQ(SimulatedAccountSdk::Snapshot().inits, 2);
  // Capturing starts only after both delegates exist, so the lists below hold just the lines of
  // the three deliveries.
  ConsoleCapture capture;
  DeliverResult("onInitResult", {false, R"({"type":"AppleError","code":4,"message":"no"})"});
  DeliverResult("onInitResult", {false, ""});
  DeliverResult("onInitResult", {true, ""});
  // Two delegates were made, yet each delivery writes one line. The message follows "Failed"
  // without a separator, so "no" gives "Failedno"; an empty error text gives the JSON error
  // message instead.
  EXPECT_THAT(Lines(capture, LogType::Error),
              ElementsAre("QNADelegate Init:Initialized: Failedno", "QNADelegate Init:Initialized: Failed初始化回调JSON错误"));
  EXPECT_THAT(Lines(capture, LogType::Log), ElementsAre("QNADelegate Init:Initialized: Success"));
  EXPECT_FALSE(SimulatedAccountSdk::Snapshot().debug);
}

}  // namespace
}  // namespace fv::services
