// The counting operator new of the engine layer's allocation tests, for this executable.
#include "tests/platform/core/alloc/counting_allocator_helpers.cpp"  // NOLINT(bugprone-suspicious-include)
