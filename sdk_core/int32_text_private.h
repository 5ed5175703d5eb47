#pragma once
// Decimal 32-bit integers as the SDK's texts write them: white space around, an optional
// sign, digits. Shared by the version compare and the weight lists.

#include <cstdint>
#include <string_view>

namespace fv::QNSDK::Plugin::detail {

// Throws FormatException (qn_comm_util.h) for anything else, an empty text included, and
// std::out_of_range for a value beyond 32 bits.
std::int32_t ParseInt32(std::string_view text);

}  // namespace fv::QNSDK::Plugin::detail
