#pragma once
// The base of asynchronous asset and bundle loads: a request that completes on a later
// frame, polled in FramePhase::AsyncOperations.
//
// A request made during frame F completes during the async-operations phase of frame
// F + N, where N is `CompletionFrames()` (1 unless a test sets it), or later when its work
// (a file read on a worker thread, a download) is still running. "Frame" here is a run of
// FramePhase::BeginFrame: tests without a runtime run the phases themselves. Requests are
// shared: the caller and the engine each hold one until it completes. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace fv::platform {

class AssetLoadOperation : public std::enable_shared_from_this<AssetLoadOperation> {
 public:
  AssetLoadOperation(const AssetLoadOperation&) = delete;
  AssetLoadOperation& operator=(const AssetLoadOperation&) = delete;
  virtual ~AssetLoadOperation();

  bool isDone() const { return m_Done; }
  // 0 until done, then 1.
  float progress() const { return m_Done ? 1.0f : 0.0f; }
  // Why the load gave nothing; "" on success or while pending.
  const std::string& error() const { return m_Error; }

  // Called once on completion, on the main thread; at once when already done.
  void OnCompleted(std::function<void(AssetLoadOperation&)> callback);

  // How many frames after the one it was made in a request completes (at least 1).
  static int CompletionFrames();
  static void SetCompletionFrames(int frames);

 protected:
  AssetLoadOperation();
  // Adds the request to the pending list. Subclasses call it once they are set up.
  void Start();
  // Asked each frame once the frame count is reached: return true when the work is
  // finished and the result (and `SetError`) is set.
  virtual bool TryComplete() = 0;
  // Records the result's error ("" for success); the subclass sets its result before.
  void SetError(std::string error) { m_Error = std::move(error); }

 private:
  friend struct AssetLoadPump;
  void Complete();

  std::int64_t m_DueFrame = 0;
  bool m_Ready = false;  // finished its work; completes in this poll
  bool m_Done = false;
  std::string m_Error;
  std::function<void(AssetLoadOperation&)> m_Completed;
};

}  // namespace fv::platform
