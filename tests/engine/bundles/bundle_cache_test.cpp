/*
 * Checks the life of a bundle proxy in BundleCache: how references are counted, when the last
 * release closes the proxy, and how a pin prevents that. The first group needs no files and works
 * on counts alone. The BundleProxyLoad group packs a real bundle, starts a request with
 * CreateLoaderWithGUID and steps until TryLoadBundleFromLoader reports that the request has ended.
 * That result means finished, not loaded, so the tests read Loaded and Failed after it.
 */
#include "engine/bundles/bundle_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/misuse_errors.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "tests/engine/bundles/bundle_fixture_helpers.h"

namespace fv {
namespace {

using platform::ConsoleCapture;
using platform::LogType;

// Reference counts through every way of taking and releasing one, in sequences that a
// holder may run; the table says what the cache holds after each sequence.
TEST(BundleCacheReferences, CountsFollowTheHolders) {
  enum Op { Create, Copy, Release, ReleaseByName, Pin, ReleaseStale };
  struct Row {
    const char* what;
    std::vector<Op> ops;
    int count;       // of the proxy made first
    // Whether the cache still maps the name to that first proxy once the sequence is over.
    bool inTable;
    bool closed;
  };
  // For example, "pin survives releases of others" counts 1 for the pin, 2 after the create and 1
  // after the first release; the two further releases leave it at 1, because a pinned proxy does
  // not fall to zero.
  const Row rows[] = {
      {"create", {Create}, 1, true, false},
      {"create twice shares one proxy", {Create, Create}, 2, true, false},
      {"copy adds one", {Create, Copy}, 2, true, false},
      {"two references, one release", {Create, Create, Release}, 1, true, false},
      {"two references, two releases close", {Create, Create, Release, Release}, 0, false, true},
      {"release by name", {Create, ReleaseByName}, 0, false, true},
      {"pin alone holds one", {Pin}, 1, true, false},
      {"pin then create", {Pin, Create}, 2, true, false},
      {"pin survives releases of others", {Pin, Create, Release, Release, Release}, 1, true, false},
      {"over-release by name finds nothing", {Create, Release, ReleaseByName}, 0, false, true},
      {"over-release of a closed proxy changes nothing", {Create, Release, ReleaseStale}, 0, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BundleCache cache;
    // The test's own pointer is not a counted reference. It keeps the object readable after the
    // cache has dropped it, which the rows ending with count 0 rely on.
    BundleProxyPtr first;
    for (Op op : row.ops) {
      switch (op) {
        case Create: {
          BundleProxyPtr p = cache.CreateProxy("bin.x");
          if (!first) first = p;
          break;
        }
        case Copy: cache.CopyProxy(first); break;
        case Release: cache.ReleaseProxy(first); break;
        case ReleaseByName: cache.ReleaseProxyByName("bin.x"); break;
        case Pin:
          cache.SetPersist("bin.x");
          // SetPersist makes the proxy itself when the name is new, so the test has to fetch it by
          // name.
          if (!first) first = cache.Find("bin.x");
          break;
        // The same call as Release; the separate name marks rows where the proxy is already
        // closed, and the count must stay at 0 instead of going negative.
        case ReleaseStale: cache.ReleaseProxy(first); break;
      }
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(first->RefCount(), row.count);
    // Find gives null for a name that is gone, which never equals first because first was just
    // checked.
    EXPECT_EQ(cache.Find("bin.x") == first, row.inTable);
    EXPECT_EQ(first->Closed(), row.closed);
  }
}

TEST(BundleCacheReferences, EmptyNamesAndNullsDoNothing) {
  BundleCache cache;
  EXPECT_EQ(cache.CreateProxy(""), nullptr);
  EXPECT_EQ(cache.CopyProxy(nullptr), nullptr);
  cache.ReleaseProxy(nullptr);
  cache.ReleaseProxyByName("");
  cache.ReleaseProxyByName("unknown.x");
  cache.SetPersist("");
  // Releasing an unknown name must not create an entry for it.
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_FALSE(cache.IsLoaded(""));
  EXPECT_FALSE(BundleCache::IsShared(nullptr));
  EXPECT_THROW(BundleProxy(""), ArgumentNullException);
}

// A stale holder's release must not close the fresh proxy that now holds the name.
TEST(BundleCacheReferences, StaleReleaseLeavesTheNewProxyOfTheName) {
  platform::Console::SetEcho(false);
  ConsoleCapture capture;
  BundleCache cache;
  BundleProxyPtr old = cache.CreateProxy("bin.x");
  cache.ReleaseProxy(old);
  BundleProxyPtr fresh = cache.CreateProxy("bin.x");
  // old is still held, so its address cannot be reused and the inequality really means a second
  // object.
  ASSERT_NE(old, fresh);
  cache.ReleaseProxy(old);
  EXPECT_EQ(cache.Find("bin.x"), fresh);
  EXPECT_EQ(fresh->RefCount(), 1);
  EXPECT_TRUE(capture.Contains("Release a closed AssetsBundle: bin.x"));
  // The copy raises the count from 1 to 2, which is what IsShared reports.
  EXPECT_TRUE(BundleCache::IsShared(cache.CopyProxy(fresh)));
}

TEST(BundleCacheReferences, ReleasingAPinnedBundleToZeroKeepsThePin) {
  platform::Console::SetEcho(false);
  ConsoleCapture capture;
  BundleCache cache;
  cache.SetPersist("bin.x");
  BundleProxyPtr pinned = cache.Find("bin.x");
  ASSERT_TRUE(pinned);
  cache.ReleaseProxy(pinned);
  EXPECT_TRUE(capture.Contains("Close a Persist AssetsBundle: bin.x"));
  EXPECT_EQ(cache.Find("bin.x"), pinned);
  // The pin's own reference was released, yet the count is back at 1: the cache warns and keeps
  // the proxy open under its name.
  EXPECT_EQ(pinned->RefCount(), 1);
  EXPECT_TRUE(pinned->Persist());
  EXPECT_FALSE(pinned->Closed());
}

class BundleProxyLoad : public test::BundleFixture {
 protected:
  void SetUp() override {
    // The override hides the fixture's own SetUp, so it is called explicitly, before Pack uses the
    // fixture.
    BundleFixture::SetUp();
    bin = Pack("bin.x", {{"assets/fernvale/bin/ui/main.bytes", "return 1\n"}});
  }
  tools::PackedBundle bin;
  // Declared in the derived class, so it is destroyed before the fixture's members.
  BundleCache cache;
};

TEST_F(BundleProxyLoad, LoadsTheStoredNameFromTheLocation) {
  BundleProxyPtr proxy = cache.CreateProxy("bin.x");
  Watch(proxy);
  proxy->CreateLoaderWithGUID(Location(), bin.contentHash);
  ASSERT_TRUE(proxy->IsLoading());
  // The content hash goes between the stem and the extension: bin.x is stored as bin.<hash>.x.
  EXPECT_EQ(proxy->Loader()->url(), Location() + "/bin." + bin.contentHash + ".x");
  // Polling before any step must return false and leave the request running.
  EXPECT_FALSE(proxy->TryLoadBundleFromLoader());
  ASSERT_TRUE(StepUntil([&] { return proxy->TryLoadBundleFromLoader(); }));
  EXPECT_TRUE(proxy->Loaded());
  EXPECT_FALSE(proxy->Failed());
  EXPECT_FALSE(proxy->IsLoading());
  EXPECT_TRUE(cache.IsLoaded("bin.x"));
  EXPECT_EQ(proxy->Bundle()->contentHash(), bin.contentHash);
}

// Assets already loaded stay usable after the last release unloads the bundle; the next
// reference makes a fresh proxy that loads again.
TEST_F(BundleProxyLoad, LastReleaseUnloadsButKeepsLoadedAssets) {
  BundleProxyPtr proxy = cache.CreateProxy("bin.x");
  // Create and copy make two references, so the first release below leaves one and the second
  // unloads the bundle.
  cache.CopyProxy(proxy);
  Watch(proxy);
  proxy->CreateLoaderWithGUID(Location(), bin.contentHash);
  ASSERT_TRUE(StepUntil([&] { return proxy->TryLoadBundleFromLoader(); }));
  // Case does not matter in asset paths.
  platform::Ref<platform::TextAsset> text =
      proxy->LoadAsset("Assets/FernVale/bin/ui/Main.bytes").Get()->As<platform::TextAsset>();
  ASSERT_TRUE(text);
  platform::AssetBundle* bundle = proxy->Bundle();

  cache.ReleaseProxy(proxy);
  EXPECT_TRUE(proxy->Loaded()) << "unloaded on the first of two releases";
  cache.ReleaseProxy(proxy);
  EXPECT_FALSE(proxy->Loaded());
  EXPECT_EQ(platform::AssetBundle::GetAllLoadedAssetBundles().size(), 0u);
  (void)bundle;
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes(), "return 1\n");
  // The old proxy is still held by the test, so a different pointer proves that the cache made a
  // new one.
  EXPECT_NE(cache.CreateProxy("bin.x"), proxy);
}

TEST_F(BundleProxyLoad, AMissingFileFailsWithTheWarningAndTheError) {
  ConsoleCapture capture;
  BundleProxyPtr proxy = cache.CreateProxy("bin.x");
  Watch(proxy);
  proxy->CreateLoaderWithGUID(Location(), "0000");
  const std::string url = Location() + "/bin.0000.x";
  ASSERT_TRUE(StepUntil([&] { return proxy->TryLoadBundleFromLoader(); }));
  // A failed load also ends the polling with true; Failed is what tells it apart from a successful
  // one.
  EXPECT_TRUE(proxy->Failed());
  EXPECT_FALSE(proxy->Loaded());
  EXPECT_FALSE(proxy->IsLoading());
  EXPECT_TRUE(capture.Contains("Load Bundle bin.x Failed. At: " + url));
  EXPECT_TRUE(capture.Contains("Get assetBundle Failed:" + url + " reason:"));
  EXPECT_TRUE(capture.Contains("Load Bundle Failed:" + url + " reason:"));
  // A failed proxy is finished: it is not tried again.
  EXPECT_TRUE(proxy->TryLoadBundleFromLoader());
}

TEST_F(BundleProxyLoad, AnEmptyLocationFailsAtOnceWithoutARequest) {
  ConsoleCapture capture;
  dir.Write("bin..x", "not read");  // what a relative read of the stored name would find
  BundleProxyPtr proxy = cache.CreateProxy("bin.x");
  proxy->CreateLoaderWithGUID("", "");
  // No step has run, so the failure must be set within CreateLoaderWithGUID itself.
  EXPECT_FALSE(proxy->IsLoading());
  EXPECT_TRUE(proxy->Failed());
  EXPECT_TRUE(proxy->TryLoadBundleFromLoader());
  EXPECT_TRUE(capture.Contains("Load Bundle bin.x Failed. At: bin..x"));
  EXPECT_TRUE(capture.Contains("Load Bundle Failed:bin..x reason:"));
}

TEST_F(BundleProxyLoad, AReplacedRequestIsDisposed) {
  ConsoleCapture capture;
  BundleProxyPtr proxy = cache.CreateProxy("bin.x");
  Watch(proxy);
  // The first request names a file that does not exist, so the load can succeed only through the
  // second one.
  proxy->CreateLoaderWithGUID(Location(), "0000");
  std::shared_ptr<platform::AssetBundleCreateRequest> first = proxy->Loader();
  proxy->CreateLoaderWithGUID(Location(), bin.contentHash);
  EXPECT_TRUE(capture.Contains("Loader Aleady exist:bin." + bin.contentHash + ".x"));
  ASSERT_TRUE(StepUntil([&] { return proxy->TryLoadBundleFromLoader(); }));
  EXPECT_TRUE(proxy->Loaded());
  ASSERT_TRUE(first->isDone());
  // A missing file would give an error as well; the word "aborted" shows that the request ended
  // because it was replaced.
  EXPECT_NE(first->error().find("aborted"), std::string::npos) << first->error();
}

TEST_F(BundleProxyLoad, APinBeforeTheLoadHoldsAndKeepsTheBundle) {
  cache.SetPersist("bin.x");
  BundleProxyPtr proxy = cache.CreateProxy("bin.x");
  EXPECT_EQ(proxy->RefCount(), 2);
  Watch(proxy);
  proxy->CreateLoaderWithGUID(Location(), bin.contentHash);
  ASSERT_TRUE(StepUntil([&] { return proxy->TryLoadBundleFromLoader(); }));
  // The count goes from 2 to 1 here. The next release would reach 0, but the pin keeps the bundle
  // loaded and in the cache.
  cache.ReleaseProxy(proxy);
  cache.ReleaseProxy(proxy);  // one too many
  EXPECT_TRUE(proxy->Loaded());
  EXPECT_TRUE(cache.IsLoaded("bin.x"));
}

TEST_F(BundleProxyLoad, ReadsImmediatelyInDevelopmentMode) {
  ConsoleCapture capture;
  Pack("dev.x", {{"assets/fernvale/a.bytes", "A"}});
  // The development read uses the plain index name.
  tools::PackedBundle plain;
  std::string error;
  ASSERT_TRUE(tools::PackBundle({.contentFolder = dir / "content/dev.x", .outFolder = dir / "plain",
                                 .fileName = "dev.x", .hashInFileName = false},
                                plain, error));
  dir.Write("plain/broken.x", "not a zip");
  struct Row {
    const char* name;
    bool loads;
    const char* line;
  };
  // A file that cannot be read and a file that is read but is no bundle give different lines. A
  // name that climbs out of the folder is reported as a failed read.
  const Row rows[] = {
      {"dev.x", true, "[ImmediatelyLoad]:"},
      {"missing.x", false, "BundleProxy Immediately Read Failed From File "},
      {"broken.x", false, "BundleProxy Immediately Load Failed From bytes at File "},
      {"../out/dev.x", false, "BundleProxy Immediately Read Failed From File "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row is matched against its own messages only.
    capture.Clear();
    // Built without a cache: the immediate read needs just the name and a folder, and Loaded or
    // Failed is settled when the call returns.
    BundleProxy proxy(row.name);
    proxy.ImmediatelyLoad((dir / "plain").string());
    EXPECT_EQ(proxy.Loaded(), row.loads);
    EXPECT_EQ(proxy.Failed(), !row.loads);
    EXPECT_TRUE(capture.Contains(std::string(row.line) + (dir / "plain").string() + "/" + row.name));
  }
}

}  // namespace
}  // namespace fv
