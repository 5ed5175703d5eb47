/*
 * Tests the task that loads assets grouped by their bundle, from the queue built in `Init` to the
 * release of the bundles after the end. A test packs and indexes its bundles, makes a task over
 * asset names, runs it and steps frames while it watches the task's lists and the reference counts
 * in the shared cache. Gated bundles hold requests in flight where the order of completion
 * matters. The timing tests rely on the virtual clock, so ten seconds pass in a few dozen frames.
 */
#include "engine/bundles/load_bundle_asset_task_async.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/misuse_errors.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "platform/core/time.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using Task = LoadBundleAssetTaskAsync;

// Gives the tests one bundle cache outside the engine's resource manager, and records what the
// task's events report.
class GroupedLoadTest : public test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    // The cache is watched as a whole, so proxies the task creates later are settled by
    // `StepUntil` too.
    WatchAll(*cache);
  }

  std::shared_ptr<Task> MakeTask(const std::vector<std::string>& names) {
    auto task = std::make_shared<Task>();
    // The handler takes a raw pointer because the task owns its handlers; a shared pointer here
    // would make the task keep itself alive.
    task->ProcessEvent.Add([this, t = task.get()](SysObject*) { progress.push_back(t->CurLoadAssetName()); });
    // This flag follows `FinishedEvent` alone, which lets the cancel test tell a normal end from a
    // canceled one.
    task->FinishedEvent.Add([this](SysObject*) { finished = true; });
    task->Init(names, index, cache, "Assets/FernVale");
    return task;
  }

  std::vector<std::string> QueueOrder(const Task& task) const {
    std::vector<std::string> order;
    for (const auto& unit : task.LoadingQueue()) order.push_back(unit->MainAssetName);
    return order;
  }

  // Keeps the order of the loaded list, which the tests compare with the order of loading.
  static std::vector<std::string> LoadedNames(const Task& task) {
    std::vector<std::string> names;
    for (const auto& entry : task.LoadedAssetList()) names.push_back(entry.first);
    return names;
  }

  // Returns false when the task is still running after the default frame limit, so callers assert
  // on the result.
  bool RunToEnd(const std::shared_ptr<Task>& task) {
    task->Run();
    return StepUntil([&] { return task->Finished(); });
  }

  BundleCachePtr cache = std::make_shared<BundleCache>();
  std::vector<std::string> progress;
  bool finished = false;
};

// The queue runs by ascending order: loaded bundles first, then by the references the unit
// waits on; units sharing their first dependency stand together; bundles nobody else holds
// come last in request order.
TEST_F(GroupedLoadTest, OrdersUnitsByTheirWaitingReferences) {
  PackIndexed("x.x", {{"x.bytes", "x"}});
  PackIndexed("y.x", {{"y.bytes", "y"}});
  PackIndexed("l.x", {{"l.bytes", "l"}});
  PackIndexed("d1.x", {{"d1.bytes", "d1"}});
  PackIndexed("d2.x", {{"d2.bytes", "d2"}});
  PackIndexed("a.x", {{"a.bytes", "a"}}, {"d1.x"});
  PackIndexed("b.x", {{"b.bytes", "b"}}, {"d2.x"});
  PackIndexed("c.x", {{"c.bytes", "c"}}, {"d1.x"});
  // Another holder loads "l.x" before the task exists, which is what gives that unit order 0
  // below.
  BundleProxyPtr other = cache->CreateProxy("l.x");
  std::string hash;
  const std::string location = index->GetBundleURL("l.x", hash);
  other->CreateLoaderWithGUID(location, hash);
  // The predicate does the work here: each call tries to take the bundle from its loader, and it
  // holds once that succeeds.
  ASSERT_TRUE(StepUntil([&] { return other->TryLoadBundleFromLoader(); }));
  ASSERT_TRUE(other->Loaded());

  // The task is not run in this test; the order is already fixed by `Init`.
  auto task = MakeTask({"x.bytes", "a.bytes", "b.bytes", "l.bytes", "y.bytes", "c.bytes"});
  struct Row {
    const char* main;
    int order;
  };
  // The middle orders are one above the number of units sharing the dependency: "d2.x" serves b
  // alone and gives 2, "d1.x" serves a and c and gives 3. Within that pair c stands before a
  // although a was requested first. x and y have no dependency and no other holder, so they keep
  // their request order at the end.
  const Row expected[] = {{"l.bytes", 0}, {"b.bytes", 2}, {"c.bytes", 3}, {"a.bytes", 3},
                          {"x.bytes", INT_MAX}, {"y.bytes", INT_MAX}};
  // This has to be an assertion that stops the test, because the loop below advances the queue
  // iterator once per row without checking for the end.
  ASSERT_EQ(task->LoadingQueue().size(), std::size(expected));
  auto unit = task->LoadingQueue().begin();
  for (const Row& row : expected) {
    SCOPED_TRACE(row.main);
    EXPECT_EQ((*unit)->MainAssetName, row.main);
    EXPECT_EQ((*unit)->LoadOrder, row.order);
    ++unit;
  }
  // The units of a and c each hold "d1.x" while they are still queued, before any request is made.
  EXPECT_EQ(cache->Find("d1.x")->RefCount(), 2);
  EXPECT_EQ(task->TotalRequestAssetCount(), 6);
}

TEST_F(GroupedLoadTest, GroupsNamesByBundleAndLoadsThemInRequestOrder) {
  PackIndexed("x.x", {{"ui/first.bytes", "1"}, {"ui/third.bytes", "3"}});
  PackIndexed("y.x", {{"ui/second.bytes", "2"}});
  auto task = MakeTask({"ui/first.bytes", "ui/second.bytes", "", "ui/third.bytes"});
  ASSERT_EQ(task->LoadingQueue().size(), 2u);
  const auto& x = *task->LoadingQueue().front();
  EXPECT_EQ(x.MainAssetName, "ui/first.bytes");
  // The first name of a bundle becomes the unit's main asset and later names of the same bundle go
  // to its list, so one unit covers both assets of "x.x".
  EXPECT_EQ(x.AssetNames, std::vector<std::string>{"ui/third.bytes"});
  EXPECT_EQ(task->TotalRequestAssetCount(), 3) << "the empty name is not counted";
  ASSERT_TRUE(RunToEnd(task));
  EXPECT_TRUE(finished);
  // "ui/third.bytes" was requested last but comes second, because its unit loads all its assets
  // and stands before the unit of "y.x".
  EXPECT_EQ(LoadedNames(*task), (std::vector<std::string>{"ui/first.bytes", "ui/third.bytes", "ui/second.bytes"}));
  EXPECT_EQ(progress, LoadedNames(*task));
  const auto* text = dynamic_cast<platform::TextAsset*>(task->LoadedAssetList().GetValue("ui/third.bytes"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->bytes(), "3");
  EXPECT_TRUE(task->ErrorList().empty());
}

TEST_F(GroupedLoadTest, ANameRequestedTwiceIsOneEntryAndOneProgressEvent) {
  PackIndexed("x.x", {{"a.bytes", "a"}});
  auto task = MakeTask({"a.bytes", "a.bytes"});
  // The total counts requested names, duplicates included, while the loaded count below counts
  // entries: 2 requested, 1 loaded.
  EXPECT_EQ(task->TotalRequestAssetCount(), 2);
  ASSERT_TRUE(RunToEnd(task));
  EXPECT_EQ(task->CurAssetCount(), 1);
  EXPECT_EQ(progress.size(), 1u);
}

TEST_F(GroupedLoadTest, FailuresGoToTheErrorListAndTheTaskStillFinishes) {
  ConsoleCapture capture;
  PackIndexed("x.x", {{"ok.bytes", "ok"}});
  // Listed in the index, but not in the packed bundle.
  index->GetBundleFileInfo("x.x")->AssetNames().Add("ghost.bytes");
  // Without this rebuild the added name would not be found through the index, and it would fail as
  // an unknown name instead of inside its bundle.
  index->BuildAssetFromFile();
  IndexMissing("gone.x", {"gone/a.bytes", "gone/b.bytes"});
  auto task = MakeTask({"unknown.bytes", "gone/a.bytes", "ok.bytes", "ghost.bytes", "gone/b.bytes"});
  EXPECT_EQ(task->TotalRequestAssetCount(), 5);
  ASSERT_TRUE(RunToEnd(task));
  EXPECT_TRUE(finished);
  EXPECT_EQ(LoadedNames(*task), std::vector<std::string>{"ok.bytes"});
  // The unknown name fails in Init; the others in the order their bundles end.
  ASSERT_EQ(task->ErrorList().size(), 4u);
  EXPECT_EQ(task->ErrorList()[0], "unknown.bytes");
  // Compared as a set because the order after the first entry depends on when the bundles end. An
  // asset missing from a loaded bundle is reported with its full path, while unknown names and
  // names of a failed bundle appear bare.
  EXPECT_EQ(std::set<std::string>(task->ErrorList().begin(), task->ErrorList().end()),
            (std::set<std::string>{"unknown.bytes", "Load Asset ghost.bytes in Assets/FernVale/ghost.bytes",
                                   "gone/a.bytes", "gone/b.bytes"}));
}

TEST_F(GroupedLoadTest, NothingKnownEndsOnTheFirstStep) {
  auto task = MakeTask({"a.bytes", "b.bytes"});
  task->Run();
  // No unit is queued when the index knows none of the names, so a single step is enough to end
  // the task.
  Step();
  EXPECT_TRUE(task->Finished());
  EXPECT_EQ(task->ErrorList().size(), 2u);
}

TEST_F(GroupedLoadTest, InitRefusesAMissingIndexOrCache) {
  Task task;
  // The arguments are checked even when there is no name to load.
  EXPECT_THROW(task.Init({}, nullptr, cache, ""), ArgumentNullException);
  EXPECT_THROW(task.Init({}, index, nullptr, ""), ArgumentNullException);
}

// A dependency that fails does not hold its unit back.
TEST_F(GroupedLoadTest, AFailedDependencyDoesNotHoldTheUnitBack) {
  // "unlisted.x" has no index entry at all, so there is no file that could be loaded for it.
  PackIndexed("main.x", {{"m.bytes", "m"}}, {"unlisted.x"});
  auto task = MakeTask({"m.bytes"});
  ASSERT_TRUE(RunToEnd(task));
  EXPECT_EQ(LoadedNames(*task), std::vector<std::string>{"m.bytes"});
  // The error list is about requested assets; a failed dependency leaves no entry in it.
  EXPECT_TRUE(task->ErrorList().empty());
}

// The unit waits for every dependency in flight, whichever completes first.
TEST_F(GroupedLoadTest, DependenciesFinishingOutOfOrderAreAllWaitedFor) {
  PackIndexed("d1.x", {{"d1.bytes", "1"}}, {}, kGatedLocation);
  PackIndexed("d2.x", {{"d2.bytes", "2"}}, {}, kGatedLocation);
  PackIndexed("main.x", {{"m.bytes", "m"}}, {"d1.x", "d2.x"});
  auto task = MakeTask({"m.bytes"});
  task->Run();
  // The second dependency is released first, so a unit that waited for just the first or the
  // latest one to complete would show up below.
  Open("d2.x");
  ASSERT_TRUE(StepUntil([&] { return cache->IsLoaded("d2.x") && cache->IsLoaded("main.x"); }));
  // Eight extra frames give the task time to start the asset too early, which would raise the
  // count above 0.
  Step(8);
  EXPECT_EQ(task->CurAssetCount(), 0) << "d1.x is still in flight";
  EXPECT_TRUE(cache->Find("d1.x")->IsLoading());
  Open("d1.x");
  ASSERT_TRUE(StepUntil([&] { return task->Finished(); }));
  EXPECT_EQ(LoadedNames(*task), std::vector<std::string>{"m.bytes"});
}

// Six loads start in the first pass; the seventh one frame later, whatever the session holds.
TEST_F(GroupedLoadTest, TheSeventhLoadStartsOneFrameLater) {
  std::vector<std::string> names;
  for (int i = 1; i <= 7; ++i) {
    const std::string n = std::to_string(i);
    // The gates keep all seven loads in flight, so the session count can grow but not shrink until
    // they are opened.
    PackIndexed("u" + n + ".x", {{"u" + n + ".bytes", n}}, {}, kGatedLocation);
    names.push_back("u" + n + ".bytes");
  }
  auto task = MakeTask(names);
  task->Run();
  Step();
  EXPECT_EQ(task->LoadingSessionCount(), 6);
  // The proxy of "u7.x" already exists while its unit is queued; it just has no request yet.
  EXPECT_FALSE(cache->Find("u7.x")->IsLoading());
  Step();
  EXPECT_TRUE(cache->Find("u7.x")->IsLoading());
  // Seven loads are in flight together, which shows that six limits the starts of one pass and not
  // the size of the session.
  EXPECT_EQ(task->LoadingSessionCount(), 7);
  for (int i = 1; i <= 7; ++i) Open("u" + std::to_string(i) + ".x");
  ASSERT_TRUE(StepUntil([&] { return task->Finished(); }));
  EXPECT_EQ(task->CurAssetCount(), 7);
  EXPECT_EQ(task->LoadingSessionCount(), 0);
}

// A done unit keeps its bundles for 10 s of game time: a follow-up request finds them
// loaded (order 0, no request), and they unload once the last unit let go.
TEST_F(GroupedLoadTest, DoneUnitsKeepTheirBundlesForTenSeconds) {
  PackIndexed("d.x", {{"d.bytes", "d"}});
  PackIndexed("x.x", {{"x.bytes", "x"}}, {"d.x"});
  auto task = MakeTask({"x.bytes"});
  ASSERT_TRUE(RunToEnd(task));
  // The ten seconds are measured from here for the first unit, and from `againDoneAt` for the
  // second.
  const double doneAt = platform::Time::time();
  EXPECT_EQ(cache->Find("x.x")->RefCount(), 1);
  EXPECT_EQ(cache->Find("d.x")->RefCount(), 1);

  // Twenty frames make 5 s, so a frame is 0.25 s and the half-second margins below are two frames.
  Step(20);  // 5 s later
  auto again = MakeTask({"x.bytes"});
  ASSERT_EQ(again->LoadingQueue().size(), 1u);
  EXPECT_EQ(again->LoadingQueue().front()->LoadOrder, 0);
  ASSERT_TRUE(RunToEnd(again));
  EXPECT_EQ(again->CurAssetCount(), 1);
  const double againDoneAt = platform::Time::time();

  // At this point the first unit has let go, while the second finished more than 5 s after it and
  // still has some seconds left.
  StepUntil([&] { return platform::Time::time() >= doneAt + 10.5; });
  EXPECT_TRUE(cache->IsLoaded("x.x")) << "the second unit still holds it";
  EXPECT_EQ(cache->Find("x.x")->RefCount(), 1);
  StepUntil([&] { return platform::Time::time() >= againDoneAt + 9.5; });
  EXPECT_TRUE(cache->IsLoaded("x.x"));
  StepUntil([&] { return platform::Time::time() >= againDoneAt + 10.5; });
  // The proxies leave the cache with their last reference, and the dependency goes together with
  // its main bundle.
  EXPECT_EQ(cache->Find("x.x"), nullptr);
  EXPECT_EQ(cache->Find("d.x"), nullptr);
  EXPECT_TRUE(platform::AssetBundle::GetAllLoadedAssetBundles().empty());
}

// The cancel is seen once the asset request in flight is over; the unit still loading is
// released then, and its remaining assets are not loaded.
TEST_F(GroupedLoadTest, CancelWhileAssetsLoadReleasesTheUnit) {
  PackIndexed("x.x", {{"a.bytes", "a"}, {"b.bytes", "b"}, {"c.bytes", "c"}});
  auto task = MakeTask({"a.bytes", "b.bytes", "c.bytes"});
  std::vector<std::string> ends;
  task->CanceledEvent.Add([&](SysObject*) { ends.push_back("canceled"); });
  task->Run();
  // Stops after the first of three assets, so the cancel hits a unit that still has work to do.
  ASSERT_TRUE(StepUntil([&] { return task->CurAssetCount() == 1; }));
  task->Cancel();
  // Three frames are allowed because the cancel has to wait for the asset request under way.
  ASSERT_TRUE(StepUntil([&] { return task->Finished(); }, 3));
  EXPECT_EQ(ends, std::vector<std::string>{"canceled"});
  EXPECT_FALSE(finished);
  // A canceled unit gives its bundle back at once, without the ten seconds a done unit keeps it.
  EXPECT_EQ(cache->Find("x.x"), nullptr);
  EXPECT_TRUE(platform::AssetBundle::GetAllLoadedAssetBundles().empty());
  // Further frames would reveal a leftover load of the remaining assets as a higher count.
  Step(4);
  EXPECT_EQ(task->CurAssetCount(), 1);
}

}  // namespace
}  // namespace fv
