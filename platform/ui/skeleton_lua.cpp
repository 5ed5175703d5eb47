/*
 * Exposes the skeleton components, their animation state, track entries and skeleton to Lua
 * scripts. A script reaches the state and the skeleton through a component, and gets track entries
 * from the state's SetAnimation and GetCurrent or from its events. Setters that report a refused
 * value by returning false are wrapped so that they throw std::invalid_argument instead.
 * BindSkeletonClasses must run after the renderer and graphic classes are bound, as the two
 * components name them as bases.
 */
#include "platform/ui/skeleton_lua.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/renderer.h"
#include "platform/ui/skeleton.h"

namespace fv::platform {

namespace {

// Binds the shared members on each component class directly, as SkeletonComponent itself is not
// bound. The template lets both classes use one list, so a member added here appears on both.
template <class T>
void SkeletonMembers(LuaClass<T>& c) {
  c.Property("IsValid", [](const T& s) { return s.IsValid(); })
      .Method("Initialize", [](T& s, bool overwrite) { s.Initialize(overwrite); })
      .Property("AnimationState", [](const T& s) { return s.sharedState(); })
      .Property("skeleton", [](const T& s) { return s.sharedSkeleton(); })
      .Property("Skeleton", [](const T& s) { return s.sharedSkeleton(); })
      .Property("timeScale", &T::timeScale, [](T& s, float v) {
        if (!s.set_timeScale(v)) throw std::invalid_argument("timeScale must be a finite number");
      })
      .Property("loop", &T::loop, &T::set_loop)
      .Property("AnimationName", [](const T& s) { return s.AnimationName(); },
                [](T& s, const std::string& name) { s.set_AnimationName(name); })
      .Method("Update", [](T& s, float delta) { s.Step(delta); });
}

}  // namespace

void BindSkeletonClasses(LuaEnv& env) {
  // An entry's track and loop flag are fixed when it is created, so they have no setter. Playing
  // the same animation with another loop setting takes a new SetAnimation.
  LuaClass<TrackEntry>(env, "Skeletal.TrackEntry")
      .Property("TrackIndex", [](const TrackEntry& e) { return e.trackIndex(); })
      .Property("Loop", [](const TrackEntry& e) { return e.loop(); })
      .Property("TrackTime", [](const TrackEntry& e) { return e.trackTime(); },
                [](TrackEntry& e, float t) {
                  if (!e.set_trackTime(t)) throw std::invalid_argument("TrackTime must be a finite number");
                })
      .Property("TimeScale", [](const TrackEntry& e) { return e.timeScale(); },
                [](TrackEntry& e, float v) {
                  // Zero and negative scales pass this check: 0 holds the entry at its time, and a
                  // negative one runs it backwards.
                  if (!e.set_timeScale(v)) throw std::invalid_argument("TimeScale must be a finite number");
                })
      .Property("IsComplete", [](const TrackEntry& e) { return e.IsComplete(); })
      .Property("AnimationName", [](const TrackEntry& e) { return e.animation().name; });
  LuaClass<Skeleton>(env, "Skeletal.Skeleton", LuaKind::Shared)
      .Property("R", [](const Skeleton& s) { return s.color().r; }, [](Skeleton& s, float v) { Color c = s.color(); c.r = v; s.set_color(c); })
      .Property("G", [](const Skeleton& s) { return s.color().g; }, [](Skeleton& s, float v) { Color c = s.color(); c.g = v; s.set_color(c); })
      .Property("B", [](const Skeleton& s) { return s.color().b; }, [](Skeleton& s, float v) { Color c = s.color(); c.b = v; s.set_color(c); })
      .Property("A", [](const Skeleton& s) { return s.color().a; }, [](Skeleton& s, float v) { Color c = s.color(); c.a = v; s.set_color(c); })
      .Method("SetColor", [](Skeleton& s, const Color& c) { s.set_color(c); })
      .Method("GetColor", [](const Skeleton& s) { return s.color(); })
      .Method("SetToSetupPose", &Skeleton::SetToSetupPose)
      .Method("SetBonesToSetupPose", &Skeleton::SetBonesToSetupPose)
      .Method("SetSlotsToSetupPose", &Skeleton::SetSlotsToSetupPose);
  // A script that sets an unknown animation or a negative track meets the exception thrown by
  // SetAnimation, and the track keeps its entry.
  LuaClass<AnimationState>(env, "Skeletal.AnimationState", LuaKind::Shared)
      .Property("TimeScale", &AnimationState::timeScale, [](AnimationState& s, float v) {
        // Stricter than the component's and the entry's scale, which may be negative.
        if (!s.set_timeScale(v)) throw std::invalid_argument("TimeScale must be finite and 0 or more");
      })
      .Method("SetAnimation", [](AnimationState& s, int track, const std::string& name, bool loop) { return s.SetAnimation(track, name, loop); })
      .Method("GetCurrent", &AnimationState::GetCurrent)
      .Method("ClearTracks", &AnimationState::ClearTracks)
      .Method("ClearTrack", &AnimationState::ClearTrack)
      .Event("Start", &AnimationState::AddStart, &AnimationState::RemoveStart)
      .Event("Complete", &AnimationState::AddComplete, &AnimationState::RemoveComplete)
      .Event("End", &AnimationState::AddEnd, &AnimationState::RemoveEnd);
  // Every VM has `Renderer` and `Graphic` bound before this (render_lua, ui_lua).
  LuaClass<SkeletonAnimation> world(env, "Skeletal.SkeletonAnimation");
  world.Base<Renderer>()
      .Property("culling", &SkeletonAnimation::culling, &SkeletonAnimation::set_culling)
      .Property("localBounds", &SkeletonAnimation::localBounds, &SkeletonAnimation::set_localBounds);
  SkeletonMembers(world);
  LuaClass<SkeletonGraphic> ui(env, "Skeletal.SkeletonGraphic");
  ui.Base<MaskableGraphic>();
  // Both components get the same shared members; culling and localBounds belong to the world form
  // alone.
  SkeletonMembers(ui);
}

}  // namespace fv::platform
