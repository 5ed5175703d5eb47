#pragma once
// The widgets of this folder with the component factory and the script VMs.

namespace fv::platform {
class LuaEnv;
}

namespace fv {

// Registers every widget that content may place (docs/content-format.md, "Component fields
// of the presentation widgets"). Start-up work, main thread.
void RegisterWidgetComponents();

// Binds the script-facing widgets (docs/scripting.md, "Presentation widgets").
void BindWidgets(platform::LuaEnv& env);

}  // namespace fv
