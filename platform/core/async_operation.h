#pragma once
// Work that finishes over several frames (scene loads, bundle and asset requests, web
// requests): polled once per frame in the frame's async pass until it is done.
//
// A kind of operation derives from `AsyncOperation`, overrides `Advance` (called once per
// frame while tracked and not done) and calls `SetProgress` and `Complete`. `Track` puts an
// operation in the runtime's list; operations of higher `priority` advance first. Routines
// can wait for one (`co_await operation`). Main thread only.

#include <functional>
#include <memory>

#include "platform/core/event.h"

namespace fv::platform {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
 public:
  AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;
  virtual ~AsyncOperation() = default;

  bool isDone() const { return m_Done; }
  // 0..1; 1 once done.
  float progress() const { return m_Progress; }
  int priority() const { return m_Priority; }
  void set_priority(int priority);
  // For scene loads: while false the load stops at progress 0.9 without activating.
  bool allowSceneActivation() const { return m_AllowSceneActivation; }
  void set_allowSceneActivation(bool allow) { m_AllowSceneActivation = allow; }

  // `handler` runs once when the operation completes; added after completion it runs at
  // once. Returns an id for `RemoveCompleted`.
  int AddCompleted(std::function<void(AsyncOperation&)> handler);
  void RemoveCompleted(int id);

  // Polls `operation` every frame until it is done (a done operation is ignored).
  static void Track(std::shared_ptr<AsyncOperation> operation);
  // The runtime's async pass: advances every tracked operation once.
  static void AdvanceAll();
  // Operations tracked and not yet done.
  static std::size_t TrackedCount();
  // Forgets every tracked operation without completing it (runtime reset).
  static void ClearTracked();

 protected:
  // Moves the work on; called once per frame in the async pass while not done.
  virtual void Advance() {}
  void SetProgress(float progress);
  // Marks the operation done (progress 1) and raises its completed handlers. Once only.
  void Complete();

 private:
  bool m_Done = false;
  bool m_AllowSceneActivation = true;
  float m_Progress = 0.0f;
  int m_Priority = 0;
  Event<AsyncOperation&> m_Completed;
};

}  // namespace fv::platform
