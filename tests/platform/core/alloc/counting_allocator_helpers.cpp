// Counts every heap allocation made through the global operator new. This folder is its own
// test executable, because the replaced operators apply to the whole program; the benches
// that count allocations link this file too (bench/CMakeLists.txt).
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/platform/core/alloc/counting_allocator.h"

namespace {
// Atomic because any thread of the program may allocate.
std::atomic<long> g_Allocations{0};

// Counts before allocating, so a failed request counts too. A size of 0 asks for one byte, because
// malloc(0) may return null, which would look like a failure.
void* Allocate(std::size_t size) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::size_t alignment) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16 become 35 /
  // 16 * 16 = 32. Size 0 stays 0 and is replaced by one full alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

long fv::platform::test::AllocationCount() { return g_Allocations.load(); }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The function is noexcept, so an escaping bad_alloc would end the program; it becomes the null
// result that nothrow callers test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, static_cast<std::size_t>(a)); }
// One free serves every form of delete, since both malloc and aligned_alloc memory is released
// that way. Releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

