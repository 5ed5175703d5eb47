// The region classes for scripts and content.

#include "platform/animation/animator_controller.h"
#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/joystick/virtual_joystick.h"
#include "world/region/group_effect.h"
#include "world/region/region_effect.h"
#include "world/region/ruin_repair.h"

namespace fv::CorvinaGame {

// Fills one Lua environment with the region classes; it runs through the binding callback that
// RegisterRegionComponents adds. RepairCtrlBase is not bound, so FloorsCtrl, RoadsCtrl, WallsCtrl
// and RailsCtrl name GroupEffectCtrl as their script base.
void BindRegion(platform::LuaEnv& env) {
  using platform::ACTION;
  using platform::LuaClass;
  using platform::LuaDefaults;
  // A member pointer carries no C++ default arguments, so LuaDefaults repeats those of the
  // declarations: UnlockRegion(3) from a script runs animated with an empty callback. Keep both
  // places in step. Scripts can read groupCount but not set it, and the pending callback is not
  // exposed.
  LuaClass<RegionEffect>(env, "RegionEffect")
      .Base<platform::Component>()
      .Constant("INTERVAL", RegionEffect::INTERVAL)
      .Constant("DURATION", RegionEffect::DURATION)
      .Method("UnlockRegion", &RegionEffect::UnlockRegion, LuaDefaults(false, ACTION()))
      .Method("UnlockRect", &RegionEffect::UnlockRect, LuaDefaults(false))
      .Method("SetSceneVisible", &RegionEffect::SetSceneVisible)
      .Method("OnFinished", &RegionEffect::OnFinished)
      .ReadOnlyField("groupCount", &RegionEffect::groupCount);
  LuaClass<RegionManager>(env, "RegionManager").Base<platform::Component>();
  LuaClass<RegionEffectGUI>(env, "RegionEffectGUI")
      .Base<platform::Component>()
      .Method("RegisterUnlockRegion", &RegionEffectGUI::RegisterUnlockRegion)
      .Method("RegisterUnlockRect", &RegionEffectGUI::RegisterUnlockRect)
      .Field("region", &RegionEffectGUI::region)
      .Field("can_add_listener", &RegionEffectGUI::can_add_listener);
  LuaClass<GroupEffectCtrl>(env, "GroupEffectCtrl")
      .Base<platform::Component>()
      .Method("Trigger", &GroupEffectCtrl::Trigger)
      .Method("GetObjectCount", &GroupEffectCtrl::GetObjectCount)
      .Method("PrepairForExport", &GroupEffectCtrl::PrepairForExport)
      .Field("effectPath", &GroupEffectCtrl::effectPath)
      .Field("effect_delay", &GroupEffectCtrl::effect_delay)
      .Field("effect_duration", &GroupEffectCtrl::effect_duration);
  // Two overloads share the name Trigger: a tile name, delay and flag, or the four group
  // arguments. The cast picks the tile overload, since the bare member name is ambiguous.
  LuaClass<FloorsCtrl>(env, "FloorsCtrl")
      .Base<GroupEffectCtrl>()
      .Method("Trigger", static_cast<void (FloorsCtrl::*)(const std::string&, float, bool)>(&FloorsCtrl::Trigger))
      .Method("Trigger", [](FloorsCtrl& f, float interval, float duration, bool immediately, ACTION cb) {
        f.Trigger(interval, duration, immediately, std::move(cb));
      });
  // These four add no members of their own. Trigger and PrepairForExport are virtual, so a call
  // through the GroupEffectCtrl pointers bound above still reaches each class's override.
  LuaClass<RoadsCtrl>(env, "RoadsCtrl").Base<GroupEffectCtrl>();
  LuaClass<WallsCtrl>(env, "WallsCtrl").Base<GroupEffectCtrl>();
  LuaClass<RailsCtrl>(env, "RailsCtrl").Base<GroupEffectCtrl>();
  LuaClass<RubishCtrl>(env, "RubishCtrl").Base<GroupEffectCtrl>();
}

void RegisterRegionComponents() {
  // Content refers to components by these strings, so renaming one breaks the content that uses
  // it.
  platform::ComponentFactory::Register<RegionEffect>("RegionEffect");
  platform::ComponentFactory::Register<RegionManager>("RegionManager");
  platform::ComponentFactory::Register<RegionEffectGUI>("RegionEffectGUI");
  platform::ComponentFactory::Register<FloorsCtrl>("FloorsCtrl");
  platform::ComponentFactory::Register<RoadsCtrl>("RoadsCtrl");
  platform::ComponentFactory::Register<WallsCtrl>("WallsCtrl");
  platform::ComponentFactory::Register<RailsCtrl>("RailsCtrl");
  platform::ComponentFactory::Register<RubishCtrl>("RubishCtrl");
  platform::StateMachineBehaviours::Register<ChildrenFade>("ChildrenFade");
  VirtualJoystick::RegisterVirtualJoystick();
  // Binding is deferred: the lambda only runs once it is handed an environment, and it binds the
  // joystick along with the region.
  platform::LuaBindings::Add("world.region", [](platform::LuaEnv& env) {
    BindRegion(env);
    VirtualJoystick::BindVirtualJoystick(env);
  });
}

}  // namespace fv::CorvinaGame
