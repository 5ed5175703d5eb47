#include "engine/tasks/delay_to_invoke.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/misuse_errors.h"
#include "tests/engine/engine_fixture.h"
#include "platform/core/scene_manager.h"

namespace fv {
namespace {

using platform::Time;

class DelayToInvokeTest : public test::EngineFixture {
 protected:
  // Frames after now at which `calls` were recorded.
  std::vector<int> Relative(const std::vector<int>& frames) const {
    std::vector<int> out;
    for (int f : frames) out.push_back(f - m_Start);
    return out;
  }
  void MarkStart() { m_Start = Frame(); }
  int m_Start = 0;
};

// A delay resumes on the first frame at or after its time; 0 (or less) on the next frame,
// never at once. Frames are a quarter second.
TEST_F(DelayToInvokeTest, StartWaitDelays) {
  struct Row {
    float delay;
    int frame;
  };
  const Row rows[] = {{0.0f, 1}, {-1.0f, 1}, {0.1f, 1}, {0.25f, 1}, {0.3f, 2}, {1.0f, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.delay);
    std::vector<int> calls;
    MarkStart();
    DelayToInvoke::Instance()->StartWait([&] { calls.push_back(Frame()); }, row.delay);
    EXPECT_TRUE(calls.empty());
    Step(6);
    EXPECT_EQ(Relative(calls), std::vector<int>{row.frame});
  }
}

// The wait-until call tests from the next frame on; with no condition nothing is called.
TEST_F(DelayToInvokeTest, StartWaitUntill) {
  std::vector<int> calls;
  MarkStart();
  DelayToInvoke::Instance()->StartWaitUntill([&] { calls.push_back(Frame()); }, [] { return true; });
  EXPECT_TRUE(calls.empty());
  Step();
  EXPECT_EQ(Relative(calls), std::vector<int>{1});

  calls.clear();
  bool ready = false;
  MarkStart();
  DelayToInvoke::Instance()->StartWaitUntill([&] { calls.push_back(Frame()); }, [&] { return ready; });
  Step(3);
  ready = true;
  Step(3);
  EXPECT_EQ(Relative(calls), std::vector<int>{4});

  int never = 0;
  DelayToInvoke::Instance()->StartWaitUntill([&] { ++never; }, nullptr);
  // A holding condition without an action is fine too.
  DelayToInvoke::Instance()->StartWaitUntill(nullptr, [] { return true; });
  Step(3);
  EXPECT_EQ(never, 0);
}

// `StartUpdate` calls `update` the least number of times whose nominal intervals reach the
// duration, then `finished` in the frame of the last update; an interval not shorter than
// the duration calls both at once.
TEST_F(DelayToInvokeTest, StartUpdateCounts) {
  struct Row {
    const char* name;
    float interval, duration;
    bool withUpdate;
    std::vector<int> updates;  // frames after the call
    int finished;              // frame after the call; 0 means inside the call
  };
  const Row rows[] = {
      {"0.5 over 2", 0.5f, 2.0f, true, {2, 4, 6, 8}, 8},
      {"0.25 over 1", 0.25f, 1.0f, true, {1, 2, 3, 4}, 4},
      {"0.5 over 1.25 (rounds up)", 0.5f, 1.25f, true, {2, 4, 6}, 6},
      {"1 over 1 (at once)", 1.0f, 1.0f, true, {0}, 0},
      {"2 over 1 (at once)", 2.0f, 1.0f, true, {0}, 0},
      {"no update, 0.1 over 3", 0.1f, 3.0f, false, {}, 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<int> updates;
    int finished = -1;
    MarkStart();
    DelayToInvoke::Action update;
    if (row.withUpdate) update = [&] { updates.push_back(Frame()); };
    DelayToInvoke::Instance()->StartUpdate(update, [&] { finished = Frame() - m_Start; }, row.interval,
                                           row.duration);
    Step(14);
    EXPECT_EQ(Relative(updates), row.updates);
    EXPECT_EQ(finished, row.finished);
  }
}

// A repeat routine goes on across a scene change: the invoker is kept across scenes.
TEST_F(DelayToInvokeTest, SceneChangeDoesNotStopRepeat) {
  platform::SceneManager::RegisterScene("Town", [](platform::Scene&) {});
  int updates = 0;
  bool finished = false;
  DelayToInvoke::Instance()->StartUpdate([&] { ++updates; }, [&] { finished = true; }, 0.25f, 2.0f);
  Step(2);
  auto load = platform::SceneManager::LoadSceneAsync("Town");
  ASSERT_TRUE(load);
  Step(10);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(updates, 8);
  EXPECT_TRUE(finished);
  platform::SceneManager::UnregisterScene("Town");
}

// The invoker lives on a hidden object "DelayInvoker"; destroying it stops its routines,
// and the next use makes a new one.
TEST_F(DelayToInvokeTest, HostDestroyedMidRoutine) {
  DelayToInvoke* first = DelayToInvoke::Instance();
  EXPECT_EQ(DelayToInvoke::Instance(), first);
  EXPECT_EQ(first->sceneObject().name(), "DelayInvoker");
  EXPECT_EQ(first->sceneObject().hideFlags(), platform::HideFlags::HideAndDontSave);
  int calls = 0;
  first->StartWait([&] { ++calls; }, 1.0f);
  first->StartUpdate([&] { ++calls; }, [&] { ++calls; }, 0.25f, 2.0f);
  Step(1);
  const int before = calls;
  platform::Object::DestroyImmediate(&first->sceneObject());
  Step(10);
  EXPECT_EQ(calls, before);
  DelayToInvoke* second = DelayToInvoke::Instance();
  ASSERT_NE(second, nullptr);
  second->StartWait([&] { calls += 100; }, 0.0f);
  Step();
  EXPECT_EQ(calls, before + 100);
}

// The routine makers need an action, wait as asked and run on whatever component starts
// them, stopping with it.
TEST_F(DelayToInvokeTest, RoutinesRunWhereStarted) {
  EXPECT_THROW((void)DelayToInvoke::DelayToInvokeDo(nullptr, 1.0f), ArgumentNullException);
  EXPECT_THROW((void)DelayToInvoke::InvokeNextFrame(nullptr), ArgumentNullException);
  std::vector<int> calls;
  MarkStart();
  host->StartCoroutine(DelayToInvoke::InvokeNextFrame([&] { calls.push_back(Frame()); }));
  host->StartCoroutine(DelayToInvoke::DelayToInvokeDo([&] { calls.push_back(Frame()); }, 0.5f));
  EXPECT_TRUE(calls.empty());
  Step(4);
  EXPECT_EQ(Relative(calls), (std::vector<int>{1, 2}));

  platform::SceneObject* other = platform::SceneObject::Create("Other");
  auto* behaviour = other->AddComponent<test::HostBehaviour>();
  int stopped = 0;
  behaviour->StartCoroutine(DelayToInvoke::DelayToInvokeDo([&] { ++stopped; }, 0.5f));
  other->SetActive(false);
  Step(4);
  EXPECT_EQ(stopped, 0);
}

}  // namespace
}  // namespace fv
