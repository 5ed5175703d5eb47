#pragma once
// The content names and script bindings of the run-time atlases, tutorial masks, buttons
// and faders, pointer event components and scene utilities (the four folders atlas/,
// tutorial/, controls/ and scene_util/), registered once at start-up.

namespace fv::platform {
class LuaEnv;
}

namespace fv {

void RegisterScreenComponents();
void BindScreenComponents(platform::LuaEnv& env);

}  // namespace fv
