/*
 * Queues load requests and completes them frame by frame. Start puts a request in the one shared
 * pump, which counts frames in BeginFrame and, in AsyncOperations, polls the requests that are
 * due. Those that finish leave the queue first and then run their callbacks.
 */
#include "platform/assets/asset_load_operation.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"

namespace fv::platform {

struct AssetLoadPump {
  std::int64_t frame = 0;
  int completionFrames = 1;
  bool hooked = false;
  std::vector<std::shared_ptr<AssetLoadOperation>> pending;

  static AssetLoadPump& Get() {
    static AssetLoadPump pump;
    return pump;
  }

  // The hooks go in with the first request, and the flag keeps later requests from adding them
  // again, which would advance `frame` twice per frame.
  void EnsureHooked() {
    if (hooked) return;
    hooked = true;
    FrameHooks::Add(FramePhase::BeginFrame, [] { ++Get().frame; });
    FrameHooks::Add(FramePhase::AsyncOperations, [] { Get().Poll(); });
  }

  void Poll() {
    if (pending.empty()) return;
    // A snapshot: finishing work or a completion callback may start new requests, which
    // wait for a later frame.
    std::vector<std::shared_ptr<AssetLoadOperation>> snapshot = pending;
    std::vector<std::shared_ptr<AssetLoadOperation>> due;
    for (const auto& op : snapshot) {
      if (op->m_DueFrame <= frame && op->TryComplete()) {
        op->m_Ready = true;
        due.push_back(op);
      }
    }
    // Finished requests leave the queue before any callback runs, and `due` keeps them alive until
    // theirs returns.
    std::erase_if(pending, [](const std::shared_ptr<AssetLoadOperation>& op) { return op->m_Ready; });
    for (const auto& op : due) op->Complete();
  }
};

AssetLoadOperation::AssetLoadOperation() = default;
AssetLoadOperation::~AssetLoadOperation() = default;

void AssetLoadOperation::Start() {
  AssetLoadPump& pump = AssetLoadPump::Get();
  pump.EnsureHooked();
  // With 1 completion frame, a request made in frame 10 is due in frame 11.
  m_DueFrame = pump.frame + pump.completionFrames;
  pump.pending.push_back(shared_from_this());
}

void AssetLoadOperation::Complete() {
  m_Done = true;
  if (!m_Completed) return;
  // The callback runs from a local, so one that calls OnCompleted again does not replace the
  // function object it is running in.
  auto callback = std::move(m_Completed);
  m_Completed = nullptr;
  try {
    callback(*this);
  } catch (const std::exception& e) {
    Console::Exception(std::string("asset load completion: ") + e.what());
  }
}

void AssetLoadOperation::OnCompleted(std::function<void(AssetLoadOperation&)> callback) {
  if (m_Done) {
    m_Completed = std::move(callback);
    Complete();
    return;
  }
  m_Completed = std::move(callback);
}

int AssetLoadOperation::CompletionFrames() { return AssetLoadPump::Get().completionFrames; }

void AssetLoadOperation::SetCompletionFrames(int frames) {
  AssetLoadPump::Get().completionFrames = std::max(1, frames);
}

}  // namespace fv::platform
