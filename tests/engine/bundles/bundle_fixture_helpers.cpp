#include "tests/engine/bundles/bundle_fixture_helpers.h"

#include <gtest/gtest.h>

#include "platform/assets/asset_bundle.h"
#include "platform/assets/resources.h"

namespace fv::test {

void BundleFixture::SetUp() {
  EngineFixture::SetUp();
}

void BundleFixture::TearDown() {
  m_Watched.clear();
  m_WatchedCache = nullptr;
  EngineFixture::TearDown();
  platform::AssetBundle::UnloadAllAssetBundles(true);
  platform::Resources::UnloadUnusedAssets();
}

tools::PackedBundle BundleFixture::Pack(const std::string& fileName, const std::vector<PackedFile>& files) {
  const std::string content = "content/" + fileName;
  for (const PackedFile& file : files) dir.Write(content + "/" + file.path, file.bytes);
  tools::PackedBundle out;
  std::string error;
  EXPECT_TRUE(tools::PackBundle({.contentFolder = dir / content, .outFolder = dir / "out", .fileName = fileName},
                                out, error))
      << error;
  packed[fileName] = out;
  return out;
}

tools::PackedBundle BundleFixture::PackIndexed(const std::string& fileName, const std::vector<PackedFile>& assets,
                                               const std::vector<std::string>& deps) {
  std::vector<PackedFile> files;
  for (const PackedFile& asset : assets) files.push_back({"assets/fernvale/" + asset.path, asset.bytes});
  tools::PackedBundle out = Pack(fileName, files);
  auto entry = std::make_shared<BundleFileInfo>(fileName);
  entry->SetContentHash(out.contentHash);
  entry->SetFileMd5(out.md5);
  entry->SetSize(static_cast<std::int64_t>(out.size));
  for (const PackedFile& asset : assets) entry->AssetNames().Add(asset.path);
  for (const std::string& dep : deps) entry->Dependences().Add(dep);
  entry->SetLocationPath(Location());
  index->BuildBoundFileInfo(entry);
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
  index->BuildBoundFileInfo(entry);
  index->BuildAssetFromFile();
}

std::string BundleFixture::OutFolder() const { return (dir / "out").string(); }
std::string BundleFixture::Location() const { return "file://" + OutFolder(); }

void BundleFixture::SettleRequests() {
  for (const BundleProxyPtr& proxy : m_Watched) {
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
    if (done()) return true;
    SettleRequests();
    Step();
  }
  return done();
}

}  // namespace fv::test
