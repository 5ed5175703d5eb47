/*
 * Stores keys in time order and interpolates between the two that surround the requested time. The
 * constructor sorts and AddKey inserts in place, because both AddKey and Evaluate use binary
 * searches that need that order. Linear and FromJson build their curves through the sorting
 * constructor.
 */
#include "platform/math/hermite_curve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace fv::platform {

HermiteCurve::HermiteCurve(std::vector<HermiteKey> keys) : m_Keys(std::move(keys)) {
  // The stable sort leaves keys with equal times in the order they were given.
  std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const HermiteKey& a, const HermiteKey& b) { return a.time < b.time; });
}

int HermiteCurve::AddKey(const HermiteKey& key) {
  auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                             [](const HermiteKey& k, float t) { return k.time < t; });
  // Times must match exactly to replace a key. If several keys share the time, only the first of
  // them is replaced.
  if (it != m_Keys.end() && it->time == key.time) {
    *it = key;
  } else {
    it = m_Keys.insert(it, key);
  }
  return static_cast<int>(it - m_Keys.begin());
}

float HermiteCurve::Evaluate(float time) const {
  if (m_Keys.empty()) return 0;
  if (time <= m_Keys.front().time) return m_Keys.front().value;
  if (time >= m_Keys.back().time) return m_Keys.back().value;
  // For a time strictly between the end keys this finds the first later key, so a left neighbour
  // exists. A time exactly on a key makes that key the left one, with t = 0.
  auto right = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                                [](float t, const HermiteKey& k) { return t < k.time; });
  const HermiteKey& b = *right;
  const HermiteKey& a = *(right - 1);
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  const float t = (time - a.time) / dt;
  const float t2 = t * t, t3 = t2 * t;
  const float h00 = 2 * t3 - 3 * t2 + 1;
  const float h10 = t3 - 2 * t2 + t;
  const float h01 = -2 * t3 + 3 * t2;
  const float h11 = t3 - t2;
  // A key's tangent may be infinite (a step): hold the left value across the segment.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  // Tangents are per unit of time while t runs from 0 to 1, hence the factor dt. Linear(0, 0, 2,
  // 4) has slope 2, and at time 1 the terms are 0 + 0.5 + 2 - 0.5 = 2.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

HermiteCurve HermiteCurve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return HermiteCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

bool HermiteCurve::FromJson(const nlohmann::json& value, const std::string& what, HermiteCurve& out,
                              std::string& error) {
  // The order matters: a const json object may only be indexed with a key that exists.
  if (!value.is_object() || !value.contains("keys") || !value["keys"].is_array()) {
    error = what + " must be an object with an array \"keys\"";
    return false;
  }
  std::vector<HermiteKey> keys;
  for (const nlohmann::json& k : value["keys"]) {
    HermiteKey key;
    auto number = [&](const char* name, float& field, bool required) {
      auto it = k.is_object() ? k.find(name) : k.end();
      if (!k.is_object() || it == k.end()) {
        // An absent tangent keeps its default of 0, but one that is present must still be a finite
        // number.
        if (!required) return true;
        error = what + ": every key needs a number \"" + name + "\"";
        return false;
      }
      if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = what + ": \"" + name + "\" of a key must be a finite number";
        return false;
      }
      field = it->get<float>();
      return true;
    };
    if (!number("time", key.time, true) || !number("value", key.value, true) ||
        !number("inTangent", key.inTangent, false) || !number("outTangent", key.outTangent, false)) {
      return false;
    }
    keys.push_back(key);
  }
  // `out` is assigned only after every key has been read, so a failure leaves the caller's curve
  // untouched. An empty array succeeds and gives an empty curve.
  out = HermiteCurve(std::move(keys));
  return true;
}

}  // namespace fv::platform
