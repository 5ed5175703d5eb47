#pragma once
// Which thread is the main thread. The runtime claims the thread it is created on; before
// that, the first thread that asks is taken. Engine objects and Lua belong to it alone.

#include <thread>

namespace fv::platform {

class MainThread {
 public:
  // Makes the calling thread the main thread.
  static void Claim();
  // True on the main thread (claims the calling thread if none was claimed yet).
  static bool IsCurrent();
  static std::thread::id Id();
};

}  // namespace fv::platform
