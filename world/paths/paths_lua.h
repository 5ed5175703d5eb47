#pragma once
// The path graph for scripts: `Pathfinding.WayPoint`, `Pathfinding.Astar`, `IFindPath`,
// `PathUtil`. A script table stands in for a node when it has `Position` and `NextNodes`
// (each a value or a method) and optionally `Passable` and `BreakNeighbour`; such nodes are
// read on the main thread only.

#include <memory>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_stack.h"
#include "platform/lua/lua_table.h"
#include "world/paths/i_node.h"
#include "world/paths/way_point.h"

namespace fv::pathfinding {

// A script table behind the node interface. One wrapper per table, so that the search
// meets the same node when two links lead to the same table.
class LuaNode : public INode {
 public:
  explicit LuaNode(platform::LuaTable table) : m_Table(std::move(table)) {}
  static std::shared_ptr<LuaNode> For(platform::LuaTable table);

  platform::Vector3 Position() const override;
  NodeList NextNodes() const override;
  bool Passable() const override;
  void BreakNeighbour(const NodePtr& node) override;
  bool Healthy() const override { return !m_Failed; }
  void ResetHealth() const override { m_Failed = false; }
  const platform::LuaTable& table() const { return m_Table; }

 private:
  // Pushes the field, or the result of calling it as a method; false (reported) on error.
  bool PushMember(const char* name, bool required) const;
  void Fail(const std::string& what) const;
  platform::LuaTable m_Table;
  mutable bool m_Failed = false;
};

void BindPaths(platform::LuaEnv& env);

}  // namespace fv::pathfinding

namespace fv::platform {

// Nodes cross as what they are: waypoints as `Pathfinding.WayPoint`, script nodes as their table.
template <>
struct LuaStack<std::shared_ptr<pathfinding::INode>> {
  static std::string Name() { return "Pathfinding.INode"; }
  static bool Is(lua_State* L, int i) {
    std::shared_ptr<pathfinding::INode> out;
    return TryGet(L, i, out);
  }
  static bool TryGet(lua_State* L, int i, std::shared_ptr<pathfinding::INode>& out);
  static std::shared_ptr<pathfinding::INode> Get(lua_State* L, int i, int argn, const char* fn) {
    std::shared_ptr<pathfinding::INode> out;
    if (!TryGet(L, i, out)) LuaArgError(L, i, argn, fn, Name());
    return out;
  }
  static void Push(lua_State* L, const std::shared_ptr<pathfinding::INode>& node);
};

}  // namespace fv::platform
