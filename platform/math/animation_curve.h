#pragma once
// An animation curve: keys of time, value and in/out tangents, evaluated segment by segment as a
// cubic Hermite between neighbouring keys (the out tangent of the left key, the in tangent of
// the right one, both in value per unit of time). Outside the keys it holds the end values
// (clamped). No keys: 0. Keys are kept sorted by time.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fv::platform {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  float Evaluate(float time) const;
  // Inserts a key in time order; a key at the time of another replaces it. Returns its index.
  int AddKey(const Keyframe& key);
  int length() const { return static_cast<int>(m_Keys.size()); }
  const std::vector<Keyframe>& keys() const { return m_Keys; }

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  // {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}, ...]}; tangents are
  // optional (0). False with `error` naming `what` for anything else or a non-finite number.
  static bool FromJson(const nlohmann::json& value, const std::string& what, AnimationCurve& out, std::string& error);

 private:
  std::vector<Keyframe> m_Keys;
};

}  // namespace fv::platform
