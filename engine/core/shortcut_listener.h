#pragma once
// Letter shortcuts of the development launcher, polled once per frame. Main thread only.

namespace fv {

class ShortcutListener {
 public:
  // While the left Shift key is held: the key code (97..121) of the first letter from a to
  // y that went down this frame (z is not scanned). Otherwise, or with no such letter, -1.
  int Update();
};

}  // namespace fv
