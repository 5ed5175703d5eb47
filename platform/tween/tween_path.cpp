/*
 * Works out the positions of path and shake tweens from state kept in the Core. PathBuild has to
 * run first: it puts the start in front of the waypoints and fills arc, a table of running lengths
 * that PathPoint searches for a position and PathWaypoints reads to see what was passed. Shakes
 * draw random key offsets in order and keep only the two around the current time, so going back
 * means replaying from the seed. ShakeSegments must set the segment count before ShakeOffset is
 * used.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/tween/tween_path_private.h"

namespace fv::platform::tween_detail {

namespace {
// Four points make 3 segments when open and 4 when closed, the last one leading back to the first
// point.
int SegmentCount(const Core& c) {
  const int n = static_cast<int>(c.points.size());
  if (n < 2) return 0;
  return c.closed ? n : n - 1;
}

const Vector3& PointAt(const Core& c, int i) {
  const int n = static_cast<int>(c.points.size());
  // The remainder of a negative number is negative in C++, hence the second step: for i = -1 and n
  // = 4, -1 + 4 gives 3, the last point.
  if (c.closed) return c.points[static_cast<std::size_t>((i % n + n) % n)];
  return c.points[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
}

Vector3 SegmentPoint(const Core& c, int seg, float u) {
  const Vector3& a = PointAt(c, seg);
  const Vector3& b = PointAt(c, seg + 1);
  // The ends are the waypoints themselves, not a rounding of them.
  if (u <= 0.0f) return a;
  if (u >= 1.0f) return b;
  if (c.pathType == PathType::Linear) return a + (b - a) * u;
  // An open path's ends continue straight (the neighbour mirrored), so the curve leaves
  // and reaches them at its natural speed.
  const int n = static_cast<int>(c.points.size());
  // In one dimension, a = 1 and b = 3 give a mirrored neighbour of -1. Inner segments and closed
  // paths use the real neighbour.
  const Vector3 p0 = !c.closed && seg == 0 ? a * 2.0f - b : PointAt(c, seg - 1);
  const Vector3 p3 = !c.closed && seg + 2 >= n ? b * 2.0f - a : PointAt(c, seg + 2);
  const float u2 = u * u, u3 = u2 * u;
  return (a * 2.0f + (b - p0) * u + (p0 * 2.0f - a * 5.0f + b * 4.0f - p3) * u2 +
          (a * 3.0f - p0 - b * 3.0f + p3) * u3) *
         0.5f;
}
}  // namespace

void PathBuild(Core& c) {
  // Changes the list in place, so a second call on the same points would add the start twice.
  c.points.insert(c.points.begin(), Vector3(c.start[0], c.start[1], c.start[2]));
  const int segments = SegmentCount(c);
  const int res = std::max(1, c.resolution);
  c.arc.resize(static_cast<std::size_t>(segments * res));
  float total = 0.0f;
  for (int s = 0; s < segments; ++s) {
    Vector3 prev = SegmentPoint(c, s, 0.0f);
    for (int k = 1; k <= res; ++k) {
      const Vector3 p = SegmentPoint(c, s, static_cast<float>(k) / static_cast<float>(res));
      total += Vector3::Distance(prev, p);
      // Holds the length from the path's start to sample k of segment s: with res 10, segment 1
      // and k = 3, that is entry 12. Entries therefore never decrease, which the binary search
      // relies on.
      c.arc[static_cast<std::size_t>(s * res + k - 1)] = total;
      prev = p;
    }
  }
  c.pathLength = total;
  // On a closed path this index wraps round to the start position.
  const Vector3 last = segments == 0 ? c.points.front() : PointAt(c, segments);
  c.end[0] = last.x, c.end[1] = last.y, c.end[2] = last.z;
  // A path with nowhere to go completes at once.
  if (segments == 0 || total <= 0.0f) {
    c.duration = 0.0f;
    c.speedBased = false;
  }
  c.waypointsReached = 0;
}

Vector3 PathPoint(const Core& c, float percent) {
  if (c.arc.empty()) return c.points.empty() ? Vector3::zero() : c.points.front();
  if (percent >= 1.0f) return PointAt(c, SegmentCount(c));
  if (percent <= 0.0f) return c.points.front();
  const int res = std::max(1, c.resolution);
  const float length = percent * c.pathLength;
  // For arc {2, 4, 8} and a length of 5 this finds entry 2; before is 4, span is 4 and frac is
  // 0.25. Searching by length keeps the speed even whatever the spacing of the waypoints.
  const auto it = std::lower_bound(c.arc.begin(), c.arc.end(), length);
  const std::size_t i = std::min(static_cast<std::size_t>(it - c.arc.begin()), c.arc.size() - 1);
  const float before = i == 0 ? 0.0f : c.arc[i - 1];
  const float span = c.arc[i] - before;
  // Duplicate waypoints give a span of 0, which must not be divided by.
  const float frac = span > 0.0f ? std::clamp((length - before) / span, 0.0f, 1.0f) : 1.0f;
  const int seg = static_cast<int>(i) / res;
  const int k = static_cast<int>(i) % res;
  const float u = (static_cast<float>(k) + frac) / static_cast<float>(res);
  return SegmentPoint(c, seg, u);
}

void PathOrient(Core& c, float percent, const Vector3& position) {
  const float ahead = c.auxF[0];
  if (!c.orient || !(ahead > 0.0f)) return;
  Vector3 dir;
  float p = percent + ahead;
  if (p <= 1.0f || c.closed) {
    // A closed path looks past its end into its beginning: 0.95 + 0.1 becomes 0.05.
    if (p > 1.0f) p -= 1.0f;
    dir = PathPoint(c, p) - position;
  } else {
    // Past the end: keep the heading of the path's last stretch.
    dir = PathPoint(c, 1.0f) - PathPoint(c, std::max(0.0f, 1.0f - ahead));
  }
  // Too short a direction has no heading, so the rotation is left as it was.
  if (dir.magnitude() < 1e-6f) return;
  Quaternion q = Quaternion::LookRotation(dir, c.auxB);
  if (c.auxI != 0) {
    Vector3 e = q.eulerAngles();
    // Locked axes keep the angle read when the tween started.
    if (c.auxI & static_cast<int>(AxisConstraint::X)) e.x = c.startEuler.x;
    if (c.auxI & static_cast<int>(AxisConstraint::Y)) e.y = c.startEuler.y;
    if (c.auxI & static_cast<int>(AxisConstraint::Z)) e.z = c.startEuler.z;
    q = Quaternion::Euler(e);
  }
  c.orient(q);
}

void PathWaypoints(Core& c, float percent) {
  // The inserted start is not counted, nor is the closing segment of a closed path reported.
  const int given = static_cast<int>(c.points.size()) - 1;
  const int res = std::max(1, c.resolution);
  // At the end the stored length is used as is, so the last waypoint cannot be lost to rounding.
  const float length = percent >= 1.0f ? c.pathLength : percent * c.pathLength;
  while (!c.killed && c.waypointsReached < given &&
         c.arc[static_cast<std::size_t>((c.waypointsReached + 1) * res - 1)] <= length) {
    // Counted before the call, so a callback that advances the tween does not get the same
    // waypoint again.
    const int index = c.waypointsReached++;
    if (c.onWaypoint) {
      // Moved out while it runs, so that the callback can install a replacement without destroying
      // itself; if it installs none, the old one is put back.
      std::function<void(int)> fn = std::move(c.onWaypoint);
      c.onWaypoint = nullptr;
      fn(index);
      if (!c.onWaypoint) c.onWaypoint = std::move(fn);
    }
  }
}

namespace {
Vector3 RandomUnit(RandomSource& rng) {
  // A uniform height with a uniform angle spreads the directions evenly over the sphere.
  const float z = rng.Range(-1.0f, 1.0f);
  const float phi = rng.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// The offset of key point k: 0 at both ends; between them a direction that turns away from
// the previous one by at most `randomness` degrees, scaled by the strength and the fade.
Vector3 DrawKey(Core& c, int k) {
  if (k <= 0 || k >= c.shakeSegments) return Vector3::zero();
  if (c.shakeDir == Vector3::zero()) {
    c.shakeDir = RandomUnit(c.rng);
  } else {
    const float angle = c.rng.Range(-c.auxF[1], c.auxF[1]);
    // The direction is reversed before it is turned, so successive keys swing to opposite sides; a
    // randomness of 0 gives a plain back and forth.
    c.shakeDir = (Quaternion::AngleAxis(angle, RandomUnit(c.rng)) * (-c.shakeDir)).normalized();
  }
  // With 5 segments, key 1 has a factor of 0.8 and key 4 one of 0.2.
  const float fade = c.auxI != 0 ? 1.0f - static_cast<float>(k) / static_cast<float>(c.shakeSegments) : 1.0f;
  return Vector3::Scale(c.shakeDir, c.auxA) * fade;
}

// The same seed gives the same keys, so a replay retraces the shake.
void ShakeRestart(Core& c) {
  c.rng.InitState(c.seed);
  c.shakeDir = Vector3::zero();
  c.shakeKeyA = Vector3::zero();
  c.shakeKeyB = DrawKey(c, 1);
  c.shakeDrawn = 0;
}
}  // namespace

// The -1 marks that no keys are drawn yet.
void ShakeInit(Core& c) { c.shakeDrawn = -1; }

void ShakeSegments(Core& c) {
  const float changes = c.auxF[0] * c.duration;
  // 10 changes per second over 0.5 seconds make 5 segments. With a single segment both keys are
  // ends, so nothing moves.
  c.shakeSegments = std::max(1, static_cast<int>(std::lround(std::isfinite(changes) ? changes : 1.0f)));
  ShakeRestart(c);
}

Vector3 ShakeOffset(Core& c, float e) {
  const int n = c.shakeSegments;
  const float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
  // At e = 1, x equals n; the cap keeps the last segment, and f becomes 1, which returns the
  // closing zero offset.
  const int seg = std::min(n - 1, static_cast<int>(std::floor(x)));
  if (seg < c.shakeDrawn || c.shakeDrawn < 0) ShakeRestart(c);
  // Skipped keys must still be drawn, as each depends on the previous direction and the
  // generator's state.
  while (c.shakeDrawn < seg) {
    c.shakeKeyA = c.shakeKeyB;
    ++c.shakeDrawn;
    c.shakeKeyB = DrawKey(c, c.shakeDrawn + 1);
  }
  const float f = x - static_cast<float>(seg);
  if (f >= 1.0f) return c.shakeKeyB;
  return c.shakeKeyA + (c.shakeKeyB - c.shakeKeyA) * f;
}

}  // namespace fv::platform::tween_detail
