/*
 * Drives the static AssetLoaderUtil facade over packed fixture bundles and checks what its
 * callbacks deliver and what the caches hold afterwards. Loads are asynchronous: a test starts
 * one, steps the engine until a callback has set a flag or counter, and then looks at the results.
 * The tests share the fixture's engine, whose resource manager owns the bundle cache that the
 * bundle tests inspect directly. Synchronous loads and development mode are the exceptions that
 * need no stepping.
 */
#include "engine/bundles/asset_loader_util.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/misuse_errors.h"
#include "engine/bundles/resource_manager.h"
#include "engine/tasks/task.h"
#include "engine/containers/script_containers.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::TextAsset;

class AssetLoaderUtilTest : public test::AssetFacadeFixture {
 protected:
  // Callbacks of one request, in the order they came: "progress c/t", "finish [names]",
  // "after".
  struct Record {
    std::vector<std::string> calls;
    std::vector<std::string> loaded;
    bool done = false;
  };
  // The three lambdas keep a reference to the record, so it must outlive the request; the tests
  // step until done is set before their local record goes.
  void Load(const std::vector<std::string>& names, Record& record) {
    AssetLoaderUtil::LoadAssets(
        &names,
        [&record](SysObject* sender) {
          auto* list = dynamic_cast<StringList*>(sender);
          ASSERT_NE(list, nullptr);
          record.loaded.assign(list->begin(), list->end());
          record.calls.push_back("finish " + std::to_string(list->size()));
        },
        [&record](SysObject* sender) {
          EXPECT_EQ(sender, nullptr);
          record.calls.push_back("after");
          record.done = true;
        },
        [&record](SysObject* sender) {
          auto* progress = dynamic_cast<ObjectDictionary*>(sender);
          ASSERT_NE(progress, nullptr);
          // The progress values travel as std::any, and any_cast throws unless the stored type is
          // exactly int.
          record.calls.push_back("progress " + std::to_string(std::any_cast<int>(progress->GetValue("curNum"))) + "/" +
                                 std::to_string(std::any_cast<int>(progress->GetValue("totalNum"))));
        });
  }
};

// From the facade through the loader and the caches to `GetAsset`.
TEST_F(AssetLoaderUtilTest, LoadsThroughTheCachesToGetAsset) {
  ConsoleCapture capture;
  Record record;
  Load({"ui/a.bytes", "missing.bytes", "ui/b.bytes"}, record);
  ASSERT_TRUE(StepUntil([&] { return record.done; }));
  // Three names with one missing give two progress calls, the total staying at 3, and a finish
  // list of 2. "after" comes last, which makes done a sound signal that no callback of the request
  // is still to come.
  EXPECT_EQ(record.calls, (std::vector<std::string>{"progress 1/3", "progress 2/3", "finish 2", "after"}));
  EXPECT_EQ(record.loaded, (std::vector<std::string>{"ui/a.bytes", "ui/b.bytes"}));
  EXPECT_EQ(capture.Messages(platform::LogType::Warning),
            std::vector<std::string>{
                "ResourceManagerLoader:loadFinishedEventHandler ### Asset: 'missing.bytes' is Loaded Failed!"});
  for (const std::string& name : record.loaded) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(AssetLoaderUtil::HasAsset(name));
    auto* text = dynamic_cast<TextAsset*>(AssetLoaderUtil::GetAsset(name));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->bytes(), name == "ui/a.bytes" ? "A" : "B");
  }
  // This name was not in the request, so AssetExist answers for more than the assets loaded by
  // name.
  EXPECT_TRUE(AssetLoaderUtil::AssetExist("shared/s.bytes"));
  EXPECT_FALSE(AssetLoaderUtil::AssetExist("missing.bytes"));
}

TEST_F(AssetLoaderUtilTest, AnEmptyListFinishesAfterTheFirstStepWithoutProgress) {
  Record record;
  Load({}, record);
  // No callback may run inside LoadAssets itself, even with nothing to load; the first Step
  // delivers both finish and after. A null list, unlike an empty one, throws.
  EXPECT_FALSE(record.done);
  Step();
  EXPECT_TRUE(record.done);
  EXPECT_EQ(record.calls, (std::vector<std::string>{"finish 0", "after"}));
  EXPECT_THROW(AssetLoaderUtil::LoadAssets(nullptr, nullptr, nullptr, nullptr), ArgumentNullException);
}

TEST_F(AssetLoaderUtilTest, LoadAssetCallsBackWithOneOrNoName) {
  std::vector<std::vector<std::string>> lists(2);
  int calls = 0;
  auto collect = [&](int slot) {
    // slot is captured by value because collect's parameter is gone by the time the callback runs;
    // the lists and the counter live in the test body and are taken by reference.
    return [&, slot](SysObject* sender) {
      auto* list = dynamic_cast<StringList*>(sender);
      lists[slot].assign(list->begin(), list->end());
      ++calls;
    };
  };
  AssetLoaderUtil::LoadAsset("ui/a.bytes", collect(0));
  AssetLoaderUtil::LoadAsset("missing.bytes", collect(1));
  ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
  EXPECT_EQ(lists[0], (std::vector<std::string>{"ui/a.bytes"}));
  // An empty list is also what the slot started with, so it is the wait for two calls that proves
  // the missing asset called back.
  EXPECT_EQ(lists[1], std::vector<std::string>{});
}

TEST_F(AssetLoaderUtilTest, SynchronousLoadsAreNotHeldAndDestroysEmptyTheStrongCache) {
  ConsoleCapture capture;
  Record record;
  Load({"ui/a.bytes"}, record);
  ASSERT_TRUE(StepUntil([&] { return record.done; }));
  // The done unit keeps ui.x loaded, so a synchronous load of its other asset works.
  ASSERT_TRUE(AssetLoaderUtil::LoadAssetSync("ui/b.bytes"));
  // HasAsset sees only what the strong cache holds, while GetAsset can still hand out an asset
  // that is merely loaded. That is why the two disagree about ui/b.bytes here, and why
  // DestroyAsset then reports it as not in the cache.
  EXPECT_FALSE(AssetLoaderUtil::HasAsset("ui/b.bytes"));
  EXPECT_NE(AssetLoaderUtil::GetAsset("ui/b.bytes"), nullptr);
  EXPECT_FALSE(AssetLoaderUtil::LoadAssetSync(""));

  AssetLoaderUtil::DestroyAsset("ui/b.bytes");
  EXPECT_TRUE(capture.Contains("AssetLoaderUtil:ui/b.bytes not in cache,can not remove"));
  AssetLoaderUtil::DestroyAllAssets();
  EXPECT_FALSE(AssetLoaderUtil::HasAsset("ui/a.bytes"));
  // Clearing drops the messages from the destroy calls, so the error checks below see just what
  // GetAsset logs: nothing for the two names loaded before, one error for a name that was never
  // known.
  capture.Clear();
  // Gone after the memory collection: no longer handed out, and no error for a known name.
  EXPECT_EQ(AssetLoaderUtil::GetAsset("ui/a.bytes"), nullptr);
  EXPECT_EQ(AssetLoaderUtil::GetAsset("ui/b.bytes"), nullptr);
  EXPECT_TRUE(capture.Messages(platform::LogType::Error).empty());
  EXPECT_EQ(AssetLoaderUtil::GetAsset("never.bytes"), nullptr);
  EXPECT_EQ(capture.Messages(platform::LogType::Error),
            std::vector<std::string>{"AssetLoaderUtil:[never.bytes] has not foud in assetcache!"});
}

TEST_F(AssetLoaderUtilTest, BundlesLoadWithDependenciesAndAreReleasedByName) {
  std::shared_ptr<Task> keep;
  const std::vector<std::string> names{"ui.x"};
  AssetLoaderUtil::LoadBundles(&names, [&](SysObject* sender) {
    // The callback gets a raw pointer, so the test takes its own share of the Task to keep it
    // alive after the callback returns. The same pointer serves as the finished flag for
    // StepUntil.
    keep = dynamic_cast<Task*>(sender)->shared_from_this();
  }, nullptr, true);
  ASSERT_TRUE(StepUntil([&] { return keep != nullptr; }));
  BundleCache& cache = *engine->ResourceManager()->GetBundleCache();
  EXPECT_TRUE(cache.IsLoaded("ui.x"));
  EXPECT_TRUE(cache.IsLoaded("shared.x"));
  AssetLoaderUtil::ReleaseBundle("ui.x");
  AssetLoaderUtil::ReleaseBundle("shared.x");
  // One release by name for each of the two bundles is enough to empty the cache, even though the
  // test still holds the Task.
  EXPECT_EQ(cache.Count(), 0u);
  AssetLoaderUtil::ReleaseBundle("shared.x");  // over-release by name finds nothing

  const std::vector<std::string> pins{"ui.x"};
  AssetLoaderUtil::SetBundlesPersist(&pins);
  EXPECT_TRUE(cache.Find("shared.x")->Persist()) << "pins take their dependencies";
}

TEST_F(AssetLoaderUtilTest, DevelopmentModeBundleLoadsCallBackAtOnce) {
  engine->SetDevelopMode(true);
  bool called = false;
  // A non-null marker that is never dereferenced: if the callback left sender alone or passed
  // something else, the null check below would fail.
  SysObject* sender = reinterpret_cast<SysObject*>(1);
  const std::vector<std::string> names{"ui.x"};
  AssetLoaderUtil::LoadBundles(&names, [&](SysObject* s) { called = true; sender = s; }, nullptr, true);
  // There is no Step before this check, so the callback must have run inside LoadBundles, and the
  // bundle cache stays empty.
  EXPECT_TRUE(called);
  EXPECT_EQ(sender, nullptr);
  EXPECT_EQ(engine->ResourceManager()->GetBundleCache()->Count(), 0u);
}

}  // namespace
}  // namespace fv
