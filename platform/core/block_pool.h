#pragma once
// Small blocks carved from slabs and kept per size class: objects made one after another
// sit next to each other, so a pass over them streams through memory instead of jumping
// between heap objects. Slabs are never returned (a program's use reaches its peak and stays
// there); freed blocks go on their class's free list and are handed out again first. Larger
// requests go to the global heap. Any thread. Under AddressSanitizer a free block, the unused
// rest of a slab and a few bytes after each block are poisoned, so a use after free and a
// small overrun are still caught.

#include <cstddef>
#include <mutex>
#include <vector>

namespace fv::platform::detail {

class BlockPool {
 public:
  // Classes of `classBytes` (a multiple of 16) up to `maxBytes`; `slabBytes` per slab.
  BlockPool(std::size_t classBytes, std::size_t maxBytes, std::size_t slabBytes);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  void* Allocate(std::size_t size);
  // `size` as given to `Allocate`.
  void Free(void* p, std::size_t size) noexcept;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // the current slab's unused rest
    char* end = nullptr;
  };

  std::size_t m_ClassBytes;
  std::size_t m_SlabBytes;
  std::mutex m_Mutex;
  std::vector<SizeClass> m_Classes;
  std::vector<void*> m_Slabs;  // kept reachable, so a leak check sees them as in use
};

}  // namespace fv::platform::detail
