#pragma once
// The script facades of the `Bridge` namespace that the boot needs: the device level and
// the low-end device test (the launcher fills `FeatureContext` with them), the launch link
// (`Bridge.Core.StartupArgs`, written by `Launcher::OnDeeplink`) and the development reset
// `Bridge.Debug.ClearDynamicCache`. Scripts reach them under the same names. Main thread
// only.

#include <string>

namespace fv {

namespace platform {
class LuaEnv;
}

namespace Bridge {

struct Core {
  // The text of the last launch link the application was opened with; "" at start.
  static inline std::string StartupArgs;

  static int DeviceLevel() { return 80; }
  // True when the processor runs at 2000 MHz or less, or the system memory is below
  // 3072 MB, or the graphics memory below 2048 MB (the device facts of `Application`).
  static bool IsLowLevelDevice();
};

struct Debug {
  // Deletes the preference "kAppBundle": the next start counts as a new build and wipes
  // the persistent data folder with every downloaded file.
  static void ClearDynamicCache();
};

// Registers `Bridge.Core` (StartupArgs, DeviceLevel, IsLowLevelDevice) and `Bridge.Debug`.
void Bind(platform::LuaEnv& env);

}  // namespace Bridge
}  // namespace fv
