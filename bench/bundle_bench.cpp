// Opening a bundle (decode and verify every entry) against the bare cost of reading the
// same archive with libzip: every entry located, inflated and CRC-checked, nothing else.
// The difference is what the manifest checks, the content hash and the copies cost.
#include <benchmark/benchmark.h>

#include <zip.h>

#include <random>
#include <string>
#include <vector>

#include "platform/assets/bundle_format.h"

namespace {

using fv::platform::BundleAsset;

// A bundle like a script bundle: `count` text assets of `size` bytes of compressible text.
const std::string& Archive(int count, int size) {
  static std::string archive;
  static int madeCount = -1;
  static int madeSize = -1;
  if (madeCount == count && madeSize == size) return archive;
  std::mt19937 rng(7);
  static const char* kWords[] = {"local ", "function ", "return ", "end\n", "self.", "if ", "then ", "x = ", "1 "};
  fv::platform::BundleContent content;
  content.name = "bin.x";
  for (int i = 0; i < count; ++i) {
    std::string text;
    while (static_cast<int>(text.size()) < size) text += kWords[rng() % 9];
    text.resize(static_cast<std::size_t>(size));
    content.assets.push_back({"assets/fernvale/bin/m" + std::to_string(i) + ".bytes", "text", text});
  }
  std::string error;
  if (!fv::platform::EncodeBundle(content, archive, error)) std::abort();
  madeCount = count;
  madeSize = size;
  return archive;
}

void BM_DecodeBundle(benchmark::State& state) {
  const std::string& archive = Archive(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const fv::platform::BundleLimits limits;
  for (auto _ : state) {
    fv::platform::BundleContent content;
    std::string error;
    if (!fv::platform::DecodeBundle(archive, limits, content, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(content.assets.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Peer: libzip alone reading every entry whole.
void BM_BareLibzipRead(benchmark::State& state) {
  const std::string& archive = Archive(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<char> buffer(static_cast<std::size_t>(state.range(1)) + 4096);
  for (auto _ : state) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &zerr);
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &zerr);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      while (zip_fread(f, buffer.data(), buffer.size()) > 0) {
      }
      zip_fclose(f);
    }
    zip_discard(za);
    zip_error_fini(&zerr);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

}  // namespace

BENCHMARK(BM_DecodeBundle)->Args({200, 4096})->Args({20, 1 << 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibzipRead)->Args({200, 4096})->Args({20, 1 << 20})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
