#pragma once
// A first-in-first-out pool of reusable plain objects (the audio manager's voices).
// Objects handed out stay shared with the caller; the pool keeps only the idle ones.
// Not synchronised: main thread only.

#include <algorithm>
#include <concepts>
#include <deque>
#include <memory>

#include "engine/containers/i_class_obj_without_key.h"

namespace fv {

template <class T>
  requires std::derived_from<T, IClassObjWithoutKey> && std::default_initializable<T>
class ClassObjPoolWithoutKey {
 public:
  ClassObjPoolWithoutKey() = default;

  // The oldest idle object, or a new T when none is idle.
  std::shared_ptr<T> GetObj() {
    if (_classObjQue.empty()) return std::make_shared<T>();
    std::shared_ptr<T> obj = std::move(_classObjQue.front());
    _classObjQue.pop_front();
    return obj;
  }

  // Resets the object and makes it idle; an object already idle is not queued twice.
  // A null object is ignored.
  void RecycleCloneObj(const std::shared_ptr<T>& obj) {
    if (!obj) return;
    obj->Recycle();
    if (std::find(_classObjQue.begin(), _classObjQue.end(), obj) == _classObjQue.end()) {
      _classObjQue.push_back(obj);
    }
  }

  // Clears and drops every idle object. Objects handed out are not touched.
  void Clear() {
    while (!_classObjQue.empty()) {
      std::shared_ptr<T> obj = std::move(_classObjQue.front());
      _classObjQue.pop_front();
      obj->Clear();
    }
  }

  std::size_t IdleCount() const { return _classObjQue.size(); }

 private:
  std::deque<std::shared_ptr<T>> _classObjQue;
};

}  // namespace fv
