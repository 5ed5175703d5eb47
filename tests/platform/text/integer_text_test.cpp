/*
 * Checks tables of texts against the 32-bit and 64-bit integer parsers, comparing the result code
 * and the number written for each. Both report a text as read, out of range or not an integer, and
 * both write 0 on failure. The 32-bit table also holds the yes-or-no form to the same verdicts.
 */
#include "platform/core/integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace fv::platform {
namespace {

// The standard integer style, its edges, and which failure each bad text is.
TEST(IntegerText, ReadsTheStandardIntegerStyle) {
  struct Case {
    const char* text;
    IntegerTextResult result;
    int value;
  };
  // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int, and the minus sign would be applied only afterwards.
  const Case cases[] = {
      {"0", IntegerTextResult::Ok, 0},
      {" \t+42\r\n", IntegerTextResult::Ok, 42},
      {"-2147483648", IntegerTextResult::Ok, -2147483647 - 1},
      {"2147483647", IntegerTextResult::Ok, 2147483647},
      {"0002147483647", IntegerTextResult::Ok, 2147483647},
      {"2147483648", IntegerTextResult::OutOfRange, 0},
      {"-2147483649", IntegerTextResult::OutOfRange, 0},
      {"99999999999999999999999999", IntegerTextResult::OutOfRange, 0},
      {"", IntegerTextResult::NotAnInteger, 0},
      {"  ", IntegerTextResult::NotAnInteger, 0},
      {"+", IntegerTextResult::NotAnInteger, 0},
      {"+-1", IntegerTextResult::NotAnInteger, 0},
      {"1 2", IntegerTextResult::NotAnInteger, 0},
      {"12a", IntegerTextResult::NotAnInteger, 0},
      {"0x10", IntegerTextResult::NotAnInteger, 0},
      // A bad character wins over an overflow, wherever it stands.
      {"99999999999999999999x", IntegerTextResult::NotAnInteger, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects 7, so a parser that left `out` untouched on failure would be caught.
    int out = 7;
    EXPECT_EQ(ParseInt32(c.text, out), c.result);
    EXPECT_EQ(out, c.value);
    EXPECT_EQ(TryParseInt32(c.text, out), c.result == IntegerTextResult::Ok);
  }
}

// The 64-bit width reads sizes: the same form, its own range edges.
TEST(IntegerText, Int64RangeEdges) {
  struct Case {
    const char* text;
    IntegerTextResult result;
    std::int64_t value;
  };
  // 4294967296 is 2^32, just past 32 bits. 18446744073709551616 is 2^64, which would wrap to 0 in
  // unsigned 64-bit arithmetic and so must be caught while the digits are read.
  const Case cases[] = {
      {"4294967296", IntegerTextResult::Ok, 4294967296LL},
      {" +9223372036854775807\n", IntegerTextResult::Ok, INT64_MAX},
      {"-9223372036854775808", IntegerTextResult::Ok, INT64_MIN},
      {"9223372036854775808", IntegerTextResult::OutOfRange, 0},
      {"-9223372036854775809", IntegerTextResult::OutOfRange, 0},
      {"18446744073709551616", IntegerTextResult::OutOfRange, 0},
      {"12x", IntegerTextResult::NotAnInteger, 0},
      {"", IntegerTextResult::NotAnInteger, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t out = 7;
    EXPECT_EQ(ParseInt64(c.text, out), c.result);
    EXPECT_EQ(out, c.value);
  }
}

}  // namespace
}  // namespace fv::platform
