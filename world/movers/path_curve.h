#pragma once
// Path records handed over by the scripts (`BasicPathConfig`, the bird's `CrowPathConfig`,
// the agent's `RMPathConfig`), the spline the movers evaluate by travelled fraction
// (`CatmullRom`: cubic Hermite segments with Catmull-Rom tangents) and a small Bezier
// toolkit for scripts. All arithmetic in floats. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math/vector3.h"
#include "platform/serialization/json_members.h"

namespace fv {
class Vector3List;
}

namespace fv::CorvinaGame {

class BasicPathConfig {
 public:
  BasicPathConfig() = default;
  virtual ~BasicPathConfig() = default;

  // Null with one error line when the text is not JSON or a member has the wrong kind.
  static std::shared_ptr<BasicPathConfig> Deserialize(std::string_view text);

  // Empty when every number is finite, else what is not.
  virtual std::string NonFiniteMember() const;

  std::vector<platform::Vector3> WayPoints;
  std::vector<float> WayPointProgress;
  float TotalDistance = 0.0f;
  std::string Id;
  float Speed = 0.0f;
  bool LockX = true;
};

class CrowPathConfig : public BasicPathConfig {
 public:
  enum class FlyType : int { LongDistance = 0, ShortDistance = 1, BigJump = 2, LittleJump = 3, TerrifiedFly = 4 };

  CrowPathConfig() { LockX = false; }
  static std::shared_ptr<CrowPathConfig> Deserialize(std::string_view text);
  std::string NonFiniteMember() const override;

  FlyType TheFlyType = FlyType::LongDistance;
  float MaxAngle = 45.0f;
  float Takeoff = 0.05f;
  float Landing = 0.95f;
  bool SkipLookAt = false;
};

// Read only by the path agent; it has no reader and no `LockX`.
struct RMPathConfig {
  std::vector<platform::Vector3> Points;
  std::vector<float> PointProgress;
  float Distance = 0.0f;
  std::string Id;
  float Speed = 0.0f;
};

constexpr auto JsonMembersOf(std::type_identity<BasicPathConfig>) {
  using platform::JsonField;
  using C = BasicPathConfig;
  return platform::JsonMembers(JsonField("WayPoints", &C::WayPoints), JsonField("WayPointProgress", &C::WayPointProgress),
                               JsonField("TotalDistance", &C::TotalDistance), JsonField("Id", &C::Id),
                               JsonField("Speed", &C::Speed), JsonField("LockX", &C::LockX));
}

class CatmullRom {
 public:
  struct CatmullRomPoint {
    platform::Vector3 position;
    platform::Vector3 tangent;  // unit, the direction of travel
    platform::Vector3 normal;   // horizontal, length 0.5
  };

  // Throws std::invalid_argument for fewer than two points or fewer progress entries than
  // points (extra entries are ignored).
  static std::unique_ptr<CatmullRom> CreateFromConfig(const std::vector<platform::Vector3>& controlPoints,
                                                      const std::vector<float>& controlPointProgress,
                                                      float totalDistance);
  // Rebuilds this curve in place (reusing its storage); same checks.
  void Assign(const std::vector<platform::Vector3>& controlPoints, const std::vector<float>& controlPointProgress,
              float totalDistance);

  // The point at `value`, the fraction travelled, clamped to [0.001, 0.999] (NaN reads as
  // the start). Past the last progress entry: the last segment's end; a segment whose two
  // entries are equal: its start.
  CatmullRomPoint GetPoint(float value) const;
  float TotalDistance() const { return m_TotalDistance; }

  static CatmullRomPoint Evaluate(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& m0,
                                  const platform::Vector3& m1, float t);

 private:
  CatmullRom() = default;
  void GetParameters(std::size_t i, platform::Vector3& p0, platform::Vector3& p1, platform::Vector3& m0,
                     platform::Vector3& m1) const;

  std::vector<platform::Vector3> m_Points;
  std::vector<float> m_Progress;
  float m_TotalDistance = 0.0f;
};

class BezierUtil {
 public:
  // Degree n over the first n + 1 points; throws for n < 0 or a list shorter than n + 1.
  static platform::Vector3 GetBezierPoint(const std::vector<platform::Vector3>& points, int n, float t);
  static platform::Vector3 GetBezierPoint2(const platform::Vector3& p0, const platform::Vector3& p1,
                                           const platform::Vector3& p2, float t);
  static platform::Vector3 GetBezierPoint3(const platform::Vector3& p0, const platform::Vector3& p1,
                                           const platform::Vector3& p2, const platform::Vector3& p3, float t);
  // Unit, or zero where the cubic has no direction.
  platform::Vector3 BezierTangent3(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& p2,
                                   const platform::Vector3& p3, float t) const;
};

}  // namespace fv::CorvinaGame

namespace fv::CorvinaGame {

constexpr auto JsonMembersOf(std::type_identity<CrowPathConfig>) {
  using platform::JsonField;
  using C = CrowPathConfig;
  return std::tuple_cat(JsonMembersOf(std::type_identity<BasicPathConfig>{}),
                        platform::JsonMembers(JsonField("TheFlyType", &C::TheFlyType), JsonField("MaxAngle", &C::MaxAngle),
                                              JsonField("Takeoff", &C::Takeoff), JsonField("Landing", &C::Landing),
                                              JsonField("SkipLookAt", &C::SkipLookAt)));
}

}  // namespace fv::CorvinaGame
