/*
 * Supplies the Vector4 members that are not inline: checked indexing and MoveTowards go through
 * the shared templates, and ToString formats into a local buffer.
 */
#include "platform/math/vector4.h"

#include <cstdio>
#include <stdexcept>

#include "platform/math/vector_ops_private.h"

namespace fv::platform {

namespace {
constexpr float Vector4::*kComponents[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
}  // namespace

float Vector4::operator[](int index) const {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Vector4 index!");
}

float& Vector4::operator[](int index) {
  return detail::ComponentAt(*this, kComponents, index, "Invalid Vector4 index!");
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target,
                             float maxDistanceDelta) {
  return detail::MoveTowardsVector(current, target, maxDistanceDelta);
}

std::string Vector4::ToString() const {
  // The largest float prints as 43 characters with sign and decimals, so four of them with
  // punctuation need 180 and fit without truncation.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f, %.2f)", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z), static_cast<double>(w));
  return buffer;
}

}  // namespace fv::platform
