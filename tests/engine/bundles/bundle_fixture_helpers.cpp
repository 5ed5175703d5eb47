/*
 * Packs small bundles into a temporary folder, lists them in a file index and drives engine frames
 * until a condition holds. Files pass from `Pack` through the packer into `out`, and `PackIndexed`
 * then describes the result in `index`, from which the code under test gets its URLs. Gated URLs
 * go through a test fetcher that shares the set of open gates with the fixture. `StepUntil` joins
 * the real file reads to the virtual clock by settling the watched requests before it steps.
 */
#include "tests/engine/bundles/bundle_fixture_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/engine_system.h"
#include "engine/bundles/resource_manager.h"
#include "platform/assets/asset_bundle.h"
#include "platform/assets/resources.h"

namespace fv::test {

namespace {

// Stands in for a download: it reports "not yet" until the gate of its stored name is open, then
// reads the packed file. It points at the fixture's own gate set, so opening a gate reaches
// fetches already in flight.
class GatedFetch : public platform::BundleFetch {
 public:
  GatedFetch(std::string file, const std::set<std::string>* open, std::string storedName)
      : m_File(std::move(file)), m_Open(open), m_StoredName(std::move(storedName)) {}
  bool Poll(std::string& bytes, std::string& error) override {
    if (m_Open->count(m_StoredName) == 0) return false;
    bytes = TempDir::Read(m_File);
    // An empty read counts as a failed download, so a missing file ends the request with an error
    // instead of leaving it pending.
    if (bytes.empty()) error = "HTTP/1.1 404 Not Found";
    return true;
  }

 private:
  std::string m_File;
  const std::set<std::string>* m_Open;
  std::string m_StoredName;
};

}  // namespace

void BundleFixture::SetUp() {
  EngineFixture::SetUp();
  // The fetcher captures the fixture, so `TearDown` has to take it out again before the fixture is
  // destroyed.
  platform::AssetBundleCreateRequest::SetUrlFetcher([this](const platform::BundleFetchParams& params) {
    const std::string prefix = std::string(kGatedLocation) + "/";
    // The stored name is what remains after the gated prefix is cut off by length. The `min` keeps
    // `substr` from throwing on a URL shorter than the prefix, which gives an empty name.
    const std::string stored = params.url.substr(std::min(params.url.size(), prefix.size()));
    return std::make_unique<GatedFetch>(OutFolder() + "/" + stored, &m_OpenGates, stored);
  });
}

void BundleFixture::Open(const std::string& fileName) {
  const auto it = packed.find(fileName);
  // Gates are keyed by stored name because that is what the URL carries. A bundle that was not
  // packed here is opened under the name as given.
  m_OpenGates.insert(it != packed.end() ? it->second.storedName : fileName);
}

void BundleFixture::TearDown() {
  // Watched proxies and the cache pointer go first: the cache may belong to the engine's resource
  // manager, and the pointer must not outlast it.
  m_Watched.clear();
  m_WatchedCache = nullptr;
  EngineFixture::TearDown();
  platform::AssetBundleCreateRequest::SetUrlFetcher(nullptr);
  platform::AssetBundle::UnloadAllAssetBundles(true);
  platform::Resources::UnloadUnusedAssets();
}

tools::PackedBundle BundleFixture::Pack(const std::string& fileName, const std::vector<PackedFile>& files) {
  const std::string content = "content/" + fileName;
  for (const PackedFile& file : files) dir.Write(content + "/" + file.path, file.bytes);
  tools::PackedBundle out;
  std::string error;
  // A packing failure is recorded but does not stop the function, so `packed` gets an entry even
  // then.
  EXPECT_TRUE(tools::PackBundle({.contentFolder = dir / content, .outFolder = dir / "out", .fileName = fileName},
                                out, error))
      << error;
  packed[fileName] = out;
  return out;
}

tools::PackedBundle BundleFixture::PackIndexed(const std::string& fileName, const std::vector<PackedFile>& assets,
                                               const std::vector<std::string>& deps,
                                               const std::string& location) {
  std::vector<PackedFile> files;
  // Assets are packed below the lower-case root but listed in the index without it: "ui/a.bytes"
  // is stored as "assets/fernvale/ui/a.bytes".
  for (const PackedFile& asset : assets) files.push_back({"assets/fernvale/" + asset.path, asset.bytes});
  tools::PackedBundle out = Pack(fileName, files);
  auto entry = std::make_shared<BundleFileInfo>(fileName);
  entry->SetContentHash(out.contentHash);
  entry->SetFileMd5(out.md5);
  entry->SetSize(static_cast<std::int64_t>(out.size));
  for (const PackedFile& asset : assets) entry->AssetNames().Add(asset.path);
  for (const std::string& dep : deps) entry->Dependences().Add(dep);
  entry->SetLocationPath(location.empty() ? Location() : location);
  index->BuildBoundFileInfo(entry);
  // The asset lookup is rebuilt after the entry is complete, so the names added above can be
  // resolved to this bundle.
  index->BuildAssetFromFile();
  return out;
}

void BundleFixture::IndexMissing(const std::string& fileName, const std::vector<std::string>& assets,
                                 const std::vector<std::string>& deps) {
  auto entry = std::make_shared<BundleFileInfo>(fileName);
  entry->SetContentHash("0123456789abcdef0123456789abcdef");
  for (const std::string& asset : assets) entry->AssetNames().Add(asset);
  for (const std::string& dep : deps) entry->Dependences().Add(dep);
  entry->SetLocationPath(Location());
  // The entry is listed like a packed one, but no file is written for it. The name resolves and
  // the failure comes later, from the load.
  index->BuildBoundFileInfo(entry);
  index->BuildAssetFromFile();
}

std::string BundleFixture::OutFolder() const { return (dir / "out").string(); }
std::string BundleFixture::Location() const { return "file://" + OutFolder(); }

void BundleFixture::SettleRequests() {
  for (const BundleProxyPtr& proxy : m_Watched) {
    // Proxies without a request have no loader and are skipped.
    if (proxy->Loader()) proxy->Loader()->WaitForWork();
  }
  if (m_WatchedCache != nullptr) {
    for (const auto& [name, proxy] : m_WatchedCache->Proxies()) {
      if (proxy->Loader()) proxy->Loader()->WaitForWork();
    }
  }
}

bool BundleFixture::StepUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    // The condition is tested before each step, so one that already holds costs no frame. With a
    // limit of 3 it is tested up to four times around three steps, and callers use it to poll or
    // sample once per frame.
    if (done()) return true;
    SettleRequests();
    Step();
  }
  return done();
}

void AssetFacadeFixture::SetUp() {
  BundleFixture::SetUp();
  engine->SetRelativeAssetPath("Assets/FernVale");
  engine->ResourceManager()->SetResBundleIndices(index);
  WatchAll(*engine->ResourceManager()->GetBundleCache());
  // "ui.x" names "shared.x" before that bundle is listed. Dependencies are stored as plain names,
  // so the order of the two calls is free.
  PackIndexed("ui.x", {{"ui/a.bytes", "A"}, {"ui/b.bytes", "B"}}, {"shared.x"});
  PackIndexed("shared.x", {{"shared/s.bytes", "S"}});
}

}  // namespace fv::test
