// Preferences by key and the player context read from them, across simulated runs (a run
// ends by saving the store and forgetting the in-memory state).

#include "app/config/local_storage.h"

#include <gtest/gtest.h>

#include "app/hub/app_bindings.h"
#include "app/hub/logic_context.h"
#include "platform/core/player_prefs.h"
#include "platform/lua/lua_env.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using Key = LocalStorage::StorageKey;
using platform::PlayerPrefs;
using platform::SystemLanguage;

class LocalStorageTest : public AppFixture {
 protected:
  // The sink is cleared because a test's lambda captures a local string by reference, and a later
  // set_UserName would write to it after that test has ended.
  void TearDown() override {
    LogicContext::Instance()->Destroy();
    LogicContext::SetPlayerNameSink(nullptr);
    AppFixture::TearDown();
  }
  // Ends a run: the store is saved and read again, the player context made anew.
  void NextRun() {
    // Save comes first because Reload goes back to what was saved. Destroying the context makes
    // the next Instance() read the store again, so a test must ask for Instance() once more after
    // this call. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    LogicContext::Instance()->Destroy();
  }
};

TEST_F(LocalStorageTest, KeysAreTheEnumeratorNames) {
  // The enumerator names are the stored keys, so renaming one would lose what earlier runs saved
  // under it.
  const std::pair<Key, const char*> rows[] = {{Key::kUID, "kUID"},         {Key::kUserName, "kUserName"},
                                              {Key::kAppBundle, "kAppBundle"}, {Key::kLanguage, "kLanguage"},
                                              {Key::kSession, "kSession"}, {Key::kAPM, "kAPM"}};
  for (const auto& [key, name] : rows) {
    SCOPED_TRACE(name);
    LocalStorage::SetString(key, "v");
    EXPECT_EQ(PlayerPrefs::GetString(name), "v");
    LocalStorage::DeleteKey(key);
    EXPECT_FALSE(PlayerPrefs::HasKey(name));
  }
  EXPECT_EQ(LocalStorage::KeyName(static_cast<Key>(3)), "");
}

TEST_F(LocalStorageTest, GetSequenceAcrossRunsReturnsZeroOneTwo) {
  std::vector<int> got;
  for (int run = 0; run < 3; ++run) {
    // Returns the stored number and stores the next one: the three runs get 0, 1 and 2 and leave 3
    // behind. On a key that holds nothing the default is returned and the default plus one stored,
    // as with 10 and then 11 below.
    got.push_back(LocalStorage::GetSequence(Key::kAPM, 0));
    NextRun();
  }
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(LocalStorage::GetInt(Key::kAPM, -1), 3);
  EXPECT_EQ(LocalStorage::GetSequence(Key::kSession, 10), 10) << "the default on an empty key";
  EXPECT_EQ(LocalStorage::GetInt(Key::kSession, 0), 11);
}

TEST_F(LocalStorageTest, TheLaunchCounterRisesOncePerProcessAndSurvivesRuns) {
  auto context = LogicContext::Instance();
  EXPECT_EQ(context->UID(), "Unknow");
  EXPECT_EQ(context->Session(), 0);
  context->Init();
  // The second Init() must change nothing: the counter stays at 1, not 2. Init also replaces the
  // values a context has before it, such as "Unknow", by the defaults for an empty store.
  context->Init();
  EXPECT_EQ(context->Session(), 1);
  EXPECT_EQ(context->UID(), "UID");
  EXPECT_EQ(context->UserName(), "Name");
  context->set_UID("p-42");
  NextRun();
  auto next = LogicContext::Instance();
  next->Init();
  EXPECT_EQ(next->Session(), 2);
  EXPECT_EQ(next->UID(), "p-42");
}

TEST_F(LocalStorageTest, LanguageIsWrittenOnlyWhenItChangesButAlwaysLogged) {
  platform::Application::set_systemLanguage(SystemLanguage::German);
  auto context = LogicContext::Instance();
  context->Init();
  EXPECT_EQ(context->Language(), "de");
  // A language taken from the system is not stored, so it is not fixed for later runs;
  // set_Language writes the key when the code differs.
  EXPECT_FALSE(PlayerPrefs::HasKey("kLanguage"));
  context->set_Language("de");
  EXPECT_FALSE(PlayerPrefs::HasKey("kLanguage")) << "the same code writes no preference";
  EXPECT_TRUE(console.Contains("<color=red>SetLanguage: de</color>"));
  context->set_Language("fr");
  EXPECT_EQ(PlayerPrefs::GetString("kLanguage"), "fr");
  NextRun();
  // The system language differs from both codes used so far, so "fr" can only have come from the
  // store.
  platform::Application::set_systemLanguage(SystemLanguage::Japanese);
  auto next = LogicContext::Instance();
  next->Init();
  EXPECT_EQ(next->Language(), "fr") << "a language the scripts set survives runs";
}

TEST_F(LocalStorageTest, TheDefaultLanguageFollowsTheSystemLanguage) {
  // Traditional Chinese has a code of its own, and Polish, Russian and Unknown fall back to "en".
  // The codes po and sp are the program's own, not the ISO codes pt and es.
  const std::pair<SystemLanguage, const char*> rows[] = {
      {SystemLanguage::Chinese, "zh"},    {SystemLanguage::ChineseSimplified, "zh"},
      {SystemLanguage::ChineseTraditional, "tc"}, {SystemLanguage::French, "fr"},
      {SystemLanguage::German, "de"},     {SystemLanguage::Italian, "it"},
      {SystemLanguage::Japanese, "ja"},   {SystemLanguage::Korean, "ko"},
      {SystemLanguage::Portuguese, "po"}, {SystemLanguage::Spanish, "sp"},
      {SystemLanguage::Polish, "en"},     {SystemLanguage::Russian, "en"},
      {SystemLanguage::English, "en"},    {SystemLanguage::Unknown, "en"},
  };
  for (const auto& [language, code] : rows) {
    SCOPED_TRACE(code);
    platform::Application::set_systemLanguage(language);
    EXPECT_EQ(LogicContext::GetDefaultLanguage(), code);
  }
}

TEST_F(LocalStorageTest, ANewPlayerNameIsStoredAndReachesThePlayerNameSink) {
  std::string sunk;
  LogicContext::SetPlayerNameSink([&](const std::string& name) { sunk = name; });
  LogicContext::Instance()->set_UserName("Ann");
  EXPECT_EQ(sunk, "Ann");
  EXPECT_EQ(LocalStorage::GetString(Key::kUserName, ""), "Ann");
}

TEST_F(LocalStorageTest, ScriptsReachStorageAndThePlayerContext) {
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  BindApp(env);
  // The uid is stored before c:Init(), which reads it into the context. The first GetSequence
  // finds no value and returns 5, leaving 6 for the second.
  platform::LuaStatus s = env.DoString(R"(
    local K = LocalStorage.StorageKey
    LocalStorage.SetString(K.kUID, 'from-lua')
    first = LocalStorage.GetSequence(K.kAPM, 5)
    second = LocalStorage.GetSequence(K.kAPM, 5)
    local c = LogicContext.Instance
    c:Init()
    c.UserName = 'Bo'
    uid, name, session = c.UID, c.UserName, c.Session
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_EQ(env.GetGlobal<int>("first"), 5);
  EXPECT_EQ(env.GetGlobal<int>("second"), 6);
  EXPECT_EQ(env.GetGlobal<std::string>("uid"), "from-lua");
  EXPECT_EQ(env.GetGlobal<std::string>("name"), "Bo");
  EXPECT_EQ(env.GetGlobal<int>("session"), 1);
}

}  // namespace
}  // namespace fv::test
