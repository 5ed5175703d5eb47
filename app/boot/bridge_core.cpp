/*
 * Forwards calls from scripts to platform services, the configuration and the crash reporter,
 * adding guards for missing objects, non-finite numbers and disabled reporting. Bind ties this to
 * Lua: it registers DateTime, then the Core and Debug functions, and ends with BindFacades for the
 * remaining tables. The functions are static and keep nothing here between calls; the one shared
 * value is StartupArgs, which scripts can both read and write. The launcher also calls some of
 * them directly from C++ while it starts.
 */
#include "app/boot/bridge_core.h"

#include <cmath>
#include <ctime>
#include <string>

#include "app/boot/bridge_facades.h"
#include "app/boot/new_app_processor.h"
#include "app/config/build_date.h"
#include "app/config/config_manager.h"
#include "app/logging/crash_manager.h"
#include "app/logging/x_debug.h"
#include "engine/lua/lua_script_mgr.h"
#include "platform/assets/resources.h"
#include "platform/core/application.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_graphics.h"

namespace fv::Bridge {

// One weak figure is enough, because the tests are joined with "or". The processor limit is
// inclusive and the memory limits are not: 2000 MHz is low-end, while 2001 MHz with 3072 MB of
// system memory and 2048 MB of graphics memory is not. A figure reported as 0 makes the device
// low-end.
bool Core::IsLowLevelDevice() {
  const platform::DeviceFacts device = platform::Application::device();
  return device.processorFrequency <= 2000 || device.systemMemorySize < 3072 || device.graphicsMemorySize < 2048;
}

int Core::GetNetworkReachability() {
  switch (platform::Application::internetReachability()) {
    case platform::NetworkReachability::ReachableViaLocalAreaNetwork:
      return 1;
    case platform::NetworkReachability::ReachableViaCarrierDataNetwork:
      return 2;
    default:
      return 0;
  }
}

std::string Core::DeviceModel() { return platform::Application::deviceModel(); }

std::string Core::SystemVersion() { return platform::Application::operatingSystem(); }

std::string Core::GetDateString() {
  const std::time_t now = std::time(nullptr);
  // localtime_r fills the caller's own struct, unlike localtime, whose result is a shared static
  // buffer.
  std::tm local{};
  localtime_r(&now, &local);
  // The format gives 19 characters for a four-digit year, so 32 bytes leave room for the
  // terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return text;
}

platform::DateTime Core::GetDate(std::string_view text) {
  // The ISO form is tried first and the US form when that fails. Failure of both yields the
  // default DateTime without an error line, so a caller has to compare against that value to
  // notice it.
  if (auto dt = platform::DateTime::ParseIso(text)) return *dt;
  if (auto dt = platform::DateTime::ParseUs(text)) return *dt;
  return platform::DateTime();
}

// An engine object can be destroyed while a pointer to it is still held, so a null test alone is
// not enough. IsImage, IsRawImage and Destroy rely on this check before they use the object.
bool Core::IsNull(const platform::Object* object) { return !object || object->IsDestroyed(); }

bool Core::IsImage(const platform::Object* object) {
  return !IsNull(object) && dynamic_cast<const platform::Image*>(object) != nullptr;
}

bool Core::IsRawImage(const platform::Object* object) {
  return !IsNull(object) && dynamic_cast<const platform::RawImage*>(object) != nullptr;
}

void Core::GC() {
  // Scripts are collected first, so that references held by dead script values can go before the
  // engine looks for unused assets.
  LuaScriptMgr::Instance()->Env().FullGc();
  platform::Resources::UnloadUnusedAssets();
}

void Core::QuitApplication() { platform::Application::Quit(); }

void Core::Destroy(platform::Object* object, float delay) {
  if (IsNull(object)) return;
  // A delay of -1 becomes 0; a missing or already destroyed object was ignored above without an
  // error line.
  platform::Object::Destroy(object, delay < 0.0f ? 0.0f : delay);
}

void Core::SetShaderLOD(int level) { platform::Shader::set_globalMaximumLOD(level); }

void Core::SetTargetFrameRate(bool highSpeed) {
  (void)highSpeed;
  platform::Application::set_targetFrameRate(60);
}

// Compares with exactly 60, so it is true after SetTargetFrameRate(false) and false after
// ForceSetTargetFrameRate(false), which sets 30.
bool Core::GetTargetFrameRateIsHighSpeed() { return platform::Application::targetFrameRate() == 60; }

void Core::ForceSetTargetFrameRate(bool highSpeed) { platform::Application::set_targetFrameRate(highSpeed ? 60 : 30); }

std::string Core::LayerToName(int layer) { return platform::LayerMask::LayerToName(layer); }

void Core::SetTimeScale(float scale) {
  // NaN or infinity returns before the setter, so the previous time scale stays in force.
  if (!std::isfinite(scale)) {
    XDebug::LogError("Core.SetTimeScale: the time scale must be a finite number, not " + std::to_string(scale));
    return;
  }
  platform::Time::set_timeScale(scale);
}

std::string Core::GetConfigParam(std::string_view key) { return ConfigManager::Instance()->GetParam(key, ""); }

bool Core::IsOpen(std::string_view key) { return ConfigManager::Instance()->IsOpened(key, false); }

// The exact opposite of IsOpen, with the same fallback: a key absent from the configuration is not
// open and therefore disabled.
bool Core::IsDisable(std::string_view key) { return !ConfigManager::Instance()->IsOpened(key, false); }

std::string Core::GetUDIDV3(std::string_view defaultValue) { return MetaInfo::GetUdidv3(defaultValue); }

std::string Core::PeekUDID(std::string_view keyName) { return MetaInfo::PeekUDID(keyName); }

// Launcher::Awake sets NeverSleep, so passing false here is what gives the timeout back to the
// system setting.
void Core::KeepScreenNeverSleep(bool keepOn) {
  platform::Screen::set_sleepTimeout(keepOn ? platform::SleepTimeout::NeverSleep : platform::SleepTimeout::SystemSetting);
}

void Core::Track(const std::string& text) {
  auto crash = CrashManager::Instance();
  if (crash->Enabled()) crash->Log(text);
}

void Core::TrackCustomEvent(const std::string& name, const std::string& value) {
  auto crash = CrashManager::Instance();
  if (crash->Enabled()) crash->SetCustomKey(name, value);
}

void Debug::ClearDynamicCache() { NewAppProcessor::ClearDynamicCahce(); }

// Functions that take a string_view are wrapped in lambdas with a std::string parameter, which
// lives until the wrapped call returns. GetDate is registered twice: with a text it parses,
// without one it returns the default DateTime.
void Bind(platform::LuaEnv& env) {
  using S = const std::string&;
  platform::LuaClass<platform::DateTime>(env, "DateTime", platform::LuaKind::Value)
      .Constructor([] { return platform::DateTime(); })
      .Property("Year", &platform::DateTime::Year)
      .Property("Month", &platform::DateTime::Month)
      .Property("Day", &platform::DateTime::Day)
      .Property("Hour", &platform::DateTime::Hour)
      .Property("Minute", &platform::DateTime::Minute)
      .Property("Second", &platform::DateTime::Second)
      .Property("Millisecond", &platform::DateTime::Millisecond)
      .Operator("__eq", [](const platform::DateTime& a, const platform::DateTime& b) { return a == b; })
      .ToString([](const platform::DateTime& d) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year(), d.Month(), d.Day(), d.Hour(),
                      d.Minute(), d.Second());
        return std::string(text);
      });
  platform::LuaClass<Core>(env, "Bridge.Core")
      .StaticProperty(
          "StartupArgs", [] { return Core::StartupArgs; }, [](S v) { Core::StartupArgs = v; })
      .Function("DeviceLevel", [] { return Core::DeviceLevel(); })
      .Function("IsLowLevelDevice", [] { return Core::IsLowLevelDevice(); })
      .Function("GetNetworkReachability", &Core::GetNetworkReachability)
      .Function("DeviceModel", &Core::DeviceModel)
      .Function("SystemVersion", &Core::SystemVersion)
      .Function("GetDateString", &Core::GetDateString)
      .Function("GetDate", [](S text) { return Core::GetDate(text); })
      .Function("GetDate", [] { return platform::DateTime(); })
      .Function("IsNull", [](platform::Object* o) { return Core::IsNull(o); })
      .Function("IsImage", [](platform::Object* o) { return Core::IsImage(o); })
      .Function("IsRawImage", [](platform::Object* o) { return Core::IsRawImage(o); })
      // The calling VM is the one collected: scripts run in it.
      .Function("GC",
                [](lua_State* L) {
                  platform::LuaEnv::From(L).FullGc();
                  platform::Resources::UnloadUnusedAssets();
                })
      .Function("QuitApplication", &Core::QuitApplication)
      .Function("Destroy", &Core::Destroy, platform::LuaDefaults(0.0f))
      .Function("SetShaderLOD", &Core::SetShaderLOD)
      .Function("SetTargetFrameRate", &Core::SetTargetFrameRate)
      .Function("GetTargetFrameRateIsHighSpeed", &Core::GetTargetFrameRateIsHighSpeed)
      .Function("ForceSetTargetFrameRate", &Core::ForceSetTargetFrameRate)
      .Function("LayerToName", &Core::LayerToName)
      .Function("SetTimeScale", &Core::SetTimeScale)
      .Function("GetConfigParam", [](S key) { return Core::GetConfigParam(key); })
      .Function("IsOpen", [](S key) { return Core::IsOpen(key); })
      .Function("IsDisable", [](S key) { return Core::IsDisable(key); })
      .Function("GetUDIDV3", [](S d) { return Core::GetUDIDV3(d); }, platform::LuaDefaults(std::string()))
      .Function("PeekUDID", [](S k) { return Core::PeekUDID(k); }, platform::LuaDefaults(std::string()))
      .Function("KeepScreenNeverSleep", &Core::KeepScreenNeverSleep)
      .Function("Track", &Core::Track)
      .Function("TrackCustomEvent", &Core::TrackCustomEvent);
  platform::LuaClass<Debug>(env, "Bridge.Debug").Function("ClearDynamicCache", [] { Debug::ClearDynamicCache(); });
  BindFacades(env);
}

}  // namespace fv::Bridge
