#pragma once
// Debug drawing of the development tools. Nothing is drawn in this headless player: the
// calls are kept so that tool code reads the same everywhere.

#include "platform/math/rect.h"

namespace fv {

class GizmosExtension {
 public:
  // A rectangle in the XY plane at depth `number`.
  static void DrawRect(const platform::Rect& rectangle, float number) {
    (void)rectangle;
    (void)number;
  }
  // A rectangle in the XZ plane at height `number`.
  static void DrawRectXZ(const platform::Rect& rectangle, float number) {
    (void)rectangle;
    (void)number;
  }
};

}  // namespace fv
