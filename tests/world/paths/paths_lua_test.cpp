/*
 * Checks the pathfinding bindings as a script sees them: native waypoints, Lua tables used as
 * nodes, error reports and the callback holder. Most tests run one chunk that starts a search,
 * call Frame to let the result arrive, and run a second chunk that inspects it. Values shared by
 * the two chunks therefore have to be Lua globals.
 */
#include "world/paths/paths_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/containers/script_containers_lua.h"
#include "platform/core/runtime.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "world/paths/astar.h"

namespace fv::pathfinding::test {
namespace {

class PathsLua : public platform::test::LuaTest {
 protected:
  PathsLua() {
    BindScriptContainers(env);
    BindPaths(env);
  }
  // The destructor body runs while runtime and the Lua state still exist, so searches left over by
  // a test can finish and deliver before either goes.
  ~PathsLua() override { Frame(); }
  void Frame() {
    Astar::WaitForWorkers();
    runtime.Step();
  }
  platform::Runtime runtime;
};

TEST_F(PathsLua, GridSearchDeliversAList) {
  // Node (2, 0) is blocked, so the way from (0, 0) to (4, 0) has to leave the bottom row. The
  // second search aims at a node without links and must fail. NextNodes is a Lua array counted
  // from 1, while the delivered list is read with GetItem from 0.
  Run(R"(
    local W = Pathfinding.WayPoint
    grid = {}
    for x = 0, 4 do
      grid[x] = {}
      for z = 0, 4 do grid[x][z] = W(Vector3(x, 0, z)) end
    end
    for x = 0, 4 do for z = 0, 4 do
      if x < 4 then grid[x][z]:AddNeighbour(grid[x + 1][z]); grid[x + 1][z]:AddNeighbour(grid[x][z]) end
      if z < 4 then grid[x][z]:AddNeighbour(grid[x][z + 1]); grid[x][z + 1]:AddNeighbour(grid[x][z]) end
    end end
    grid[2][0].building = true
    assert(not grid[2][0].Passable and grid[2][0].rect == false)
    assert(tostring(grid[1][3]) == '(1,3)' and grid[1][3]:ToString() == '(1,3)')
    assert(#grid[0][0].NextNodes == 2 and grid[0][0].NextNodes[1] == grid[1][0])
    calls, failed = 0, 0
    local astar = Pathfinding.Astar(Pathfinding.Astar.ManhattanHeuristic)
    astar:SearchPath(grid[0][0], grid[4][0], 1, function(points)
      calls = calls + 1
      path = points
      speed = PathUtil.GetPathSpeed(points)
    end)
    astar:SearchPath(grid[0][0], W(Vector3(9, 0, 9)), 1, function() end, function() failed = failed + 1 end)
    assert(calls == 0)
  )");
  Frame();
  // Four steps across plus one up and one down make 6 units and 7 points; the straight row would
  // have had 5 points.
  Run(R"(
    assert(calls == 1 and failed == 1)
    assert(path.Count == 7, path.Count)
    assert(path:GetItem(0) == Vector3(0, 0, 0) and path:GetItem(6) == Vector3(4, 0, 0))
    for i = 0, 6 do assert(path:GetItem(i) ~= Vector3(2, 0, 0)) end
    assert(PathUtil.GetPathLength(path) == 6 and math.abs(speed - 1.24) < 1e-6)
    for x = 0, 4 do for z = 0, 4 do grid[x][z]:ClearNeighbours() end end
  )");
}

// Tables with Position and NextNodes can stand in for waypoints and be mixed with native ones.
TEST_F(PathsLua, ScriptNodesAreSearchedOnTheMainThread) {
  // The way through c is shorter but c has Passable = false, so the route has to go round by the
  // native node w. The other tables leave Passable nil, which counts as passable, as reaching d
  // shows.
  Run(R"(
    local function node(x, passable)
      local n = { pos = Vector3(x, 0, 0), links = {}, Passable = passable }
      function n:Position() return self.pos end
      function n:NextNodes() return self.links end
      return n
    end
    local a, b, c, d = node(0), node(1), node(2, false), node(3)
    local w = Pathfinding.WayPoint(Vector3(2, 0, 5))
    a.links = { b }
    b.links = { c, w }
    c.links = { d }
    w.NextNodes = { d }
    got = nil
    Pathfinding.Astar():SearchPath(a, d, 1, function(points) got = points end)
    assert(got == nil)
  )");
  Frame();
  // The route is a, b, w, d: item 2 is the native node at z = 5.
  Run(R"(
    assert(got.Count == 4)
    assert(got:GetItem(2) == Vector3(2, 0, 5) and got:GetItem(3) == Vector3(3, 0, 0))
  )");
}

// A script node may start a search of its own while it is being read: the inner search
// gets its own working state and both results come out whole.
TEST_F(PathsLua, SearchStartedInsideAScriptNodeRead) {
  // With the axis-sum estimate used by ReferenceSearch, b scores 1 + 2 = 3 and x scores 1 + 4 = 5,
  // so b is read first. The started flag keeps the read from launching more than one inner search.
  Run(R"(
    local function node(x)
      local n = { pos = Vector3(x, 0, 0), links = {} }
      function n:Position() return self.pos end
      function n:NextNodes() return self.links end
      return n
    end
    local p, q, r = node(0), node(1), node(2)
    p.links = { q }
    q.links = { r }
    -- The outer search reads b while x still waits in its open list; b leads nowhere.
    local a, b, x, c = node(10), node(11), node(10), node(13)
    x.pos = Vector3(10, 0, 1)
    a.links = { b, x }
    x.links = { c }
    function b:NextNodes()
      if not started then
        started = true
        Pathfinding.Astar():SearchPath(p, r, 1, function(points) inner = points end)
      end
      return {}
    end
    Pathfinding.Astar():SearchPath(a, c, 1, function(points) outer = points end)
  )");
  Frame();
  // The outer route a, x, c exists only if x survived the inner search, since b returns no links.
  Run(R"(
    assert(inner.Count == 3 and inner:GetItem(2) == Vector3(2, 0, 0))
    assert(outer and outer.Count == 3, 'the outer search lost its open list')
    assert(outer:GetItem(1) == Vector3(10, 0, 1) and outer:GetItem(2) == Vector3(13, 0, 0))
  )");
}

// Wrong arguments raise in the calling script. Faults inside a script node do not: they log one
// error and end the search through its failure callback.
TEST_F(PathsLua, BadInput) {
  struct Case {
    const char* name;
    const char* code;
    const char* error;  // in the raised message, or in the one error line
    bool raises;
  };
  const Case cases[] = {
      {"a NextNodes entry that is not a node", "Pathfinding.WayPoint().NextNodes = { 3 }",
       "NextNodes", true},
      {"a missing end",
       "Pathfinding.Astar():SearchPath(Pathfinding.WayPoint(), nil, 1, function() end)",
       "endNode is missing", true},
      {"a script node that raises",
       "local t = { Position = function() error('no position') end, NextNodes = {} }\n"
       "Pathfinding.Astar():SearchPath(t, Pathfinding.WayPoint(), 1, function() ok = true end, "
       "function() failed = true end)",
       "no position", false},
      {"a script node with a wrong type",
       "local t = { Position = Vector3(0, 0, 0), NextNodes = { 'x' } }\n"
       "Pathfinding.Astar():SearchPath(t, Pathfinding.WayPoint(), 1, function() ok = true end, "
       "function() failed = true end)",
       "entry 1 is not a node", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.Clear();
    // The flags are globals and would otherwise carry a failure over from the case before.
    Run("ok, failed = nil, nil");
    if (c.raises) {
      const std::string message = Fail(c.code);
      // Such a case is finished here, as no search was started and there is no callback to wait
      // for.
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
      continue;
    }
    Run(c.code);
    Frame();
    // The failure callback must have run and the success callback must not.
    Run("assert(failed == true and ok == nil)");
    EXPECT_EQ(console.Messages(platform::LogType::Error).size(), 1u);
    EXPECT_TRUE(console.Contains(c.error));
  }
  // A non-finite position is refused and the old one kept.
  Run("local w = Pathfinding.WayPoint(Vector3(1, 2, 3)); w.Position = Vector3(0 / 0, 0, 0); "
      "assert(w.Position == Vector3(1, 2, 3))");
}

TEST_F(PathsLua, LinksAndCallbacksHolder) {
  // BreakNeighbour(b) removes the link on both sides, leaving a with c alone. ClearNeighbours on a
  // also empties the list of c, which had linked back. The Invoke calls run their handlers at
  // once, in the order written, so seen can be checked in the same chunk.
  Run(R"(
    local W = Pathfinding.WayPoint
    local a, b, c = W(Vector3(0, 0, 0)), W(Vector3(1, 0, 0)), W(Vector3(2, 0, 0))
    a:AddNeighbour(b); b:AddNeighbour(a); a:AddNeighbour(c); c:AddNeighbour(a)
    a:BreakNeighbour(b)
    assert(#a.NextNodes == 1 and #b.NextNodes == 0)
    a:ClearNeighbours()
    assert(#a.NextNodes == 0 and #c.NextNodes == 0)
    a.Weight = 2.5; a.visited = true
    assert(a.Weight == 2.5 and a.visited)

    local f = IFindPath()
    f:InvokeUpdate(0.5)  -- nothing set: nothing happens
    local seen = {}
    f.OnUpdate = function(v) seen[#seen + 1] = v end
    f.OnWayPoint = function(p) seen[#seen + 1] = p.x end
    f.OnPathComplete = function() seen[#seen + 1] = 'done' end
    f.OnSearchFinished = function(s) seen[#seen + 1] = s end
    f:InvokeSearchFinished(1.5); f:InvokeUpdate(0.25); f:InvokeWayPoint(Vector3(7, 0, 0)); f:InvokePathComplete()
    assert(seen[1] == 1.5 and seen[2] == 0.25 and seen[3] == 7 and seen[4] == 'done')
  )");
}

}  // namespace
}  // namespace fv::pathfinding::test
