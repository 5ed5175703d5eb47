// The tween library's eases, timing rules, re-entrancy, targets, handles and bad input, on the
// virtual clock (frames of 0.25 s so every time is exact in binary).

#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace fv::platform {
namespace {

// Checks the tween core by stepping a Runtime in fixed frames and comparing the animated floats,
// the callback logs and the handle states with traced values. Plain float variables stand in for
// animated objects: a getter and a setter lambda reach them, so a test can change the value
// between steps and see when the tween reads it. The ease tests call EaseValue directly and need
// no runtime; the others use a fixture that owns one. Tests on targets use a second fixture, which
// ties such float tweens to a scene object that they do not otherwise touch.
constexpr double kFrame = 0.25;

// Frames and Value are public because the bad-input table calls Value through a TweenTest
// reference; a class derived from the fixture could not reach a protected member that way.
class TweenTest : public ::testing::Test {
 public:
  TweenTest() { Console::SetEcho(false); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(kFrame);
  }
  // A float tween of `x` to `end` over `duration`.
  Tweener Value(float end, float duration) {
    // Both lambdas go through this, so a value assigned to x after the call is what the tween
    // finds when it reads its start.
    return Tweens::To([this] { return x; }, [this](float v) { x = v; }, end, duration);
  }

 protected:
  ConsoleCapture console;
  Runtime runtime;
  float x = 0.0f;
};

// --- Eases ---------------------------------------------------------------------------------

float BounceOutRef(float t) {
  // n is d squared, so the first parabola reaches 1 exactly at t = 1/d. The other three are the
  // same curve shifted sideways and raised, each touching 1 at both ends of its range, which keeps
  // the pieces joined.
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  // For t = 0.5 this piece applies, as 0.5 lies between 0.364 and 0.727: t * d is 1.375, its
  // distance to 1.5 is 0.125, and 0.125 squared plus 0.75 gives 0.765625.
  if (t < 2 / d) return n * (t - 1.5f / d) * (t - 1.5f / d) + 0.75f;
  if (t < 2.5f / d) return n * (t - 2.25f / d) * (t - 2.25f / d) + 0.9375f;
  return n * (t - 2.625f / d) * (t - 2.625f / d) + 0.984375f;
}

// Compares the float implementation with double formulas written out independently here. The
// tolerance of 2e-5 covers float rounding, yet is tight enough to catch a missing special case at
// the ends, where the exponential eases would be off by about 0.0005.
TEST(TweenEase, EveryEaseMatchesPennersFormulaAtFivePoints) {
  const double pi = std::numbers::pi;
  // The overshoot of the back eases; the in-out form uses a larger one, about 2.595. InBack at 0.5
  // gives 0.25 * (2.70158 * 0.5 - 1.70158), about -0.088, so values below 0 are correct.
  const double s = 1.70158, s2 = 1.70158 * 1.525;
  auto elasticIn = [pi](double t, double p) {
    // The ends are returned directly: at t = 0 the formula with period 0.3 gives about -0.0005
    // rather than 0. The quarter-period shift puts the sine at -1 for t = 1, so the curve arrives
    // at 1.
    return t == 0 || t == 1 ? t : -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - p / 4) * 2 * pi / p);
  };
  struct Case {
    Ease ease;
    std::function<double(double)> f;
  };
  const std::vector<Case> cases = {
      {Ease::Linear, [](double t) { return t; }},
      {Ease::InSine, [pi](double t) { return 1 - std::cos(t * pi / 2); }},
      {Ease::OutSine, [pi](double t) { return std::sin(t * pi / 2); }},
      {Ease::InOutSine, [pi](double t) { return (1 - std::cos(pi * t)) / 2; }},
      {Ease::InQuad, [](double t) { return t * t; }},
      {Ease::OutQuad, [](double t) { return 1 - (1 - t) * (1 - t); }},
      {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
      {Ease::InCubic, [](double t) { return std::pow(t, 3); }},
      {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
      {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * std::pow(t, 3) : 1 - std::pow(-2 * t + 2, 3) / 2; }},
      {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
      {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
      {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
      {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
      {Ease::OutQuint, [](double t) { return 1 - std::pow(1 - t, 5); }},
      {Ease::InOutQuint, [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
      {Ease::InExpo, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
      {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
      {Ease::InOutExpo,
       [](double t) {
         // Without this, t = 0 would give 2^-10 / 2, about 0.0005, and t = 1 would fall short of 1
         // by the same amount.
         if (t == 0 || t == 1) return t;
         return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
       }},
      {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
      {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
      {Ease::InOutCirc,
       [](double t) {
         return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
       }},
      {Ease::InElastic, [&](double t) { return elasticIn(t, 0.3); }},
      {Ease::OutElastic, [&](double t) { return 1 - elasticIn(1 - t, 0.3); }},
      {Ease::InOutElastic,
       [&](double t) { return t < 0.5 ? elasticIn(2 * t, 0.45) / 2 : 1 - elasticIn(2 - 2 * t, 0.45) / 2; }},
      {Ease::InBack, [s](double t) { return t * t * ((s + 1) * t - s); }},
      {Ease::OutBack, [s](double t) { return 1 + (s + 1) * std::pow(t - 1, 3) + s * std::pow(t - 1, 2); }},
      {Ease::InOutBack,
       [s2](double t) {
         // Each half is the one-sided curve at double speed and half height. At t = 0.25 the first
         // branch gives about -0.1, the dip before the rise.
         return t < 0.5 ? (std::pow(2 * t, 2) * ((s2 + 1) * 2 * t - s2)) / 2
                        : (std::pow(2 * t - 2, 2) * ((s2 + 1) * (t * 2 - 2) + s2) + 2) / 2;
       }},
      {Ease::InBounce, [](double t) { return 1 - BounceOutRef(static_cast<float>(1 - t)); }},
      {Ease::OutBounce, [](double t) { return BounceOutRef(static_cast<float>(t)); }},
      {Ease::InOutBounce,
       [](double t) {
         // Mirrors the bounce for the first half. At t = 0.25 it takes the bounce at 0.5,
         // 0.765625, and returns (1 - 0.765625) / 2 = 0.1171875.
         return t < 0.5 ? (1 - BounceOutRef(static_cast<float>(1 - 2 * t))) / 2
                        : (1 + BounceOutRef(static_cast<float>(2 * t - 1))) / 2;
       }},
  };
  ASSERT_EQ(cases.size(), 31u);  // every numbered ease from linear to in-out bounce
  for (const Case& c : cases) {
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      SCOPED_TRACE("ease " + std::to_string(static_cast<int>(c.ease)) + " at " + std::to_string(t));
      EXPECT_NEAR(EaseValue(c.ease, static_cast<float>(t)), c.f(t), 2e-5);
    }
  }
  // Unset is the default ease (out-quad), and the scripts' numbers follow the list.
  EXPECT_FLOAT_EQ(EaseValue(Ease::Unset, 0.5f), 0.75f);
  // An ease inserted or removed in the middle of the enum shifts the numbers after it, so one
  // value near the front and two near the back are pinned.
  EXPECT_EQ(static_cast<int>(Ease::OutQuad), 6);
  EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
  EXPECT_EQ(static_cast<int>(Ease::InOutFlash), 35);
}

// For the flash eases the third argument is the number of flashes and the fourth the decay. With
// three flashes each takes a third of the time, so the first is at its middle at 1/6.
TEST(TweenEase, FlashesEndAtTheEndsAndTouchFullAtEachFlash) {
  for (Ease e : {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(EaseValue(e, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f, 3.0f), 1.0f);
  }
  // Three flashes without decay: full at the middle of each, back on the line between them.
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f / 6.0f, 3.0f), 1.0f, 1e-5);
  // Between flashes the curve falls back to the straight line, so at a third of the time the value
  // is a third, not 0.
  EXPECT_NEAR(EaseValue(Ease::Flash, 1.0f / 3.0f, 3.0f), 1.0f / 3.0f, 1e-5);
  // Decay 1 shrinks the humps: the last flash no longer reaches full.
  EXPECT_LT(EaseValue(Ease::Flash, 5.0f / 6.0f, 3.0f, 1.0f), 0.99f);
  // Back's overshoot and elastic's period are honoured.
  EXPECT_NEAR(EaseValue(Ease::InBack, 0.5f, 3.0f), 0.25 * (4 * 0.5 - 3), 1e-6);
  EXPECT_NE(EaseValue(Ease::OutElastic, 0.25f, kEaseDefault, 0.6f), EaseValue(Ease::OutElastic, 0.25f));
}

TEST_F(TweenTest, ATweenEasesWithItsOwnEaseOvershootAndPeriod) {
  struct Case {
    Ease ease;
    float overshoot, period;
  };
  for (const Case& c : {Case{Ease::OutElastic, kEaseDefault, kEaseDefault}, Case{Ease::InBack, 3.0f, kEaseDefault},
                        Case{Ease::OutElastic, kEaseDefault, 0.6f}, Case{Ease::Unset, kEaseDefault, kEaseDefault}}) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    x = 0.0f;
    Value(1.0f, 1.0f).SetEase(c.ease, c.overshoot, c.period);
    Frames(1);
    EXPECT_FLOAT_EQ(x, EaseValue(c.ease, 0.25f, c.overshoot, c.period));
    // The tween has three quarters of its time left and would go on writing x during the next
    // case.
    Tweens::KillAll();
  }
}

// --- Timing --------------------------------------------------------------------------------

TEST_F(TweenTest, TheStartValueIsReadWhenTheDelayHasPassed) {
  // x changes twice after this line, to 4 and then to 6. Only the value present when the delay
  // ends may count as the start.
  Value(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  x = 4.0f;
  Frames(1);
  EXPECT_EQ(x, 4.0f);  // still in the delay: nothing written
  x = 6.0f;
  Frames(1);  // the delay passes exactly: the start is read now, with no time left over
  EXPECT_EQ(x, 6.0f);
  Frames(2);
  // Half of the way from 6 to 10. A start read at creation would give 5, and one read during the
  // delay 7.
  EXPECT_FLOAT_EQ(x, 8.0f);
  Frames(2);
  EXPECT_EQ(x, 10.0f);
}

TEST_F(TweenTest, ChangeStartValueReplacesTheValueRead) {
  x = 100.0f;
  // Half of the way from 2 to 10 is 6; had the 100 in x been used, the result would be 55.
  Value(10.0f, 1.0f).SetEase(Ease::Linear).ChangeStartValue(2.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(x, 6.0f);
}

// The kinds differ at the loop boundary, the fourth value, and after it. Restart shows 0 there
// because the new loop has already begun, and writes 10 only when the last loop ends. Yoyo runs
// back to its start, and Incremental adds the whole distance of 10 to its second loop.
TEST_F(TweenTest, EachLoopKindWritesItsOwnValues) {
  struct Case {
    LoopType type;
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {LoopType::Restart, {2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 10}},
      {LoopType::Yoyo, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0}},
      {LoopType::Incremental, {2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    x = 0.0f;
    int steps = 0, completes = 0;
    Tweener t = Value(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, c.type);
    t.OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    for (float expected : c.values) {
      Frames(1);
      EXPECT_FLOAT_EQ(x, expected);
    }
    // The last loop counts as a step too, so two loops give two step calls and then one
    // completion.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, ForeverLoopsNeverComplete) {
  int steps = 0, completes = 0;
  Tweener t = Value(10.0f, 1.0f).SetLoops(-1).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
  // Ten frames are 2.5 s: two whole loops have passed and the third is half done.
  Frames(10);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_TRUE(std::isinf(t.Duration()));
}

// The start callback sees x still at 0, so it runs before the first write, and the completion sees
// the final 1. The last frame runs update, step, complete and kill in that order, and the third
// frame adds nothing because the tween has ended.
TEST_F(TweenTest, CallbacksRunInOrderAndTheTweenEndsAfterTheLastLoop) {
  std::vector<std::string> log;
  Tweener t = Value(1.0f, 0.5f)
                  .OnStart([&] { log.push_back("start " + std::to_string(x)); })
                  .OnUpdate([&] { log.push_back("update"); })
                  .OnStepComplete([&] { log.push_back("step"); })
                  .OnComplete([&] { log.push_back("complete " + std::to_string(x)); })
                  .OnKill([&] { log.push_back("kill"); });
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"start 0.000000", "update", "update", "step", "complete 1.000000", "kill"}));
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(t.Duration(), 0.0f);  // a dead handle reads nothing
}

TEST_F(TweenTest, CompleteWritesTheEndCallsOnCompleteAndKills) {
  std::vector<std::string> log;
  Tweener t = Value(7.0f, 2.0f).SetDelay(1.0f).OnComplete([&] { log.push_back("complete"); }).OnKill([&] {
    log.push_back("kill");
  });
  // Called before any frame and inside the 1 s delay: completing skips the delay and does its work
  // at once, without waiting for a step.
  t.Complete();
  EXPECT_EQ(x, 7.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
  EXPECT_FALSE(t.IsActive());
  // Killing early runs OnKill only.
  log.clear();
  x = 0.0f;
  Tweener k = Value(3.0f, 2.0f).OnComplete([&] { log.push_back("complete"); }).OnKill([&] { log.push_back("kill"); });
  Frames(1);
  k.Kill();
  // A second kill goes through a dead handle and must not log another entry.
  k.Kill();
  Frames(10);
  EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
  EXPECT_LT(x, 3.0f);
}

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeedAtStart) {
  x = 2.0f;
  // With speed-based timing the second argument is units per second: from 2 to 12 are 10 units, at
  // 5 per second 2 s. The duration depends on the start value, so it is known only once that is
  // read.
  Tweener t = Value(12.0f, 5.0f).SetEase(Ease::Linear).SetSpeedBased();
  Frames(4);
  EXPECT_FLOAT_EQ(t.Duration(), 2.0f);
  // Four frames are one second, half of the computed 2 s, hence half of the way from 2 to 12.
  EXPECT_FLOAT_EQ(x, 7.0f);
}

// Two frames give 0.5 s of real time and 0.25 s of scaled time. The tween with SetUpdate(true)
// follows the real time; the one with its own scale of 2 multiplies the scaled time back to 0.5.
TEST_F(TweenTest, ScaledUnscaledAndPerTweenTime) {
  Time::set_timeScale(0.5f);
  float scaled = 0, unscaled = 0, fast = 0;
  Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  Tweener f = Tweens::To([&] { return fast; }, [&](float v) { fast = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  f.set_timeScale(2.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(scaled, 0.25f);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
  EXPECT_FLOAT_EQ(fast, 0.5f);
}

// Starts one tween from Update and one from LateUpdate, so a test can place the creation before or
// after the tween phase of a frame. A null pointer switches that half off, and the flags limit
// each half to a single tween however many frames run.
class MakesTweens : public Component {
 public:
  float* early = nullptr;
  float* late = nullptr;

 protected:
  void Update() override {
    if (early && !madeEarly) {
      madeEarly = true;
      // A local copy is captured, so the lambdas hold the float's address and not the component.
      float* v = early;
      Tweens::To([v] { return *v; }, [v](float f) { *v = f; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    }
  }
  void LateUpdate() override {
    if (late && !madeLate) {
      madeLate = true;
      float* v = late;
      Tweens::To([v] { return *v; }, [v](float f) { *v = f; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    }
  }

 private:
  bool madeEarly = false, madeLate = false;
};

TEST_F(TweenTest, ATweenMadeBeforeItsPhaseStepsThatFrameOneMadeDuringOrAfterItNextFrame) {
  float early = 0, late = 0, inCallback = 0, before = 0;
  MakesTweens* m = SceneObject::Create("maker")->AddComponent<MakesTweens>();
  m->early = &early;
  m->late = &late;
  Tweens::To([&] { return before; }, [&](float v) { before = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  // OnStart fires while the tweens are being stepped, so this creates a tween in the middle of the
  // phase that must not join the step in progress.
  Value(1.0f, 1.0f).OnStart([&] {
    Tweens::To([&] { return inCallback; }, [&](float v) { inCallback = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  });
  Frames(1);
  EXPECT_FLOAT_EQ(before, 0.25f);
  EXPECT_FLOAT_EQ(early, 0.25f);  // made in Update, before the tween phase
  EXPECT_EQ(late, 0.0f);          // made in LateUpdate
  EXPECT_EQ(inCallback, 0.0f);    // made during the phase
  Frames(1);
  EXPECT_FLOAT_EQ(late, 0.25f);
  // One frame behind those made earlier: both late tweens take their first 0.25 now, while the
  // early ones are at 0.5.
  EXPECT_FLOAT_EQ(inCallback, 0.25f);
}

// --- Re-entrancy ---------------------------------------------------------------------------

class TargetFixture : public TweenTest {
 protected:
  TargetFixture() : target(SceneObject::Create("target")) {}
  // The pointer is captured by value, so the tween writes to the float directly. The target only
  // marks it for calls by target and for the check that the object still exists.
  Tweener On(float* v, float end, float duration) {
    return Tweens::To([v] { return *v; }, [v](float f) { *v = f; }, end, duration).SetTarget(target);
  }
  SceneObject* target;
  float a = 0, b = 0, c = 0, d = 0;
};

// The callback of a finishing tween kills by target, starts a new tween and completes itself, all
// during a step. Each end callback may run once, kills follow creation order, and the tweens
// started on the way must survive.
TEST_F(TargetFixture, ACompleteCallbackKillsItsTargetsTweensStartsOneAndCompletesItself) {
  std::vector<std::string> log;
  Tweener started, fromKill;
  Tweener first = On(&a, 1.0f, 0.25f);
  Tweener other = On(&b, 1.0f, 10.0f).OnComplete([&] { log.push_back("b complete"); }).OnKill([&] {
    log.push_back("b kill");
    // Made on the target being killed while that kill is under way; the call still reports 2 and
    // leaves this one running.
    fromKill = On(&d, 1.0f, 1.0f);  // started by a kill that a by-target call made
  });
  first.OnComplete([&] {
    log.push_back("a complete");
    EXPECT_EQ(Tweens::Kill(target), 2);  // itself too: it has not ended yet
    started = On(&c, 1.0f, 1.0f);
    // The tween was killed two lines above, so this finds nothing to complete and must not log a
    // second completion.
    first.Complete();
  });
  first.OnKill([&] { log.push_back("a kill"); });
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a complete", "a kill", "b kill"}));
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(other.IsActive());
  EXPECT_TRUE(started.IsActive());
  EXPECT_TRUE(fromKill.IsActive());
  Frames(1);
  EXPECT_GT(c, 0.0f);
  EXPECT_GT(d, 0.0f);
}

TEST_F(TargetFixture, AKillByTargetInsideAnUpdateStopsEveryTweenOfItThisStep) {
  int aUpdates = 0, aCompletes = 0;
  Tweener ta = On(&a, 1.0f, 1.0f).SetEase(Ease::Linear);
  Tweener tb = On(&b, 1.0f, 1.0f).SetEase(Ease::Linear);
  ta.OnUpdate([&] {
    ++aUpdates;
    // Runs after the first tween has written 0.5 in the second frame and before the second tween
    // has had its turn. Neither may write again, although the step is still going through its
    // tweens.
    if (aUpdates == 2) Tweens::Kill(target);
  });
  ta.OnComplete([&] { ++aCompletes; });
  Frames(4);
  EXPECT_EQ(aUpdates, 2);
  EXPECT_EQ(aCompletes, 0);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.25f);  // made after `ta`: killed before its second step
  EXPECT_FALSE(tb.IsActive());
}

TEST_F(TargetFixture, ADestroyedTargetEndsItsTweenQuietlyAndAThrowingSetterWithOneLine) {
  int kills = 0;
  Transform* t = &target->transform();
  // The setter keeps a plain Transform pointer, which dangles once the target is destroyed. The
  // target therefore has to be checked before the getter or setter is called; OnKill still runs
  // once.
  Tweener move =
      Tweens::To([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, Vector3(5, 0, 0), 1.0f)
          .SetTarget(target)
          .OnKill([&] { ++kills; });
  Frames(1);
  Object::DestroyImmediate(target);
  Frames(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(kills, 1);
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
  EXPECT_TRUE(console.Messages(LogType::Exception).empty());

  int updates = 0;
  Tweener bad = Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f)
                    .OnUpdate([&] { ++updates; });
  Tweener good = Value(1.0f, 1.0f);
  Frames(2);
  EXPECT_FALSE(bad.IsActive());
  // The setter throws before the update callback is reached, so no update is counted. The tween
  // ends there, which is why two frames leave a single exception line.
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(console.Messages(LogType::Exception).size(), 1u);
  EXPECT_TRUE(good.IsActive());  // the frame went on
}

// --- Targets, ids, sequences, handles --------------------------------------------------------

TEST_F(TargetFixture, KillAndCompleteByTargetOrId) {
  On(&a, 1.0f, 1.0f);
  Value(1.0f, 1.0f).SetId(7);
  Value(1.0f, 1.0f).SetId("fade");
  // Here the object serves as an id and not as a target; a call by that pointer must find either
  // kind.
  Tweens::To([this] { return b; }, [this](float v) { b = v; }, 3.0f, 1.0f).SetId(target);
  EXPECT_EQ(Tweens::Kill(7), 1);
  EXPECT_EQ(Tweens::Kill("fade"), 1);
  EXPECT_EQ(Tweens::Complete(target), 2);  // as target and as id
  // No frame has run: completing by target writes the end values directly, even for tweens that
  // never started.
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 3.0f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Traces a sequence of 1.5 s: the first tween fills 0 to 0.5 s, a pause lasts until 1 s, and the
// second tween runs to 1.5 s. Once appended, a tween is reached through the sequence only.
TEST_F(TargetFixture, ASequencePlaysItsPartsInTurnAndOwnsThem) {
  SceneObject* other = SceneObject::Create("other");
  std::vector<std::string> log;
  Tweener first = On(&a, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("first"); });
  Tweener second = Tweens::To([this] { return b; }, [this](float v) { b = v; }, 2.0f, 0.5f).SetEase(Ease::Linear);
  Sequence s = Tweens::CreateSequence().Append(first).AppendInterval(0.5f).Append(second);
  s.SetTarget(other).OnComplete([&] { log.push_back("sequence"); });
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  EXPECT_EQ(Tweens::Kill(target), 0);  // `first` belongs to the sequence
  b = 1.0f;                            // read when the sequence reaches `second`
  Frames(2);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  Frames(3);
  // At 1.25 s the second tween is half way from 1 to 2. Had it read its start when appended, it
  // would be half way from 0 to 2, at 1.
  EXPECT_FLOAT_EQ(b, 1.5f);
  first.Kill();  // controls of an owned tween do nothing
  EXPECT_TRUE(first.IsActive());
  Frames(1);
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "sequence"}));
  // The sequence ends its parts along with itself, so the handle that ignored Kill a moment ago is
  // now dead.
  EXPECT_FALSE(first.IsActive());

  Sequence s2 = Tweens::CreateSequence().Append(On(&c, 1.0f, 1.0f));
  s2.SetTarget(other);
  // The sequence counts as one tween, and its inner part is not added to the result.
  EXPECT_EQ(Tweens::Kill(other), 1);
  EXPECT_FALSE(s2.IsActive());
}

TEST_F(TweenTest, AStaleHandleNeverDrivesTheTweenThatReusedItsStorage) {
  Tweener old = Value(1.0f, 0.25f).SetRecyclable();
  Frames(2);  // completed, and its storage went back to the pool
  ASSERT_FALSE(old.IsActive());
  float y = 0;
  Tweener fresh = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f).SetRecyclable();
  // Sharing the index makes the test meaningful: the calls below reach the same slot and can only
  // be turned away by the generation.
  EXPECT_EQ(fresh.handle().index, old.handle().index);  // the same slot, a new generation
  old.Kill();
  old.Complete();
  old.Pause();
  // If it took effect, the new tween would wait for 5 s and y would still be 0 after the next
  // frame.
  old.SetDelay(5.0f);
  EXPECT_TRUE(fresh.IsPlaying());
  Frames(1);
  EXPECT_GT(y, 0.0f);
  EXPECT_LT(y, 1.0f);
}

TEST_F(TweenTest, PauseAndPlayHoldTheTween) {
  Tweener t = Value(1.0f, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  t.Pause();
  Frames(2);
  // Time spent paused is not caught up: the two paused frames add nothing, and playing resumes
  // from 0.25.
  EXPECT_FLOAT_EQ(x, 0.25f);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Frames(1);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(t.ElapsedPercentage(), 0.5f);
  EXPECT_EQ(Tweens::PlayingCount(), 1);
}

TEST_F(TweenTest, RelativeAndAutoKillOff) {
  x = 3.0f;
  // Relative makes the 2 an offset from the start, so the end is 3 + 2. With auto-kill off the
  // finished tween stays active and needs an explicit Kill.
  Tweener t = Value(2.0f, 0.5f).SetRelative().SetAutoKill(false);
  Frames(3);
  EXPECT_EQ(x, 5.0f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(t.IsPlaying());
  t.Kill();
  EXPECT_FALSE(t.IsActive());
}

// No frame is stepped, so each tween made here stays alive. The first 500 just fit the reserved
// capacity; after the lower setting 600 more bring the total to 1100, and that growth may warn
// once, not once per tween.
TEST_F(TweenTest, CapacityReservesAndWarnsOnceWhenThePoolsGrow) {
  Tweens::SetTweensCapacity(500, 64);
  for (int i = 0; i < 500; ++i) Value(1.0f, 1.0f);
  EXPECT_TRUE(console.Messages(LogType::Warning).empty());
  Tweens::SetTweensCapacity(2, 1);
  for (int i = 0; i < 600; ++i) Value(1.0f, 1.0f);
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 1u);
  Tweens::SetTweensCapacity(2000, 64);
}

// --- Bad input -----------------------------------------------------------------------------

TEST_F(TweenTest, BadInputIsMadeSafe) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::function<Tweener(TweenTest&)> make;
    float value;  // x after the first frame
    std::vector<std::string> log;
    int errors, warnings;
  };
  // Negative and non-finite durations finish in the first frame, while a NaN end or an infinite
  // speed kills the tween with x untouched. A loop count of 0 or -5 plays once, unlike -1, which
  // loops forever. The unknown ease falls back to out-quad: half way through, 4 * (1 - 0.25) is 3,
  // and nothing has ended yet, so its log is empty.
  const std::vector<Case> cases = {
      {"negative duration", [](TweenTest& t) { return t.Value(4.0f, -1.0f); }, 4.0f, {"complete", "kill"}, 0, 0},
      {"NaN duration", [nan](TweenTest& t) { return t.Value(4.0f, nan); }, 4.0f, {"complete", "kill"}, 1, 0},
      {"infinite duration", [](TweenTest& t) { return t.Value(4.0f, INFINITY); }, 4.0f, {"complete", "kill"}, 1, 0},
      {"NaN end", [nan](TweenTest& t) { return t.Value(nan, 1.0f); }, 0.0f, {"kill"}, 1, 0},
      {"infinite speed", [](TweenTest& t) { return t.Value(4.0f, INFINITY).SetSpeedBased(); }, 0.0f, {"kill"}, 2, 0},
      {"loops 0",
       [](TweenTest& t) { return t.Value(4.0f, 0.25f).SetLoops(0).SetEase(Ease::Linear); }, 4.0f, {"complete", "kill"}, 0, 0},
      {"loops -5", [](TweenTest& t) { return t.Value(4.0f, 0.25f).SetLoops(-5); }, 4.0f, {"complete", "kill"}, 0, 0},
      {"unknown ease",
       [](TweenTest& t) { return t.Value(4.0f, 0.5f).SetEase(static_cast<Ease>(99)); }, 3.0f, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case makes the expected message counts apply to that case alone.
    ConsoleCapture capture;
    x = 0.0f;
    std::vector<std::string> log;
    // The callbacks are attached after the bad input has been given, so a logged kill shows that
    // the tween is ended later and not while it is being built.
    c.make(*this).OnComplete([&] { log.push_back("complete"); }).OnKill([&] { log.push_back("kill"); });
    Frames(1);
    EXPECT_FLOAT_EQ(x, c.value);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(static_cast<int>(capture.Messages(LogType::Error).size()), c.errors);
    EXPECT_EQ(static_cast<int>(capture.Messages(LogType::Warning).size()), c.warnings);
    // The callbacks refer to this iteration's log, so a tween still running has to be killed
    // before the log goes out of scope.
    Tweens::KillAll();
  }
}

}  // namespace
}  // namespace fv::platform
