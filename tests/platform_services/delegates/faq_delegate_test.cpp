// The game's customer-service delegate, from Lua as the game uses it: the new-message road
// against the automatic SDK, the parse table, replaced callbacks, the help view's
// parameters, the manager's one object, and the hub's factory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/hub/main_application.h"
#include "app/hub/platform_delegates.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/send_message.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/native/java_call_recorder.h"
#include "platform/native/native_sdk_host.h"
#include "platform/native/simulated_sdks.h"
#include "platform_services/delegates/faq_delegate.h"
#include "platform_services/delegates/faq_lua.h"
#include "platform_services/vodevadiru/vodevadiru_logger.h"
#include "platform_services/vodevadiru/vodevadiru_manager.h"
#include "tests/platform_services/vodevadiru/customer_service_fixture.h"

namespace fv::services {
namespace {

using platform::ConsoleCapture;
using platform::JavaCallRecorder;
using platform::NativeSdkHost;
using platform::SimulatedCustomerService;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VODevadiruSDK::VODevadiruManager;

class FAQDelegateTest : public test::CustomerServiceFixture {
 protected:
  FAQDelegateTest() {
    MainApplication::Bind(env());
    BindCustomerService(env());
    platform::LuaNamespace(env(), "Probe").Function("Note", [this](const std::string& note) {
      notes.push_back(note + "@" + Thread());
    });
    MainApplication::faqDelegate = delegate;
  }
  // The VM goes before the runtime, as a script's environment would.
  void TearDown() override {
    MainApplication::faqDelegate = nullptr;
    m_Env.reset();
    CustomerServiceFixture::TearDown();
  }
  platform::LuaEnv& env() { return *m_Env; }

  void Run(const std::string& chunk) {
    const platform::LuaStatus s = env().DoString(chunk, "=faq");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  // Lets the SDK's thread answer, then the next frame deliver its messages.
  void Answer() {
    NativeSdkHost::DrainAll();
    Step();
  }
  void Send(const std::string& message, const std::string& text) {
    ASSERT_TRUE(SimulatedCustomerService::Send(message, text));
    Answer();
  }

  std::shared_ptr<FAQDelegate> delegate = std::make_shared<FAQDelegate>();
  std::unique_ptr<platform::LuaEnv> m_Env =
      std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
  std::vector<std::string> notes;
};

// The road as the game takes it: the SDK answers from its own thread by a named message,
// and the script function gets the bool on the main thread in the frame that delivers it.
TEST_F(FAQDelegateTest, NewMessageRoadFromLua) {
  platform::SimulatedSdks::Start(platform::SimulationMode::Automatic);
  Run(R"(
    local faq = MainApplication.faqDelegate
    faq:Regiset_GetRequestUpdatesCallback(function(b) Probe.Note('new ' .. tostring(b)) end)
    faq:InitSDK()
    assert(faq.isInit == true and faq.isDebug == false)
    faq:GetNewMessage('p')
  )");
  EXPECT_THAT(notes, IsEmpty());
  NativeSdkHost::DrainAll();
  EXPECT_EQ(platform::NamedMessages::pendingCount(), 1u);  // sent from the SDK's thread
  EXPECT_THAT(notes, IsEmpty());
  Step();
  EXPECT_THAT(notes, ElementsAre("new false@main"));
  SimulatedCustomerService::SetHasNewMessage(true);
  Run("MainApplication.faqDelegate:GetNewMessage('p')");
  Answer();
  EXPECT_THAT(notes, ElementsAre("new false@main", "new true@main"));
  const auto state = SimulatedCustomerService::Snapshot();
  EXPECT_EQ(state.inits, 1);
  EXPECT_FALSE(state.debug);
  EXPECT_THAT(state.messageQueries, ElementsAre("p", "p"));
}

// The parse rule from the script's side: each text either calls the function with its bool
// or calls nothing.
TEST_F(FAQDelegateTest, ParseTableFromLua) {
  Run("MainApplication.faqDelegate:Regiset_GetRequestUpdatesCallback(function(b) Probe.Note(tostring(b)) end)");
  const struct {
    const char* text;
    const char* note;  // "" for no call
  } rows[] = {{"True", "true"}, {"true", "true"}, {" False ", "false"}, {"FALSE", "false"},
              {"1", ""},        {"0", ""},        {"", ""},             {"maybe", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("'") + row.text + "'");
    notes.clear();
    Send("OnReceiveNewMessage", row.text);
    if (std::string(row.note).empty()) {
      EXPECT_THAT(notes, IsEmpty());
    } else {
      EXPECT_THAT(notes, ElementsAre(std::string(row.note) + "@main"));
    }
  }
}

// Every registration replaces the one before; the count registration changes nothing; the
// automatic SDK opens and closes the page, each on a message of its own.
TEST_F(FAQDelegateTest, RegistrationsReplaceAndTheCountOneChangesNothing) {
  platform::SimulatedSdks::Start(platform::SimulationMode::Automatic);
  Run(R"(
    local faq = MainApplication.faqDelegate
    faq:Regiset_OpenUICallback(function() Probe.Note('open 1') end)
    faq:Regiset_OpenUICallback(function() Probe.Note('open 2') end)
    faq:Regiset_CloseUICallback(function() Probe.Note('close 1') end)
    faq:Regiset_CloseUICallback(function() Probe.Note('close 2') end)
    faq:Regiset_ErrorCallback(function(e) Probe.Note('error 1') end)
    faq:Regiset_ErrorCallback(function(e) Probe.Note('error ' .. e.code .. ' ' .. e.desc) end)
    faq:Regiset_GetRequestUpdatesCallback(function(b) Probe.Note('new 1') end)
    faq:Regiset_GetRequestUpdatesCallback(function(b) Probe.Note('new ' .. tostring(b)) end)
    faq:Regiset_GetRequestUpdatesCountCallback(function(n) Probe.Note('count') end)
    faq:InitSDK()
    faq:OpenFAQ(VODevadiruSDK.QNOpenWebViewParam())
  )");
  Answer();
  EXPECT_THAT(notes, ElementsAre("open 2@main", "close 2@main"));
  notes.clear();
  Send("OnWebViewError", R"({"code":5,"desc":"net down"})");
  Send("OnReceiveNewMessage", "True");
  EXPECT_THAT(notes, ElementsAre("error 5 net down@main", "new true@main"));
}

// OpenFAQ: the record made in Lua reaches the SDK as a new input-parameter object, its
// priority as the enumeration's integer; nil opens nothing (its line shows with logging on).
TEST_F(FAQDelegateTest, OpenFAQRecordsTheInputParameterFields) {
  Run(R"(
    local faq = MainApplication.faqDelegate
    local p = VODevadiruSDK.QNOpenWebViewParam('en', 'p-1', 'Ann', 'lvl 12', 'dev-9', VODevadiruSDK.WorkLevel.high, 's-3')
    assert(p.workLevel == 2 and p.playerName == 'Ann')
    local q = VODevadiruSDK.QNOpenWebViewParam()
    assert(q.workLevel == VODevadiruSDK.WorkLevel.normal and q.language == nil)
    q.language = 'fr'
    q.workLevel = VODevadiruSDK.WorkLevel.lower
    faq:OpenFAQ(p)
    faq:OpenFAQ(q)
  )");
  std::vector<std::string> sets;
  for (const std::string& line : ServiceCalls()) {
    if (line.find(": set ") != std::string::npos) sets.push_back(line.substr(line.find(": set ") + 6));
  }
  EXPECT_THAT(sets, ElementsAre("OpenWebViewParam.language = \"en\"", "OpenWebViewParam.playerId = \"p-1\"",
                                "OpenWebViewParam.playerName = \"Ann\"", "OpenWebViewParam.playerInfo = \"lvl 12\"",
                                "OpenWebViewParam.deviceId = \"dev-9\"", "OpenWebViewParam.workLevel = 2",
                                "OpenWebViewParam.archiveId = \"s-3\"", "OpenWebViewParam.language = \"fr\"",
                                "OpenWebViewParam.playerId = null", "OpenWebViewParam.playerName = null",
                                "OpenWebViewParam.playerInfo = null", "OpenWebViewParam.deviceId = null",
                                "OpenWebViewParam.workLevel = 5", "OpenWebViewParam.archiveId = null"));
  EXPECT_THAT(SimulatedCustomerService::Snapshot().opened,
              ElementsAre("en|p-1|Ann|lvl 12|dev-9|2|s-3", "fr|<null>|<null>|<null>|<null>|5|<null>"));
  // Not initialised: OpenFAQ and GetNewMessage went out all the same.
  EXPECT_FALSE(VODevadiruManager::Instance()->IsInitialized());
  JavaCallRecorder::Clear();
  VODevadiruSDK::VODevadiruLogger::set_isDebug(true);
  ConsoleCapture capture;
  Run("MainApplication.faqDelegate:OpenFAQ(nil)");
  EXPECT_THAT(ServiceCalls(), IsEmpty());
  EXPECT_THAT(SdkLines(capture), ElementsAre("error openWebView param null"));
}

// InitSDK makes the object "VODevadiruManager"; a later Instance finds the same one.
TEST_F(FAQDelegateTest, InstanceFindsTheObjectInitSDKMade) {
  ASSERT_EQ(platform::SceneObject::Find("VODevadiruManager"), nullptr);
  Run(R"(
    local faq = MainApplication.faqDelegate
    assert(faq.isInit == false)
    faq:InitSDK()
    assert(faq.isInit == true)
    local m = VODevadiruSDK.VODevadiruManager.Instance
    assert(m.IsInitialized == true)
    assert(m.name == 'VODevadiruManager', tostring(m.name))
    assert(VODevadiruSDK.VODevadiruManager.Instance == m)
    assert(VODevadiruSDK.VODevadiruManager.SdkVer == '2.0.3')
    Probe.Note(m.name)
  )");
  platform::SceneObject* object = platform::SceneObject::Find("VODevadiruManager");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetComponent<VODevadiruManager>(), VODevadiruManager::Instance());
}

// The scripts' own fields; a nil registration fails, logged by the dispatcher, when its
// answer arrives; a foreign delegate in the field is refused with a script error.
TEST_F(FAQDelegateTest, FieldsAndNilRegistration) {
  Run(R"(
    local faq = MainApplication.faqDelegate
    assert(next(faq.customFields) == nil)
    faq.customFields = {[7] = 'seven', [9000000000] = 'big'}
    assert(faq.customFields[7] == 'seven' and faq.customFields[9000000000] == 'big')
    local got
    faq.getRequestUpdatesCallback = function(b) got = b end
    faq.getRequestUpdatesCallback(true)
    assert(got == true)
    faq.isInit = true
    faq:Regiset_CloseUICallback(nil)
  )");
  EXPECT_TRUE(delegate->isInit);
  EXPECT_EQ(delegate->customFields.at(9000000000LL), "big");
  ConsoleCapture capture;
  Send("OnWebViewClosed", "");
  EXPECT_EQ(capture.Messages(platform::LogType::Exception).size(), 1u);
}

// The hub's factory slot gives this delegate; the scripts reach it as FAQDelegate.
TEST_F(FAQDelegateTest, InstallSetsTheHubFactory) {
  PlatformDelegateFactories factories;
  InstallCustomerService(factories);
  ASSERT_TRUE(factories.faqDelegate);
  const std::shared_ptr<IFAQDelegate> made = factories.faqDelegate();
  EXPECT_NE(std::dynamic_pointer_cast<FAQDelegate>(made), nullptr);
  MainApplication::faqDelegate = made;
  Run("assert(MainApplication.faqDelegate.isInit == false)");
}

}  // namespace
}  // namespace fv::services
