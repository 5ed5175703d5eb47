/*
 * Tests the resource manager facade in its bundle form and in its development form. Requests go in
 * as name lists with callbacks, become tasks that run over frames, and leave their results in a
 * strong and a weak asset cache and in the bundle cache. The bundle tests use the manager owned by
 * the engine, so assets, synchronous loads, pins and text caches all meet in one bundle cache. The
 * development tests use a separate manager that reads from the temporary folder and completes
 * bundle requests before returning.
 */
#include "engine/bundles/resource_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bundles/dev_resource_manager.h"
#include "engine/core/engine_system.h"
#include "engine/bundles/load_bundle_task.h"
#include "engine/bundles/load_task.h"
#include "engine/core/misuse_errors.h"
#include "platform/assets/resources.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::TextAsset;

// Wraps the callback interface so that a test can load names and get the finished task back.
class ResourceManagerTest : public test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    engine->SetRelativeAssetPath("Assets/FernVale");
    manager = dynamic_cast<ResourceManager*>(engine->ResourceManager());
    // Stops the setup when the engine runs another kind of manager, before the pointer is used.
    ASSERT_NE(manager, nullptr);
    // The manager gets the shared index itself, so bundles a test packs after this point can be
    // found too.
    manager->SetResBundleIndices(index);
    WatchAll(*manager->GetBundleCache());
  }

  // The finished task that raised an event, kept alive (nothing else holds it after).
  template <class T>
  static std::shared_ptr<T> Keep(SysObject* sender) {
    // A null sender or another task type gives null. The pointer is taken through the `Task` base,
    // which supplies `shared_from_this`, and then cast back to the concrete type.
    auto* task = dynamic_cast<T*>(sender);
    return task ? std::static_pointer_cast<T>(static_cast<Task*>(task)->shared_from_this()) : nullptr;
  }

  // Loads `names`; returns the finished task (null when it did not finish).
  std::shared_ptr<LoadAssetTask> LoadAssets(const std::vector<std::string>& names, bool needCache = true) {
    std::shared_ptr<LoadAssetTask> done;
    // The task has to be kept from inside the callback, because the manager hands it out nowhere
    // else.
    manager->LoadAssets(&names, needCache, [&](SysObject* sender) { done = Keep<LoadAssetTask>(sender); }, nullptr);
    StepUntil([&] { return done != nullptr; });
    return done;
  }

  std::shared_ptr<LoadBundleTask> LoadBundles(const std::vector<std::string>& names, bool includeDeps) {
    std::shared_ptr<LoadBundleTask> done;
    // The same pattern for bundles; `includeDeps` is passed on to the manager, which then adds the
    // listed dependencies to the request.
    manager->LoadBundles(&names, [&](SysObject* sender) { done = Keep<LoadBundleTask>(sender); }, nullptr,
                         includeDeps);
    StepUntil([&] { return done != nullptr; });
    return done;
  }

  BundleCache& Cache() { return *manager->GetBundleCache(); }

  ResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, LoadBundlesTakesListedDependenciesEachWithItsOwnReference) {
  ConsoleCapture capture;
  PackIndexed("b.x", {{"b.bytes", "b"}});
  PackIndexed("a.x", {{"a.bytes", "a"}}, {"b.x", "unlisted.x"});
  // "b.x" is wanted twice, directly and as a dependency of "a.x". It is loaded once, holds one
  // reference and causes no duplicate error, so the names are made unique before the task gets
  // them.
  auto task = LoadBundles({"a.x", "b.x", "nowhere.x"}, true);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->CurBundleCount(), 2);
  EXPECT_TRUE(task->LoadedBundleList().contains("b.x"));
  EXPECT_TRUE(task->ErrorList().empty()) << "unlisted names are dropped, not errors";
  EXPECT_EQ(Cache().Find("b.x")->RefCount(), 1);
  EXPECT_TRUE(capture.Contains("LoadBundles: Can not find dep file in ResIndicesunlisted.x"));
}

TEST_F(ResourceManagerTest, LoadBundlesOfUnlistedNamesStillFinishesAndANullListCallsNothing) {
  auto task = LoadBundles({"nowhere.x"}, true);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->CurBundleCount(), 0);
  // Unlisted names are dropped before the task is made. It runs with an empty list and still calls
  // back.
  EXPECT_EQ(task->TotalRequestBundleCount(), 0);
  bool called = false;
  // A null list is ignored here without a callback, while `LoadAssets` below throws on it. Callers
  // that wait for the callback must not pass null to `LoadBundles`.
  manager->LoadBundles(nullptr, [&](SysObject*) { called = true; }, nullptr, true);
  Step(3);
  EXPECT_FALSE(called);
  EXPECT_THROW(manager->LoadAssets(nullptr, true, nullptr, nullptr), ArgumentNullException);
}

// The caches are filled before the caller's finish callback runs.
TEST_F(ResourceManagerTest, CachedLoadsFillBothCachesBeforeTheFinishCallback) {
  PackIndexed("ui.x", {{"ui/a.bytes", "a"}, {"ui/b.bytes", "b"}});
  bool sawCached = false;
  const std::vector<std::string> names{"ui/a.bytes", "ui/b.bytes"};
  bool done = false;
  manager->LoadAssets(&names, true, [&](SysObject*) {
    // Looks into the caches from inside the callback, since a check after the load could not tell
    // which came first. `AssetCache` is the strong cache and `AssetCache2` the weak one.
    sawCached = manager->AssetCache().Contains("ui/a.bytes") && manager->AssetCache2().Contains("ui/b.bytes");
    done = true;
  }, nullptr);
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_TRUE(sawCached);
  // Names compare without regard to case.
  EXPECT_NE(manager->GetAssetFromCache("UI/A.bytes"), nullptr);

  auto uncached = LoadAssets({"ui/b.bytes"}, false);
  ASSERT_NE(uncached, nullptr);
  EXPECT_EQ(manager->AssetCache().size(), 2u);
}

TEST_F(ResourceManagerTest, ALoadOfACachedNameLoadsAgainAndOverwrites) {
  PackIndexed("ui.x", {{"ui/a.bytes", "a"}});
  ASSERT_NE(LoadAssets({"ui/a.bytes"}), nullptr);
  platform::Object* first = manager->GetAssetFromCache("ui/a.bytes");
  ASSERT_NE(first, nullptr);
  // Destroyed behind the caches' back: the next load must give a live one.
  platform::Object::DestroyImmediate(first);
  EXPECT_EQ(manager->GetAssetFromCache("ui/a.bytes"), nullptr);
  auto again = LoadAssets({"ui/a.bytes"});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->CurAssetCount(), 1);
  platform::Object* second = manager->GetAssetFromCache("ui/a.bytes");
  ASSERT_NE(second, nullptr);
  // The strong cache has to hold the new object; had the old entry stayed, the lookup would keep
  // failing.
  EXPECT_EQ(manager->AssetCache().Find("ui/a.bytes")->Get(), second);
}

// Weak versus strong: an asset only the weak cache knows is gone after an unload of unused
// assets and is never handed out; a strongly cached one survives it.
TEST_F(ResourceManagerTest, TheWeakCacheNeverHandsOutADestroyedAsset) {
  PackIndexed("ui.x", {{"ui/strong.bytes", "s"}, {"ui/weak.bytes", "w"}});
  ASSERT_NE(LoadAssets({"ui/strong.bytes"}), nullptr);
  // The synchronous load below depends on this: it can take assets from a loaded bundle but does
  // not load one. No frame is stepped in this test after the load, so the ten seconds cannot run
  // out.
  ASSERT_TRUE(Cache().IsLoaded("ui.x")) << "held 10 s by the done unit";

  platform::Ref<platform::Object> weak = manager->LoadAssetSync("ui/weak.bytes");
  ASSERT_TRUE(weak);
  EXPECT_EQ(dynamic_cast<TextAsset*>(weak.Get())->bytes(), "w");
  EXPECT_TRUE(manager->AssetCache2().Contains("ui/weak.bytes"));
  EXPECT_FALSE(manager->AssetCache().Contains("ui/weak.bytes")) << "a synchronous load is cached weakly only";
  // The one reference left belongs to the done unit.
  EXPECT_EQ(Cache().Find("ui.x")->RefCount(), 1) << "the synchronous load released its reference";

  platform::Resources::UnloadUnusedAssets();
  // `weak` does not keep its object alive. After the unload it tests false, as does the entry in
  // the weak cache.
  EXPECT_FALSE(weak);
  EXPECT_EQ(manager->GetAssetFromCache("ui/weak.bytes"), nullptr);
  EXPECT_NE(manager->GetAssetFromCache("ui/strong.bytes"), nullptr);
  // Loaded afresh from the bundle, not the dead one.
  platform::Ref<platform::Object> fresh = manager->LoadAssetSync("ui/weak.bytes");
  ASSERT_TRUE(fresh);

  // Without its strong entry the asset is known to the weak cache alone, so the next unload
  // destroys it.
  manager->AssetCache().Remove("ui/strong.bytes");
  platform::Resources::UnloadUnusedAssets();
  EXPECT_EQ(manager->GetAssetFromCache("ui/strong.bytes"), nullptr);
}

TEST_F(ResourceManagerTest, LoadAssetSyncNeverStartsALoad) {
  PackIndexed("ui.x", {{"ui/a.bytes", "a"}});
  // The bundle is packed and listed but not loaded, so the result is empty, just as for an unknown
  // name.
  EXPECT_FALSE(manager->LoadAssetSync("ui/a.bytes"));
  EXPECT_FALSE(manager->LoadAssetSync("unknown.bytes"));
  // A refused synchronous load must not leave a proxy behind.
  EXPECT_EQ(Cache().Count(), 0u);
}

TEST_F(ResourceManagerTest, PinsWithDependenciesAndSurvivesTheTaskClean) {
  ConsoleCapture capture;
  PackIndexed("dep.x", {{"d.bytes", "d"}});
  PackIndexed("bin.x", {{"bin/ui/main.bytes", "return 1"}}, {"dep.x", "unlisted.x"});
  const std::vector<std::string> pins{"bin.x", "nowhere.x"};
  // Pinning comes before any load: it creates the proxies with one reference each and marks them
  // persistent, and a later task does the loading.
  manager->SetBundlesPersist(&pins, true);
  EXPECT_TRUE(capture.Contains("SetBundlePersist: Can not find file in ResIndices nowhere.x"));
  // An unlisted dependency is logged and skipped, and the other dependency is still pinned.
  EXPECT_TRUE(capture.Contains("SetBundlePersist: Can not find dependence file in ResIndicesunlisted.x"));
  ASSERT_NE(Cache().Find("bin.x"), nullptr);
  EXPECT_EQ(Cache().Find("bin.x")->RefCount(), 1);
  EXPECT_TRUE(Cache().Find("dep.x")->Persist());

  auto task = LoadBundles({"bin.x"}, true);
  ASSERT_NE(task, nullptr);
  // Drops the task's own references. The pins are what keeps both bundles loaded afterwards.
  task->Clean();
  EXPECT_TRUE(Cache().IsLoaded("bin.x"));
  EXPECT_TRUE(Cache().IsLoaded("dep.x"));
}

TEST_F(ResourceManagerTest, TextCachesAreBoundToTheBundleCacheWhenAdded) {
  PackIndexed("local.x", {{"localization/en/Common.bytes", "hello=Hello"}});
  // The folder is spelled in another case than the packed path, and the lookup further down still
  // finds the file.
  auto text = std::make_shared<TextFileCache>("local.x", "assets/fernVale/localization/en");
  manager->AddTextFileCache(text);
  // Adding the text cache binds it to a proxy with a reference of its own, but requests no load. A
  // bundle loaded later becomes visible through that same proxy.
  ASSERT_TRUE(text->MainProxy());
  EXPECT_EQ(text->MainProxy()->RefCount(), 1);
  EXPECT_EQ(manager->GetTxtTable("Common"), std::nullopt) << "the bundle is not loaded yet";
  manager->SetBundlePersist("local.x", true);
  ASSERT_NE(LoadBundles({"local.x"}, true), nullptr);
  // Tables are asked for without folder or extension: "Common" reads
  // "localization/en/Common.bytes". A name with no file gives an empty optional, as a bundle that
  // is not loaded does.
  EXPECT_EQ(manager->GetTxtTable("Common"), std::optional<std::string>("hello=Hello"));
  EXPECT_EQ(manager->GetTxtTable("Missing"), std::nullopt);
}

// Runs a development manager next to the engine's own, with bundles below the temporary folder and
// built-in resources below its "resources" folder.
class DevResourceManagerTest : public test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    manager = std::make_unique<DevResourceManager>(dir.path().string());
    manager->Init(engine.get());
    platform::Resources::SetRoot(dir / "resources");
  }
  void TearDown() override {
    // The manager was given a raw pointer to the engine, so it goes before the base fixture tears
    // the engine down.
    manager.reset();
    BundleFixture::TearDown();
  }
  std::unique_ptr<DevResourceManager> manager;
};

TEST_F(DevResourceManagerTest, ReadsBundlesNowAndCallsBackBeforeReturning) {
  ConsoleCapture capture;
  tools::PackedBundle plain;
  std::string error;
  dir.Write("content/ui/assets/fernvale/ui/a.bytes", "a");
  // Packed without a hash in the file name, because this manager finds the bundle as plain "ui.x"
  // below "Assets/FernVale".
  ASSERT_TRUE(tools::PackBundle({.contentFolder = dir / "content/ui", .outFolder = dir / "Assets/FernVale",
                                 .fileName = "ui.x", .hashInFileName = false},
                                plain, error));
  dir.Write("outside.x", "x");
  const std::vector<std::string> names{"ui.x", "../outside.x", ""};
  bool called = false;
  // Starts as a non-null value that is never dereferenced, so the null checked below must have
  // come from the callback.
  SysObject* sender = reinterpret_cast<SysObject*>(1);
  manager->LoadBundles(&names, [&](SysObject* s) { called = true; sender = s; }, nullptr, true);
  // No frame is stepped before this check, so the callback must have run inside `LoadBundles`. It
  // gets a null sender because there is no task behind the call.
  EXPECT_TRUE(called);
  EXPECT_EQ(sender, nullptr);
  EXPECT_TRUE(manager->GetBundleCache()->IsLoaded("ui.x"));
  // The refused name gets no proxy, and neither it nor the empty name stops the callback.
  EXPECT_EQ(manager->GetBundleCache()->Find("../outside.x"), nullptr);
  EXPECT_TRUE(capture.Contains("refused the bundle name ../outside.x"));
}

TEST_F(DevResourceManagerTest, LoadsBuiltInResourcesOnePerFrameAndCachesThem) {
  dir.Write("resources/ui/a.bytes", "a");
  dir.Write("resources/ui/b.bytes", "b");
  dir.Write("secret.bytes", "s");
  // Names go without extension below the resources root. The file for "../secret" does exist one
  // folder up, so its failure comes from the name being refused and not from a missing file.
  const std::vector<std::string> names{"ui/a", "ui/b", "../secret", "ui/none"};
  std::shared_ptr<LoadAssetTask> done;
  std::vector<int> progressFrames;
  manager->LoadAssets(&names, false, [&](SysObject* s) {
        auto* task = dynamic_cast<LoadAssetTask*>(s);
        done = std::static_pointer_cast<LoadAssetTask>(static_cast<Task*>(task)->shared_from_this());
      },
                      [&](SysObject*) { progressFrames.push_back(Frame()); });
  ASSERT_TRUE(StepUntil([&] { return done != nullptr; }));
  EXPECT_EQ(done->CurAssetCount(), 2);
  EXPECT_EQ(std::vector<std::string>(done->ErrorList().begin(), done->ErrorList().end()),
            (std::vector<std::string>{"../secret", "ui/none"}));
  // Four names give two progress events, since failed names raise none.
  ASSERT_EQ(progressFrames.size(), 2u);
  // The two loads fall on consecutive frames, because one resource is loaded per frame.
  EXPECT_EQ(progressFrames[1], progressFrames[0] + 1);
  // The request passed false for caching, which this manager does not follow.
  EXPECT_TRUE(manager->AssetCache().Contains("ui/a")) << "development loads always cache";
  EXPECT_TRUE(manager->LoadAssetSync("ui/b"));
  // There is no file for "ui/c", so the synchronous load comes back empty.
  EXPECT_FALSE(manager->LoadAssetSync("ui/c"));
}

}  // namespace
}  // namespace fv
