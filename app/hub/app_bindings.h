#pragma once
// The shell's script-facing classes. `AddAppLuaBindings` adds the shell's binder to the
// binders every new VM runs (`platform::LuaBindings`); the boot calls it once, before the
// Lua VM is made, and it registers the shell's components that content may place
// (`RegisterAppComponentTypes`, also callable alone). `BindApp` registers the classes with
// one VM directly (tests).

namespace fv {

namespace platform {
class LuaEnv;
}

void AddAppLuaBindings();
void RegisterAppComponentTypes();
void BindApp(platform::LuaEnv& env);

}  // namespace fv
