#include "sdk_core/util/sdk_log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"

namespace fv::QNSDK::Plugin {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

class SDKLogTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Console::SetEcho(false); }
  void TearDown() override { platform::Console::SetEcho(true); }
  ConsoleCapture capture;
};

// A null tag means the default tag; the flag is set only when the logger is made.
TEST_F(SDKLogTest, NullTagIsTheDefaultLogger) {
  SDKLog& a = SDKLog::GetInstance(std::nullopt, true);
  SDKLog& b = SDKLog::GetInstance("Corvina", false);
  EXPECT_EQ(&a, &b);
  EXPECT_TRUE(b.LogEnable());
  b.I("hello");
  EXPECT_EQ(capture.Messages(LogType::Log), std::vector<std::string>{"[QuilSDK Corvina] hello"});
}

// The prefix comes from the tag: bracketed tags as they stand, empty tags add nothing.
TEST_F(SDKLogTest, PrefixRule) {
  struct Row {
    const char* tag;
    const char* prefix;
  };
  const Row rows[] = {{"PrefixRuleSdk", "[QuilSDK PrefixRuleSdk] "}, {"[Own]", "[Own]"}, {"", ""}, {"a{0}", "[QuilSDK a{0}] "}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    SDKLog& log = SDKLog::GetInstance(row.tag, true);
    EXPECT_EQ(log.TAG(), row.prefix);
    capture.Clear();
    log.W("x");
    EXPECT_EQ(capture.Messages(LogType::Warning), std::vector<std::string>{std::string(row.prefix) + "x"});
  }
}

// A logger that is off writes nothing through any form; switching sets exactly the value.
TEST_F(SDKLogTest, SilentUntilSwitchedOn) {
  SDKLog& log = SDKLog::GetInstance("SilentSdk", false);
  log.I("a");
  log.I({"a", "b"});
  log.IF("{0}", 1);
  log.W("a");
  log.E("a");
  log.LogErrorFormat("{0}", "b");
  log.Exp(std::runtime_error("boom"));
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_FALSE(SDKLog::GetInstance("SilentSdk", true).LogEnable()) << "enable counts only at creation";
  log.SetLogEnable(true);
  log.E("now");
  log.SetLogEnable(false);
  log.E("again");
  EXPECT_EQ(capture.Messages(LogType::Error), std::vector<std::string>{"[QuilSDK SilentSdk] now"});
}

// Parts join with nothing between; null parts add nothing; an empty list writes nothing.
TEST_F(SDKLogTest, PartsForms) {
  SDKLog& log = SDKLog::GetInstance("PartsSdk", true);
  log.I({"a", std::nullopt, "b"});
  log.LogWarning(std::vector<SDKLog::NullableText>{"value: ", "7"});
  log.E(std::vector<SDKLog::NullableText>{});
  log.Log({});
  EXPECT_EQ(capture.Messages(LogType::Log), std::vector<std::string>{"[QuilSDK PartsSdk] ab"});
  EXPECT_EQ(capture.Messages(LogType::Warning), std::vector<std::string>{"[QuilSDK PartsSdk] value: 7"});
  EXPECT_EQ(capture.Lines().size(), 2u);
}

// Formatting happens before the prefix: braces in the tag or in arguments stay literal,
// and a malformed format is written as it stands.
TEST_F(SDKLogTest, FormatsBeforeThePrefix) {
  SDKLog& log = SDKLog::GetInstance("Braces{0}", true);
  log.IF("{0} and {1} ({2}) {{x}}", "{1}", 42, true);
  log.WF("broken {0", 1);
  log.EF("{5}", 1);
  EXPECT_EQ(capture.Messages(LogType::Log), std::vector<std::string>{"[QuilSDK Braces{0}] {1} and 42 (True) {x}"});
  EXPECT_EQ(capture.Messages(LogType::Warning), std::vector<std::string>{"[QuilSDK Braces{0}] broken {0"});
  EXPECT_EQ(capture.Messages(LogType::Error), std::vector<std::string>{"[QuilSDK Braces{0}] {5}"});
}

// An exception gives an error line with its message, then the exception line.
TEST_F(SDKLogTest, ExceptionsWriteTwoLines) {
  SDKLog& log = SDKLog::GetInstance("ExpSdk", true);
  log.LogException(std::invalid_argument("bad input"));
  log.Exp(std::exception_ptr{});
  std::vector<platform::ConsoleLine> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].type, LogType::Error);
  EXPECT_EQ(lines[0].message, "[QuilSDK ExpSdk] bad input");
  EXPECT_EQ(lines[1].type, LogType::Exception);
  EXPECT_EQ(lines[1].message, "std::invalid_argument: bad input");
}

// The shared logger starts off; once switched on, a false request leaves it on.
TEST_F(SDKLogTest, SharedLoggerOnlySwitchesOn) {
  SDKLog& shared = QNPluginComm::Log();
  EXPECT_EQ(&shared, &SDKLog::GetInstance("QNPluginComm", true));
  EXPECT_EQ(shared.TAG(), "[QuilSDK QNPluginComm] ");
  EXPECT_FALSE(shared.LogEnable());
  QNPluginComm::SetLogEnable(false);
  EXPECT_FALSE(shared.LogEnable());
  QNPluginComm::SetLogEnable(true);
  QNPluginComm::SetLogEnable(false);
  EXPECT_TRUE(shared.LogEnable());
  shared.SetLogEnable(false);
  EXPECT_FALSE(shared.LogEnable());
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
