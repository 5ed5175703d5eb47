#pragma once
// Owner of every simulated native SDK thread in the process.
//
// An SDK simulation asks the host for its thread (`CreateThread`) and keeps the shared
// pointer. `DrainAll` waits until every thread has run what was posted to it. Under the
// virtual clock the frame loop waits for the threads as for other engine work
// (engine_work.h): what the main thread posts during a frame is held until the frame is
// over, and the next frame begins once every thread has run what it was given (up to the
// runtime's hold limit), so answers land in the same frame on every run. `Shutdown` refuses new posts on every thread, drains them, then
// joins them in reverse creation order (a later SDK may post to an earlier one while it
// drains) and forgets them: an SDK still holding its pointer gets false from `Post`. The
// program calls `Shutdown` before it exits and every test fixture before it ends; threads
// created afterwards belong to a fresh set.
//
// Threads: `CreateThread`, `ThreadCount`, `EscapedExceptions` from any thread; `DrainAll` and
// `Shutdown` from any thread that is not one of the host's own.

#include <memory>
#include <string>

#include "platform/native/native_thread.h"

namespace fv::platform {

class NativeSdkHost {
 public:
  // Starts a thread named `name` and keeps it until `Shutdown`.
  static std::shared_ptr<NativeThread> CreateThread(std::string name);

  // Returns once every live thread has run every job posted before the call.
  static void DrainAll();

  // Refuses posts, drains, joins in reverse creation order, forgets the threads.
  static void Shutdown();

  // Live threads (created since the last Shutdown).
  static int ThreadCount();
  // Jobs that threw, summed over the live threads.
  static int EscapedExceptions();
};

}  // namespace fv::platform
