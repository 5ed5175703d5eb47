/*
 * Makes the path records, Bezier functions and walkers usable from Lua, and the three walker
 * components creatable from content. RegisterMovers hands BindMovers to LuaBindings, and
 * BindMovers then declares the classes in the VM it is given, each movers base ahead of the
 * classes that name it. In a script, a record is filled field by field or read from text, then
 * passed to a walker's StartWithPath, which is where its numbers are checked.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/containers/script_containers.h"
#include "platform/assets/component_factory.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "world/movers/crow_fly.h"
#include "world/movers/movers.h"
#include "world/movers/npc_path_move.h"
#include "world/movers/path_curve.h"

namespace fv::CorvinaGame {

using platform::ACTION;
using platform::ACTION_INT;
using platform::LuaClass;
using platform::Vector3;

namespace {

// The range test has to come before the cast, because a cast to an enum over int accepts any int:
// 4 becomes TerrifiedFly, 5 throws. The bound is the last enumerator, so a value added after it
// needs a new bound here and a new range in the message.
CrowPathConfig::FlyType FlyTypeOf(int v) {
  if (v < 0 || v > static_cast<int>(CrowPathConfig::FlyType::TerrifiedFly)) {
    throw std::invalid_argument("CrowPathConfig.TheFlyType: " + std::to_string(v) + " is not a fly type (0..4)");
  }
  return static_cast<CrowPathConfig::FlyType>(v);
}

// Binds what both walkers inherit from PathWalker, which has no Lua class of its own. The calls
// are virtual, so a bird reached through its NpcPathMove base runs its own Update and Stop.
template <class C>
void BindWalker(LuaClass<C>& cls) {
  cls.Method("Update", [](C& w) { w.Update(); })
      .Method("Stop", [](C& w) { w.Stop(); })
      .Property("TotalTime", [](const C& w) { return w.TotalTime(); });
}

}  // namespace

void BindMovers(platform::LuaEnv& env) {
  using B = BasicPathConfig;
  LuaClass<B>(env, "CorvinaGame.BasicPathConfig")
      .Constructor([] { return std::make_shared<B>(); })
      .Function("Deserialize", [](std::string_view text) { return B::Deserialize(text); })
      .Field("WayPoints", &B::WayPoints)
      .Field("WayPointProgress", &B::WayPointProgress)
      .Field("TotalDistance", &B::TotalDistance)
      .Field("Id", &B::Id)
      .Field("Speed", &B::Speed)
      .Field("LockX", &B::LockX);
  using C = CrowPathConfig;
  // Deserialize is bound again so that the text is read with the bird's extra members too.
  // TheFlyType crosses to Lua as an int, and writes go through FlyTypeOf, so a script cannot store
  // a value outside the enum.
  LuaClass<C>(env, "CorvinaGame.CrowPathConfig")
      .Base<B>()
      .Constructor([] { return std::make_shared<C>(); })
      .Function("Deserialize", [](std::string_view text) { return C::Deserialize(text); })
      .Property("TheFlyType", [](const C& c) { return static_cast<int>(c.TheFlyType); },
                [](C& c, int v) { c.TheFlyType = FlyTypeOf(v); })
      .Field("MaxAngle", &C::MaxAngle)
      .Field("Takeoff", &C::Takeoff)
      .Field("Landing", &C::Landing)
      .Field("SkipLookAt", &C::SkipLookAt);
  platform::LuaEnum<C::FlyType>(env, "CorvinaGame.CrowPathConfig.FlyType")
      .Value("LongDistance", C::FlyType::LongDistance)
      .Value("ShortDistance", C::FlyType::ShortDistance)
      .Value("BigJump", C::FlyType::BigJump)
      .Value("LittleJump", C::FlyType::LittleJump)
      .Value("TerrifiedFly", C::FlyType::TerrifiedFly);
  using R = RMPathConfig;
  LuaClass<R>(env, "CorvinaGame.RMPathConfig")
      .Field("Points", &R::Points)
      .Field("PointProgress", &R::PointProgress)
      .Field("Distance", &R::Distance)
      .Field("Id", &R::Id)
      .Field("Speed", &R::Speed);

  // The constructor exists for BezierTangent3, which is a member function and needs an instance;
  // the point functions are static.
  LuaClass<BezierUtil>(env, "CorvinaGame.BezierUtil")
      .Constructor([] { return std::make_shared<BezierUtil>(); })
      .Function("GetBezierPoint", [](const std::vector<Vector3>& points, int n, float t) {
        return BezierUtil::GetBezierPoint(points, n, t);
      })
      .Function("GetBezierPoint", [](Vector3List* points, int n, float t) {
        // This overload gets a pointer, so nil must be refused before the list is dereferenced
        // below.
        if (!points) throw std::invalid_argument("BezierUtil.GetBezierPoint: the list is nil");
        return BezierUtil::GetBezierPoint(*points, n, t);
      })
      .Function("GetBezierPoint2", &BezierUtil::GetBezierPoint2)
      .Function("GetBezierPoint3", &BezierUtil::GetBezierPoint3)
      .Method("BezierTangent3", &BezierUtil::BezierTangent3);

  LuaClass<NpcPathMove> npc(env, "CorvinaGame.NpcPathMove");
  // The parameter is the base record, but the call is virtual: a CrowFly receives it in its own
  // override, which is why the bird binds no StartWithPath below.
  npc.Base<platform::Component>().Method(
      "StartWithPath", [](NpcPathMove& w, std::shared_ptr<B> config, ACTION onFinish, ACTION_INT onWayPoint) {
        w.StartWithPath(std::move(config), std::move(onFinish), std::move(onWayPoint));
      });
  BindWalker(npc);
  LuaClass<PathMoveAgent> agent(env, "CorvinaGame.PathMoveAgent");
  agent.Base<platform::Component>().Method(
      "StartWithPath", [](PathMoveAgent& w, std::shared_ptr<R> config, ACTION onFinish, ACTION_INT onWayPoint) {
        w.StartWithPath(std::move(config), std::move(onFinish), std::move(onWayPoint));
      });
  BindWalker(agent);
  LuaClass<CrowFly>(env, "CorvinaGame.CrowFly")
      .Base<NpcPathMove>()
      .Method("UpdateManual", &CrowFly::UpdateManual)
      .Field("MaskName", &CrowFly::MaskName);
}

void RegisterMovers() {
  platform::ComponentFactory::Register<NpcPathMove>("NpcPathMove");
  platform::ComponentFactory::Register<PathMoveAgent>("PathMoveAgent");
  // The bird reads its fields by hand. MaskName is the one key accepted; another key, or a value
  // that is not text, fills in the error and yields null instead of a half-configured bird. With
  // no fields MaskName stays empty.
  platform::ComponentFactory::Register("CrowFly", [](const nlohmann::json& fields, std::string& error)
                                                                  -> std::unique_ptr<platform::Component> {
    auto bird = std::make_unique<CrowFly>();
    for (const auto& [key, value] : fields.items()) {
      if (key != "MaskName") {
        error = "CrowFly: unknown field \"" + key + "\"";
        return nullptr;
      }
      if (!value.is_string()) {
        error = "CrowFly: MaskName must be text";
        return nullptr;
      }
      bird->MaskName = value.get<std::string>();
    }
    return bird;
  });
  platform::LuaBindings::Add("world.movers", &BindMovers);
}

}  // namespace fv::CorvinaGame
