#pragma once
// Operations written once for every vector-like value type: indexed components, MoveTowards
// and the critically damped spring.

#include <cstddef>
#include <stdexcept>
#include <type_traits>

#include "platform/math/mathf.h"

namespace fv::platform::detail {

// Component `index` of `value` through its table of float members; any other index throws
// std::out_of_range with `message` (misuse, as in the engine).
template <class T, std::size_t N>
decltype(auto) ComponentAt(T& value, float std::remove_const_t<T>::*const (&members)[N], int index,
                           const char* message) {
  if (index < 0 || index >= static_cast<int>(N)) throw std::out_of_range(message);
  return (value.*members[index]);
}

// Moves toward `target` by at most maxDistanceDelta (a negative delta moves away).
template <typename V>
V MoveTowardsVector(const V& current, const V& target, float maxDistanceDelta) {
  const V to = target - current;
  const float sqDist = to.sqrMagnitude();
  if (sqDist == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + to / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

// The vector form of the critically damped spring: the length of the change is limited
// (not each axis), and the overshoot test looks at the whole vector, so a diagonal approach
// settles exactly like a straight one.
template <typename V>
V SmoothDampVector(const V& current, V target, V& currentVelocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const V originalTarget = target;
  V change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float sqrMag = change.sqrMagnitude();
  if (sqrMag > maxChange * maxChange) change = change / Mathf::Sqrt(sqrMag) * maxChange;
  target = current - change;
  const V temp = (currentVelocity + change * omega) * deltaTime;
  currentVelocity = (currentVelocity - temp * omega) * decay;
  V output = target + (change + temp) * decay;
  if (V::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    currentVelocity = V::zero();
  }
  return output;
}

}  // namespace fv::platform::detail
