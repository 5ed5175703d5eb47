#include "sdk_core/util/date_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace fv::QNSDK::Plugin {
namespace {

// Runs each test in a zone with daylight saving (central Europe: +1 in winter, +2 in
// summer), restoring the process's zone afterwards.
class DateUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) m_OldTz = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    if (m_OldTz) {
      setenv("TZ", m_OldTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    DateUtil::SetWallClock(nullptr);
  }

 private:
  std::optional<std::string> m_OldTz;
};

// Stamps below 10^10 are seconds, others milliseconds with the remainder dropped.
TEST_F(DateUtilTest, TimeStampsInSecondsAndMillisecondsMeetTheSameInstant) {
  DateTime seconds = DateUtil::TimeStampToUTCDateTime(1700000000);
  EXPECT_EQ(seconds, DateUtil::TimeStampToUTCDateTime(1700000000999));
  EXPECT_EQ(DateUtil::DateToString(seconds), "2023-11-14 22:13:20");
  EXPECT_EQ(seconds.Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateUtil::TimeStampToUTCDateTime(9999999999).Year(), 2286);  // still seconds
  EXPECT_EQ(DateUtil::TimeStampToUTCDateTime(10000000000), DateUtil::TimeStampToUTCDateTime(10000000));
  EXPECT_EQ(DateUtil::TimeStampToUTCDateTime(0), DateUtil::Start());
  EXPECT_EQ(DateUtil::DateToString(DateUtil::TimeStampToUTCDateTime(-86400)), "1969-12-31 00:00:00");
}

// Local readings take the offset in force at the converted instant, not the one at the epoch.
TEST_F(DateUtilTest, LocalConversionsFollowDaylightSaving) {
  struct Row {
    std::int64_t stamp;
    const char* local;
  };
  const Row rows[] = {
      {0, "1970-01-01 01:00:00"},           // winter: +1
      {1700000000, "2023-11-14 23:13:20"},  // winter: +1
      {1688212800, "2023-07-01 14:00:00"},  // summer: +2
      {1679792400, "2023-03-26 03:00:00"},  // the first summer second
      {1679792399, "2023-03-26 01:59:59"},  // the last winter second
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stamp);
    DateTime local = DateUtil::TimeStampToDateTime(row.stamp);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateUtil::DateToString(local), row.local);
    EXPECT_EQ(DateUtil::DateTimeToTimeStamp(local), row.stamp) << "back to the same instant";
  }
  // A reading without a kind is local time.
  EXPECT_EQ(DateUtil::DateTimeToTimeStamp(DateTime(2023, 7, 1, 14, 0, 0)), 1688212800);
  EXPECT_EQ(DateUtil::DateTimeToTimeStamp(DateTime(2023, 7, 1, 12, 0, 0, 0, DateTimeKind::Utc)), 1688212800);
}

// Stamps count whole seconds or milliseconds from the epoch, cut toward zero.
TEST_F(DateUtilTest, DateTimeToTimeStampCutsTowardZero) {
  DateTime halfBefore = DateTime::FromUnixMicros(-500000, DateTimeKind::Utc);
  EXPECT_EQ(DateUtil::DateTimeToTimeStamp(halfBefore), 0);
  EXPECT_EQ(DateUtil::DateTimeToTimeStampMilli(halfBefore), -500);
  DateTime later = DateTime(2023, 11, 14, 22, 13, 20, 789, DateTimeKind::Utc);
  EXPECT_EQ(DateUtil::DateTimeToTimeStamp(later), 1700000000);
  EXPECT_EQ(DateUtil::DateTimeToTimeStampMilli(later), 1700000000789);
}

// The current stamp reads the wall clock, in seconds unless milliseconds are asked for.
TEST_F(DateUtilTest, CurrentTimeStampReadsTheWallClock) {
  DateUtil::SetWallClock([] { return std::int64_t{1700000000789}; });
  EXPECT_EQ(DateUtil::GetCurrentTimeStamp(), 1700000000);
  EXPECT_EQ(DateUtil::GetCurrentTimeStamp(false), 1700000000789);
  DateUtil::SetWallClock(nullptr);
  EXPECT_GT(DateUtil::GetCurrentTimeStamp(), 1700000000);
}

// Date texts read back; anything else gives the default, never an error.
TEST_F(DateUtilTest, StringToDateFallsBackToTheDefault) {
  const DateTime fallback(2000, 1, 1);
  struct Row {
    std::optional<std::string_view> text;
    std::optional<std::string> expected;  // nullopt: the default
  };
  const Row rows[] = {
      {"2023-07-01 14:05:09", "2023-07-01 14:05:09"},
      {"2023/07/01", "2023-07-01 00:00:00"},
      {"2023-07-01T14:05", "2023-07-01 14:05:00"},
      {" 2023-07-01 14:05:09.250 ", "2023-07-01 14:05:09"},
      {"2023-07-01T12:00:00Z", "2023-07-01 14:00:00"},  // UTC read as local
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"2023-02-30", std::nullopt},
      {"2023-07-01 25:00", std::nullopt},
      {"2023-07-01 14:05:09 trailing", std::nullopt},
      {"0000-01-01", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text.value_or("<null>")));
    DateTime dt = DateUtil::StringToDate(row.text, fallback);
    if (row.expected) {
      EXPECT_EQ(DateUtil::DateToString(dt), *row.expected);
    } else {
      EXPECT_EQ(dt, fallback);
    }
  }
}

// Dates outside years 1..9999 are refused with a defined error.
TEST_F(DateUtilTest, OutOfRangeDatesAreRefused) {
  EXPECT_THROW(DateTime(10000, 1, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(2023, 13, 1), std::out_of_range);
  EXPECT_THROW((void)DateUtil::TimeStampToUTCDateTime(9000000000000000000), std::out_of_range);
  EXPECT_THROW((void)DateUtil::TimeStampToUTCDateTime(-90000000000), std::out_of_range);
  EXPECT_EQ(DateUtil::DateToString(DateTime(9999, 12, 31, 23, 59, 59, 999)), "9999-12-31 23:59:59");
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
