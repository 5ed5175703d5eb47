/*
 * Reads path records from JSON, finds non-finite numbers in them and evaluates the curves. A
 * CatmullRom holds its own copy of points and progress, taken by Assign after its checks. GetPoint
 * then picks the segment for a travelled fraction, GetParameters derives that segment's end
 * tangents and Evaluate turns them into position, direction and normal. The Bezier functions stand
 * apart and keep no state.
 */
#include "world/movers/path_curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "app/logging/x_debug.h"
#include "platform/serialization/json_object_mapper.h"

namespace fv::CorvinaGame {

using platform::Vector3;

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Shared by both Deserialize functions; `what` only names the class in the log line. On failure
// the record is discarded, however much of it was already filled in.
template <class T>
std::shared_ptr<T> ReadRecord(std::string_view text, const char* what) {
  auto record = std::make_shared<T>();
  std::string error;
  if (!platform::JsonObjectMapper::ReadText(text, *record, error)) {
    XDebug::LogError(std::string(what) + ".Deserialize: " + error);
    return nullptr;
  }
  return record;
}

}  // namespace

std::shared_ptr<BasicPathConfig> BasicPathConfig::Deserialize(std::string_view text) {
  return ReadRecord<BasicPathConfig>(text, "BasicPathConfig");
}

std::shared_ptr<CrowPathConfig> CrowPathConfig::Deserialize(std::string_view text) {
  return ReadRecord<CrowPathConfig>(text, "CrowPathConfig");
}

// Stops at the first bad number and names it with a zero-based index, so a NaN in the second point
// gives "WayPoints[1]".
std::string BasicPathConfig::NonFiniteMember() const {
  for (std::size_t i = 0; i < WayPoints.size(); ++i) {
    if (!Finite(WayPoints[i])) return "WayPoints[" + std::to_string(i) + "]";
  }
  for (std::size_t i = 0; i < WayPointProgress.size(); ++i) {
    if (!std::isfinite(WayPointProgress[i])) return "WayPointProgress[" + std::to_string(i) + "]";
  }
  if (!std::isfinite(TotalDistance)) return "TotalDistance";
  if (!std::isfinite(Speed)) return "Speed";
  return {};
}

// The inherited members are checked first, so a bad way point is reported ahead of a bad angle.
std::string CrowPathConfig::NonFiniteMember() const {
  std::string base = BasicPathConfig::NonFiniteMember();
  if (!base.empty()) return base;
  if (!std::isfinite(MaxAngle)) return "MaxAngle";
  if (!std::isfinite(Takeoff)) return "Takeoff";
  if (!std::isfinite(Landing)) return "Landing";
  return {};
}

std::unique_ptr<CatmullRom> CatmullRom::CreateFromConfig(const std::vector<Vector3>& controlPoints,
                                                         const std::vector<float>& controlPointProgress,
                                                         float totalDistance) {
  std::unique_ptr<CatmullRom> curve(new CatmullRom());
  curve->Assign(controlPoints, controlPointProgress, totalDistance);
  return curve;
}

// Both checks come before the first write, so a throw leaves the old curve intact. They also carry
// GetPoint: two points guarantee one segment, and equal lengths keep its index valid in both
// lists.
void CatmullRom::Assign(const std::vector<Vector3>& controlPoints, const std::vector<float>& controlPointProgress,
                        float totalDistance) {
  if (controlPoints.size() < 2) {
    throw std::invalid_argument("CatmullRom.CreateFromConfig: a path needs at least two points, got " +
                                std::to_string(controlPoints.size()));
  }
  if (controlPointProgress.size() < controlPoints.size()) {
    throw std::invalid_argument("CatmullRom.CreateFromConfig: " + std::to_string(controlPoints.size()) +
                                " points need as many progress entries, got " +
                                std::to_string(controlPointProgress.size()));
  }
  m_Points.assign(controlPoints.begin(), controlPoints.end());
  // Entries beyond the point count are cut off here; with 3 points and 5 entries the first 3 are
  // kept.
  m_Progress.assign(controlPointProgress.begin(), controlPointProgress.begin() + static_cast<std::ptrdiff_t>(controlPoints.size()));
  m_TotalDistance = totalDistance;
}

// Needs i + 1 to be a valid point. An inner tangent is half the step between the two neighbours,
// so adjoining segments share it and the path has no kink; an end point has one neighbour and uses
// half its own segment. For x = 0, 2, 6 the first segment gets tangents 1 and 3, the second 3 and
// 2.
void CatmullRom::GetParameters(std::size_t i, Vector3& p0, Vector3& p1, Vector3& m0, Vector3& m1) const {
  const std::size_t n = m_Points.size();
  p0 = m_Points[i];
  p1 = m_Points[i + 1];
  m0 = i == 0 ? (p1 - p0) * 0.5f : (p1 - m_Points[i - 1]) * 0.5f;
  m1 = i + 2 < n ? (m_Points[i + 2] - p0) * 0.5f : (p1 - p0) * 0.5f;
}

CatmullRom::CatmullRomPoint CatmullRom::GetPoint(float value) const {
  // NaN is tested separately because clamp would pass it through.
  value = std::isnan(value) ? 0.001f : std::clamp(value, 0.001f, 0.999f);
  std::size_t current = 0;
  // The last entry below the value wins, so progress is expected to rise. With entries 0, 0.25, 1
  // and value 0.5 the segment is 1, and t is 0.25 / 0.75, about 0.33.
  for (std::size_t i = 0; i < m_Progress.size(); ++i) {
    if (value > m_Progress[i]) current = i;
  }
  // Beyond the last entry the last segment is read at its end.
  const std::size_t last = m_Points.size() - 2;
  if (current > last) current = last;
  const float span = m_Progress[current + 1] - m_Progress[current];
  float t = span > 0.0f ? (value - m_Progress[current]) / span : 0.0f;
  // A value below the first entry stays in segment 0 with a negative t, which this raises to the
  // segment's start.
  t = std::clamp(t, 0.0f, 1.0f);
  Vector3 p0, p1, m0, m1;
  GetParameters(current, p0, p1, m0, m1);
  return Evaluate(p0, p1, m0, m1, t);
}

// The weights give exactly p0 at t = 0 and p1 at t = 1. At t = 0.5 they are 0.5 for each point,
// 0.125 for m0 and -0.125 for m1.
CatmullRom::CatmullRomPoint CatmullRom::Evaluate(const Vector3& p0, const Vector3& p1, const Vector3& m0,
                                                 const Vector3& m1, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  CatmullRomPoint out;
  out.position = p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (3 * t2 - 2 * t3) + m1 * (t3 - t2);
  // The derivative of the position by t. It is normalized below, so its length, which varies along
  // the segment, does not reach the caller.
  const Vector3 d = p0 * (6 * t2 - 6 * t) + m0 * (3 * t2 - 4 * t + 1) + p1 * (6 * t - 6 * t2) + m1 * (3 * t2 - 2 * t);
  out.tangent = d.normalized();
  // The cross product with up has no vertical part; for a straight vertical tangent it is zero.
  out.normal = Vector3::Cross(out.tangent, Vector3::up()).normalized() * 0.5f;
  return out;
}

Vector3 BezierUtil::GetBezierPoint(const std::vector<Vector3>& points, int n, float t) {
  if (n < 0) throw std::invalid_argument("BezierUtil.GetBezierPoint: the degree " + std::to_string(n) + " is below 0");
  // The negative test above must come first, since a negative n would turn into a huge size in
  // this cast.
  if (points.size() < static_cast<std::size_t>(n) + 1) {
    throw std::out_of_range("BezierUtil.GetBezierPoint: degree " + std::to_string(n) + " needs " +
                            std::to_string(n + 1) + " points, got " + std::to_string(points.size()));
  }
  Vector3 sum;
  double binomial = 1.0;  // B(n, i), built up so that no factorial overflows
  for (int i = 0; i <= n; ++i) {
    // Multiplying before dividing keeps each step a whole number: degree 2 gives 1, 2, 1, and at t
    // = 0.5 the weights 0.25, 0.5, 0.25.
    if (i > 0) binomial = binomial * (n - i + 1) / i;
    const float w = static_cast<float>(binomial) * std::pow(t, static_cast<float>(i)) *
                    std::pow(1.0f - t, static_cast<float>(n - i));
    sum = sum + points[static_cast<std::size_t>(i)] * w;
  }
  return sum;
}

// t is not clamped here or in the cubic below; outside 0 to 1 the curve simply continues past its
// end points.
Vector3 BezierUtil::GetBezierPoint2(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
  const float u = 1.0f - t;
  return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

Vector3 BezierUtil::GetBezierPoint3(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                    float t) {
  const float u = 1.0f - t;
  return p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
}

// Normalized derivative of the cubic. At t = 0 it is 3 * (p1 - p0), so a first handle lying on p0
// leaves no direction there.
Vector3 BezierUtil::BezierTangent3(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                   float t) const {
  const float u = 1.0f - t;
  const Vector3 d = p0 * (-3 * u * u) + p1 * (3 * u * u - 6 * t * u) + p2 * (6 * t * u - 3 * t * t) + p3 * (3 * t * t);
  return d.normalized();
}

}  // namespace fv::CorvinaGame
