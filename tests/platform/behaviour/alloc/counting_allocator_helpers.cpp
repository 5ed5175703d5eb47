// This folder is its own test executable with the counting global operator new of the
// platform's allocation tests (the replaced operators apply to the whole program).
#include "tests/platform/core/alloc/counting_allocator_helpers.cpp"  // NOLINT(bugprone-suspicious-include)
