#pragma once
// A curve of keys with time, value and in/out tangents (what curve assets hold), evaluated
// segment by segment as a cubic Hermite between neighbouring keys (the out tangent of the
// left key, the in tangent of the right one, both in value per unit of time). Outside the
// keys it holds the end values (clamped). No keys: 0. Keys are kept sorted by time. Animation clips keep their own,
// straight-line curves (platform/animation/animation_clip.h).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fv::platform {

struct HermiteKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class HermiteCurve {
 public:
  HermiteCurve() = default;
  explicit HermiteCurve(std::vector<HermiteKey> keys);

  float Evaluate(float time) const;
  // Inserts a key in time order; a key at the time of another replaces it. Returns its index.
  int AddKey(const HermiteKey& key);
  int length() const { return static_cast<int>(m_Keys.size()); }
  const std::vector<HermiteKey>& keys() const { return m_Keys; }

  // A straight line from (t0, v0) to (t1, v1).
  static HermiteCurve Linear(float t0, float v0, float t1, float v1);

  // {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}, ...]}; tangents are
  // optional (0). False with `error` naming `what` for anything else or a non-finite number.
  static bool FromJson(const nlohmann::json& value, const std::string& what, HermiteCurve& out, std::string& error);

 private:
  std::vector<HermiteKey> m_Keys;
};

}  // namespace fv::platform
