#pragma once
// The script facades of the `Bridge` namespace: device and application services
// (`Bridge.Core`), instantiation and bundles (`Bridge.Resource`), two ready-made tweens
// (`Bridge.Tweening`), haptics (`Bridge.Vibration`) and the development reset
// (`Bridge.Debug`); the last four are in bridge_facades.h. The launcher uses the device level
// and the low-end device test (for `FeatureContext`) and the launch link
// (`Bridge.Core.StartupArgs`, written by `Launcher::OnDeeplink`). Scripts reach every member
// under the same names. Main thread only.

#include <string>
#include <string_view>

#include "platform/core/date_time.h"

namespace fv {

namespace platform {
class LuaEnv;
class Object;
}

namespace Bridge {

struct Core {
  // The text of the last launch link the application was opened with; "" at start.
  static inline std::string StartupArgs;

  static int DeviceLevel() { return 80; }
  // True when the processor runs at 2000 MHz or less, or the system memory is below
  // 3072 MB, or the graphics memory below 2048 MB (the device facts of `Application`).
  static bool IsLowLevelDevice();

  // 0 no network, 1 Wi-Fi, 2 mobile data (the engine's own numbering has the two swapped).
  static int GetNetworkReachability();
  static std::string DeviceModel();
  static std::string SystemVersion();
  // The local time now as "yyyy-MM-dd_HH-mm-ss".
  static std::string GetDateString();
  // The forms `DateUtil::StringToDate` reads ("yyyy-MM-dd[ HH:mm[:ss[.fff]]][Z]") and
  // "MM/dd/yyyy HH:mm:ss"; 0001-01-01 00:00:00 for anything else.
  static platform::DateTime GetDate(std::string_view text);
  // True when the engine object is missing or destroyed.
  static bool IsNull(const platform::Object* object);
  // Whether the object is the interface toolkit's image (raw image) or derives from it.
  static bool IsImage(const platform::Object* object);
  static bool IsRawImage(const platform::Object* object);
  // Full collection of the script VM (when one exists), then the engine assets nothing
  // references. There is no separate runtime collector in native code.
  static void GC();
  static void QuitApplication();
  // After `delay` seconds; a negative delay is the end of this frame.
  static void Destroy(platform::Object* object, float delay);
  static void SetShaderLOD(int level);
  // 60 whatever `highSpeed` says.
  static void SetTargetFrameRate(bool highSpeed);
  static bool GetTargetFrameRateIsHighSpeed();
  // 60 when `highSpeed`, else 30.
  static void ForceSetTargetFrameRate(bool highSpeed);
  static std::string LayerToName(int layer);
  // NaN and infinity are refused with an error line; negative is taken as 0.
  static void SetTimeScale(float scale);
  static std::string GetConfigParam(std::string_view key);
  static bool IsOpen(std::string_view key);
  static bool IsDisable(std::string_view key);
  static std::string GetUDIDV3(std::string_view defaultValue);
  static std::string PeekUDID(std::string_view keyName);
  static void KeepScreenNeverSleep(bool keepOn);
  // Crash-report breadcrumb line and custom key; dropped while crash reports are off.
  static void Track(const std::string& text);
  static void TrackCustomEvent(const std::string& name, const std::string& value);
};

struct Debug {
  // Deletes the preference "kAppBundle": the next start counts as a new build and wipes
  // the persistent data folder with every downloaded file.
  static void ClearDynamicCache();
};

// Registers `Bridge.Core`, `Bridge.Resource`, `Bridge.Tweening`, `Bridge.Vibration`,
// `Bridge.Debug` and the `DateTime` value they hand out.
void Bind(platform::LuaEnv& env);

}  // namespace Bridge
}  // namespace fv
