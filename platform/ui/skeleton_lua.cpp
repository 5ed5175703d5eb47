#include "platform/ui/skeleton_lua.h"

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/skeleton.h"

namespace fv::platform {

void BindSkeletonClasses(LuaEnv& env) {
  LuaClass<TrackEntry>(env, "Spine.TrackEntry")
      .Property("TrackIndex", [](const TrackEntry& e) { return e.trackIndex(); })
      .Property("Loop", [](const TrackEntry& e) { return e.loop(); })
      .Property("TrackTime", [](const TrackEntry& e) { return e.trackTime(); })
      .Property("IsComplete", [](const TrackEntry& e) { return e.IsComplete(); })
      .Property("AnimationName", [](const TrackEntry& e) { return e.animation().name; });
  // Every VM has `Component` from its creation (lua_scene_objects.h).
  LuaClass<SkeletonAnimation>(env, "Spine.SkeletonAnimation")
      .Base<Component>()
      .Property("culling", &SkeletonAnimation::culling, &SkeletonAnimation::set_culling)
      .Property("IsValid", [](const SkeletonAnimation& s) { return s.IsValid(); })
      .Method("Initialize", [](SkeletonAnimation& s, bool overwrite) { s.Initialize(overwrite); });
  LuaClass<SkeletonGraphic>(env, "Spine.SkeletonGraphic")
      .Base<Component>()
      .Property("IsValid", [](const SkeletonGraphic& s) { return s.IsValid(); })
      .Method("Initialize", [](SkeletonGraphic& s, bool overwrite) { s.Initialize(overwrite); });
}

}  // namespace fv::platform
