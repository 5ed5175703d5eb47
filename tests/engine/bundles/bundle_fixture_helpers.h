#pragma once
// Fixtures of the bundle tests: bundles packed by the content packer into a temporary
// folder under their stored names, a file index over them, and an engine on the virtual
// clock to load them with.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/bundles/bundle_cache.h"
#include "engine/files/file_index.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/pack_command.h"

namespace fv::test {

struct PackedFile {
  std::string path;   // below the bundle's content root ("assets/fernvale/ui/a.bytes")
  std::string bytes;
};

class BundleFixture : public EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Packs `files` into the bundle `fileName` under "<temp>/out/<stored name>"; fails the
  // test when packing fails.
  tools::PackedBundle Pack(const std::string& fileName, const std::vector<PackedFile>& files);
  // Packs a bundle whose assets are `assets` (index names, stored below
  // "assets/fernvale/"), and lists it in `index` at `Location()` with `deps`.
  tools::PackedBundle PackIndexed(const std::string& fileName, const std::vector<PackedFile>& assets,
                                  const std::vector<std::string>& deps = {}, const std::string& location = {});
  // Lists a bundle that was never packed (its load fails), with its assets and deps.
  void IndexMissing(const std::string& fileName, const std::vector<std::string>& assets,
                    const std::vector<std::string>& deps = {});
  // The folder URL of the packed bundles ("file://" + the out folder).
  std::string Location() const;
  std::string OutFolder() const;
  // A folder URL whose bundles arrive only once the test opens their gate (`Open`): the
  // packed files of the out folder, served by a test fetcher in the frame after opening.
  static constexpr const char* kGatedLocation = "http://127.0.0.1:9/gated";
  void Open(const std::string& fileName);

  // Steps frames until `done` holds (at most `limit` frames); returns whether it held. Each
  // frame first waits for the file reads of the requests in flight of `watched` proxies, so
  // a request completes on the frame after it was made.
  bool StepUntil(const std::function<bool()>& done, int limit = 200);
  void Watch(const BundleProxyPtr& proxy) { m_Watched.push_back(proxy); }
  void WatchAll(const BundleCache& cache) { m_WatchedCache = &cache; }
  void SettleRequests();

  TempDir dir;
  ResBundleIndicesPtr index = std::make_shared<ResBundleIndices>();
  std::map<std::string, tools::PackedBundle> packed;  // by file name

 private:
  std::set<std::string> m_OpenGates;  // stored names
  std::vector<BundleProxyPtr> m_Watched;
  const BundleCache* m_WatchedCache = nullptr;
};

// The asset facade's tests, native and script: the context's resource manager over `index`
// (relative asset path "Assets/FernVale", every bundle request watched) with two packed
// bundles, "ui.x" ("ui/a.bytes" = "A", "ui/b.bytes" = "B"; needs "shared.x") and "shared.x"
// ("shared/s.bytes" = "S").
class AssetFacadeFixture : public BundleFixture {
 protected:
  void SetUp() override;
};

}  // namespace fv::test
