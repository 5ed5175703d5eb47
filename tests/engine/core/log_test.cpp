#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/x_exception.h"
#include "platform/core/console.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

LogTime MarchFifth() { return LogTime{2024, 3, 5, 7, 8, 9, 12}; }
LogTime LateEvening() { return LogTime{999, 12, 31, 23, 59, 5, 7}; }

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Console::SetEcho(false);
    Log::SetClock(&MarchFifth);
  }
  void TearDown() override {
    Log::SetClock(nullptr);
    Log::SetCurLogType(Log::LogType::Info);
  }
  ConsoleCapture capture;
};

// The prefix is "yyyy-MM-dd H:mm:ss.fff ": no leading zero on the hour, one space.
TEST_F(LogTest, PrefixFormat) {
  Log::LogInfo("x");
  Log::SetClock(&LateEvening);
  Log::LogInfo("y");
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"2024-03-05 7:08:09.012 x",
                                                          "0999-12-31 23:59:05.007 y"}));
}

// Each level goes to its console channel.
TEST_F(LogTest, LevelsUseTheirChannels) {
  Log::LogInfo("i");
  Log::LogWarning("w");
  Log::LogError("e");
  Log::LogInfo("");
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].type, LogType::Log);
  EXPECT_EQ(lines[1].type, LogType::Warning);
  EXPECT_EQ(lines[2].type, LogType::Error);
  EXPECT_EQ(lines[1].message, "2024-03-05 7:08:09.012 w");
  // An empty message writes the timestamp alone.
  EXPECT_EQ(lines[3].message, "2024-03-05 7:08:09.012 ");
}

// A line is written only when the threshold is at least its level; `None` silences all.
TEST_F(LogTest, ThresholdTable) {
  struct Row {
    Log::LogType threshold;
    std::size_t lines;  // of info, warning, error, exception (2 entries)
  };
  const Row rows[] = {{Log::LogType::Info, 5},  {Log::LogType::Warning, 4},
                      {Log::LogType::Error, 3}, {Log::LogType::Exception, 2},
                      {Log::LogType::None, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.threshold));
    capture.Clear();
    Log::SetCurLogType(row.threshold);
    Log::LogInfo("i");
    Log::LogInfoFormat("f{0}", 1);
    Log::LogWarning("w");
    Log::LogError("e");
    Log::LogException(std::runtime_error("x"));
    // Info writes two lines (LogInfo, LogInfoFormat) when enabled.
    const std::size_t expected = row.lines + (row.threshold == Log::LogType::Info ? 1 : 0);
    EXPECT_EQ(capture.Lines().size(), expected);
  }
}

// With the threshold at `Error`, only the error of the three plain levels is written.
TEST_F(LogTest, ErrorThresholdWritesErrorsOnly) {
  Log::SetCurLogType(Log::LogType::Error);
  Log::LogWarning("w");
  Log::LogInfo("i");
  Log::LogError("e");
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"2024-03-05 7:08:09.012 e"});
}

// Composite format: positional placeholders, escaped braces, "True"/"False" for bools; a
// malformed format is written verbatim instead of throwing.
TEST_F(LogTest, InfoFormat) {
  Log::LogInfoFormat("{1} of {0} {{done}} {2} {3}", 3, std::string("two"), true, "c");
  Log::LogInfoFormat("broken {0", 1);
  Log::LogInfoFormat("missing {5}", 1);
  EXPECT_EQ(capture.Messages(),
            (std::vector<std::string>{"2024-03-05 7:08:09.012 two of 3 {done} True c",
                                      "2024-03-05 7:08:09.012 broken {0",
                                      "2024-03-05 7:08:09.012 missing {5}"}));
}

// An exception is two entries: the bare timestamp line, then type and message on the
// exception channel; the in-flight form does the same for `catch (...)`.
TEST_F(LogTest, ExceptionWritesTwoEntries) {
  Log::LogException(XException("bad index"));
  try {
    throw std::out_of_range("past the end");
  } catch (...) {
    Log::LogException(std::current_exception());
  }
  try {
    throw 42;
  } catch (...) {
    Log::LogException(std::current_exception());
  }
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].type, LogType::Log);
  EXPECT_EQ(lines[0].message, "2024-03-05 7:08:09.012 ");
  EXPECT_EQ(lines[1].type, LogType::Exception);
  EXPECT_EQ(lines[1].message, "fv::XException: bad index");
  EXPECT_EQ(lines[3].message, "std::out_of_range: past the end");
  EXPECT_EQ(lines[5].type, LogType::Exception);
  EXPECT_EQ(lines[5].message, "unknown exception");
}

// Without a test clock the prefix still has the fixed shape.
TEST_F(LogTest, SystemClockShape) {
  Log::SetClock(nullptr);
  Log::LogInfo("now");
  const std::string line = capture.Messages().at(0);
  // "yyyy-MM-dd " then the hour (one or two digits) then ":mm:ss.fff now".
  ASSERT_GE(line.size(), 24u);
  EXPECT_EQ(line[4], '-');
  EXPECT_EQ(line[7], '-');
  EXPECT_EQ(line[10], ' ');
  const std::size_t colon = line.find(':');
  ASSERT_TRUE(colon == 12 || colon == 13);
  EXPECT_EQ(line.substr(colon + 3, 1), ":");
  EXPECT_EQ(line.substr(colon + 6, 1), ".");
  EXPECT_EQ(line.substr(colon + 10), " now");
}

}  // namespace
}  // namespace fv
