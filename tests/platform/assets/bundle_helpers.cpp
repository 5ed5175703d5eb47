/*
 * Builds bundle archives for the asset tests in two ways and resets shared state around each test.
 * MakeBundle goes through the real encoder, while RawZip with ManifestFor writes the archive by
 * hand, so headers and manifest can disagree with the data. RunFrame drives the frame hooks that
 * complete async work.
 */
#include "tests/platform/assets/bundle_helpers.h"

#include <zlib.h>

#include <nlohmann/json.hpp>

#include "platform/assets/asset_bundle.h"
#include "platform/assets/asset_load_operation.h"
#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"

namespace fv::test {

using namespace fv::platform;

// An encoding failure is reported as a test failure, but the bytes are still returned to the
// caller.
std::string MakeBundle(std::vector<BundleAsset> assets, std::string name) {
  BundleContent content{std::move(name), {}, std::move(assets)};
  std::string bytes;
  std::string error;
  EXPECT_TRUE(EncodeBundle(content, bytes, error)) << error;
  return bytes;
}

namespace {
// Zip numbers are little-endian: Put32 of 0x04034b50 writes 50 4b 03 04, low half first.
void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
}  // namespace

std::string RawZip(const std::vector<RawZipEntry>& entries) {
  std::string out;
  std::string central;
  for (const RawZipEntry& e : entries) {
    // Taken before the local header is written, because the central record must point back to
    // where that header starts.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = e.crc.value_or(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
    const std::uint32_t size = e.declaredSize.value_or(static_cast<std::uint32_t>(e.data.size()));
    // Writes both kinds of header from the same values, so an overridden size or checksum appears
    // in both and the two never contradict each other.
    auto header = [&](std::string& to, bool isCentral) {
      Put32(to, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(to, 20);  // made by
      Put16(to, 20);                 // needed
      Put16(to, 0);                  // flags
      Put16(to, 0);                  // stored
      Put16(to, 0);                  // time
      Put16(to, 0x21);               // date 1980-01-01
      Put32(to, crc);
      // Compressed and uncompressed size are equal because entries are stored as they are.
      Put32(to, size);
      Put32(to, size);
      Put16(to, static_cast<std::uint32_t>(e.name.size()));
      Put16(to, 0);  // extra
      if (isCentral) {
        Put16(to, 0);  // comment
        Put16(to, 0);  // disk
        Put16(to, 0);  // internal attributes
        Put32(to, 0);  // external attributes
        Put32(to, offset);
      }
      to += e.name;
    };
    header(out, false);
    out += e.data;
    header(central, true);
  }
  // The central records were gathered separately and go after all the data, followed by the end
  // record that gives their count, size and offset.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

std::string ManifestFor(const std::vector<BundleAsset>& assets, std::string hash) {
  nlohmann::json list = nlohmann::json::array();
  for (const BundleAsset& a : assets) {
    list.push_back({{"path", a.path}, {"type", a.type}, {"entry", "data/" + a.path}, {"size", a.bytes.size()}});
  }
  // A hash passed by the caller is written unchecked, which lets a test state a wrong one.
  if (hash.empty()) hash = ComputeContentHash(assets);
  return nlohmann::json{{"format", 1}, {"name", "raw.x"}, {"contentHash", hash}, {"assets", list}}.dump();
}

void RunFrame() {
  // The order matters: hooks run phase by phase, as listed.
  for (FramePhase phase : {FramePhase::BeginFrame, FramePhase::EarlyUpdate, FramePhase::AsyncOperations,
                           FramePhase::PostLateUpdate, FramePhase::EndOfFrame}) {
    FrameHooks::Run(phase);
  }
}

AssetTest::AssetTest() { Console::SetEcho(false); }

// Runs after the test body, when its local StrongRefs are gone. Bundles are closed first with
// their assets, then the sweep takes assets left over from bundles closed with Unload(false). The
// limits and completion frames are static and would otherwise carry over into the next test.
AssetTest::~AssetTest() {
  AssetBundle::UnloadAllAssetBundles(true);
  Resources::UnloadUnusedAssets();
  AssetBundle::SetLimits({});
  AssetLoadOperation::SetCompletionFrames(1);
}

}  // namespace fv::test
