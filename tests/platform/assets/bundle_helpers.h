#pragma once
// Helpers for the asset tests: bundles built in memory, hand-made zip archives for the
// hostile cases, and a frame driver that runs the frame phases without a runtime.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/assets/bundle_format.h"

namespace fv::test {

// A bundle archive of `assets` ({path, type, bytes}), as the packer writes it.
std::string MakeBundle(std::vector<platform::BundleAsset> assets, std::string name = "test.x");

// One stored (uncompressed) zip entry. `declaredSize` makes the headers claim another
// size than the data has; `crc` overrides the checksum.
struct RawZipEntry {
  std::string name;
  std::string data;
  std::optional<std::uint32_t> declaredSize;
  std::optional<std::uint32_t> crc;
};
// A zip archive written byte by byte, so that tests can make archives no writer would.
std::string RawZip(const std::vector<RawZipEntry>& entries);

// A manifest listing `assets` with the given content hash ("" → the true hash of `assets`),
// each asset's entry "data/" + path and its real size unless `sizes` says otherwise.
std::string ManifestFor(const std::vector<platform::BundleAsset>& assets, std::string hash = {});

// Runs one frame's phases (BeginFrame … EndOfFrame).
void RunFrame();

// Quiet console, and the asset and bundle tables emptied after each test.
class AssetTest : public ::testing::Test {
 protected:
  AssetTest();
  ~AssetTest() override;
};

}  // namespace fv::test
