#pragma once
// The skeleton classes as scripts see them: "Skeletal.TrackEntry", "Skeletal.SkeletonAnimation"
// and "Skeletal.SkeletonGraphic". Registered by whoever binds calls that take them.

namespace fv::platform {

class LuaEnv;

void BindSkeletonClasses(LuaEnv& env);

}  // namespace fv::platform
