#pragma once
// Audio and video as scripts see them (docs/scripting.md, "Audio and video").

namespace fv::platform {

class LuaEnv;

void BindMedia(LuaEnv& env);

}  // namespace fv::platform
