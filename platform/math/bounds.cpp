/*
 * Builds a box's text form from its two vectors' own text.
 */
#include "platform/math/bounds.h"

namespace fv::platform {

std::string Bounds::ToString() const {
  return "Center: " + center.ToString() + ", Extents: " + extents.ToString();
}

}  // namespace fv::platform
