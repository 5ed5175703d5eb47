// The picture cache's two answers that need no network, side by side with their limits:
// - 200 pictures (256 × 256 PNG) served by `GetCachedAvatar` from disk into an empty memory
//   cache, against a plain libpng decode loop over the same files (the limit: read + decode);
// - 200 requests for downloaded keys answered from memory in one frame (time per request and
//   heap allocations per request).
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform_services/common/facade_resets.h"
#include "platform_services/picture/face_book_avatar_helper.h"
#include "tests/platform/core/alloc/counting_allocator.h"
#include "platform/io/web_request.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

using fv::services::FaceBookAvatarHelper;
namespace fs = std::filesystem;
constexpr int kPictures = 200;

std::string Key(int i) { return "uid" + std::to_string(i) + "https://127.0.0.1/p.png"; }

// 200 picture files of varied 256 × 256 content, written once.
struct Pictures {
  fv::test::TempDir dir;
  std::vector<std::string> keys;
  Pictures() {
    // Has to come before the WriteToCache calls below, so that the pictures land in this temporary
    // directory, which lives as long as the object.
    fv::platform::Application::set_persistentDataPath(dir.path().string());
    for (int i = 0; i < kPictures; ++i) {
      fv::platform::Texture2D t("p", 256, 256);
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
          // The casts wrap at 256: for x = 250 and i = 10 the red value is 260, stored as 4. With
          // i below 200, each picture gets its own red shift, so no two files hold the same
          // pixels.
          t.SetPixel(x, y, fv::platform::Color32{static_cast<std::uint8_t>(x + i), static_cast<std::uint8_t>(y),
                                                static_cast<std::uint8_t>(x ^ y), 255});
        }
      }
      keys.push_back(Key(i));
      FaceBookAvatarHelper::WriteToCache(keys.back(), &t);
    }
  }
};

// Built on the first call and kept until the program ends. The benchmark library may enter a
// function several times while it settles the iteration count, and the static keeps the 200
// encodes from being repeated each time.
Pictures& Files() {
  static Pictures pictures;
  return pictures;
}

void BM_GetCachedAvatarFromDisk(benchmark::State& state) {
  fv::platform::Console::SetEcho(false);
  fv::platform::Runtime runtime;
  Pictures& p = Files();
  // Set again on each entry because Files() sets the path just once, and
  // BM_RequestsAnsweredFromMemory points it at a directory of its own.
  fv::platform::Application::set_persistentDataPath(p.dir.path().string());
  for (auto _ : state) {
    state.PauseTiming();
    fv::services::FacadeResets::ResetAll();  // an empty memory cache
    state.ResumeTiming();
    for (const std::string& key : p.keys) benchmark::DoNotOptimize(FaceBookAvatarHelper::GetCachedAvatar(key));
    state.PauseTiming();
    for (const std::string& key : p.keys) FaceBookAvatarHelper::RemoveCached(key);
    // The timer must be running again when an iteration ends, so the untimed removal is closed
    // here and not left paused.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_GetCachedAvatarFromDisk)->Unit(benchmark::kMillisecond);

// The limit: read each file and decode it with libpng's simplified reader, nothing else.
void BM_PlainLibpngDecodeLoop(benchmark::State& state) {
  Pictures& p = Files();
  std::vector<std::string> paths;
  // Paths are worked out before the timed loop, which leaves reading and decoding as its work.
  for (const std::string& key : p.keys) paths.push_back(FaceBookAvatarHelper::CachePath(key));
  // Kept across files: each picture needs 256 * 256 * 4 = 262,144 bytes, so after the first one
  // the resize allocates nothing.
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      png_image image{};
      // libpng checks this field when the read begins and refuses the image if it doesn't match.
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) state.SkipWithError("bad file");
      // The output format has to be chosen between begin and finish, and before PNG_IMAGE_SIZE,
      // which derives the byte count from it.
      image.format = PNG_FORMAT_RGBA;
      pixels.resize(PNG_IMAGE_SIZE(image));
      // A row stride of 0 means tightly packed rows. Finishing also releases what the begin call
      // allocated, so the image needs no separate free.
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
      benchmark::DoNotOptimize(pixels.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_PlainLibpngDecodeLoop)->Unit(benchmark::kMillisecond);

// 200 requests for keys already downloaded, in one frame: each answered before it returns.
void BM_RequestsAnsweredFromMemory(benchmark::State& state) {
  fv::platform::Console::SetEcho(false);
  fv::platform::Runtime runtime;
  fv::services::FacadeResets::ResetAll();
  fv::test::LoopbackServer server;
  fv::test::TempDir dir;
  fv::platform::Application::set_persistentDataPath(dir.path().string());
  fv::platform::Texture2D small("s", 4, 4);
  const std::vector<unsigned char> png = small.EncodeToPNG();
  std::vector<std::string> uids, urls;
  int pending = 0;
  for (int i = 0; i < kPictures; ++i) {
    uids.push_back("uid" + std::to_string(i));
    urls.push_back(server.Url("/p" + std::to_string(i) + ".png"));
    server.Script("/p" + std::to_string(i) + ".png",
                  {.headers = {{"Connection", "close"}}, .body = std::string(png.begin(), png.end())});
    // Counted before the request is made, so a callback that runs inside DownloadAvatar can't take
    // the count below zero.
    ++pending;
    FaceBookAvatarHelper::DownloadAvatar(uids.back(), urls.back(),
                                         FaceBookAvatarHelper::FinishCallback([&pending](fv::platform::Texture2D*) { --pending; }));
  }
  // Each round waits up to 5 ms for network activity and then steps one frame to let the callbacks
  // run. 20,000 rounds cap the waiting at about 100 seconds, so a lost reply ends in an error and
  // not a hang.
  for (int i = 0; i < 20000 && pending > 0; ++i) {
    fv::platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
    runtime.Step();
  }
  if (pending > 0 || !FaceBookAvatarHelper::IsMarkedDownloaded(uids[0] + urls[0])) {
    state.SkipWithError("downloads did not finish");
    return;
  }
  long answered = 0;
  // Made once outside the loop, so that building the callback isn't counted among the allocations
  // per request.
  const FaceBookAvatarHelper::FinishCallback cb([&answered](fv::platform::Texture2D*) { ++answered; });
  // Taken after the downloads have finished, which keeps their allocations out of the figure.
  const long before = fv::platform::test::AllocationCount();
  for (auto _ : state) {
    for (std::size_t i = 0; i < uids.size(); ++i) FaceBookAvatarHelper::DownloadAvatar(uids[i], urls[i], cb);
  }
  state.counters["allocs/request"] = static_cast<double>(fv::platform::test::AllocationCount() - before) /
                                     static_cast<double>(state.iterations() * kPictures);
  state.SetItemsProcessed(state.iterations() * kPictures);
  benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_RequestsAnsweredFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
