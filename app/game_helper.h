#pragma once
// Static helpers of the boot. So far: the gate of the platform SDKs, which the service hub
// reads before it creates the platform delegates.

namespace fv {

class GameHelper {
 public:
  // True where the game's SDKs exist: Android, iOS, the Windows player and the two editors
  // (Windows, macOS). Read from the running platform each time (tests change it).
  static bool SdkEnabled();
};

}  // namespace fv
