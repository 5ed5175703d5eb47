#pragma once
// Base of process-wide plain-object singletons (the service hub, the Lua VM owner, the
// configuration manager, the map's input and camera managers):
//
//   class ConfigManager : public SingletonNotMono<ConfigManager> { ... };
//   ConfigManager::Instance()->IsOpened("Ad", false);
//
// `Instance` makes the object on first use with T's parameterless constructor (which may be
// private if T befriends `SingletonNotMono<T>`); concurrent first calls make exactly one, and
// a constructor that throws reaches the caller with nothing stored. Once made, `Instance`
// takes no lock.
//
// Ownership: the base holds one shared reference and every caller gets another, so
// `Destroy` (which forgets the instance; the next `Instance` makes a new one) never leaves a
// holder with a dangling object. The old object goes away with its last holder.
//
// Threads: `Instance` and `Destroy` may be called from any thread. What T does with itself
// is T's business.

#include <atomic>
#include <memory>
#include <mutex>

namespace fv {

template <class T>
class SingletonNotMono {
 public:
  virtual ~SingletonNotMono() = default;

  static std::shared_ptr<T> Instance() {
    if (auto held = _instance.load(std::memory_order_acquire)) return held;
    std::lock_guard<std::mutex> guard(lockObj);
    if (auto held = _instance.load(std::memory_order_acquire)) return held;
    std::shared_ptr<T> made(new T());
    _instance.store(made, std::memory_order_release);
    return made;
  }

  // Forgets the instance when it is this object, so that a holder of an older instance
  // cannot drop a newer one. Overrides release their own resources and call the base.
  virtual void Destroy() {
    std::lock_guard<std::mutex> guard(lockObj);
    std::shared_ptr<T> held = _instance.load(std::memory_order_acquire);
    if (held.get() == static_cast<T*>(this)) _instance.store(nullptr, std::memory_order_release);
  }

 protected:
  SingletonNotMono() = default;
  SingletonNotMono(const SingletonNotMono&) = delete;
  SingletonNotMono& operator=(const SingletonNotMono&) = delete;

 private:
  static inline std::atomic<std::shared_ptr<T>> _instance;
  static inline std::mutex lockObj;  // serialises creation and `Destroy`
};

}  // namespace fv
