#include "app/boot/bridge_core.h"

#include "app/boot/new_app_processor.h"
#include "platform/core/application.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv::Bridge {

bool Core::IsLowLevelDevice() {
  const platform::DeviceFacts device = platform::Application::device();
  return device.processorFrequency <= 2000 || device.systemMemorySize < 3072 || device.graphicsMemorySize < 2048;
}

void Debug::ClearDynamicCache() { NewAppProcessor::ClearDynamicCahce(); }

void Bind(platform::LuaEnv& env) {
  platform::LuaClass<Core>(env, "Bridge.Core")
      .StaticProperty(
          "StartupArgs", [] { return Core::StartupArgs; }, [](const std::string& v) { Core::StartupArgs = v; })
      .Function("DeviceLevel", [] { return Core::DeviceLevel(); })
      .Function("IsLowLevelDevice", [] { return Core::IsLowLevelDevice(); });
  platform::LuaClass<Debug>(env, "Bridge.Debug").Function("ClearDynamicCache", [] { Debug::ClearDynamicCache(); });
}

}  // namespace fv::Bridge
