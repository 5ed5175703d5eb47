/*
 * Opens bundles from memory, files and URLs, loads assets out of them, and checks what stays alive
 * after each way of letting go. Ref follows an object without keeping it alive and turns false
 * once the object is destroyed, so most lifetime checks simply test a Ref again; StrongRef is what
 * holds an asset. Async requests finish only inside a frame, so those tests first wait for worker
 * jobs where there are any and then call RunFrame. Limits, completion frames, the URL fetcher and
 * the table of open bundles are shared by the process. The AssetTest fixture resets these after
 * each test except the fetcher, which its own test removes.
 */
#include "platform/assets/asset_bundle.h"

#include <gtest/gtest.h>

#include "platform/assets/resources.h"
#include "platform/assets/settings_asset.h"
#include "platform/assets/text_asset.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "tests/platform/assets/bundle_helpers.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

using test::AssetTest;
using test::MakeBundle;
using test::RawZip;
using test::RawZipEntry;
using test::RunFrame;

// The paths mix upper and lower case on purpose, since the tests look them up in other spellings.
// The second entry starts with the three-byte UTF-8 mark; its last escape ends at the "h" only
// because "h" is no hex digit, so a text starting with a to f there would need a split literal.
std::vector<BundleAsset> SampleAssets() {
  return {{"assets/fernvale/bin/ui/Main.bytes", "text", "print('main')"},
          {"assets/fernVale/localization/en/Common.bytes", "text", "\xEF\xBB\xBFhello"},
          {"Config/Game.asset", "settings", R"({"class":"GameSetting","fields":{"fps":30}})"}};
}

class AssetBundleTest : public AssetTest {};

// Every asset packed into a bundle comes back with its path, type and exact bytes.
TEST_F(AssetBundleTest, OpensFromBytesWithEveryAsset) {
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets(), "bin.x"));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleName(), "bin.x");
  // The hash depends on the assets alone: the bundle's name is not passed to ComputeContentHash,
  // yet the values agree.
  EXPECT_EQ(bundle->contentHash(), ComputeContentHash(SampleAssets()));
  EXPECT_EQ(bundle->GetAllAssetNames().size(), 3u);
  // The entry was packed as "Config/Game.asset", so the type lookup folds case as well.
  EXPECT_EQ(bundle->GetAssetType("config/game.asset"), "settings");

  Ref<TextAsset> text = bundle->LoadAsset<TextAsset>("assets/fernVale/localization/en/Common.bytes");
  ASSERT_TRUE(text);
  // bytes() returns all 8 packed bytes, the 3-byte mark plus "hello", while text() drops the mark
  // and returns 5.
  EXPECT_EQ(text->bytes(), "\xEF\xBB\xBFhello");
  EXPECT_EQ(text->text(), "hello");
  EXPECT_EQ(text->name(), "Common");
  // Is<> accepts a base type of the object but not a sibling type.
  EXPECT_TRUE(text->Is<Asset>());
  EXPECT_FALSE(text->Is<SettingsAsset>());

  Ref<SettingsAsset> settings = bundle->LoadAsset<SettingsAsset>("Config/Game.asset");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->className(), "GameSetting");
  EXPECT_EQ(settings->Get<int>("fps", 0), 30);
  // Asking for the wrong type is a miss, not another asset.
  EXPECT_FALSE(bundle->LoadAsset<SettingsAsset>("assets/fernvale/bin/ui/Main.bytes"));
}

// Paths compare without regard to case, and every spelling gives the one live asset.
TEST_F(AssetBundleTest, MixedCaseLookupsFindTheSameAsset) {
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets()));
  ASSERT_TRUE(bundle);
  Ref<Asset> first = bundle->LoadAsset("assets/fernvale/bin/ui/Main.bytes");
  ASSERT_TRUE(first);
  // Comparing Refs checks identity, so a second object with equal bytes would fail here.
  for (const char* spelling : {"ASSETS/FERNVALE/BIN/UI/MAIN.BYTES", "assets/FernVale/bin/ui/main.bytes",
                               "Assets/fernvale/Bin/UI/main.BYTES"}) {
    SCOPED_TRACE(spelling);
    EXPECT_TRUE(bundle->Contains(spelling));
    EXPECT_EQ(bundle->LoadAsset(spelling), first);
  }
  // The extension is part of the path, and a shortened path is no match: neither a missing nor a
  // cut extension finds the asset.
  EXPECT_FALSE(bundle->Contains("assets/fernvale/bin/ui/Main"));
  EXPECT_FALSE(bundle->LoadAsset("assets/fernvale/bin/ui/Main.byte"));
}

// Loading twice gives the same object; once destroyed, the next load builds a fresh one.
TEST_F(AssetBundleTest, SameAssetTwiceIsTheSameLiveObject) {
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets()));
  ASSERT_TRUE(bundle);
  Ref<Asset> a = bundle->LoadAsset("Config/Game.asset");
  Ref<Asset> b = bundle->LoadAsset("Config/Game.asset");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  // The id is copied now because the object is gone after DestroyImmediate, when it could no
  // longer be asked.
  const InstanceId firstId = a->GetInstanceID();

  Object::DestroyImmediate(a.Get());
  // Only a was passed to DestroyImmediate, but b followed the same object and so is empty too.
  EXPECT_FALSE(b);
  Ref<Asset> c = bundle->LoadAsset("Config/Game.asset");
  ASSERT_TRUE(c);
  EXPECT_NE(c->GetInstanceID(), firstId);
}

// Unload(false) closes the bundle but keeps loaded assets usable; Unload(true) destroys them.
TEST_F(AssetBundleTest, UnloadKeepsOrDestroysLoadedAssets) {
  for (const bool unloadAll : {false, true}) {
    SCOPED_TRACE(unloadAll ? "Unload(true)" : "Unload(false)");
    Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets()));
    ASSERT_TRUE(bundle);
    Ref<TextAsset> text = bundle->LoadAsset<TextAsset>("assets/fernvale/bin/ui/Main.bytes");
    ASSERT_TRUE(text);
    // Counted after the load, so the number includes text.
    const std::size_t liveBefore = Asset::LiveCount();

    bundle->Unload(unloadAll);
    // Both modes destroy the bundle object itself; they differ only in what happens to the assets.
    EXPECT_FALSE(bundle);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    if (unloadAll) {
      EXPECT_FALSE(text);
      // The count drops by exactly one although the bundle packs three assets, because an asset
      // object is built when it is first loaded, not when the bundle opens.
      EXPECT_EQ(Asset::LiveCount(), liveBefore - 1);
    } else {
      ASSERT_TRUE(text);
      EXPECT_EQ(text->text(), "print('main')");
      EXPECT_EQ(Asset::LiveCount(), liveBefore);
    }
  }
}

// UnloadUnusedAssets destroys what no StrongRef holds, also while the bundle stays open.
TEST_F(AssetBundleTest, UnloadUnusedAssetsSparesHeldAssets) {
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets()));
  ASSERT_TRUE(bundle);
  StrongRef<Asset> held = bundle->LoadAsset("Config/Game.asset");
  Ref<Asset> loose = bundle->LoadAsset("assets/fernvale/bin/ui/Main.bytes");
  ASSERT_TRUE(held);
  ASSERT_TRUE(loose);
  // Refs are not counted: only the StrongRef adds a hold.
  EXPECT_EQ(held->holdCount(), 1);

  // Two assets are live and one is held, so the sweep destroys just the loose one and returns 1.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_TRUE(held);
  EXPECT_FALSE(loose);
  EXPECT_TRUE(bundle->LoadAsset("assets/fernvale/bin/ui/Main.bytes"));  // reloaded from the bundle

  // A Ref is taken before the hold is dropped, since the emptied StrongRef could not show whether
  // the asset died.
  Ref<Asset> weak = held.weak();
  held = StrongRef<Asset>();
  // This finds the object reloaded above, which is still live because nothing has swept since.
  Ref<Asset> flagged = bundle->LoadAsset("assets/fernvale/bin/ui/Main.bytes");
  flagged->set_hideFlags(HideFlags::DontUnloadUnusedAsset);
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(weak);
  EXPECT_TRUE(flagged);  // the flag spares it too
}

// Object::Destroy of an asset takes effect at the end of the frame; of a bundle, it unloads it.
TEST_F(AssetBundleTest, EngineDestroyWorksOnAssetsAndBundles) {
  // Object::Destroy only marks the asset, and it takes a frame to carry that out; Step runs one
  // through the runtime in place of RunFrame.
  Runtime runtime;
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets()));
  ASSERT_TRUE(bundle);
  Ref<Asset> asset = bundle->LoadAsset("Config/Game.asset");
  const std::size_t live = Asset::LiveCount();
  Object::Destroy(asset);
  // Still usable until the frame ends, in contrast to DestroyImmediate below, which works within
  // the call.
  EXPECT_TRUE(asset);
  runtime.Step(0.02);
  EXPECT_FALSE(asset);
  EXPECT_EQ(Asset::LiveCount(), live - 1);

  Object::DestroyImmediate(bundle);
  EXPECT_FALSE(bundle);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

// The async load completes exactly on the configured frame, with the same live asset.
TEST_F(AssetBundleTest, AsyncLoadCompletesOnTheConfiguredFrame) {
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets()));
  ASSERT_TRUE(bundle);
  // With 1 the loop over pending frames runs zero times and the first RunFrame completes the
  // request. With 3, two frames leave it pending and the third completes it.
  for (const int frames : {1, 3}) {
    SCOPED_TRACE(frames);
    AssetLoadOperation::SetCompletionFrames(frames);
    auto request = bundle->LoadAssetAsync("CONFIG/game.asset");
    int callbacks = 0;
    // The callback holds a reference to the local counter, so the counter must outlive the
    // completion. isDone() is already true by the time the callback runs.
    request->OnCompleted([&callbacks](AssetLoadOperation& op) {
      ++callbacks;
      EXPECT_TRUE(op.isDone());
    });
    for (int frame = 1; frame < frames; ++frame) {
      RunFrame();
      EXPECT_FALSE(request->isDone()) << "frame " << frame;
    }
    // For one frame this is the only pending check: it shows that the call itself does not
    // complete the request, even though the asset may already be live.
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->progress(), 0.0f);
    RunFrame();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(request->error().empty());
    EXPECT_EQ(request->asset(), bundle->LoadAsset("Config/Game.asset"));
  }
}

// An async load of a missing asset, or from a bundle unloaded meanwhile, completes empty with a reason.
TEST_F(AssetBundleTest, AsyncLoadFailsCleanly) {
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(MakeBundle(SampleAssets()));
  ASSERT_TRUE(bundle);
  // Both requests are made while the bundle is open and complete after it is gone. The missing one
  // still reports its path, not the unload, so the two reasons stay distinct.
  auto missing = bundle->LoadAssetAsync("no/such.bytes");
  auto orphan = bundle->LoadAssetAsync("Config/Game.asset");
  bundle->Unload(true);
  RunFrame();
  ASSERT_TRUE(missing->isDone());
  ASSERT_TRUE(orphan->isDone());
  EXPECT_FALSE(missing->asset());
  EXPECT_FALSE(orphan->asset());
  EXPECT_NE(missing->error().find("no/such.bytes"), std::string::npos);
  EXPECT_NE(orphan->error().find("unloaded"), std::string::npos);
}

// A settings entry whose bytes are not its type's JSON form loads as null with an error
// line; the rest of the bundle still loads.
TEST_F(AssetBundleTest, MalformedAssetLoadsAsNullWithAnError) {
  // Opening succeeds because it does not parse the settings bytes; the bad JSON is found only when
  // that asset is loaded.
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(
      MakeBundle({{"bad.asset", "settings", "{not json"}, {"good.bytes", "text", "ok"}}));
  ASSERT_TRUE(bundle);
  // Created after the open, so what it captures comes from the loads alone.
  ConsoleCapture capture;
  EXPECT_FALSE(bundle->LoadAsset("bad.asset"));
  EXPECT_TRUE(capture.Contains("bad.asset"));
  EXPECT_TRUE(bundle->LoadAsset("good.bytes"));
}

// One broken archive: a label for the trace, the bytes to open, and a substring that the error
// must contain.
struct CorruptCase {
  const char* what;
  std::string bytes;
  const char* errorHas;
};

// Builds each case from one good asset, changing a single thing where possible, so that the
// expected reason is the one that decides the failure.
std::vector<CorruptCase> CorruptCases() {
  const std::vector<BundleAsset> one = {{"a.bytes", "text", "hello world"}};
  const std::string valid = MakeBundle(one);
  const std::string manifest = test::ManifestFor(one);
  // Puts the given manifest text in front of the data entries as "manifest.json", the name the
  // decoder looks for. The two empty braces in an entry leave its size and checksum true to its
  // data.
  auto with = [](std::string manifestText, std::vector<RawZipEntry> data) {
    data.insert(data.begin(), RawZipEntry{"manifest.json", std::move(manifestText), {}, {}});
    return RawZip(data);
  };
  std::vector<CorruptCase> cases;
  cases.push_back({"empty file", "", "not a readable zip"});
  cases.push_back({"not a zip", "this is plain text, not an archive", "not a readable zip"});
  // A zip's directory sits at its end, so the first half has none.
  cases.push_back({"cut short", valid.substr(0, valid.size() / 2), "not a readable zip"});
  cases.push_back({"no manifest", RawZip({{"data/a.bytes", "hello world", {}, {}}}), "no manifest"});
  cases.push_back({"manifest not JSON", with("{\"format\":", {{"data/a.bytes", "hello world", {}, {}}}), "manifest"});
  // ManifestFor writes format 1, so 2 stands for a format this decoder does not take.
  cases.push_back({"manifest of another format", with(R"({"format":2,"contentHash":"","assets":[]})", {}), "format"});
  cases.push_back({"manifest lies: entry missing", with(manifest, {}), "missing"});
  // The manifest is made from "hello" and claims 5 bytes, while the entry holds the 11 of "hello
  // world".
  cases.push_back({"manifest lies: size",
                   with(test::ManifestFor({{"a.bytes", "text", "hello"}}), {{"data/a.bytes", "hello world", {}, {}}}),
                   "manifest says"});
  cases.push_back({"manifest lies: content hash",
                   with(test::ManifestFor(one, "00000000000000000000000000000000"),
                        {{"data/a.bytes", "hello world", {}, {}}}),
                   "content hash"});
  // The manifest is made from the changed asset, so its size still fits the data and the type is
  // what is left to object to.
  cases.push_back({"unknown type", with(test::ManifestFor({{"a.bytes", "hologram", "hello world"}}),
                                        {{"data/a.bytes", "hello world", {}, {}}}),
                   "unknown type"});
  // The manifest would point at "data/../a.bytes", which the archive lacks, but the expected
  // reason is the path itself and not a missing entry.
  cases.push_back({"path leaves the bundle", with(test::ManifestFor({{"../a.bytes", "text", "hello world"}}),
                                                  {{"data/a.bytes", "hello world", {}, {}}}),
                   "unsafe"});
  // The two zip entries are distinct by name; the clash arises only because asset paths fold case.
  cases.push_back({"same path twice in other case",
                   with(test::ManifestFor({{"a.bytes", "text", "x"}, {"A.BYTES", "text", "x"}}),
                        {{"data/a.bytes", "x", {}, {}}, {"data/A.BYTES", "x", {}, {}}}),
                   "twice"});
  // The manifest is in order and does not list the extra entry, so names are checked for the whole
  // archive and not just for listed assets.
  cases.push_back({"unsafe zip entry name", with(manifest, {{"data/a.bytes", "hello world", {}, {}},
                                                            {"../../etc/evil", "x", {}, {}}}),
                   "unsafe zip entry"});
  cases.push_back({"duplicate zip entry", with(manifest, {{"data/a.bytes", "hello world", {}, {}},
                                                          {"data/a.bytes", "hello world", {}, {}}}),
                   ""});
  // The headers claim 11 bytes, which agrees with the manifest, but only 5 follow, so comparing
  // sizes cannot catch it and the read of the data has to.
  cases.push_back({"truncated entry", with(manifest, {{"data/a.bytes", "hello", 11u, {}}}), ""});
  cases.push_back({"checksum mismatch", with(manifest, {{"data/a.bytes", "hello world", {}, 0x12345678u}}), "a.bytes"});
  return cases;
}

// Hostile or broken files fail as a whole with a clear error: no bundle, no asset, one error line.
TEST_F(AssetBundleTest, CorruptBundlesFailWithAClearError) {
  for (const CorruptCase& c : CorruptCases()) {
    SCOPED_TRACE(c.what);
    const std::size_t assetsBefore = Asset::LiveCount();
    // A new capture for each case keeps the count of error lines from adding up over the table.
    ConsoleCapture capture;
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    EXPECT_EQ(capture.Messages(LogType::Error).size(), 1u);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_EQ(Asset::LiveCount(), assetsBefore);
  }
}

// Entries over the caps are refused before they are inflated.
TEST_F(AssetBundleTest, OversizedEntriesAreRefused) {
  const std::string bytes = MakeBundle({{"big.bytes", "text", std::string(4096, 'x')},
                                        {"small.bytes", "text", std::string(100, 'y')}});
  struct Row {
    const char* what;
    BundleLimits limits;
    const char* errorHas;
  };
  // Each set of limits changes one field and leaves the others at their defaults, so only that cap
  // can refuse the bundle. The entry cap of 1024 is below the 4096 bytes of big.bytes, and the
  // total cap of 4000 is below 4096 + 100 = 4196.
  BundleLimits entry;
  entry.maxEntryBytes = 1024;
  BundleLimits total;
  total.maxTotalBytes = 4000;
  BundleLimits file;
  file.maxFileBytes = 64;
  BundleLimits manifest;
  manifest.maxManifestBytes = 16;
  for (const Row& row : {Row{"entry", entry, "entry limit"}, Row{"total", total, "total limit"},
                         Row{"file", file, "over the limit"}, Row{"manifest", manifest, "manifest of"}}) {
    SCOPED_TRACE(row.what);
    AssetBundle::SetLimits(row.limits);
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes, &error));
    EXPECT_NE(error.find(row.errorHas), std::string::npos) << error;
  }
  // The same bytes must open again under the defaults, which shows that the caps caused the
  // refusals above.
  AssetBundle::SetLimits({});
  EXPECT_TRUE(AssetBundle::LoadFromMemory(bytes));
}

// A bundle opens from a file, by path or by file URL (also the four-slash form), at once or async.
TEST_F(AssetBundleTest, OpensFromFilesAndFileUrls) {
  test::TempDir dir;
  const std::string path = dir.Write("bundles/bin.x", MakeBundle(SampleAssets(), "bin.x")).string();
  Ref<AssetBundle> sync = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(sync);
  sync->Unload(true);

  for (const std::string& url : {path, "file://" + path, "file:///" + path, "FILE://" + path,
                                 "file://localhost" + path}) {
    SCOPED_TRACE(url);
    auto request = AssetBundle::LoadFromUrlAsync(url);
    // Waits for the worker's read and decode only; the result is published by the next frame.
    request->WaitForWork();
    EXPECT_FALSE(request->isDone());  // only a frame completes it
    RunFrame();
    ASSERT_TRUE(request->isDone());
    ASSERT_TRUE(request->assetBundle()) << request->error();
    EXPECT_EQ(request->url(), url);
    EXPECT_EQ(request->assetBundle()->bundleName(), "bin.x");
    request->assetBundle()->Unload(true);
  }
}

// Async opens that cannot succeed complete with a reason and leave nothing open.
TEST_F(AssetBundleTest, AsyncOpenFailuresCompleteWithAReason) {
  test::TempDir dir;
  const std::string junk = dir.Write("junk.x", "junk").string();
  struct Row {
    std::string url;
    const char* errorHas;
  };
  // One row for each stage that can refuse: opening the file, decoding it, an empty URL, a file
  // URL naming another host, and a scheme that is not handled.
  for (const Row& row : {Row{(dir / "missing.x").string(), "cannot open"}, Row{junk, "not a readable zip"},
                         Row{"", "empty"}, Row{"file://server/share/bin.x", "file://server"},
                         Row{"ftp://host/bin.x", "unsupported"}}) {
    SCOPED_TRACE(row.url);
    ConsoleCapture capture;
    auto request = AssetBundle::LoadFromUrlAsync(row.url);
    request->WaitForWork();
    RunFrame();
    ASSERT_TRUE(request->isDone());
    EXPECT_FALSE(request->assetBundle());
    EXPECT_NE(request->error().find(row.errorHas), std::string::npos) << request->error();
    // The reason kept in the request is also written to the console.
    EXPECT_TRUE(capture.Contains(request->error()));
  }
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

// An installed fetcher carries http(s) bundle requests; its bytes are decoded like a file's.
TEST_F(AssetBundleTest, HttpUrlsGoThroughTheInstalledFetcher) {
  // Stands in for a transfer: the first Poll returns false for "still running", the second hands
  // over the body and returns true.
  struct Canned : BundleFetch {
    std::string body;
    int polls = 0;
    bool Poll(std::string& bytes, std::string&) override {
      if (++polls < 2) return false;
      bytes = body;
      return true;
    }
  };
  std::string seenUrl;
  const std::string body = MakeBundle(SampleAssets(), "remote.x");
  // The fetcher refers to seenUrl and body, which are locals of this test, so it must not stay
  // installed after the test ends.
  AssetBundleCreateRequest::SetUrlFetcher([&](const BundleFetchParams& params) {
    seenUrl = params.url;
    EXPECT_EQ(params.maxBytes, AssetBundle::Limits().maxFileBytes);
    auto fetch = std::make_unique<Canned>();
    fetch->body = body;
    return fetch;
  });
  auto request = AssetBundle::LoadFromUrlAsync("https://cdn.example/Android_1.0.0/remote.x");
  RunFrame();  // first poll: still fetching
  RunFrame();  // body arrives; decode starts
  EXPECT_FALSE(request->isDone());
  // The second poll only started the decode, so its job is waited for and one more frame publishes
  // the bundle.
  request->WaitForWork();
  RunFrame();
  EXPECT_TRUE(request->isDone());
  // Removed before the ASSERT below, which returns from the test when it fails and would otherwise
  // leave the fetcher installed with dangling references.
  AssetBundleCreateRequest::SetUrlFetcher(nullptr);
  ASSERT_TRUE(request->assetBundle()) << request->error();
  EXPECT_EQ(seenUrl, "https://cdn.example/Android_1.0.0/remote.x");
  EXPECT_EQ(request->assetBundle()->bundleName(), "remote.x");
}

}  // namespace
}  // namespace fv::platform
