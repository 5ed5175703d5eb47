/*
 * Lets Lua tables act as path nodes and registers the path classes for scripts. A table crossing
 * into C++ goes through the `LuaStack` specialisation to `LuaNode::For`, and the wrapper it
 * returns reads members afresh from the table on each call. A bad read sets the failed flag and
 * returns a default value, so the caller must look at `Healthy` afterwards, as the live search
 * does.
 */
#include "world/paths/paths_lua.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/containers/script_containers.h"
#include "platform/core/console.h"
#include "platform/lua/lua_env.h"
#include "world/paths/astar.h"
#include "world/paths/find_path.h"
#include "world/paths/path_util.h"

namespace fv::pathfinding {
namespace {

using platform::LuaClass;
using platform::LuaTable;
using platform::Vector3;

// Keyed by table identity. Entries are weak, so the map keeps no wrapper alive, and a dead entry
// stays until it is replaced or swept.
std::unordered_map<const void*, std::weak_ptr<LuaNode>>& Wrappers() {
  static std::unordered_map<const void*, std::weak_ptr<LuaNode>> wrappers;  // main thread
  return wrappers;
}

std::vector<Vector3> Points(const Vector3List* list) {
  if (!list) throw std::invalid_argument("Vector3List expected, got nil");
  return std::vector<Vector3>(list->begin(), list->end());
}

}  // namespace

std::shared_ptr<LuaNode> LuaNode::For(LuaTable table) {
  auto& wrappers = Wrappers();
  const void* id = table.Ref().Identity();
  if (auto it = wrappers.find(id); it != wrappers.end()) {
    if (auto held = it->second.lock()) return held;
  }
  // Drops dead entries only, so the map stays above 64 while that many wrappers live.
  if (wrappers.size() > 64)
    std::erase_if(wrappers, [](const auto& e) { return e.second.expired(); });
  auto made = std::make_shared<LuaNode>(std::move(table));
  wrappers[id] = made;
  return made;
}

// Only the first failure since the last `ResetHealth` is logged, so a node that keeps failing does
// not flood the console. `LiveGraph::Intern` resets it when a search first meets the node.
void LuaNode::Fail(const std::string& what) const {
  if (!m_Failed) platform::Console::Error("[Pathfinding] script node: " + what);
  m_Failed = true;
}

// On true, one value is left on the Lua stack and the caller must pop it; on false there is
// nothing to pop. A function member is called with the table as its only argument, and an error
// raised in that call ends here as a failed node instead of unwinding through the search.
bool LuaNode::PushMember(const char* name, bool required) const {
  lua_State* L = m_Table.Ref().State();
  if (!L || !m_Table.Ref().Push(L)) {
    Fail("its VM is gone");
    return false;
  }
  lua_getfield(L, -1, name);
  if (lua_isfunction(L, -1)) {
    const int fn = lua_gettop(L);
    lua_pushcfunction(L, platform::LuaMessageHandler);
    lua_insert(L, fn);         // handler, fn
    lua_pushvalue(L, fn - 1);  // self
    // The stack holds table, handler, function, self. The call replaces the last two with one
    // result or message, so the error path pops three values.
    if (lua_pcall(L, 1, 1, fn) != LUA_OK) {
      const char* msg = lua_tostring(L, -1);
      Fail(std::string(name) + " raised: " + (msg ? msg : "?"));
      lua_pop(L, 3);  // message, handler, table
      return false;
    }
    lua_remove(L, fn);  // handler
  }
  lua_remove(L, -2);  // the table
  if (required && lua_isnil(L, -1)) {
    lua_pop(L, 1);
    Fail(std::string(name) + " is missing");
    return false;
  }
  return true;
}

Vector3 LuaNode::Position() const {
  if (!PushMember("Position", true)) return {};
  lua_State* L = m_Table.Ref().State();
  Vector3 v{};
  const bool ok = platform::LuaStack<Vector3>::TryGet(L, -1, v);
  lua_pop(L, 1);
  // NaN or infinity would spread into path costs and the heap's order. The zero vector returned is
  // a filler; the failed flag carries the outcome.
  if (!ok || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
    Fail("Position is not a finite Vector3");
    return {};
  }
  return v;
}

NodeList LuaNode::NextNodes() const {
  if (!PushMember("NextNodes", true)) return {};
  lua_State* L = m_Table.Ref().State();
  NodeList out;
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    Fail("NextNodes is not a list");
    return {};
  }
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    NodePtr node;
    // `TryGet` accepts nil and yields a null node, so the second test is what rejects a nil entry.
    const bool ok = platform::LuaStack<NodePtr>::TryGet(L, -1, node) && node;
    lua_pop(L, 1);
    if (!ok) {
      lua_pop(L, 1);
      Fail("NextNodes entry " + std::to_string(i) + " is not a node");
      return {};
    }
    out.push_back(std::move(node));
  }
  lua_pop(L, 1);
  return out;
}

// An absent member means passable, a failed read means blocked. Other types are refused rather
// than judged by Lua's truth rules, under which 0 would be true.
bool LuaNode::Passable() const {
  if (!PushMember("Passable", false)) return false;
  lua_State* L = m_Table.Ref().State();
  bool passable = true;
  if (lua_isboolean(L, -1)) {
    passable = lua_toboolean(L, -1) != 0;
  } else if (!lua_isnil(L, -1)) {
    lua_pop(L, 1);
    Fail("Passable is not a boolean");
    return false;
  }
  lua_pop(L, 1);
  return passable;
}

void LuaNode::BreakNeighbour(const NodePtr& node) {
  m_Table.Call<void>("BreakNeighbour", node);
}

void BindPaths(platform::LuaEnv& env) {
  LuaClass<INode>(env, "Pathfinding.INode").ImplementedByTable([](LuaTable t) {
    return LuaNode::For(std::move(t));
  });
  // Position, links, `building` and `rect` are written through setters that bump the graph
  // generation; `Weight` and `visited` are bound as bare members, so writing them does not. The
  // `NextNodes` getter returns a copy: changing that list has no effect on the waypoint until it
  // is assigned back.
  LuaClass<WayPoint>(env, "Pathfinding.WayPoint")
      .Base<INode>()
      .Constructor([](Vector3 p) { return WayPoint::Create(p); })
      .Constructor([] { return WayPoint::Create({}); })
      .Property(
          "Position", [](const WayPoint& w) { return w.Position(); },
          [](WayPoint& w, Vector3 p) { w.SetPosition(p); })
      .Property(
          "NextNodes", [](const WayPoint& w) { return w.next(); },
          [](WayPoint& w, std::vector<NodePtr> nodes) { w.SetNextNodes(nodes); })
      .Property("Passable", [](const WayPoint& w) { return w.Passable(); })
      .Property(
          "building", [](const WayPoint& w) { return w.building(); },
          [](WayPoint& w, bool v) { w.set_building(v); })
      .Property(
          "rect", [](const WayPoint& w) { return w.rect(); },
          [](WayPoint& w, bool v) { w.set_rect(v); })
      .Field("Weight", &WayPoint::Weight)
      .Field("visited", &WayPoint::visited)
      .Method("AddNeighbour", [](WayPoint& w, NodePtr n) { w.AddNeighbour(n); })
      .Method("BreakNeighbour", [](WayPoint& w, NodePtr n) { w.BreakNeighbour(n); })
      .Method("ClearNeighbours", [](WayPoint& w) { w.ClearNeighbours(); })
      .Method("ToString", [](const WayPoint& w) { return w.ToString(); })
      .ToString([](const WayPoint& w) { return w.ToString(); });

  LuaClass<Astar::Heuristic>(env, "Pathfinding.AstarHeuristic");
  LuaClass<Astar>(env, "Pathfinding.Astar")
      .Constructor(
          [](std::shared_ptr<Astar::Heuristic> h) { return std::make_shared<Astar>(std::move(h)); })
      .Constructor([] { return std::make_shared<Astar>(); })
      .StaticProperty(
          "ManhattanHeuristic",
          [] { return std::const_pointer_cast<Astar::Heuristic>(Astar::ManhattanHeuristic()); })
      .Method(
          "SearchPath",
          [](Astar& a, NodePtr start, NodePtr end, float maxVertical, ACTION_VECTOR3LIST success,
             platform::ACTION failure) {
            if (!success) throw std::invalid_argument("SearchPath: successCallback expected");
            // The lambdas hold their own copies of the script callbacks, so they can outlive this
            // call. An omitted failure callback becomes an empty `Failure`, not a lambda around an
            // empty action.
            a.SearchPath(
                start, end, maxVertical,
                [success](const std::vector<Vector3>& points) {
                  auto list = std::make_shared<Vector3List>();
                  for (const Vector3& p : points) list->AddItem(p);
                  success(list);
                },
                failure ? Astar::Failure([failure] { failure(); }) : Astar::Failure());
          },
          platform::LuaDefaults(platform::ACTION()));

  LuaClass<IFindPath>(env, "IFindPath")
      .Constructor([] { return std::make_shared<IFindPath>(); })
      .Field("OnSearchFinished", &IFindPath::OnSearchFinished)
      .Field("OnUpdate", &IFindPath::OnUpdate)
      .Field("OnWayPoint", &IFindPath::OnWayPoint)
      .Field("OnPathComplete", &IFindPath::OnPathComplete)
      .Method("InvokeSearchFinished",
              [](const IFindPath& f, float v) { f.InvokeSearchFinished(v); })
      .Method("InvokeUpdate", [](const IFindPath& f, float v) { f.InvokeUpdate(v); })
      .Method("InvokeWayPoint", [](const IFindPath& f, Vector3 v) { f.InvokeWayPoint(v); })
      .Method("InvokePathComplete", [](const IFindPath& f) { f.InvokePathComplete(); });

  platform::LuaNamespace(env, "PathUtil")
      .Function("GetPathLength",
                [](const Vector3List* l) { return PathUtil::GetPathLength(Points(l)); })
      .Function("GetPathSpeed",
                [](const Vector3List* l) { return PathUtil::GetPathSpeed(Points(l)); });
}

}  // namespace fv::pathfinding

namespace fv::platform {

// Nil succeeds with a null `out`, so a caller that needs a node must test for it. `out` is reset
// first, so a refusal never leaves an old node behind.
bool LuaStack<std::shared_ptr<pathfinding::INode>>::TryGet(
    lua_State* L, int i, std::shared_ptr<pathfinding::INode>& out) {
  out.reset();
  if (lua_isnoneornil(L, i)) return true;
  if (lua_type(L, i) == LUA_TTABLE) {
    LuaTable t;
    if (!LuaStack<LuaTable>::TryGet(L, i, t)) return false;
    out = pathfinding::LuaNode::For(std::move(t));
    return true;
  }
  std::shared_ptr<pathfinding::WayPoint> w;
  if (!LuaStack<std::shared_ptr<pathfinding::WayPoint>>::TryGet(L, i, w) || !w) return false;
  out = std::move(w);
  return true;
}

// The casts rest on `IsNative`: true must mean a `WayPoint` and false a `LuaNode`. A third kind of
// node would need its own branch here.
void LuaStack<std::shared_ptr<pathfinding::INode>>::Push(
    lua_State* L, const std::shared_ptr<pathfinding::INode>& node) {
  if (!node) {
    lua_pushnil(L);
  } else if (node->IsNative()) {
    LuaStack<std::shared_ptr<pathfinding::WayPoint>>::Push(
        L, std::static_pointer_cast<pathfinding::WayPoint>(node));
  } else {
    LuaStack<LuaTable>::Push(L, static_cast<const pathfinding::LuaNode&>(*node).table());
  }
}

}  // namespace fv::platform
