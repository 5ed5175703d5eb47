#pragma once
// The allocation counter of this test executable (every global operator new counts one).

namespace fv::platform::test {
long AllocationCount();
}  // namespace fv::platform::test
