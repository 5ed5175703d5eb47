// The timer service: which frame calls which timer with what value, and what callbacks may
// do to the timers while a pass runs.

#include "app/timers/scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using platform::Time;

struct Call {
  int frame;
  float value;
  bool operator==(const Call& o) const { return frame == o.frame && std::abs(value - o.value) < 1e-5f; }
};
void PrintTo(const Call& c, std::ostream* os) { *os << "{frame " << c.frame << ", " << c.value << "}"; }

class SchedulerTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    scheduler = root->AddComponent<Scheduler>();
  }
  // Runs frames of the given unscaled lengths; frame numbers count from 1 for the first.
  void Frames(const std::vector<double>& lengths) {
    for (double s : lengths) {
      ++frame;
      StepSeconds(s);
    }
  }
  Scheduler::ACTION_FLOAT Recorder(std::vector<Call>& calls) {
    return [this, &calls](float v) { calls.push_back({frame, v}); };
  }

  Scheduler* scheduler = nullptr;
  int frame = 0;
};

struct TimerRow {
  const char* name;
  enum Kind { Timeout, Repeat } kind;
  float a;  // delay (timeout) or start delay (repeat)
  float b;  // interval (repeat)
  bool unscale;
  float timeScale;
  std::vector<double> frames;
  std::vector<Call> expected;
};

// One-shot timers in scaled and unscaled time, repeating timers, excess time kept, at most
// one call per frame.
TEST_F(SchedulerTest, CallsEachDueTimerOncePerFrameWithTheAccumulatedTime) {
  const std::vector<TimerRow> rows = {
      {"timeout 0 fires in the next pass with that frame's time", TimerRow::Timeout, 0, 0, false, 1, {0.25, 0.25},
       {{1, 0.25f}}},
      {"unscaled timeout fires after one real second at time scale 0", TimerRow::Timeout, 1, 0, true, 0,
       {0.25, 0.25, 0.25, 0.25, 0.25}, {{4, 1.0f}}},
      {"scaled timeout never fires at time scale 0", TimerRow::Timeout, 1, 0, false, 0,
       {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}, {}},
      {"one-shot of 1 s over 0.4 s frames fires in the third frame with 1.2", TimerRow::Timeout, 1, 0, false, 1,
       {0.4, 0.4, 0.4, 0.4}, {{3, 1.2f}}},
      {"half time scale halves what a scaled timeout counts", TimerRow::Timeout, 0.25f, 0, false, 0.5f,
       {0.25, 0.25, 0.25}, {{2, 0.25f}}},
      {"repeat 0/1 passes 0 first, then about once a second with at least 1", TimerRow::Repeat, 0, 1, false, 1,
       {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}, {{1, 0}, {5, 1.0f}, {9, 1.0f}}},
      {"repeat 2/0 passes 0 after 2 s, then every frame a growing total", TimerRow::Repeat, 2, 0, false, 1,
       {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, {{4, 0}, {5, 0.5f}, {6, 1.0f}, {7, 1.5f}}},
      {"the first call drops the rest of its frame's time", TimerRow::Repeat, 0.5f, 1, false, 1,
       {0.75, 0.75, 0.5}, {{1, 0}, {3, 1.25f}}},
  };
  Time::set_maximumDeltaTime(10.0f);  // frames here are never cut short
  for (const TimerRow& row : rows) {
    SCOPED_TRACE(row.name);
    scheduler->Clear();
    Time::set_timeScale(row.timeScale);
    frame = 0;
    std::vector<Call> calls;
    if (row.kind == TimerRow::Timeout) {
      scheduler->AddTimeout(Recorder(calls), row.a, row.unscale);
    } else {
      scheduler->AddRepeat(Recorder(calls), row.a, row.b);
    }
    Frames(row.frames);
    EXPECT_EQ(calls, row.expected);
  }
}

// A long frame: the repeating timer is called once with everything accumulated, keeps the
// excess and catches up one call per frame.
TEST_F(SchedulerTest, KeepsTheExcessAndCatchesUpOneCallPerFrame) {
  Time::set_maximumDeltaTime(10.0f);
  std::vector<Call> calls;
  scheduler->AddRepeat(Recorder(calls), 0, 1);
  Frames({0.25, 3.5, 0.25, 0.25, 0.25, 0.25});
  EXPECT_EQ(calls, (std::vector<Call>{{1, 0}, {2, 3.5f}, {3, 2.75f}, {4, 2.0f}, {5, 1.25f}}));
}

TEST_F(SchedulerTest, IdsAreConsecutiveSharedAndNeverReused) {
  const int a = scheduler->AddTimeout([](float) {}, 0, false);
  const int b = scheduler->AddRepeat([](float) {}, 0, 1);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(scheduler->NewId(), b + 1);
  Frames({0.25});  // the timeout ran and is gone
  scheduler->CancelTimeout(a);  // already removed: nothing happens
  scheduler->CancelTimeout(999);
  EXPECT_EQ(scheduler->AddTimeout([](float) {}, 0, false), b + 2);
  EXPECT_EQ(scheduler->Count(), 2u);
}

TEST_F(SchedulerTest, CancelledTimersAreNeverCalledAgain) {
  std::vector<Call> kept, cancelledLater, cancelledSelf;
  int selfId = 0;
  scheduler->AddRepeat(Recorder(kept), 0, 0.25f);
  const int later = scheduler->AddRepeat(Recorder(cancelledLater), 0, 0.25f);
  selfId = scheduler->AddRepeat(
      [&](float v) {
        cancelledSelf.push_back({frame, v});
        scheduler->CancelTimeout(selfId);
      },
      0, 0.25f);
  Frames({0.25});
  scheduler->CancelTimeout(later);
  Frames({0.25, 0.25});
  EXPECT_EQ(kept.size(), 3u);
  EXPECT_EQ(cancelledLater, (std::vector<Call>{{1, 0}}));
  EXPECT_EQ(cancelledSelf, (std::vector<Call>{{1, 0}}));
}

// A callback may cancel a timer the pass has not reached yet: it is not called.
TEST_F(SchedulerTest, CancelFromACallbackStopsATimerLaterInTheSamePass) {
  std::vector<Call> second;
  int secondId = 0;
  scheduler->AddTimeout([&](float) { scheduler->CancelTimeout(secondId); }, 0, false);
  secondId = scheduler->AddTimeout(Recorder(second), 0, false);
  Frames({0.25, 0.25});
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(scheduler->Count(), 0u);
}

// Clear inside a callback: the timers that existed are never called; a timer added after
// the clear by the same callback survives and runs.
TEST_F(SchedulerTest, ClearInsideACallbackKeepsThePassIntactAndLaterTimers) {
  std::vector<Call> before, after, addedAfterClear;
  scheduler->AddRepeat(Recorder(before), 0, 0.25f);
  scheduler->AddTimeout(
      [&](float) {
        scheduler->Clear();
        scheduler->AddTimeout(Recorder(addedAfterClear), 0, false);
      },
      0.5f, false);
  scheduler->AddRepeat(Recorder(after), 0, 0.25f);
  Frames({0.25, 0.25, 0.25, 0.25});
  EXPECT_EQ(before, (std::vector<Call>{{1, 0}, {2, 0.25f}}));
  EXPECT_EQ(after, (std::vector<Call>{{1, 0}}));  // cleared before its visit in frame 2
  EXPECT_EQ(addedAfterClear, (std::vector<Call>{{2, 0.25f}}));
  EXPECT_EQ(scheduler->Count(), 0u);
}

TEST_F(SchedulerTest, AFailingCallbackCancelsOnlyItsOwnTimer) {
  int failures = 0;
  std::vector<Call> other;
  scheduler->AddRepeat(
      [&](float) {
        ++failures;
        throw std::runtime_error("boom");
      },
      0, 0.25f);
  scheduler->AddRepeat(Recorder(other), 0, 0.25f);
  Frames({0.25, 0.25, 0.25});
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(other.size(), 3u);
  EXPECT_EQ(scheduler->Count(), 1u);
  EXPECT_TRUE(console.Messages().empty()) << "the scheduler writes nothing of its own";
}

// A timer added during a pass is visited in that pass, unless the walk was on the last
// timer when it was added.
TEST_F(SchedulerTest, TimersAddedDuringAPassJoinItUnlessAddedFromTheLastTimer) {
  std::vector<Call> fromFirst, fromLast;
  // Added while the walk is on the first of two timers: visited in the same pass.
  scheduler->AddTimeout([&](float) { scheduler->AddTimeout(Recorder(fromFirst), 0, false); }, 0, false);
  scheduler->AddTimeout([](float) {}, 0, false);
  Frames({0.25});
  EXPECT_EQ(fromFirst, (std::vector<Call>{{1, 0.25f}}));

  // Added while the walk is on the last timer: first visited in the next frame.
  scheduler->AddTimeout([](float) {}, 0, false);
  scheduler->AddTimeout([&](float) { scheduler->AddTimeout(Recorder(fromLast), 0, false); }, 0, false);
  Frames({0.25, 0.25});
  EXPECT_EQ(fromLast, (std::vector<Call>{{3, 0.25f}}));
}

// Cancelling from a callback reaches timers the walk already moved down past removed ones
// and timers still ahead of it.
TEST_F(SchedulerTest, CancelFromACallbackReachesTimersBehindAndAheadOfTheWalk) {
  std::vector<Call> behind, ahead, oneShot;
  int behindId = 0;
  int aheadId = 0;
  scheduler->AddTimeout([](float) {}, 0, false);  // fires and leaves a gap before the rest
  behindId = scheduler->AddRepeat(Recorder(behind), 0, 0.25f);
  scheduler->AddTimeout(
      [&](float) {
        scheduler->CancelTimeout(behindId);
        scheduler->CancelTimeout(aheadId);
      },
      0, false);
  scheduler->AddTimeout(Recorder(oneShot), 0, false);
  aheadId = scheduler->AddRepeat(Recorder(ahead), 0, 0.25f);
  Frames({0.25, 0.25, 0.25});
  EXPECT_EQ(behind, (std::vector<Call>{{1, 0}}));
  EXPECT_TRUE(ahead.empty());
  EXPECT_EQ(oneShot, (std::vector<Call>{{1, 0.25f}}));
  EXPECT_EQ(scheduler->Count(), 0u);
}

// A callback that adds many timers (more than one block of callables) goes on using its own
// captures; a delegate shared with a copy the caller keeps stays one callable with one state.
TEST_F(SchedulerTest, RunningCallbacksStayInPlaceAndSharedDelegatesShareTheirState) {
  std::vector<Call> added;
  std::vector<int> seen;
  const std::string tag = "kept across the additions";
  std::string after;
  scheduler->AddTimeout(
      [&, tag](float) {
        for (int i = 0; i < 600; ++i) scheduler->AddTimeout(Recorder(added), 0.5f, false);
        after = tag;
      },
      0, false);
  Scheduler::ACTION_FLOAT shared = [n = 0, &seen](float) mutable { seen.push_back(++n); };
  shared(0.0f);
  scheduler->AddTimeout(shared, 0, false);
  Frames({0.25, 0.25});
  EXPECT_EQ(after, tag);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(added.size(), 600u);
  EXPECT_EQ(scheduler->Count(), 0u);
}

// Removing a timer destroys its callable; a destructor that adds a timer (or cancels one)
// works on a consistent list, from a pass or from Clear.
TEST_F(SchedulerTest, ACallablesDestructorMayUseTheScheduler) {
  struct OnDestroy {
    std::function<void()> run;
    ~OnDestroy() { run(); }
  };
  std::vector<Call> fromPass, fromClear;
  auto inPass = std::make_shared<OnDestroy>();
  inPass->run = [&] { scheduler->AddTimeout(Recorder(fromPass), 0, false); };
  scheduler->AddTimeout([keep = std::move(inPass)](float) {}, 0, false);
  scheduler->AddRepeat([](float) {}, 0, 1);  // not last: the addition joins the pass
  Frames({0.25});
  EXPECT_EQ(fromPass, (std::vector<Call>{{1, 0.25f}}));

  auto inClear = std::make_shared<OnDestroy>();
  inClear->run = [&] { scheduler->AddTimeout(Recorder(fromClear), 0, false); };
  scheduler->AddRepeat([keep = std::move(inClear)](float) {}, 0, 1);
  scheduler->Clear();
  EXPECT_EQ(scheduler->Count(), 1u) << "the timer the destructor added";
  Frames({0.25});
  EXPECT_EQ(fromClear, (std::vector<Call>{{2, 0.25f}}));
}

// Passes where many timers go at once: one-shots that ran, failures and cancellations from
// callbacks, some while the list has gaps and is moved by additions. Calls keep list order
// and each timer's own time; cancelled timers are never called; the count ends right.
TEST_F(SchedulerTest, PassesWithManyDropsKeepOrderTimesAndCancellations) {
  enum Act { None, CancelSelf, CancelOthers, AddMany, AddOne, Throw };
  struct TimerDef {
    const char* name;
    bool repeat;
    float delay;  // a one-shot's delay; a repeating timer starts at once with this interval
    bool unscale;
    Act act = None;
    std::vector<const char*> targets = {};  // CancelOthers
  };
  struct Row {
    const char* name;
    float timeScale;
    std::vector<TimerDef> timers;
    int frames;
    std::vector<std::string> expected;  // "frame:name"
    std::size_t countAfter;
  };
  const std::vector<Row> rows = {
      {"one-shots between repeats, scaled and unscaled, go in one pass",
       0.5f,
       {{"a", false, 0, false},
        {"b", true, 0.25f, false},
        {"c", false, 0, false},
        {"d", false, 0, true},
        {"e", true, 0.25f, false},
        {"f", false, 0.5f, true}},
       3,
       {"1:a", "1:b", "1:c", "1:d", "1:e", "2:f", "3:b", "3:e"},
       2},
      {"cancel behind and ahead after a gap, the list moved by additions",
       1,
       {{"a", false, 0, false},
        {"b", true, 0.25f, false},
        {"c", false, 0, false, AddMany, {"b", "e"}},
        {"d", true, 0.25f, false},
        {"e", true, 0.25f, false}},
       2,
       {"1:a", "1:b", "1:c", "1:d", "2:d"},
       301},
      {"failing one-shot and repeat among drops",
       1,
       {{"a", false, 0, false, Throw}, {"b", true, 0.25f, false, Throw}, {"c", false, 0, false},
        {"d", true, 0.25f, false}},
       2,
       {"1:a", "1:b", "1:c", "1:d", "2:d"},
       1},
      {"a repeat cancels itself behind a gap",
       1,
       {{"a", false, 0, false}, {"b", true, 0.25f, false, CancelSelf}, {"c", false, 0.5f, false}},
       3,
       {"1:a", "1:b", "2:c"},
       0},
      {"cancel the next timer, then the last one adds a timer for the next frame",
       1,
       {{"a", true, 0.25f, false, CancelOthers, {"b"}}, {"b", false, 0, false}, {"c", false, 0, false, AddOne}},
       2,
       {"1:a", "1:c", "2:a", "2:x"},
       1},
  };
  Time::set_maximumDeltaTime(10.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scheduler->Clear();
    Time::set_timeScale(row.timeScale);
    frame = 0;
    std::vector<std::string> log;
    std::map<std::string, int> ids;
    const auto logAs = [&](const std::string& name) { log.push_back(std::to_string(frame) + ":" + name); };
    for (const TimerDef& def : row.timers) {
      auto run = [&, def](float) {
        logAs(def.name);
        switch (def.act) {
          case None:
            break;
          case CancelSelf:
            scheduler->CancelTimeout(ids[def.name]);
            break;
          case AddMany:
            for (int i = 0; i < 300; ++i) scheduler->AddTimeout([](float) {}, 10, false);
            [[fallthrough]];
          case CancelOthers:
            for (const char* t : def.targets) scheduler->CancelTimeout(ids[t]);
            break;
          case AddOne:
            scheduler->AddTimeout([&](float) { logAs("x"); }, 0, false);
            break;
          case Throw:
            throw std::runtime_error("boom");
        }
      };
      ids[def.name] = def.repeat ? scheduler->AddRepeat(run, 0, def.delay)
                                   : scheduler->AddTimeout(run, def.delay, def.unscale);
    }
    for (int i = 0; i < row.frames; ++i) Frames({0.25});
    EXPECT_EQ(log, row.expected);
    EXPECT_EQ(scheduler->Count(), row.countAfter);
  }
}

TEST_F(SchedulerTest, ScheduleExecuteSwallowsAFailureAndMarksItCancelled) {
  Scheduler::Schedule s(7, [](float) { throw std::logic_error("x"); }, 1, 0, false, false);
  s.Execute(0.5f);
  EXPECT_TRUE(s.canceled);
  EXPECT_TRUE(s.startDelayPassed);
  float got = 0;
  Scheduler::Schedule ok(8, [&](float v) { got = v; }, 1, 2, true, false);
  EXPECT_FALSE(ok.startDelayPassed);
  ok.Execute(0.75f);
  EXPECT_FALSE(ok.canceled);
  EXPECT_EQ(got, 0.75f);
}

}  // namespace
}  // namespace fv::test
