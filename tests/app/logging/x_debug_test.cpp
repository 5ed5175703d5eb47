// The logging facade, the crash-report gate, the build stamp and the device identity.

#include "app/logging/x_debug.h"

#include <gtest/gtest.h>

#include "app/hub/app_bindings.h"
#include "app/config/build_date.h"
#include "app/config/config_manager.h"
#include "app/logging/crash_manager.h"
#include "app/logging/debug_console.h"
#include "engine/core/x_exception.h"
#include "platform/assets/resources.h"
#include "platform/lua/lua_env.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/recording_delegates.h"

namespace fv::test {
namespace {

using platform::LogType;

// Unlike a test that needs reports at once, this fixture leaves the crash gate as it starts, which
// is off. A test that expects crash calls must enable it itself.
class XDebugTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    crash = std::make_shared<RecordingCrashPlatform>();
    CrashManager::SetPlatform(crash);
  }
  void TearDown() override {
    CrashManager::Instance()->Destroy();
    CrashManager::SetPlatform(nullptr);
    ConfigManager::Instance()->Destroy();
    AppFixture::TearDown();
  }
  // Call this before the code that reads the configuration. Destroying the manager last drops what
  // it had loaded, so its next use reads the file just written and not that of an earlier row.
  void UseConfig(const std::string& json) {
    temp.Write("resources/config.json", json);
    platform::Resources::SetRoot(temp / "resources");
    ConfigManager::Instance()->Destroy();
  }
  std::shared_ptr<RecordingCrashPlatform> crash;
};

TEST_F(XDebugTest, EachLevelWritesItsLineAsItStands) {
  struct Row {
    // The pointer type selects the text overload of LogException, which writes an Error line to
    // the console. The overload that takes an XException goes to the crash gate instead.
    void (*write)(std::string_view);
    LogType type;
  } rows[] = {{&XDebug::LogTrace, LogType::Log},          {&XDebug::LogInfo, LogType::Log},
              {&XDebug::LogWarning, LogType::Warning},    {&XDebug::LogError, LogType::Error},
              {&XDebug::LogDebugException, LogType::Error}, {&XDebug::LogException, LogType::Error}};
  for (const Row& row : rows) {
    SCOPED_TRACE(platform::LogTypeName(row.type));
    console.Clear();
    // The {0} must come out untouched: these calls do no formatting, so a text with braces is
    // harmless.
    row.write("[net]:hello {0}");
    const auto lines = console.Lines();
    // An assertion that ends the test, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, row.type);
    EXPECT_EQ(lines[0].message, "[net]:hello {0}");
  }
}

TEST_F(XDebugTest, LogInfoFormatFillsPositionsAndKeepsAMalformedFormat) {
  const struct {
    const char* format;
    std::vector<std::string> args;
    const char* line;
  } rows[] = {{"{0} has {1}", {"Ann", "3"}, "Ann has 3"},
              {"{1}{0}{1}", {"a", "b"}, "bab"},
              {"{{literal}} {0}", {"x"}, "{literal} x"},
              {"missing {2}", {"a"}, "missing {2}"},
              {"open {0", {"a"}, "open {0"}};
  // Positions count from zero and may repeat or come in any order, and doubled braces give one
  // literal brace. When an index has no argument, as {2} with one argument, or a brace is left
  // open, the format is written whole and unfilled.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    console.Clear();
    XDebug::LogInfoFormat(row.format, row.args);
    EXPECT_EQ(console.Messages(), std::vector<std::string>{row.line});
  }
}

// Off (before the crash-reporting platform starts): everything is dropped and nothing is
// replayed when it comes on.
TEST_F(XDebugTest, TheCrashGateDropsEverythingUntilEnabled) {
  // The calls made while the gate is off use the values 18.1.0, u1 and early, and those after it
  // use others, so the final list would show anything replayed. Only crumb is the same in both
  // halves, and there the single log entry is the proof.
  auto gate = CrashManager::Instance();
  gate->Log("crumb");
  gate->SetCustomKey("version", "18.1.0");
  gate->SetUserId("u1");
  XDebug::LogException(XException("early"));
  EXPECT_TRUE(console.Messages().empty()) << "an exception object writes no console line";
  EXPECT_TRUE(crash->calls.empty());

  gate->set_Enabled(true);
  EXPECT_TRUE(crash->calls.empty()) << "nothing is queued";
  gate->Log("crumb");
  gate->SetCustomKey("sequence", "2");
  gate->SetUserId("u2");
  XDebug::LogException(XException("late"));
  EXPECT_EQ(crash->calls,
            (std::vector<std::string>{"log:crumb", "key:sequence=2", "user:u2", "exception:late"}));
  EXPECT_TRUE(console.Messages().empty());
}

// The calendar is eight hours ahead of UTC: 0 ms reads as 8:00, and minus eight hours as midnight,
// which the twelve-hour form writes as 12 AM. Five hours and 7 ms give hour 13, and the fraction
// is cut and not rounded, so f, ff and fff show 0, 00 and 007. Quotes and a backslash keep letters
// literal.
TEST_F(XDebugTest, TheBuildStampReadsOnTheBuildersCalendar) {
  EXPECT_EQ(BuildDate::ToString("yyyy-MM-dd"), "2024-01-30");
  EXPECT_EQ(BuildDate::ToString("yyyy-MM-dd HH:mm:ss.fff"), "2024-01-30 23:13:26.041");
  const struct {
    std::int64_t ms;
    const char* format;
    const char* text;
  } rows[] = {{0, "yyyy-MM-dd H:mm:ss", "1970-01-01 8:00:00"},
              {-8 * 3600 * 1000, "d/M/yy h tt", "1/1/70 12 AM"},
              {5 * 3600 * 1000 + 7, "HH 'h' f ff fff", "13 h 0 00 007"},
              {0, "yyyy\\y", "1970y"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(BuildDate::Format(BuildDate::GetDateTimeMilliseconds(row.ms), row.format), row.text);
  }
}

TEST_F(XDebugTest, TheBuildDateComponentRemovesItsObject) {
  platform::SceneObject* holder = platform::SceneObject::Create("stamp");
  holder->AddComponent<BuildDate>();
  // A Ref turns false once its object is destroyed, whereas holder is a raw pointer and must not
  // be used after the steps below.
  platform::Ref<platform::SceneObject> ref(holder);
  Step(2);
  EXPECT_FALSE(ref);
}

TEST_F(XDebugTest, MetaInfoGivesTheDeviceIdentifierWhateverTheArgument) {
  // The facts are copied, changed in one field and set back, so the other device facts stay as
  // they were.
  platform::DeviceFacts facts = platform::Application::device();
  facts.deviceUniqueIdentifier = "dev-123";
  platform::Application::set_device(facts);
  EXPECT_EQ(MetaInfo::GetUdid("x"), "dev-123");
  EXPECT_EQ(MetaInfo::GetUdidv3(""), "dev-123");
  EXPECT_EQ(MetaInfo::PeekUDID("key"), "dev-123");
}

TEST_F(XDebugTest, TheServiceEndpointComesFromTheAddressOrTheBundleServiceParameter) {
  const struct {
    const char* name;
    const char* config;
    const char* address;
    const char* upload;
  } rows[] = {
      {"given address", R"({"switchers":{},"parameters":{"BundleService":"https://b"}})", "https://a",
       "https://a/Msg/upload"},
      {"empty address, parameter set", R"({"switchers":{},"parameters":{"BundleService":"https://b"}})", "",
       "https://b/Msg/upload"},
      {"empty address, no parameter", R"({"switchers":{},"parameters":{}})", "", "/Msg/upload"},
  };
  platform::SceneObject* holder = platform::SceneObject::Create("console");
  DebugConsole* debugConsole = holder->AddComponent<DebugConsole>();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    UseConfig(row.config);
    // A marker value, so that a URL left by the previous row cannot pass for a fresh one.
    debugConsole->logUploadUrl = "unchanged";
    // A given address wins over the BundleService parameter, which is read only when the address
    // is empty. With neither, the upload path stands alone.
    XDebug::SetServiceEndpoint(row.address);
    EXPECT_EQ(debugConsole->logUploadUrl, row.upload);
  }
  // Deactivating keeps the object alive, so debugConsole can still be read. The endpoint call then
  // finds no console and leaves the URL as it was.
  holder->SetActive(false);
  debugConsole->logUploadUrl = "unchanged";
  XDebug::SetServiceEndpoint("https://a");
  EXPECT_EQ(debugConsole->logUploadUrl, "unchanged") << "an inactive console is not found";
}

// The Lua list {'a', 'b'} becomes the argument list, so {0} is its first element although Lua
// counts from one. CHANNEL_LUA supplies the [lua]: prefix. BegMetric is only called, which shows
// that scripts can reach it.
TEST_F(XDebugTest, ScriptsReachTheFacade) {
  platform::LuaEnv env(platform::LuaEnvOptions{.checkStack = true});
  BindApp(env);
  platform::LuaStatus s = env.DoString(R"(
    XDebug.LogError(XDebug.CHANNEL_LUA .. 'bad')
    XDebug.LogInfoFormat('{0}-{1}', {'a', 'b'})
    XDebug.BegMetric('k')
    stamp = BuildDate.ToString('yyyy')
  )", "=test");
  ASSERT_TRUE(s.ok) << s.ToString();
  EXPECT_EQ(console.Messages(LogType::Error), std::vector<std::string>{"[lua]:bad"});
  EXPECT_TRUE(console.Contains("a-b"));
  EXPECT_EQ(env.GetGlobal<std::string>("stamp"), "2024");
}

}  // namespace
}  // namespace fv::test
