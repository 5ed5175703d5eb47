// Customer-service answers under load: two SDK threads send every kind of message while a
// script replaces all its registrations every frame. Each answer goes SDK thread → named
// message → main thread → dispatcher → script, and reaches exactly one script function,
// exactly once, on the main thread, in the order its thread sent it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/main_application.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/faq_delegate.h"
#include "platform_services/delegates/faq_lua.h"
#include "tests/platform_services/vodevadiru/customer_service_fixture.h"

namespace fv::services {
namespace {

using platform::NativeSdkHost;
using platform::SimulatedCustomerService;

class CustomerServiceDeliveryTest : public test::CustomerServiceFixture {};

TEST_F(CustomerServiceDeliveryTest, EveryAnswerReachesOneScriptFunctionOnMainOnceInOrder) {
  constexpr int kPerThread = 300;
  constexpr int kBatch = 30;
  const char* threads[] = {"cs-a", "cs-b"};

  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  MainApplication::Bind(env);
  BindCustomerService(env);
  // Only the main thread may touch these; a note from any other thread is counted apart.
  std::map<std::string, std::vector<int>> errorsByThread;
  std::map<std::string, int> counts;
  int offMain = 0;
  platform::LuaNamespace(env, "Probe").Function("Note", [&](const std::string& kind, const std::string& from, int n) {
    if (Thread() != "main") {
      ++offMain;
      return;
    }
    if (kind == "error") errorsByThread[from].push_back(n);
    ++counts[kind + " " + from];
  });
  MainApplication::faqDelegate = std::make_shared<FAQDelegate>();
  ASSERT_TRUE(env.DoString(R"(
    generation = 0
    function Reregister()
      generation = generation + 1
      local g = generation
      local faq = MainApplication.faqDelegate
      faq:Regiset_OpenUICallback(function() Probe.Note('open', 'any', g) end)
      faq:Regiset_CloseUICallback(function() Probe.Note('close', 'any', g) end)
      faq:Regiset_ErrorCallback(function(e) Probe.Note('error', e.desc, e.code) end)
      faq:Regiset_GetRequestUpdatesCallback(function(b) Probe.Note('new', tostring(b), g) end)
    end
    Reregister()
    MainApplication.faqDelegate:InitSDK()
  )", "=load").ok);
  const auto frame = [&] {
    ASSERT_TRUE(env.DoString("Reregister()", "=frame").ok);
    Step();
  };

  for (int start = 0; start < kPerThread; start += kBatch) {
    for (int n = start; n < start + kBatch; ++n) {
      for (const char* thread : threads) {
        const std::string error = nlohmann::json({{"code", n}, {"desc", thread}}).dump();
        ASSERT_TRUE(SimulatedCustomerService::Send("OnWebViewBeforeOpen", "", thread));
        ASSERT_TRUE(SimulatedCustomerService::Send("OnWebViewError", error, thread));
        ASSERT_TRUE(SimulatedCustomerService::Send("OnReceiveNewMessage", thread == threads[0] ? "True" : " false", thread));
        ASSERT_TRUE(SimulatedCustomerService::Send("OnWebViewClosed", "", thread));
      }
    }
    // Frames race the SDK threads; then the rest of the batch is delivered.
    for (int i = 0; i < 3; ++i) frame();
    NativeSdkHost::DrainAll();
    frame();
  }
  NativeSdkHost::DrainAll();
  frame();

  EXPECT_EQ(offMain, 0);
  std::vector<int> expected(kPerThread);
  for (int n = 0; n < kPerThread; ++n) expected[n] = n;
  for (const char* thread : threads) {
    SCOPED_TRACE(thread);
    EXPECT_EQ(errorsByThread[thread], expected);
  }
  EXPECT_EQ(counts["open any"], 2 * kPerThread);
  EXPECT_EQ(counts["close any"], 2 * kPerThread);
  EXPECT_EQ(counts["new true"], kPerThread);
  EXPECT_EQ(counts["new false"], kPerThread);
  MainApplication::faqDelegate = nullptr;
}

}  // namespace
}  // namespace fv::services
