#pragma once
// The vector form of the critically damped spring shared by Vector2 and Vector3: the
// length of the change is limited (not each axis), and the overshoot test looks at the
// whole vector, so a diagonal approach settles exactly like a straight one.

#include "platform/math/mathf.h"

namespace fv::platform::detail {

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
