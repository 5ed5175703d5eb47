// Engine work and the virtual clock: work a frame starts never runs inside that frame, the
// next frame begins only when it is over, a hung job holds one frame up to the limit (one
// warning), and the real clock holds nothing.
#include "platform/core/engine_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::platform {
namespace {

constexpr std::string_view kHoldWarning = "Runtime: engine work still running";

// Marks the frame's phases, so jobs can tell whether a frame is running.
class FrameSpan {
 public:
  FrameSpan() {
    m_Begin = FrameHooks::Add(FramePhase::BeginFrame, [this] { inFrame.store(true); });
    m_End = FrameHooks::Add(FramePhase::EndOfFrame, [this] { inFrame.store(false); });
  }
  ~FrameSpan() {
    FrameHooks::Remove(m_Begin);
    FrameHooks::Remove(m_End);
  }
  std::atomic<bool> inFrame{false};

 private:
  int m_Begin = 0;
  int m_End = 0;
};

// Each frame: the result of the job the previous frame posted must be there; then a new job
// whose work is a little different each time.
class Poster : public Component {
 public:
  std::atomic<bool>* inFrame = nullptr;
  std::atomic<int> ranInsideAFrame{0};
  int missing = 0;
  int seen = 0;

 protected:
  void Update() override {
    if (m_Pending.valid()) {
      if (m_Pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        seen += m_Pending.get();
      } else {
        ++missing;
      }
    }
    const int n = Time::frameCount();
    m_Pending = EngineWork::Submit("test job", [this, n] {
      if (inFrame->load()) ++ranInsideAFrame;
      long sum = 0;
      for (int i = 0; i < 1000 * (n % 7 + 1); ++i) sum += i % 3;
      return sum >= 0 ? 1 : 0;
    });
  }

 private:
  std::future<int> m_Pending;
};

TEST(EngineWorkTest, AFramesJobRunsAfterItAndIsOverBeforeTheNextBegins) {
  ConsoleCapture console;
  Runtime runtime;
  FrameSpan span;
  auto* poster = SceneObject::Create("poster")->AddComponent<Poster>();
  poster->inFrame = &span.inFrame;
  runtime.Run(60);
  poster->set_enabled(false);
  runtime.Step();  // waits for the last job before it begins
  EXPECT_EQ(poster->ranInsideAFrame.load(), 0);
  EXPECT_EQ(poster->missing, 0) << "every result is seen in the frame after the one that asked";
  EXPECT_EQ(poster->seen, 59);
  EXPECT_FALSE(console.Contains(kHoldWarning));
}

// A job's own follow-up work (posted from the pool) is waited for as well.
TEST(EngineWorkTest, WorkThatAJobStartsIsWaitedForToo) {
  Runtime runtime;
  std::atomic<int> stage{0};
  EngineWork::Post("first", [&stage] {
    stage.store(1);
    EngineWork::Post("second", [&stage] { stage.store(2); });
  });
  runtime.Step();
  EXPECT_EQ(stage.load(), 2);
}

// A job that does not end holds one frame for the limit, writes one warning naming it, and
// holds no later frame.
TEST(EngineWorkTest, AHungJobHoldsOneFrameAndIsNamedOnce) {
  ConsoleCapture console;
  Runtime runtime(RuntimeOptions{.holdLimitSeconds = 0.05});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  EngineWork::Post("the hung job", [released] { released.wait(); });
  runtime.Step();
  runtime.Step();
  runtime.Step();
  const auto warnings = console.Lines();
  int count = 0;
  for (const auto& line : warnings) {
    if (line.message.find(kHoldWarning) == std::string::npos) continue;
    ++count;
    EXPECT_EQ(line.type, LogType::Warning);
    EXPECT_NE(line.message.find("the hung job"), std::string::npos) << line.message;
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(EngineWork::holdingCount(), 0) << "let go: it holds no frame any more";
  release.set_value();
}

// Under the real clock a frame waits for nothing: a job that has not ended is no reason.
TEST(EngineWorkTest, TheRealClockHoldsNothing) {
  ConsoleCapture console;
  Runtime runtime(RuntimeOptions{.realTime = true, .targetFrameRate = 0});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> done{false};
  EngineWork::Post("blocked", [released, &done] {
    released.wait();
    done.store(true);
  });
  runtime.Step();
  runtime.Step();
  EXPECT_FALSE(done.load());
  EXPECT_FALSE(console.Contains(kHoldWarning));
  release.set_value();
  while (EngineWork::holdingCount() > 0) std::this_thread::yield();
  EXPECT_TRUE(done.load());
}

}  // namespace
}  // namespace fv::platform
