/*
 * Drives PathFacade from C++ and from Lua and checks what a walker does and which callbacks it
 * hears. A test starts a walk or tween, then steps the runtime with Frames until it should be
 * over, and reads the Heard record or the walker's position. A walk that needs a real search
 * reports its speed only in a later frame, while one with the same start and end node reports it
 * within the call. The frame counts leave ample time beyond the expected walk, so a change of
 * speed can make them too small.
 */
#include "world/paths/path_facade.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/containers/script_containers_lua.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "tests/platform/lua/lua_test_fixture.h"
#include "world/paths/astar.h"
#include "world/paths/paths_lua.h"

namespace fv::pathfinding::test {
namespace {

using platform::Vector3;

// The runtime member is built before the constructor body runs, so it exists by the time the
// walker is created and the bindings are made.
class PathFacadeTest : public platform::test::LuaTest {
 protected:
  PathFacadeTest() {
    BindScriptContainers(env);
    BindPaths(env);
    BindPathFacade(env);
    walker = platform::SceneObject::Create("walker");
  }
  void Frames(int n, double seconds = 0.1) {
    for (int i = 0; i < n; ++i) {
      // Waiting before the step means that finished searches are there for this frame to deliver,
      // so the tests do not depend on thread timing.
      Astar::WaitForWorkers();
      runtime.Step(seconds);
    }
  }
  struct Heard {
    std::vector<float> finished;
    std::vector<Vector3> wayPoints;
    int updates = 0;
    int completes = 0;
  };
  // Each callback holds its own share of the record, so one that fires late still writes to a live
  // object.
  std::shared_ptr<IFindPath> Listener(const std::shared_ptr<Heard>& heard) {
    auto cbks = std::make_shared<IFindPath>();
    cbks->OnSearchFinished = [heard](float s) { heard->finished.push_back(s); };
    cbks->OnWayPoint = [heard](Vector3 p) { heard->wayPoints.push_back(p); };
    cbks->OnUpdate = [heard](float) { ++heard->updates; };
    cbks->OnPathComplete = [heard] { ++heard->completes; };
    return cbks;
  }
  platform::Runtime runtime;
  platform::SceneObject* walker = nullptr;
};

TEST_F(PathFacadeTest, StraightWalksGoAtTheirPathSpeed) {
  struct Case {
    float length;
    float speed;
  };
  for (const Case c : {Case{5, 1.05f}, Case{20, 2.5f}}) {
    SCOPED_TRACE(c.length);
    walker->transform().set_position(Vector3(0, 0, 0));
    auto heard = std::make_shared<Heard>();
    auto node = PathFacade::GetWayPoint(Vector3(0, 0, 0));
    // Start and end are the same node, so there is nothing to search and the speed is already
    // known when the call returns.
    PathFacade::FindPathAndMove(&walker->transform(), node, node, Vector3(c.length, 0, 0), 99.0f,
                                Listener(heard), 0.0f);
    ASSERT_EQ(heard->finished.size(), 1u);
    EXPECT_FLOAT_EQ(heard->finished[0], c.speed);
    // This is about twice the walking time: 5 units at 1.05 take 4.76 s, or 47 whole frames of 0.1
    // s, and 94 are run.
    Frames(static_cast<int>(c.length / c.speed / 0.1) * 2);
    EXPECT_EQ(heard->finished.size(), 1u);
    EXPECT_EQ(heard->completes, 1);
    EXPECT_GT(heard->updates, 0);
    EXPECT_TRUE(walker->transform().position() == Vector3(c.length, 0, 0));
  }
}

TEST_F(PathFacadeTest, OptimizeDropsBackSteps) {
  struct Case {
    const char* name;
    std::vector<Vector3> in, out;
  };
  // In these cases a point goes when the path turns back on itself there. In the last one, -1 and
  // then -0.5 lie behind the start on the way to 4, and 6 overshoots the end at 5, which leaves 0,
  // 4, 5. A right angle is not a turn back, and the first and last points always stay.
  const Case cases[] = {
      {"too short", {Vector3(0, 0, 0), Vector3(-1, 0, 0)}, {Vector3(0, 0, 0), Vector3(-1, 0, 0)}},
      {"a waypoint behind the walker",
       {Vector3(0, 0, 0), Vector3(-1, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 2)},
       {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 2)}},
      {"a step past the destination",
       {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(5, 0, 0), Vector3(4, 0, 0)},
       {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(4, 0, 0)}},
      {"a right angle stays",
       {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1)},
       {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1)}},
      {"repeated back-steps at both ends",
       {Vector3(0, 0, 0), Vector3(-1, 0, 0), Vector3(-0.5f, 0, 0), Vector3(4, 0, 0),
        Vector3(6, 0, 0), Vector3(5, 0, 0)},
       {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(5, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vector3> path = c.in;
    // Messages of the previous case must go, or the count of one warning below would be wrong.
    console.Clear();
    PathFacade::OptimizePath(path);
    EXPECT_EQ(path, c.out);
    if (c.in.size() >= 3) {
      EXPECT_EQ(console.Messages(platform::LogType::Warning).size(), 1u);  // no main camera
    }
  }
}

// The raw route is walker, a, b, destination. Going to a at -1 and back again is the detour that
// has to vanish.
TEST_F(PathFacadeTest, FoundPathIsTrimmedAndWalked) {
  walker->transform().set_position(Vector3(0, 0, 0));
  // The first waypoint lies behind the walker.
  auto a = PathFacade::GetWayPoint(Vector3(-1, 0, 0));
  auto b = PathFacade::GetWayPoint(Vector3(3, 0, 0));
  // One direction is enough here, as the search only goes from a to b.
  a->AddNeighbour(b);
  auto heard = std::make_shared<Heard>();
  PathFacade::FindPathAndMove(&walker->transform(), a, b, Vector3(3, 0, 2), 1.0f, Listener(heard),
                              0.0f);
  EXPECT_TRUE(heard->finished.empty());
  Frames(80);
  ASSERT_EQ(heard->finished.size(), 1u);
  std::vector<Vector3> walked{Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 2)};
  // The trimmed route is 3 + 2 = 5 long, and 1.05 is the speed that the straight walk of length 5
  // gets; with the detour it would be 1 + 4 + 2 = 7.
  EXPECT_FLOAT_EQ(heard->finished[0], 1.05f);
  EXPECT_EQ(heard->completes, 1);
  EXPECT_FALSE(heard->wayPoints.empty());
  // This checks that reported points belong to the trimmed route, not how many are reported or in
  // what order.
  for (const Vector3& p : heard->wayPoints)
    EXPECT_NE(std::find(walked.begin(), walked.end(), p), walked.end());
  EXPECT_TRUE(walker->transform().position() == Vector3(3, 0, 2));
  a->ClearNeighbours();
}

// The two nodes are not linked, so the search fails and the walk falls back to a straight line.
// From the origin to (4, 0, 3) that is 5 units, hence the speed 1.05.
TEST_F(PathFacadeTest, NoPathWalksStraightAndAGoneWalkerIsDropped) {
  auto a = PathFacade::GetWayPoint(Vector3(0, 0, 0));
  auto b = PathFacade::GetWayPoint(Vector3(9, 0, 0));
  auto heard = std::make_shared<Heard>();
  PathFacade::FindPathAndMove(&walker->transform(), a, b, Vector3(4, 0, 3), 1.0f, Listener(heard),
                              0.0f);
  Frames(1);
  ASSERT_EQ(heard->finished.size(), 1u);
  EXPECT_FLOAT_EQ(heard->finished[0], 1.05f);

  auto other = platform::SceneObject::Create("other");
  auto gone = std::make_shared<Heard>();
  PathFacade::FindPathAndMove(&other->transform(), a, b, Vector3(4, 0, 3), 1.0f, Listener(gone),
                              0.0f);
  // The walker is destroyed before any frame has run, so the result arrives with nobody to move
  // and the listener must stay silent.
  platform::Object::DestroyImmediate(other);
  Frames(2);
  EXPECT_TRUE(gone->finished.empty());
}

TEST_F(PathFacadeTest, MoveToReplacesARunningWalk) {
  auto first = std::make_shared<Heard>();
  auto second = std::make_shared<Heard>();
  PathFacade::MoveTo(&walker->transform(), {Vector3(0, 0, 0), Vector3(5, 0, 0)}, Listener(first),
                     0.0f);
  // At 0.3 s the first walk is still under way, so the next call has to replace it rather than
  // follow it.
  Frames(3);
  PathFacade::MoveTo(&walker->transform(), {walker->transform().position(), Vector3(0, 0, 5)},
                     Listener(second), 0.0f);
  Frames(80);
  // A replaced walk must not report completion, even after the frames in which it would have
  // ended.
  EXPECT_EQ(first->completes, 0);
  EXPECT_EQ(second->completes, 1);
}

TEST_F(PathFacadeTest, FromLua) {
  env.SetGlobal("walker", &walker->transform());
  // The four nodes form a two-way row from x = 0 to 3, so the route is 3 long. heard and graph are
  // globals because the chunk run after the frames reads them again.
  Run(R"(
    local P = Bridge.Path
    local nodes = {}
    for x = 0, 3 do nodes[x] = P.GetWayPoint(Vector3(x, 0, 0)) end
    for x = 0, 2 do nodes[x]:AddNeighbour(nodes[x + 1]); nodes[x + 1]:AddNeighbour(nodes[x]) end
    heard = { finished = 0, wayPoints = 0, updates = 0, completes = 0 }
    local f = IFindPath()
    f.OnSearchFinished = function(s) heard.finished = heard.finished + 1; heard.speed = s end
    f.OnWayPoint = function(p) heard.wayPoints = heard.wayPoints + 1 end
    f.OnUpdate = function(t) heard.updates = heard.updates + 1; heard.last = t end
    f.OnPathComplete = function() heard.completes = heard.completes + 1 end
    P.FindPathAndMove(walker, nodes[0], nodes[3], Vector3(3, 0, 0), 5, f, 0)
    assert(heard.finished == 0)
    graph = nodes
  )");
  Frames(60);
  // A route of length 3 gives speed 1.03, and the last update must report progress 1. The links
  // are then cleared from script.
  Run(R"(
    assert(heard.finished == 1 and math.abs(heard.speed - 1.03) < 1e-6, heard.speed)
    assert(heard.wayPoints >= 1 and heard.updates > 0 and heard.completes == 1)
    assert(math.abs(heard.last - 1) < 1e-6)
    for x = 0, 3 do graph[x]:ClearNeighbours() end
  )");
  struct Case {
    const char* code;
    const char* error;
  };
  // The first call lacks nodes as well as callbacks, and the error must name the callbacks; the
  // second has callbacks and must name the end node.
  for (const Case& c :
       {Case{"Bridge.Path.FindPathAndMove(walker, nil, nil, Vector3(1, 0, 0), 1, nil, 0)", "cbks"},
        Case{"Bridge.Path.FindPathAndMove(walker, Bridge.Path.GetWayPoint(Vector3(0,0,0)), nil, "
             "Vector3(1, 0, 0), 1, IFindPath(), 0)",
             "endNode is missing"}}) {
    SCOPED_TRACE(c.code);
    const std::string message = Fail(c.code);
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
  }
  // Optimize edits the list in place, and GetItem counts from 0, so item 1 is the new last point.
  // Killing the tween runs its callback at once, which is why done is checked without a frame.
  Run(R"(
    local P = Bridge.Path
    assert(P.GetGOPath(walker.sceneObject) == 'walker')
    local l = Vector3List(); l:AddItem(0, 0, 0); l:AddItem(-1, 0, 0); l:AddItem(3, 0, 0)
    P.Optimize(l)
    assert(l.Count == 2 and l:GetItem(1) == Vector3(3, 0, 0))
    local done = 0
    local tw = P.DoLocalPath(walker, l, 1, Ease.Linear, function() done = done + 1 end)
    tw:Kill()
    assert(done == 1)
    hop = P.DoLocalPathMove(walker, Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(2, 0, 0), 0.5)
  )");
  // One second of frames covers the 0.5 s hop, which must end on its last point.
  Frames(10);
  Run("assert(walker.localPosition == Vector3(2, 0, 0))");
}

TEST_F(PathFacadeTest, LocalPathCallbackRunsOnce) {
  auto child = platform::SceneObject::Create("child");
  child->transform().SetParent(&walker->transform(), false);
  EXPECT_EQ(PathFacade::GetGOPath(child, "/"), "walker/child");
  for (const bool stopHalfway : {true, false}) {
    SCOPED_TRACE(stopHalfway);
    int calls = 0;
    // The callback refers to the local counter, so the tween has to end within this round of the
    // loop, whether by Kill or by running out.
    platform::Tween t =
        PathFacade::DoLocalPath(&child->transform(), {Vector3(1, 0, 0), Vector3(2, 0, 0)}, 1.0f,
                                platform::Ease::Linear, [&] { ++calls; });
    Frames(5);
    if (stopHalfway) t.Kill();
    // Together with the first five frames this makes 2 s for a 1 s tween. The killed one must not
    // call again in that time.
    Frames(15);
    EXPECT_EQ(calls, 1);
  }
}

}  // namespace
}  // namespace fv::pathfinding::test
