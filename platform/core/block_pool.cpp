/*
 * Serves small requests from per-class free lists and slabs, under one mutex, and the rest from
 * operator new. Blocks carry no header, so Free must get the size that Allocate got.
 */
#include "platform/core/block_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FV_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FV_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
// Poisoned bytes after each block, so an overrun into the next block is caught.
constexpr std::size_t kRedzone = 16;
#else
#define FV_POOL_POISON(p, n) ((void)(p), (void)(n))
#define FV_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr std::size_t kRedzone = 0;
#endif

namespace fv::platform::detail {

BlockPool::BlockPool(std::size_t classBytes, std::size_t maxBytes, std::size_t slabBytes)
    : m_ClassBytes(classBytes), m_SlabBytes(slabBytes), m_Classes(maxBytes / classBytes) {}

void* BlockPool::Allocate(std::size_t size) {
  // Rounds up: with 16-byte classes, 17 bytes fall in class 2. Size 0 gives class 0 and goes to
  // operator new.
  const std::size_t cls = (size + m_ClassBytes - 1) / m_ClassBytes;
  if (cls == 0 || cls > m_Classes.size()) return ::operator new(size);
  const std::size_t bytes = cls * m_ClassBytes + kRedzone;
  std::lock_guard lock(m_Mutex);
  SizeClass& c = m_Classes[cls - 1];
  void* block;
  if (c.free) {
    FreeBlock* head = c.free;
    FV_POOL_UNPOISON(head, sizeof(FreeBlock));
    c.free = head->next;
    block = head;
  } else {
    if (static_cast<std::size_t>(c.end - c.next) < bytes) {
      // A fresh slab; its pages are first touched as blocks are handed out.
      m_Slabs.reserve(m_Slabs.size() + 1);
      // The reserve above comes first, so push_back can't throw and lose the slab.
      auto* slab = static_cast<char*>(::operator new(m_SlabBytes));
      m_Slabs.push_back(slab);
      FV_POOL_POISON(slab, m_SlabBytes);
      c.next = slab;
      // Trimmed to whole blocks: 4096 bytes hold 85 blocks of 48, ending at 4080.
      c.end = slab + m_SlabBytes / bytes * bytes;
    }
    block = c.next;
    c.next += bytes;
  }
  // Under AddressSanitizer, 20 bytes in a 32-byte block leave the last 12 poisoned.
  FV_POOL_UNPOISON(block, size);
  return block;
}

void BlockPool::Free(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t cls = (size + m_ClassBytes - 1) / m_ClassBytes;
  if (cls == 0 || cls > m_Classes.size()) {
    ::operator delete(p);
    return;
  }
  std::lock_guard lock(m_Mutex);
  SizeClass& c = m_Classes[cls - 1];
  FV_POOL_POISON(p, cls * m_ClassBytes);
  auto* block = static_cast<FreeBlock*>(p);
  // The list link lives inside the freed block, so it is opened just for this write.
  FV_POOL_UNPOISON(block, sizeof(FreeBlock));
  block->next = c.free;
  FV_POOL_POISON(block, sizeof(FreeBlock));
  c.free = block;
}

}  // namespace fv::platform::detail
