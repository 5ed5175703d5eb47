// Path curves as tables of cases, the walker and the bird as scenarios on the virtual clock
// (quarter-second frames, exact in binary) with the animator states they play logged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/extensions/extensions.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/assets/asset.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "world/movers/crow_fly.h"
#include "world/movers/npc_path_move.h"
#include "world/movers/path_curve.h"

namespace fv::CorvinaGame {
namespace {

using platform::SceneObject;
using platform::Vector3;

// Compares axis by axis, so a failure shows which coordinate is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// ---- curves ------------------------------------------------------------------------------

TEST(CatmullRomTest, LookupCases) {
  // A straight line along x: positions are easy to read.
  const std::vector<Vector3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  // One entry per point, giving the fraction of the path at which that point lies; a lookup finds
  // the segment whose two entries enclose the value.
  const std::vector<float> progress = {0, 1.0f / 3, 2.0f / 3, 1};
  auto curve = CatmullRom::CreateFromConfig(line, progress, 3);
  struct Row {
    const char* what;
    float value;
    float expectX;
  };
  // The rows for 0, 1 and NaN take their expectation from the curve itself, so they check where
  // the input is clamped, not the position there. The middle row can be worked by hand: 0.5 lies
  // halfway between 1/3 and 2/3, so t = 0.5 on the segment from x = 1 to x = 2, which gives 1.5.
  const Row rows[] = {
      {"0 reads as 0.001", 0.0f, curve->GetPoint(0.001f).position.x},
      {"1 reads as 0.999", 1.0f, curve->GetPoint(0.999f).position.x},
      {"on an entry: the segment ending there, t = 1", 1.0f / 3, 1.0f},
      {"NaN reads as the start", std::nanf(""), curve->GetPoint(0.001f).position.x},
      {"a middle", 0.5f, 1.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_NEAR(curve->GetPoint(r.value).position.x, r.expectX, 1e-4f);
  }
  EXPECT_GT(curve->GetPoint(0).position.x, 0.0f) << "never exactly on the first point";
  EXPECT_LT(curve->GetPoint(1).position.x, 3.0f);
  ExpectNear(curve->GetPoint(0.5f).tangent, {1, 0, 0});
  // The normal has length 0.5 here, unlike the tangent, so code that needs a unit vector must
  // normalize it.
  ExpectNear(curve->GetPoint(0.5f).normal, {0, 0, 0.5f});
  EXPECT_FLOAT_EQ(curve->TotalDistance(), 3.0f);
}

TEST(CatmullRomTest, TwoPointsAreAStraightEasedSegment) {
  auto curve = CatmullRom::CreateFromConfig({{0, 0, 0}, {4, 0, 0}}, {0, 1}, 4);
  // Hermite with both tangents half the chord: h10 - h11 weigh the chord at half strength.
  for (float u : {0.1f, 0.25f, 0.5f, 0.9f}) {
    SCOPED_TRACE(u);
    const float t = u;
    // The terms are the chord 4 and the two end tangents of 2, each times its Hermite weight. At u
    // = 0.25 that is 0.625 + 0.28125 - 0.09375 = 0.8125, behind the 1.0 of an even pace; at 0.5
    // the tangent terms cancel and leave 2.
    const float expect = 4 * (3 * t * t - 2 * t * t * t) + 2 * (t * t * t - 2 * t * t + t) + 2 * (t * t * t - t * t);
    ExpectNear(curve->GetPoint(u).position, {expect, 0, 0});
  }
  EXPECT_NEAR(curve->GetPoint(0.5f).position.x, 2.0f, 1e-5f);
}

TEST(CatmullRomTest, ShortRecordsAndOddProgress) {
  // A segment needs two points, and each point needs its own progress entry; too few of either is
  // refused when the curve is created, not at lookup.
  EXPECT_THROW(CatmullRom::CreateFromConfig({{0, 0, 0}}, {0}, 1), std::invalid_argument);
  EXPECT_THROW(CatmullRom::CreateFromConfig({{0, 0, 0}, {1, 0, 0}}, {0}, 1), std::invalid_argument);
  // A last entry below the end: the last segment read at its end.
  auto shortEnd = CatmullRom::CreateFromConfig({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0.5f, 0.8f}, 2);
  // 0.9 lies past the last entry, 0.8, so no segment encloses it.
  ExpectNear(shortEnd->GetPoint(0.9f).position, {2, 0, 0});
  // Equal entries: that segment's start.
  auto flat = CatmullRom::CreateFromConfig({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0.5f, 0.5f}, 2);
  // The last segment spans 0.5 to 0.5. Dividing by that zero width would give no usable t, so t is
  // 0 and the result is the segment's first point, x = 1.
  ExpectNear(flat->GetPoint(0.7f).position, {1, 0, 0});
  // Extra progress entries are ignored.
  EXPECT_NO_THROW(CatmullRom::CreateFromConfig({{0, 0, 0}, {1, 0, 0}}, {0, 1, 5}, 1)->GetPoint(0.5f));
}

TEST(BezierTest, WeightsAndEdgeCases) {
  // Coordinates of 16 turn the sixteenths into whole numbers, and each point marks its own axes,
  // so a swapped weight shows up. The sum is (5, 9, 7).
  const std::vector<Vector3> five = {{16, 0, 0}, {0, 16, 0}, {0, 0, 16}, {16, 16, 0}, {0, 16, 16}};
  // n = 4 at t = 0.5: 1/16, 4/16, 6/16, 4/16, 1/16.
  ExpectNear(BezierUtil::GetBezierPoint(five, 4, 0.5f), {1 + 4, 4 + 4 + 1, 6 + 1});
  const Vector3 a(0, 0, 0), b(1, 2, 0), c(3, 1, 1), d(4, 0, 2);
  // The ends matter as much as the middle: at t = 0 the factor t^0 has to count as 1, or the first
  // point would lose its weight.
  for (float t : {0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(t);
    ExpectNear(BezierUtil::GetBezierPoint({a, b, c}, 2, t), BezierUtil::GetBezierPoint2(a, b, c, t));
    ExpectNear(BezierUtil::GetBezierPoint({a, b, c, d}, 3, t), BezierUtil::GetBezierPoint3(a, b, c, d, t));
  }
  // Degree 20 needs binomials beyond 32-bit factorials: B(20, 10) = 184756.
  std::vector<Vector3> many(21, Vector3(0, 0, 0));
  // With one non-zero point, x is exactly that point's weight: 184756 / 2^20, about 0.1762.
  many[10] = Vector3(1, 0, 0);
  EXPECT_NEAR(BezierUtil::GetBezierPoint(many, 20, 0.5f).x, 184756.0 / 1048576.0, 1e-6);
  // Degree 2 needs three points. Too high a degree and a negative one are told apart by their
  // exception types.
  EXPECT_THROW(BezierUtil::GetBezierPoint({a, b}, 2, 0.5f), std::out_of_range);
  EXPECT_THROW(BezierUtil::GetBezierPoint({a, b}, -1, 0.5f), std::invalid_argument);
  // Four equal points have a zero derivative; normalizing it must yield zero and not NaN.
  ExpectNear(BezierUtil().BezierTangent3(a, a, a, a, 0.5f), {0, 0, 0});
  ExpectNear(BezierUtil().BezierTangent3(a, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.5f), {1, 0, 0});
}

TEST(PathRecordTest, JsonDefaultsAndBadText) {
  platform::ConsoleCapture console;
  platform::Console::SetEcho(false);
  const char* text = R"({"WayPoints":[{"x":1,"y":2,"z":3},{"x":4,"y":5,"z":6}],"WayPointProgress":[0,1],
                         "TotalDistance":5.5,"Id":"p1","Speed":2})";
  auto basic = BasicPathConfig::Deserialize(text);
  ASSERT_TRUE(basic);
  EXPECT_TRUE(basic->LockX);
  EXPECT_EQ(basic->WayPoints.size(), 2u);
  EXPECT_EQ(basic->WayPoints[1], Vector3(4, 5, 6));
  EXPECT_FLOAT_EQ(basic->TotalDistance, 5.5f);
  EXPECT_EQ(basic->Id, "p1");
  // Replacing zero characters at index 1 inserts the bird's fields right after the opening brace,
  // so both record types read the same base fields.
  auto bird = CrowPathConfig::Deserialize(std::string(text).replace(1, 0, R"("TheFlyType":2,"MaxAngle":30,)"));
  ASSERT_TRUE(bird);
  // The same text without LockX gives true for the basic record and false for the bird: the
  // default depends on the record type.
  EXPECT_FALSE(bird->LockX);
  EXPECT_EQ(bird->TheFlyType, CrowPathConfig::FlyType::BigJump);
  EXPECT_FLOAT_EQ(bird->MaxAngle, 30.0f);
  EXPECT_FLOAT_EQ(bird->Takeoff, 0.05f);
  EXPECT_FLOAT_EQ(bird->Landing, 0.95f);
  EXPECT_EQ(BasicPathConfig::Deserialize("{not json"), nullptr);
  // Well-formed JSON with a value of the wrong type is refused as a whole, not read in part.
  EXPECT_EQ(BasicPathConfig::Deserialize(R"({"Speed":"fast"})"), nullptr);
  // One error for each of the two refused texts, and none for the good ones.
  EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 2u);
}

// ---- walkers and birds ---------------------------------------------------------------------

// Logs every state played (standing in for the dynamic animator player).
class StateLog : public platform::Component, public IDynamicAnimationPlayer {
 public:
  // Records the name and drops the other two arguments; nothing is really played, so states that
  // the controller lacks can be logged too.
  void Play(std::string_view name, float, int) override {
    played.emplace_back(name);
    times.push_back(platform::Time::time());
  }
  std::vector<std::string> played;
  // Runs parallel to played: times[i] is the virtual time at which played[i] started.
  std::vector<double> times;
};

// Only the clips matter for timing: a bird waits for the length of its take-off and landing clips.
// The distinct lengths, such as 0.5 for takeoff and 1 for takeoff_slow, reveal which clip was
// chosen.
constexpr const char* kBirdController = R"({
  "parameters": [{"name": "walk_speed", "type": "float"}],
  "clips": [{"name": "rest", "loop": true, "length": 1}, {"name": "takeoff", "length": 0.5},
            {"name": "takeoff_slow", "length": 1}, {"name": "terrified_takeoff", "length": 0.5},
            {"name": "glide_land", "length": 0.75}, {"name": "land", "length": 0.5},
            {"name": "terrified_crash", "length": 0.5}],
  "layers": [{"name": "Base Layer", "defaultState": "rest", "states": [{"name": "rest", "clip": "rest"}]}]
})";

// Gives each test a runtime with quarter-second frames, a parsed bird controller and a captured
// console. Make builds the mover, Line a straight record, and Step moves the clock.
class MoverTest : public ::testing::Test {
 protected:
  MoverTest() {
    platform::Console::SetEcho(false);
    std::string error;
    controller = platform::Asset::Adopt(platform::RuntimeAnimatorController::Parse("Bird", kBirdController, error));
    // An EXPECT, because the ASSERT macros return from the function and can't be used in a
    // constructor.
    EXPECT_TRUE(controller) << error;
  }
  // Adds the animator and the log before the mover, so both are on the object when the mover is
  // enabled.
  template <class T>
  T* Make(const std::string& name) {
    SceneObject* o = SceneObject::Create(name);
    auto* animator = o->AddComponent<platform::Animator>();
    animator->set_runtimeAnimatorController(controller);
    // 0.25 is a marker: a later reading of 0.25 means the mover left the animator alone, and 1.0
    // means it wrote to it.
    animator->SetFloat("walk_speed", 0.25f);
    log = o->AddComponent<StateLog>();
    return o->AddComponent<T>();
  }
  float WalkSpeed(platform::Component* c) { return c->GetComponent<platform::Animator>()->GetFloat("walk_speed"); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime.Step();
  }
  // A straight walk along x. The tests expect it to last length / speed × 1.25 seconds, so Line(8,
  // 2) takes 5 s and Line(0.8f, 1) takes 1 s.
  static std::shared_ptr<BasicPathConfig> Line(float length, float speed) {
    auto c = std::make_shared<BasicPathConfig>();
    c->WayPoints = {{0, 0, 0}, {length, 0, 0}};
    c->WayPointProgress = {0, 1};
    c->TotalDistance = length;
    c->Speed = speed;
    return c;
  }

  platform::ConsoleCapture console;
  // Members are built before the constructor body runs, so the runtime already exists when the
  // controller is adopted.
  platform::Runtime runtime{platform::RuntimeOptions{.frameSeconds = 0.25}};
  platform::RuntimeAnimatorController* controller = nullptr;
  // Points to the log of the latest object from Make; a test with two movers can read only the
  // second one's log through it.
  StateLog* log = nullptr;
};

TEST_F(MoverTest, AWalkOfEightUnitsAtSpeedTwoLastsFiveSecondsAndCallsBackOneStepLater) {
  auto* walker = Make<NpcPathMove>("walker");
  int calls = 0;
  int frameOfCall = 0;
  walker->StartWithPath(Line(8, 2), [&] {
    ++calls;
    frameOfCall = platform::Time::frameCount();
  }, {});
  EXPECT_FLOAT_EQ(walker->TotalTime(), 5.0f);
  const int start = platform::Time::frameCount();
  // The 20th frame reaches the end of the path but still belongs to the walk; the callback follows
  // on frame 21.
  Step(20);  // 5 s: the last move
  EXPECT_EQ(calls, 0);
  EXPECT_GT(walker->transform().position().x, 7.9f);
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(frameOfCall - start, 21);
  // The total time goes back to 0 once the walk has ended.
  EXPECT_FLOAT_EQ(walker->TotalTime(), 0.0f);
  Step(4);
  EXPECT_EQ(calls, 1) << "once";
  // A walk that ends by itself plays no state; it is Stop that plays defaultIdle.
  EXPECT_TRUE(log->played.empty());
}

TEST_F(MoverTest, AWalkChainedFromItsCallbackKeepsItsCallback) {
  auto* walker = Make<NpcPathMove>("walker");
  std::vector<int> ends;
  // The callback starts a new walk on the walker that is just finishing. The old walk must be
  // cleared before the call, or its cleanup would wipe out the new callback. Each walk takes four
  // frames plus the calling one, so ten frames cover both.
  walker->StartWithPath(Line(0.8f, 1), [&] {
    ends.push_back(1);
    walker->StartWithPath(Line(0.8f, 1), [&] { ends.push_back(2); }, {});
  }, {});
  Step(10);
  EXPECT_EQ(ends, (std::vector<int>{1, 2}));
}

TEST_F(MoverTest, LockXKeepsAClimbingWalkerUpright) {
  for (bool lock : {true, false}) {
    SCOPED_TRACE(lock);
    auto* walker = Make<NpcPathMove>(lock ? "level" : "tilted");
    auto slope = Line(4, 1);
    // The path climbs at 45 degrees, so an unlocked walker looks up with y near 0.707.
    // TotalDistance stays 4, so the walk still lasts 5 s and is under way after the four frames.
    slope->WayPoints[1] = Vector3(4, 4, 0);
    slope->LockX = lock;
    walker->StartWithPath(slope, {}, {});
    Step(4);
    const Vector3 f = walker->transform().forward();
    if (lock) {
      EXPECT_NEAR(f.y, 0.0f, 1e-5f);
    } else {
      EXPECT_GT(f.y, 0.5f);
    }
  }
}

TEST_F(MoverTest, StopEndsWithoutCallingBackAndAnIdleStopDoesNothing) {
  auto* walker = Make<NpcPathMove>("walker");
  walker->Stop();
  EXPECT_TRUE(log->played.empty());
  EXPECT_FLOAT_EQ(WalkSpeed(walker), 0.25f) << "an idle walker's animator is left alone";
  int calls = 0;
  walker->StartWithPath(Line(8, 2), [&] { ++calls; }, {});
  Step(4);
  walker->Stop();
  // Stopping a walk under way, unlike stopping an idle walker, plays the idle state and sets
  // walk_speed to 1.
  EXPECT_EQ(log->played, (std::vector<std::string>{"defaultIdle"}));
  EXPECT_FLOAT_EQ(WalkSpeed(walker), 1.0f);
  const Vector3 at = walker->transform().position();
  // 7.5 s, well beyond the 4 s that were left, so a walk that had only been paused would show up
  // as a move or a call.
  Step(30);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(walker->transform().position(), at);
}

TEST_F(MoverTest, RecordsThatCannotWalkAreRefusedBeforeAnythingChanges) {
  auto* walker = Make<NpcPathMove>("walker");
  int calls = 0;
  walker->StartWithPath(Line(8, 2), [&] { ++calls; }, {});
  // Each record breaks one rule and is otherwise sound: a NaN coordinate, an infinite speed, a
  // single point, and fewer progress entries than points.
  auto nan = Line(8, 2);
  nan->WayPoints[1].y = std::nanf("");
  auto inf = Line(8, 2);
  inf->Speed = INFINITY;
  auto one = Line(8, 2);
  one->WayPoints.pop_back();
  auto fewProgress = Line(8, 2);
  fewProgress->WayPointProgress.pop_back();
  for (const auto& bad : {nan, inf, one, fewProgress}) {
    EXPECT_THROW(walker->StartWithPath(bad, {}, {}), std::invalid_argument);
  }
  EXPECT_THROW(walker->StartWithPath(nullptr, {}, {}), std::invalid_argument);
  // Enough for the first walk to finish on its own schedule, which shows that no refused record
  // replaced its path, timing or callback.
  Step(21);
  EXPECT_EQ(calls, 1) << "the walk under way went on";
}

TEST_F(MoverTest, SpeedAndLengthZeroCases) {
  auto* stuck = Make<NpcPathMove>("stuck");
  int stuckCalls = 0;
  // A length divided by speed 0 gives an endless walk, so progress stays at 0 and the callback
  // never comes.
  stuck->StartWithPath(Line(4, 0), [&] { ++stuckCalls; }, {});
  auto* none = Make<NpcPathMove>("none");
  int noneCalls = 0;
  // 0 / 0 would be NaN and spread into the position; the case counts as a walk of zero seconds
  // instead.
  none->StartWithPath(Line(0, 0), [&] { ++noneCalls; }, {});
  EXPECT_FLOAT_EQ(none->TotalTime(), 0.0f) << "no NaN";
  Step(2);
  EXPECT_EQ(noneCalls, 1) << "ends after one step";
  EXPECT_FALSE(std::isnan(none->transform().position().x));
  Step(40);
  EXPECT_EQ(stuckCalls, 0) << "speed 0 with a length never finishes";
  EXPECT_NEAR(stuck->transform().position().x, 0.0f, 0.01f) << "at the start of its spline (u = 0.001)";
}

// ---- birds ---------------------------------------------------------------------------------

std::shared_ptr<CrowPathConfig> Flight(CrowPathConfig::FlyType type, float speed, std::vector<Vector3> points) {
  auto c = std::make_shared<CrowPathConfig>();
  c->TheFlyType = type;
  c->Speed = speed;
  float length = 0;
  c->WayPointProgress.push_back(0);
  // The whole length is summed first, because each progress entry below is divided by it.
  for (std::size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).magnitude();
  float run = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The same sums in the same order as above, so the last entry comes out as 1; four points one
    // unit apart give 0, 1/3, 2/3, 1. With a single point neither loop runs and nothing is divided
    // by the zero length.
    run += (points[i] - points[i - 1]).magnitude();
    c->WayPointProgress.push_back(run / length);
  }
  c->WayPoints = std::move(points);
  c->TotalDistance = length;
  return c;
}

TEST(CrowRampTest, WeightsAlongTheFlight) {
  struct Row {
    float u, takeoff, landing, w;
  };
  // The weight rises as u / takeoff and falls as (1 - u) / (1 - landing): 0.025 / 0.05 = 0.5 on
  // either side. Beyond the end it stays at 0. With takeoff 0 and landing 1 there are no ramps,
  // and the weight is 1 even at the ends, where the ratios would be 0 / 0.
  const Row rows[] = {{0.025f, 0.05f, 0.95f, 0.5f}, {0.05f, 0.05f, 0.95f, 1.0f}, {0.5f, 0.05f, 0.95f, 1.0f},
                      {0.975f, 0.05f, 0.95f, 0.5f}, {1.5f, 0.05f, 0.95f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                      {1.0f, 0.0f, 1.0f, 1.0f},      {0.01f, -0.1f, 0.95f, 1.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.u << " " << r.takeoff << " " << r.landing);
    EXPECT_NEAR(CrowFly::RampWeight(r.u, r.takeoff, r.landing), r.w, 1e-5f);
  }
}

TEST_F(MoverTest, ALongFlightTurnsTakesOffFliesLandsAndCallsBack) {
  SceneObject* shadow = SceneObject::Create("crowShadow");
  shadow->transform().set_localScale({2, 2, 2});
  auto* bird = Make<CrowFly>("crow");
  EXPECT_FALSE(bird->shadowTransform) << "found at the first enable, before MaskName was set";
  bird->MaskName = "crowShadow";
  SceneObject* masked = SceneObject::Create("crow3");
  SceneObject* mask = SceneObject::Create("mask");
  // The child has to be in place before the component is added, since the search for a shadow runs
  // when the component is enabled.
  mask->SetParent(masked);
  mask->transform().set_localScale({1, 1, 1});
  auto* withChild = masked->AddComponent<CrowFly>();
  withChild->MaskName = "shadow3";
  EXPECT_EQ(mask->parent(), nullptr) << "the child shadow is detached";
  EXPECT_EQ(mask->name(), "");
  EXPECT_TRUE(console.Contains("no shadow"));

  // 8 units at speed 1: 10 s of flight.
  int calls = 0;
  double calledAt = 0;
  auto path = Flight(CrowPathConfig::FlyType::LongDistance, 1, {{0, 1, 0}, {4, 1, 0}, {8, 1, 4}});
  // The chords add up to about 9.66; setting 8 fixes the flight at 10 s, because the duration
  // follows this field and not the points.
  path->TotalDistance = 8;
  bird->StartWithPath(path, [&] {
    ++calls;
    calledAt = platform::Time::time();
  }, {});
  const double t0 = platform::Time::time();
  EXPECT_FALSE(bird->walking()) << "the walk waits for the take-off";
  Step(2);  // the 0.5 s turn
  ASSERT_FALSE(log->played.empty());
  EXPECT_EQ(log->played[0], "takeoff");
  Step(2);  // the 0.5 s take-off clip
  EXPECT_TRUE(bird->walking());
  EXPECT_EQ(log->played.back(), "fly");
  float maxBank = 0;
  // walking() turns false as the landing begins, so the loop covers the whole flight and ends with
  // glide_land as the last state.
  while (bird->walking()) {
    Step();
    float z = bird->transform().eulerAngles().z;
    // Euler angles come back from 0 to 360, so a bank of -10 reads as 350 and has to be folded
    // before its size is compared.
    if (z > 180) z -= 360;
    maxBank = std::max(maxBank, std::abs(z));
  }
  // 45 is the record's default MaxAngle.
  EXPECT_LE(maxBank, 45.0f + 1e-3f);
  EXPECT_GT(maxBank, 0.0f) << "the turn banks";
  EXPECT_NE(std::find(log->played.begin(), log->played.end(), "glide"), log->played.end());
  EXPECT_EQ(log->played.back(), "glide_land");
  EXPECT_EQ(calls, 0);
  // The landing clip takes 0.75 s, three frames; the fourth allows for rounding up to a frame.
  Step(4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log->played.back(), "defaultIdle");
  EXPECT_FLOAT_EQ(WalkSpeed(bird), 1.0f);
  // Turn 0.5 + take-off 0.5 + flight 10 + one step + landing 0.75, on quarter frames.
  EXPECT_NEAR(calledAt - t0, 0.5 + 0.5 + 10 + 0.25 + 0.75, 0.26);
}

TEST_F(MoverTest, SpeedFactorTwoHalvesTheWaitsAndFliesQuick) {
  auto* bird = Make<CrowFly>("crow");
  auto path = Flight(CrowPathConfig::FlyType::LongDistance, 2, {{0, 0, 0}, {8, 0, 0}});
  path->SkipLookAt = true;
  bird->StartWithPath(path, {}, {});
  // Without a turn the take-off is played inside StartWithPath, before any frame has run.
  EXPECT_EQ(log->played, (std::vector<std::string>{"takeoff"})) << "no turn";
  Step();  // 0.25 s = 0.5 s clip / 2
  EXPECT_TRUE(bird->walking());
  EXPECT_EQ(log->played.back(), "flyquick");
}

TEST_F(MoverTest, ABigJumpOverFourPointsHopsThreeTimesThenCallsBackOnce) {
  auto* bird = Make<CrowFly>("hopper");
  int calls = 0;
  double calledAt = 0;
  auto path = Flight(CrowPathConfig::FlyType::BigJump, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  const double t0 = platform::Time::time();
  bird->StartWithPath(path, [&] {
    ++calls;
    calledAt = platform::Time::time();
  }, {});
  EXPECT_EQ(bird->transform().position(), Vector3(0, 0, 0));
  // Step with an argument sets the length of that one frame. 0.125 s is still short of the 1/6 s
  // wind-up, so the bird must not have moved.
  runtime.Step(0.125);
  EXPECT_EQ(bird->transform().position(), Vector3(0, 0, 0)) << "winding up";
  runtime.Step(0.0625);  // past 1/6 s: the hop begins and takes its first 0.0625 s step
  runtime.Step(0.3375);
  EXPECT_GT(bird->transform().position().x, 0.8f) << "about 0.4 s of travel";
  runtime.Step(0.0625);
  EXPECT_NEAR(bird->transform().position().x, 1.0f, 1e-4f) << "landed on the next point before its rest ends";
  // The limit of 400 frames, 6.25 s, keeps a callback that never comes from hanging the test;
  // about 3.1 s are needed.
  for (int i = 0; i < 400 && calls == 0; ++i) runtime.Step(1.0 / 64);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(calledAt - t0, 3 * 31.0 / 30, 0.1) << "each wait ends within a 1/64 s frame";
  EXPECT_EQ(std::count(log->played.begin(), log->played.end(), "big_leap"), 3);
  EXPECT_EQ(log->played.back(), "defaultIdle");
  EXPECT_NEAR(bird->transform().position().x, 3.0f, 1e-4f);
  // A single point calls back at once.
  auto single = Flight(CrowPathConfig::FlyType::LittleJump, 1, {{5, 0, 0}});
  single->WayPointProgress = {0};
  // One point leaves nothing to hop to, so the callback runs inside StartWithPath, with no frame
  // in between.
  bird->StartWithPath(single, [&] { ++calls; }, {});
  EXPECT_EQ(calls, 2);
}

TEST_F(MoverTest, StopDuringTakeOffLeavesNothingBehind) {
  auto* bird = Make<CrowFly>("crow");
  int calls = 0;
  bird->StartWithPath(Flight(CrowPathConfig::FlyType::ShortDistance, 1, {{0, 0, 0}, {4, 0, 0}}), [&] { ++calls; },
                      {});
  Step(3);  // turned, taking off
  EXPECT_EQ(log->played, (std::vector<std::string>{"takeoff_slow"}));
  // The flight is waiting as a delayed call until the take-off clip ends. Stop has to cancel it,
  // or the bird would fly off after being stopped.
  EXPECT_TRUE(bird->IsInvoking("Fly"));
  bird->Stop();
  EXPECT_FALSE(bird->IsInvoking());
  const Vector3 at = bird->transform().position();
  Step(40);
  // Unlike a walk under way, a bird stopped during take-off plays no defaultIdle.
  EXPECT_EQ(log->played, (std::vector<std::string>{"takeoff_slow"})) << "no late fly, landing or idle";
  EXPECT_EQ(bird->transform().position(), at);
  EXPECT_EQ(calls, 0);
}

TEST_F(MoverTest, RecordsABirdRefuses) {
  auto* bird = Make<CrowFly>("crow");
  // A bird needs the fields of CrowPathConfig, so the type is checked at run time even though the
  // parameter accepts the base record.
  EXPECT_THROW(bird->StartWithPath(std::make_shared<BasicPathConfig>(), {}, {}), std::invalid_argument);
  auto bad = Flight(CrowPathConfig::FlyType::LongDistance, 1, {{0, 0, 0}, {4, 0, 0}});
  bad->Takeoff = NAN;
  EXPECT_THROW(bird->StartWithPath(bad, {}, {}), std::invalid_argument);
  EXPECT_FALSE(bird->walking());
  EXPECT_TRUE(log->played.empty());
}

TEST_F(MoverTest, TheShadowFollowsOnTheGroundAndShrinksWithHeight) {
  SceneObject* bird = SceneObject::Create("crow");
  SceneObject* mask = SceneObject::Create("mask");
  mask->SetParent(bird);
  mask->transform().set_localScale({2, 2, 2});
  auto* fly = bird->AddComponent<CrowFly>();
  struct Row {
    float height, scale;
  };
  // The rows fit 2 × max(1 - 0.2 × height, 0.5): height 1 gives 1.6, and from 2.5 up the scale
  // stays at 1. Each row starts from the shadow's first scale; shrinking the previous result would
  // give 0.8 at height 4.
  for (const Row& r : {Row{0, 2}, Row{1, 1.6f}, Row{4, 1}, Row{2.5f, 1}}) {
    SCOPED_TRACE(r.height);
    bird->transform().set_position({3, r.height, 2});
    fly->UpdateManual(0.1f);
    ExpectNear(mask->transform().position(), {3, 0, 2});
    EXPECT_NEAR(mask->transform().localScale().x, r.scale, 1e-5f);
  }
  // The shadow was detached from the bird, so destroying the bird doesn't take it along as a
  // child; the component has to destroy it.
  platform::Object::DestroyImmediate(bird);
  EXPECT_TRUE(mask->IsDestroyPending() || mask->IsDestroyed()) << "the shadow goes with its bird";
}

TEST_F(MoverTest, TheAgentWalksItsOwnRecordAndAlwaysPitches) {
  auto* agent = Make<PathMoveAgent>("agent");
  auto record = std::make_shared<RMPathConfig>();
  // The agent's record has its own field names and no lock is set here, so the 45 degree climb
  // must show in the forward vector.
  record->Points = {{0, 0, 0}, {4, 4, 0}};
  record->PointProgress = {0, 1};
  record->Distance = 4;
  record->Speed = 1;
  int calls = 0;
  agent->StartWithPath(record, [&] { ++calls; }, {});
  Step(4);
  EXPECT_GT(agent->transform().forward().y, 0.5f);
  Step(20);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace fv::CorvinaGame
