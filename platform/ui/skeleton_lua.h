#pragma once
// The skeleton classes as scripts see them: "Spine.TrackEntry", "Spine.SkeletonAnimation"
// and "Spine.SkeletonGraphic". Registered by whoever binds calls that take them.

namespace fv::platform {

class LuaEnv;

void BindSkeletonClasses(LuaEnv& env);

}  // namespace fv::platform
