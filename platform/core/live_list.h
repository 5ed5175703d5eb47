#pragma once
// The components a frame phase steps (animators, clip animations, skeletons): added when
// enabled, removed when disabled or destroyed, each remembering its slot. A removal during a
// step leaves a hole that the step skips and closes afterwards, so a step may turn any item
// off, its own included; items added meanwhile are first stepped next time. Main thread only.

#include <cstddef>
#include <vector>

namespace fv::platform {

template <class T>
class LiveList {
 public:
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

  // `slot` is the item's own record of where it sits (kNoSlot while not listed).
  void Add(T* item, std::size_t& slot) {
    if (slot != kNoSlot) return;
    slot = m_Items.size();
    m_Items.push_back(item);
  }

  void Remove(std::size_t& slot) {
    if (slot == kNoSlot) return;
    m_Items[slot] = nullptr;
    slot = kNoSlot;
    m_Holes = true;
  }

  // Calls `step(item)` for each item listed when the call began and still listed, then
  // closes the holes, telling moved items their new slot through `slotOf(item)`.
  template <class Step, class SlotOf>
  void StepAll(Step&& step, SlotOf&& slotOf) {
    const std::size_t count = m_Items.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (T* item = m_Items[i]) step(item);
    }
    if (!m_Holes) return;
    m_Holes = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
      if (!m_Items[i]) continue;
      slotOf(m_Items[i]) = out;
      m_Items[out++] = m_Items[i];
    }
    m_Items.resize(out);
  }

  std::size_t LiveCount() const {
    std::size_t n = 0;
    for (T* item : m_Items) n += item ? 1 : 0;
    return n;
  }

 private:
  std::vector<T*> m_Items;
  bool m_Holes = false;
};

}  // namespace fv::platform
