/*
 * Tests the task that loads whole bundles by name, from the queue through the loading session to
 * the table of loaded bundles. The tests compare the sequence of recorded events, the number of
 * requests in flight and the reference counts in the cache. Bundles stay in the loaded table after
 * the task ends, so the task holds them until `Clean` is called. Some tests put proxies into the
 * same cache beforehand to act as other holders.
 */
#include "engine/bundles/load_bundle_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv {
namespace {

using platform::ConsoleCapture;

// Keeps one cache per test and one list into which all events of the task are written, so a test
// can check their relative order.
class LoadBundleTaskTest : public test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    WatchAll(*cache);
  }

  // A task over `names` whose events are written into `events`.
  std::shared_ptr<LoadBundleTask> MakeTask(const std::vector<std::string>& names) {
    auto task = std::make_shared<LoadBundleTask>();
    task->PreFinishedEvent.Add([this](SysObject*) { events.push_back("pre"); });
    task->FinishedEvent.Add([this](SysObject*) { events.push_back("finished"); });
    task->CanceledEvent.Add([this](SysObject*) { events.push_back("canceled"); });
    task->PostFinishedEvent.Add([this](SysObject*) { events.push_back("post"); });
    // Captures the raw pointer, since the task itself owns the handler and a shared pointer would
    // form a cycle. An entry reads "process b1.x".
    task->ProcessEvent.Add([this, t = task.get()](SysObject* sender) {
      EXPECT_EQ(sender, t);
      events.push_back("process " + t->CurLoadBundleName());
    });
    task->Init(names, index, cache);
    return task;
  }

  // Packs and lists bundles numbered from 1, each with one asset and no dependencies: a count of 2
  // gives "b1.x" and "b2.x".
  std::vector<std::string> Bundles(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
      const std::string name = "b" + std::to_string(i) + ".x";
      PackIndexed(name, {{"b" + std::to_string(i) + "/a.bytes", "asset " + std::to_string(i)}});
      names.push_back(name);
    }
    return names;
  }

  // Counts over the whole cache, so requests started by other holders are included.
  int InFlight() const {
    int n = 0;
    for (const auto& [name, proxy] : cache->Proxies()) n += proxy->IsLoading() ? 1 : 0;
    return n;
  }

  BundleCachePtr cache = std::make_shared<BundleCache>();
  std::vector<std::string> events;
};

TEST_F(LoadBundleTaskTest, NothingToLoadFinishesOnTheFirstStepWithOnlyTheEndEvents) {
  auto task = MakeTask({});
  // An empty task reports full progress even before it runs; the ratio of loaded to requested
  // would be 0 / 0 here.
  EXPECT_EQ(task->Process(), 1.0f);
  task->Run();
  Step();
  EXPECT_TRUE(task->Finished());
  EXPECT_EQ(events, (std::vector<std::string>{"pre", "finished", "post"}));
}

// Six loads start at once; the seventh and eighth start only at steps after loads ended,
// and never more than six are in flight.
TEST_F(LoadBundleTaskTest, EightBundlesLoadSixThenTwo) {
  const std::vector<std::string> names = Bundles(8);
  auto task = MakeTask(names);
  EXPECT_EQ(task->TotalRequestBundleCount(), 8);
  task->Run();
  Step();  // the body's first step
  // The first step fills all six places of the session, and the last two names stay queued with
  // proxies that have no request.
  EXPECT_EQ(InFlight(), 6);
  EXPECT_FALSE(cache->Find("b7.x")->IsLoading());
  EXPECT_FALSE(cache->Find("b8.x")->IsLoading());
  int maxInFlight = 0;
  ASSERT_TRUE(StepUntil([&] {
    // Sampled once per frame, since `StepUntil` calls the predicate before each step.
    maxInFlight = std::max(maxInFlight, InFlight());
    // The limit is six in flight, so the seventh request implies that an earlier bundle has ended.
    // No bundle fails here, so at least one must be in the loaded table by then.
    if (cache->Find("b7.x") && cache->Find("b7.x")->IsLoading()) {
      EXPECT_GE(task->CurBundleCount(), 1);
    }
    return task->Finished();
  }));
  EXPECT_LE(maxInFlight, 6);
  EXPECT_EQ(task->CurBundleCount(), 8);
  EXPECT_EQ(task->Process(), 1.0f);
  EXPECT_TRUE(task->ErrorList().empty());
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("process "); }),
            8);
  // The end events come after the last progress event. With eight bundles that makes eleven events
  // in all.
  EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
            (std::vector<std::string>{"pre", "finished", "post"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cache->Find(name)->RefCount(), 1) << "only the loaded table's reference is left";
    EXPECT_TRUE(cache->IsLoaded(name));
  }
  // Dropping the table's references is what unloads the bundles, because no other holder is left.
  task->Clean();
  EXPECT_EQ(cache->Count(), 0u);
  EXPECT_TRUE(platform::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(LoadBundleTaskTest, ADuplicateNameLoadsOnceAndIsAnError) {
  Bundles(1);
  // Both entries name the same bundle. The first fills the loaded table and the second ends in the
  // error list, unlike the asset task, where a repeated name is no error.
  auto task = MakeTask({"b1.x", "b1.x"});
  task->Run();
  ASSERT_TRUE(StepUntil([&] { return task->Finished(); }));
  EXPECT_EQ(task->CurBundleCount(), 1);
  ASSERT_EQ(task->ErrorList().size(), 1u);
  EXPECT_EQ(task->ErrorList()[0], "b1.x");
  // The duplicate must give its reference back; a count of 2 would keep the bundle loaded after
  // `Clean`.
  EXPECT_EQ(cache->Find("b1.x")->RefCount(), 1);
}

// A bundle another holder loaded is taken at the first step without a request; one whose
// request another holder started is waited on, never requested twice.
TEST_F(LoadBundleTaskTest, BundlesOfOtherHoldersAreNotRequestedAgain) {
  ConsoleCapture capture;
  Bundles(2);
  // This holder finishes its load before the task is made, whereas the one for "b2.x" below has
  // merely started its request.
  BundleProxyPtr loaded = cache->CreateProxy("b1.x");
  std::string hash;
  std::string location = index->GetBundleURL("b1.x", hash);
  loaded->CreateLoaderWithGUID(location, hash);
  ASSERT_TRUE(StepUntil([&] { return loaded->TryLoadBundleFromLoader(); }));
  BundleProxyPtr inFlight = cache->CreateProxy("b2.x");
  location = index->GetBundleURL("b2.x", hash);
  inFlight->CreateLoaderWithGUID(location, hash);
  // The request is kept so that the end of the test can check that the bundle came from this one.
  const auto request = inFlight->Loader();

  auto task = MakeTask({"b1.x", "b2.x"});
  task->Run();
  Step();
  EXPECT_EQ(task->CurBundleCount(), 1);
  EXPECT_EQ(task->CurLoadBundleName(), "b1.x");
  ASSERT_TRUE(StepUntil([&] { return task->Finished(); }));
  EXPECT_EQ(task->CurBundleCount(), 2);
  // This console message would point to a second request on a proxy that already has a loader.
  EXPECT_FALSE(capture.Contains("Loader Aleady exist"));
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(inFlight->Bundle(), request->assetBundle().Get());
  // Two references each: one from `CreateProxy` above and one of the task's loaded table.
  EXPECT_EQ(loaded->RefCount(), 2);
  EXPECT_EQ(inFlight->RefCount(), 2);
}

TEST_F(LoadBundleTaskTest, FailedBundlesAreErrorsAndTheTaskStillFinishes) {
  ConsoleCapture capture;
  Bundles(1);
  IndexMissing("gone.x", {"gone/a.bytes"});
  // Covers two kinds of failure around a good bundle: "gone.x" is listed but has no file, and
  // "unlisted.x" is not in the index.
  auto task = MakeTask({"gone.x", "b1.x", "unlisted.x"});
  task->Run();
  ASSERT_TRUE(StepUntil([&] { return task->Finished(); }));
  EXPECT_EQ(task->CurBundleCount(), 1);
  EXPECT_EQ(std::set<std::string>(task->ErrorList().begin(), task->ErrorList().end()),
            (std::set<std::string>{"gone.x", "unlisted.x"}));
  EXPECT_NE(std::find(events.begin(), events.end(), "finished"), events.end());
  // Progress counts loaded bundles alone, so a finished task with two failures out of three stays
  // at 1/3. Use `Finished` and not a progress of 1 to detect the end.
  EXPECT_EQ(task->Process(), 1.0f / 3.0f);
  // Nothing references the failed ones any more.
  EXPECT_EQ(cache->Find("gone.x"), nullptr);
  EXPECT_EQ(cache->Find("unlisted.x"), nullptr);
  EXPECT_TRUE(capture.Contains("Load Bundle unlisted.x Failed. At: "));
}

TEST_F(LoadBundleTaskTest, CancelReleasesQueueAndSessionButKeepsTheLoadedTable) {
  const std::vector<std::string> names = Bundles(8);
  auto task = MakeTask(names);
  task->Run();
  // The cancel has to fall between the first and the last load, so that queue, session and loaded
  // table can all hold something.
  ASSERT_TRUE(StepUntil([&] { return task->CurBundleCount() >= 1; }));
  ASSERT_LT(task->CurBundleCount(), 8);
  // Copied before the cancel to compare the cache with the table as it was at that moment.
  const auto loaded = task->LoadedBundleList();
  task->Cancel();
  Step();
  ASSERT_TRUE(task->Finished());
  std::vector<std::string> ends;
  for (const std::string& e : events) {
    // Progress events are left out because their number depends on how many loads ended before the
    // cancel.
    if (!e.starts_with("process ")) ends.push_back(e);
  }
  // "pre" and "post" frame a canceled end as well; "canceled" takes the place of "finished".
  EXPECT_EQ(ends, (std::vector<std::string>{"pre", "canceled", "post"}));
  EXPECT_EQ(cache->Count(), loaded.size()) << "only the loaded table holds references";
  for (const auto& [name, proxy] : loaded) {
    EXPECT_EQ(proxy->RefCount(), 1);
    EXPECT_TRUE(proxy->Loaded());
  }
  task->Clean();
  EXPECT_EQ(cache->Count(), 0u);
}

}  // namespace
}  // namespace fv
