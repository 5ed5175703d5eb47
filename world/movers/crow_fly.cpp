/*
 * Flies a bird along a recorded path and reports when it has arrived. An ordinary flight turns the
 * bird, plays the take-off clip, follows the spline frame by frame with pitch and bank, then plays
 * a landing clip before the finish callback; the two jump types run as one coroutine of separate
 * hops instead. Delayed steps arrive by name through OnMessage, while tweens and coroutines carry
 * the number of the flight they belong to. Ending a flight raises that number, so late steps of an
 * earlier one do nothing.
 */
#include "world/movers/crow_fly.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/extensions/extensions.h"
#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "presentation/animation/animator_extension.h"
#include "world/paths/path_facade.h"

namespace fv::CorvinaGame {

using platform::Vector3;

namespace {

struct FlightStates {
  const char* takeoff;
  const char* fly;
  const char* land;
};

// Speed changes only the flapping state, and exactly 1.0 still gives the normal one; a terrified
// bird ignores it. The default covers long flights. Jump types do not take their states from here.
FlightStates StatesOf(CrowPathConfig::FlyType type, float speedFactor) {
  using F = CrowPathConfig::FlyType;
  const char* flap = speedFactor > 1.0f ? "flyquick" : "fly";
  switch (type) {
    case F::ShortDistance: return {"takeoff_slow", flap, "land"};
    case F::TerrifiedFly: return {"terrified_takeoff", "terrified_fly", "terrified_crash"};
    default: return {"takeoff", flap, "glide_land"};
  }
}

bool IsJump(CrowPathConfig::FlyType type) {
  return type == CrowPathConfig::FlyType::BigJump || type == CrowPathConfig::FlyType::LittleJump;
}

// The leap of the jump types is timed in thirtieths of one second.
constexpr float kLeapTime = 1.0f;
// At speed factor 1 the bird crouches for 5/30 s, about 0.17 s, and then travels for 12/30 s, or
// 0.4 s.
constexpr float kWindUp = 5.0f;
constexpr float kHop = 12.0f;
constexpr float kLeapTotal = 30.0f;

}  // namespace

// Rises from 0 to 1 up to takeoffAt and falls back to 0 from landingAt on. With 0.2 and 0.8, u =
// 0.1 and u = 0.9 both give 0.5, and u = 0.5 gives 1. If the ramps overlap, the take-off side
// wins.
float CrowFly::RampWeight(float u, float takeoffAt, float landingAt) {
  float w = 1.0f;
  // A ramp of no width on a side is no ramp there.
  if (takeoffAt > 0.0f && u <= takeoffAt) {
    w = u / takeoffAt;
  } else if (landingAt < 1.0f && u >= landingAt) {
    w = (1.0f - u) / (1.0f - landingAt);
  }
  // Tested before the clamp, because std::clamp would pass a NaN through.
  if (std::isnan(w)) return 0.0f;
  return std::clamp(w, 0.0f, 1.0f);
}

void CrowFly::OnEnable() {
  if (m_ShadowLooked) return;
  m_ShadowLooked = true;
  platform::SceneObject* shadow = sceneObject().FindChild("mask");
  if (!shadow && !MaskName.empty()) shadow = platform::SceneObject::Find(MaskName);
  if (!shadow) {
    platform::Console::Warning("CrowFly: no shadow for " + sceneObject().name() + " (no child \"mask\", no object \"" +
                               MaskName + "\"); flying without one");
    return;
  }
  // Detached with its world placement kept, so the shadow does not pitch and bank with the bird;
  // UpdateManual moves it from then on.
  shadow->transform().SetParent(nullptr, true);
  shadow->set_name(MaskName);
  shadowTransform = &shadow->transform();
  // Read after detaching, when the local scale no longer depends on the bird's.
  shadowOriginalScale = shadow->transform().localScale();
}

void CrowFly::OnDestroy() {
  // The shadow is no longer a child, so it would outlive the bird if not destroyed here.
  if (platform::Transform* shadow = shadowTransform.Get()) platform::Object::Destroy(&shadow->sceneObject());
}

void CrowFly::Play(std::string_view state, float fade, bool force) {
  SceneObjectAnimatorExtension::PlayAnim(&sceneObject(), state, fade, force);
}

void CrowFly::EndFlight() {
  // Tweens and coroutines compare their number with this one. The two invokes carry no number and
  // have to be cancelled by name.
  ++m_Flight;
  CancelInvoke("Fly");
  CancelInvoke("CallFinish");
  m_Turn.Kill();
  m_Hop.Kill();
  StopAllCoroutines();
}

void CrowFly::StartWithPath(std::shared_ptr<BasicPathConfig> record, platform::ACTION onFinish,
                            platform::ACTION_INT onWayPoint) {
  // A null record or one of another type gives null here and is refused before anything changes.
  auto bird = std::dynamic_pointer_cast<CrowPathConfig>(record);
  if (!bird) throw std::invalid_argument("CrowFly.StartWithPath: the record is not a CrowPathConfig");
  RefuseNonFinite(*bird, "CrowFly.StartWithPath");
  const bool jump = IsJump(bird->TheFlyType);
  if (jump && bird->WayPoints.empty()) throw std::invalid_argument("CrowFly.StartWithPath: a jump needs a point");
  // A jump never reads the spline, so one point is enough for it. Begin throws before it
  // changes anything, so a refused record leaves the flight under way alone.
  Begin(bird->WayPoints, bird->WayPointProgress, bird->TotalDistance, bird->Speed, bird->LockX, std::move(onFinish),
        std::move(onWayPoint), !jump || bird->WayPoints.size() >= 2);
  // Must follow Begin, so that a refused record cancels nothing, and precede the start below,
  // which hands the new number on.
  EndFlight();
  config = bird;
  flyType = bird->TheFlyType;
  maxAngle = bird->MaxAngle;
  takeoff = bird->Takeoff;
  landing = bird->Landing;
  skipLookAt = bird->SkipLookAt;
  started = false;  // the walk waits for the take-off
  // Forgets the headings of the previous flight, which would otherwise bank the bird at the start
  // of this one.
  m_HeadingStart = m_HeadingCount = 0;
  if (jump) {
    StartCoroutine(Leap(m_Flight));
  } else {
    TakeOff();
  }
}

void CrowFly::TakeOff() {
  const auto& points = config->WayPoints;
  transform().set_position(points[0]);
  if (skipLookAt) {
    AfterTurn(m_Flight);
    return;
  }
  // The target takes the height of the start, so the bird turns without pitching: from (0, 1, 0)
  // towards (3, 5, 4) it looks at (3, 1, 4).
  const Vector3 level(points[1].x, points[0].y, points[1].z);
  platform::Ref<CrowFly> self(this);
  const unsigned flight = m_Flight;
  m_Turn = GameUtil::DoLookAt(&transform(), level, 0.5f, [self, flight] {
    if (CrowFly* bird = self.Get(); bird && bird->m_Flight == flight) bird->AfterTurn(flight);
  });
}

void CrowFly::AfterTurn(unsigned flight) {
  if (flight != m_Flight) return;
  const Vector3 f = transform().forward();
  PushHeading({f.x, 0.0f, f.z});
  const char* state = StatesOf(flyType, speedFactor).takeoff;
  Play(state);
  // The wait shrinks with the speed: a 1.2 s clip at factor 2 leads to Fly after 0.6 s. The name
  // must match the ones in OnMessage and EndFlight.
  Invoke("Fly", ZOvarov::AnimatorExtension::GetClipLength(this, state) / speedFactor);
}

bool CrowFly::OnMessage(std::string_view method, std::string_view text) {
  if (method == "Fly") {
    Fly();
    return true;
  }
  if (method == "CallFinish") {
    CallFinish();
    return true;
  }
  return NpcPathMove::OnMessage(method, text);
}

void CrowFly::Fly() {
  // From here on UpdateManual advances the bird along the spline.
  started = true;
  if (flyType == FlyType::LongDistance) {
    StartCoroutine(LongFlight(m_Flight));
  } else {
    Play(StatesOf(flyType, speedFactor).fly);
  }
}

platform::Routine CrowFly::LongFlight(unsigned flight) {
  // The flight state asked for right after "glide" is skipped while the animator still
  // plays it mid-loop (PlayAnim does not restart it), so the bird flaps and glides in turn.
  const char* flap = StatesOf(flyType, speedFactor).fly;
  while (!finished && flight == m_Flight) {
    Play(flap);
    co_await platform::WaitForSeconds(2.0f);
    // The flight may have ended during the wait, and gliding now would replace the landing clip.
    if (finished || flight != m_Flight) break;
    Play("glide");
  }
}

platform::Routine CrowFly::Leap(unsigned flight) {
  // Copied because config can be replaced while this routine is suspended. With a single point the
  // loop is skipped and the bird is only placed there.
  const std::vector<Vector3> points = config->WayPoints;
  transform().set_position(points[0]);
  const char* state = flyType == FlyType::LittleJump ? "little_leap" : "big_leap";
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    // Forced, since every hop asks for the same state and an unforced request would not restart
    // it.
    Play(state, 0.1f, true);
    m_Turn = GameUtil::DoLookAt(&transform(), points[i + 1], 0.1f);
    co_await platform::WaitForSeconds(kLeapTime * kWindUp / kLeapTotal / speedFactor);
    if (flight != m_Flight) co_return;
    m_Hop = pathfinding::PathFacade::DoPath(&transform(), {points[i], points[i + 1]},
                                            kLeapTime * kHop / kLeapTotal / speedFactor, platform::Ease::Linear, {},
                                            {}, platform::PathType::CatmullRom);
    // Counted from the start of the hop: 26/30 s, about 0.87 s, of which 0.4 s is travel and the
    // rest lets the clip play out.
    co_await platform::WaitForSeconds(kLeapTime * (kLeapTotal - kWindUp + 1.0f) / kLeapTotal / speedFactor);
    if (flight != m_Flight) co_return;
  }
  // Has to come last, as Finish stops all coroutines, this one included.
  Finish();
}

void CrowFly::Update() { UpdateManual(platform::Time::deltaTime()); }

void CrowFly::PushHeading(const Vector3& heading) {
  // When full, the oldest entry is dropped and its slot reused. With a capacity of 4 and start 2,
  // start becomes 3 and the new heading goes to (3 + 3) % 4 = 2.
  if (m_HeadingCount == kHeadings) {
    m_HeadingStart = (m_HeadingStart + 1) % kHeadings;
    --m_HeadingCount;
  }
  m_Headings[(m_HeadingStart + m_HeadingCount) % kHeadings] = heading;
  ++m_HeadingCount;
}

void CrowFly::UpdateManual(float dt) {
  if (platform::Transform* shadow = shadowTransform.Get()) {
    const Vector3 p = transform().position();
    shadow->set_position({p.x, 0.0f, p.z});
    // Shrinks with height: 0.6 of the original scale at height 2, and never below half, which is
    // reached at 2.5.
    shadow->set_localScale(shadowOriginalScale * (1.0f - std::clamp(p.y / 5.0f, 0.0f, 0.5f)));
  }
  if (!started) return;
  if (finished) {
    Finish();
    return;
  }
  CatmullRom::CatmullRomPoint point;
  Advance(dt, point);
  const float u = timePassed / totalTime;
  const float w = RampWeight(u, takeoff, landing);
  // Weighted so that the bird is level at both ends of the path and climbs or dives fully only in
  // between.
  const float pitch = lockX ? 0.0f : point.tangent.y * w;
  platform::Transform& t = transform();
  t.LookAt(point.position + Vector3(point.tangent.x, pitch, point.tangent.z), Vector3::up());
  if (timePassed >= totalTime) finished = true;
  if (IsJump(flyType)) return;
  const Vector3 forward = t.forward();
  const Vector3 f(forward.x, 0.0f, forward.z);
  float sum = 0.0f;
  for (std::size_t i = 0; i < m_HeadingCount; ++i) {
    const Vector3& h = m_Headings[(m_HeadingStart + i) % kHeadings];
    // The vertical part of the cross product, positive when the bird has turned right since that
    // heading. Summing over the history makes the bank build up and fade gradually.
    sum += h.z * f.x - h.x * f.z;
  }
  // A sum of 0.5, a factor of 60 and a maxAngle of 30 give 10 degrees, or 5 where w is 0.5.
  // maxAngle must not be negative, or the clamp bounds would be reversed.
  const float bank = std::clamp(sum * turningAngleFactor * maxAngle / 90.0f, -maxAngle, maxAngle) * w;
  const Vector3 euler = t.eulerAngles();
  t.set_eulerAngles({euler.x, euler.y, bank});
  PushHeading(f);
}

void CrowFly::Finish() {
  ResetWalk();
  // Ends the flap and glide loop, which would otherwise replace the landing clip.
  StopAllCoroutines();
  if (IsJump(flyType)) {
    CallFinish();
    return;
  }
  const char* state = StatesOf(flyType, speedFactor).land;
  Play(state);
  Invoke("CallFinish", ZOvarov::AnimatorExtension::GetClipLength(this, state) / speedFactor);
}

void CrowFly::CallFinish() {
  SceneObjectAnimatorExtension::SetFloat(&sceneObject(), "walk_speed", 1.0f);
  // A terrified bird stays in its crash state instead of going idle.
  if (flyType != FlyType::TerrifiedFly) Play("defaultIdle");
  // Moved out and cleared before the call, because the callback may start a new flight that stores
  // its own; clearing afterwards would lose that one.
  platform::ACTION callback = std::move(finishCallback);
  finishCallback = {};
  if (callback) callback();
}

void CrowFly::Stop() {
  NpcPathMove::Stop();
  // Also cancels a pending CallFinish, so stopping during the landing clip does not report an
  // arrival later.
  EndFlight();
}

}  // namespace fv::CorvinaGame
