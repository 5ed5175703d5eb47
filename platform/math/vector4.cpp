#include "platform/math/vector4.h"

#include <cstdio>
#include <stdexcept>

namespace fv::platform {

float Vector4::operator[](int index) const {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("Invalid Vector4 index!");
  }
}

float& Vector4::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
    default:
      throw std::out_of_range("Invalid Vector4 index!");
  }
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target,
                             float maxDistanceDelta) {
  const Vector4 to = target - current;
  const float sqDist = to.sqrMagnitude();
  if (sqDist == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + to / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

std::string Vector4::ToString() const {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f, %.2f)", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z), static_cast<double>(w));
  return buffer;
}

}  // namespace fv::platform
