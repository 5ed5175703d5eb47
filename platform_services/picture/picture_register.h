#pragma once
// One start-up call: the picture components with the component factory and the picture
// cache's script-facing classes with the binding layer.

namespace fv::platform {
class LuaEnv;
}

namespace fv::services {

void RegisterPictureServices();
void BindPictureServices(platform::LuaEnv& env);

}  // namespace fv::services
