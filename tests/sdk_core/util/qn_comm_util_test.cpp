#include "sdk_core/util/qn_comm_util.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fv::QNSDK::Plugin {
namespace {

using Text = QNCommUtil::NullableText;

// Versions order part by part as integers; more parts win; null and empty sort first.
TEST(QNCommUtil, CompareVersionOrdersPartByPart) {
  struct Row {
    Text cur;
    Text target;
    int expected;
  };
  const Row rows[] = {
      {"1.2", "1.10", -1},
      {"1.10", "1.2", 1},
      {"2.0", "2", 1},
      {"2", "2.0", -1},
      {"1.0.0", "1.0.0", 0},
      {"01.2", "1.02", 0},       // different texts, same numbers
      {" 1. +2", "1.2", 0},      // white space and a sign are allowed
      {"-1", "0", -1},
      {"2019.4", "2020.1", -1},
      {"2022.3.5", "2022.2", 1},
      {std::nullopt, "", 0},
      {"", std::nullopt, 0},
      {std::nullopt, std::nullopt, 0},
      {"", "1", -1},
      {std::nullopt, "1", -1},
      {"1", "", 1},
      {"1", std::nullopt, 1},
      {"1..2", "1..2", 0},       // equal texts are never parsed
      {"2.x", "1.y", 1},         // decided before the bad parts are reached
      {"2147483647", "-2147483648", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.cur.value_or("<null>")) + " vs " + std::string(row.target.value_or("<null>")));
    EXPECT_EQ(QNCommUtil::CompareVersion(row.cur, row.target), row.expected);
  }
}

// A part that is not a 32-bit decimal integer is an error for the caller, never a guess.
TEST(QNCommUtil, CompareVersionRejectsMalformedParts) {
  struct Row {
    const char* cur;
    const char* target;
  };
  const Row formatRows[] = {{"1..2", "1.0.2"}, {"1.", "1.0"}, {".1", "0.1"}, {"1.2a", "1.2"},
                            {"1.2", "1.2f1"},  {"1. ", "1.0"}, {"1.+", "1.0"}, {"1.0x10", "1.16"}};
  for (const Row& row : formatRows) {
    SCOPED_TRACE(std::string(row.cur) + " vs " + row.target);
    EXPECT_THROW(QNCommUtil::CompareVersion(row.cur, row.target), FormatException);
  }
  EXPECT_THROW(QNCommUtil::CompareVersion("1.2147483648", "1.0"), std::out_of_range);
  EXPECT_THROW(QNCommUtil::CompareVersion("99999999999", "1"), std::out_of_range);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin
