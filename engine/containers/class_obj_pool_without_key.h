#pragma once
// A first-in-first-out pool of reusable plain objects (the audio manager's voices).
// Objects handed out stay shared with the caller; the pool keeps only the idle ones.
// The idle queue is a ring that only grows, so handing out and taking back objects
// allocates nothing once it has held as many as it ever will (the audio frame step
// recycles voices every frame). Not synchronised: main thread only.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/containers/i_class_obj_without_key.h"

namespace fv {

template <class T>
  requires std::derived_from<T, IClassObjWithoutKey> && std::default_initializable<T>
class ClassObjPoolWithoutKey {
 public:
  ClassObjPoolWithoutKey() = default;

  // The oldest idle object, or a new T when none is idle.
  std::shared_ptr<T> GetObj() {
    if (m_Count == 0) return std::make_shared<T>();
    std::shared_ptr<T> obj = std::move(m_Ring[m_Head]);
    m_Head = (m_Head + 1) % m_Ring.size();
    --m_Count;
    return obj;
  }

  // Resets the object and makes it idle; an object already idle is not queued twice.
  // A null object is ignored.
  void RecycleCloneObj(const std::shared_ptr<T>& obj) {
    if (!obj) return;
    obj->Recycle();
    if (Holds(obj)) return;
    if (m_Count == m_Ring.size()) Grow();
    m_Ring[(m_Head + m_Count) % m_Ring.size()] = obj;
    ++m_Count;
  }

  // Clears and drops every idle object. Objects handed out are not touched.
  void Clear() {
    while (m_Count > 0) {
      std::shared_ptr<T> obj = std::move(m_Ring[m_Head]);
      m_Head = (m_Head + 1) % m_Ring.size();
      --m_Count;
      obj->Clear();
    }
    m_Head = 0;
  }

  std::size_t IdleCount() const { return m_Count; }

 private:
  bool Holds(const std::shared_ptr<T>& obj) const {
    for (std::size_t i = 0; i < m_Count; ++i) {
      if (m_Ring[(m_Head + i) % m_Ring.size()] == obj) return true;
    }
    return false;
  }
  void Grow() {
    std::vector<std::shared_ptr<T>> bigger(std::max<std::size_t>(8, m_Ring.size() * 2));
    for (std::size_t i = 0; i < m_Count; ++i) bigger[i] = std::move(m_Ring[(m_Head + i) % m_Ring.size()]);
    m_Ring = std::move(bigger);
    m_Head = 0;
  }

  std::vector<std::shared_ptr<T>> m_Ring;
  std::size_t m_Head = 0;
  std::size_t m_Count = 0;
};

}  // namespace fv
