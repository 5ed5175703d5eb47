#pragma once
// The SDK texts' 32-bit integers (version parts, weight lists), read by the shared reader
// (platform/core/integer_text.h) and failing as the SDK's callers expect: by throwing.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/integer_text.h"
#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin::detail {

// Throws FormatException for a text that is not an integer (an empty one included) and
// std::out_of_range for one beyond 32 bits.
inline std::int32_t ParseInt32(std::string_view text) {
  int value = 0;
  switch (platform::ParseInt32(text, value)) {
    case platform::IntegerTextResult::Ok:
      return value;
    case platform::IntegerTextResult::OutOfRange:
      throw std::out_of_range("beyond 32 bits: \"" + std::string(text) + "\"");
    case platform::IntegerTextResult::NotAnInteger:
      break;
  }
  throw FormatException("not a 32-bit integer: \"" + std::string(text) + "\"");
}

}  // namespace fv::QNSDK::Plugin::detail
