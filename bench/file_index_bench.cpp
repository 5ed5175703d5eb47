// Loading and binding a 10,000-entry file index, against one 16.7 ms frame and against the
// raw read of the same file; and FileUtil::GetMD5 over bundle-sized files side by side with
// `openssl dgst -md5` on the same files (one process over all of them, so its start-up
// cost is spread over the whole set).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/files/file_index.h"
#include "engine/files/file_util.h"
#include "platform/core/console.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace fv;

constexpr int kEntries = 10000;

test::TempDir& Folder() {
  static test::TempDir folder;
  return folder;
}

// An index like a shipped one: nested bundle names, lower-case content hashes, MD5s, sizes,
// a few assets and dependencies per bundle, and the "Resources" entry.
const std::string& IndexPath() {
  static const std::string path = [] {
    std::mt19937 rng(11);
    auto hex = [&rng](int digits, const char* alphabet) {
      std::string text;
      for (int i = 0; i < digits; ++i) text.push_back(alphabet[rng() % 16]);
      return text;
    };
    FileIndices index;
    auto resources = std::make_shared<BundleFileInfo>("Resources");
    for (int i = 0; i < 40; ++i) resources->AssetNames().Add("builtin/asset_" + std::to_string(i));
    index.FileList().push_back(resources);
    for (int i = 0; i < kEntries; ++i) {
      auto entry = std::make_shared<BundleFileInfo>("assets/fernvale/bundles/area_" + std::to_string(i % 40) +
                                                    "/bin_" + std::to_string(i) + ".x");
      entry->SetContentHash(hex(32, "0123456789abcdef"));
      entry->SetFileMd5(hex(32, "0123456789ABCDEF"));
      entry->SetSize(10'000 + static_cast<std::int64_t>(rng() % 4'000'000));
      for (int a = 0; a < 4; ++a) {
        entry->AssetNames().Add("assets/fernvale/art/area_" + std::to_string(i % 40) + "/item_" +
                                std::to_string(i) + "_" + std::to_string(a) + ".prefab");
      }
      entry->Dependences().Add("assets/fernvale/bundles/shared/common_" + std::to_string(i % 8) + ".x");
      index.FileList().push_back(entry);
    }
    const std::string file = (Folder() / "FileIndex.bytes").string();
    std::ofstream out(file, std::ios::binary);
    index.Save(&out);
    return file;
  }();
  return path;
}

// Peer: the bytes of the same file into memory, nothing parsed (one read of the whole size).
void BM_IndexRawRead(benchmark::State& state) {
  const std::string& path = IndexPath();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (::read(fd, bytes.data(), bytes.size()) != size) state.SkipWithError("short read");
    ::close(fd);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_IndexRawRead)->Unit(benchmark::kMillisecond);

// Read the file, parse every line, bind every entry and build the asset table: what a
// start-up index load does for one index.
void BM_IndexLoadAndBind(benchmark::State& state) {
  const std::string& path = IndexPath();
  platform::Console::SetEcho(false);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    FileIndices index;
    if (!index.Load(&in)) state.SkipWithError("load failed");
    ResBundleIndices table;
    // As `LoadFileIndicesTask::Bind` does: one location text shared by the whole index.
    const auto location = std::make_shared<const std::string>("file:///streaming");
    for (const BundleFileInfoPtr& entry : index.FileList()) {
      entry->SetLocationPath(location);
      table.BuildBoundFileInfo(entry);
    }
    table.BuildAssetFromFile();
    if (table.BundleCount() != kEntries) state.SkipWithError("wrong entry count");
    benchmark::DoNotOptimize(table.GetAssetInfo("builtin/asset_1"));
    // The tables live for the session; freeing them is not part of a load.
    state.PauseTiming();
    table = ResBundleIndices();
    index = FileIndices();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IndexLoadAndBind)->Unit(benchmark::kMillisecond);

// The two halves apart: reading and parsing runs in a worker body on a pool thread, binding
// and the asset table on the main thread, where the frame budget applies.
void BM_IndexParseOnly(benchmark::State& state) {
  const std::string& path = IndexPath();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    FileIndices index;
    if (!index.Load(&in)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(index.FileList().data());
    state.PauseTiming();
    index = FileIndices();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IndexParseOnly)->Unit(benchmark::kMillisecond);

void BM_IndexBindOnly(benchmark::State& state) {
  std::ifstream in(IndexPath(), std::ios::binary);
  FileIndices index;
  index.Load(&in);
  for (auto _ : state) {
    ResBundleIndices table;
    const auto location = std::make_shared<const std::string>("file:///streaming");
    for (const BundleFileInfoPtr& entry : index.FileList()) {
      entry->SetLocationPath(location);
      table.BuildBoundFileInfo(entry);
    }
    table.BuildAssetFromFile();
    benchmark::DoNotOptimize(table.GetAssetInfo("builtin/asset_1"));
    state.PauseTiming();
    table = ResBundleIndices();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IndexBindOnly)->Unit(benchmark::kMillisecond);

// Bundle-sized files: 24 files from 256 KiB to 8 MiB, 64 MiB in all, in the page cache.
const std::vector<std::string>& BundleFiles(std::int64_t* totalBytes) {
  static std::int64_t total = 0;
  static const std::vector<std::string> files = [] {
    std::vector<std::string> made;
    std::mt19937 rng(5);
    const std::size_t sizes[] = {256 << 10, 1 << 20, 2 << 20, 4 << 20, 8 << 20, 512 << 10};
    std::size_t sum = 0;
    for (int i = 0; sum < (64u << 20); ++i) {
      const std::size_t size = std::min<std::size_t>(sizes[i % 6], (64u << 20) - sum);
      std::string bytes(size, '\0');
      for (auto& byte : bytes) byte = static_cast<char>(rng());
      made.push_back(Folder().Write("bundles/bin_" + std::to_string(i) + ".x", bytes).string());
      sum += size;
    }
    total = static_cast<std::int64_t>(sum);
    return made;
  }();
  if (totalBytes != nullptr) *totalBytes = total;
  return files;
}

void BM_GetMD5Files(benchmark::State& state) {
  std::int64_t total = 0;
  const auto& files = BundleFiles(&total);
  for (auto _ : state) {
    for (const std::string& file : files) {
      const std::string md5 = FileUtil::GetMD5(file);
      if (md5.size() != 32) state.SkipWithError("no digest");
      benchmark::DoNotOptimize(md5.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_GetMD5Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the OpenSSL command line over the same files, output discarded.
void BM_OpensslDgstMd5Files(benchmark::State& state) {
  std::int64_t total = 0;
  const auto& files = BundleFiles(&total);
  std::string command = "openssl dgst -md5";
  for (const std::string& file : files) command += " '" + file + "'";
  command += " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("openssl dgst failed");
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_OpensslDgstMd5Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
