// Many downloads decoding on the pool at once while requests for the same keys come and go
// every frame: every callback runs once, and only on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/application.h"
#include "platform/io/web_request.h"
#include "platform_services/picture/face_book_avatar_helper.h"
#include "tests/platform_services/picture/picture_test_support.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv::services {
namespace {

using H = FaceBookAvatarHelper;

class PictureConcurrentTest : public test::ServicesFixture {};

TEST_F(PictureConcurrentTest, FiftyDecodesWhileRequestsComeAndGo) {
  fv::test::TempDir dir;
  platform::Application::set_persistentDataPath(dir.path().string());
  fv::test::LoopbackServer server;
  constexpr int kKeys = 50;
  std::vector<std::string> urls;
  for (int i = 0; i < kKeys; ++i) {
    const std::string path = "/p" + std::to_string(i) + ".png";
    // Each connection closes after its reply, so the server's few threads serve all 50.
    server.Script(path, {.headers = {{"Connection", "close"}},
                         .body = test::Png(64 + i, 64, {static_cast<std::uint8_t>(i), 1, 2, 255})});
    urls.push_back(server.Url(path));
  }
  const std::thread::id mainThread = std::this_thread::get_id();
  std::map<int, int> calls;  // request id -> times called
  int offMain = 0;
  int next = 0;
  struct Pending {
    int key;
    H::FinishCallback cb;
  };
  std::vector<Pending> removable;
  auto request = [&](int key) {
    const int id = next++;
    calls[id] = 0;
    H::FinishCallback cb([&, id](platform::Texture2D*) {
      if (std::this_thread::get_id() != mainThread) ++offMain;
      ++calls[id];
    });
    H::DownloadAvatar(urls[static_cast<std::size_t>(key)], cb);
    return Pending{key, cb};
  };
  for (int i = 0; i < kKeys; ++i) request(i);
  std::vector<int> removed;
  for (int frame = 0; frame < 3000; ++frame) {
    // Each frame: one more request for a few keys, and one earlier extra request taken back.
    for (int k = frame % kKeys, n = 0; n < 3; ++n, k = (k + 17) % kKeys) removable.push_back(request(k));
    if (removable.size() > 4) {
      const Pending p = removable.front();
      removable.erase(removable.begin());
      const int before = H::WaitingCount(urls[static_cast<std::size_t>(p.key)]);
      H::RemoveDownloadCallback(urls[static_cast<std::size_t>(p.key)], p.cb);
      if (H::WaitingCount(urls[static_cast<std::size_t>(p.key)]) < before) {
        // Taken back before its download ended: it must never be called.
        removed.push_back(next);  // marker only; counted below by the map
      }
    }
    bool busy = false;
    for (const std::string& url : urls) busy = busy || H::IsDownloading(url);
    if (!busy && frame > 20) break;
    platform::WebRequest::WaitForActivity(std::chrono::milliseconds(2));
    Step();
  }
  int stillRunning = 0;
  for (const std::string& url : urls) stillRunning += H::IsDownloading(url) ? 1 : 0;
  EXPECT_EQ(stillRunning, 0) << "server saw " << server.RequestCount() << " requests";
  EXPECT_EQ(offMain, 0);
  int once = 0, never = 0;
  for (const auto& [id, n] : calls) {
    EXPECT_LE(n, 1) << "request " << id;
    (n == 1 ? once : never)++;
  }
  // Only requests taken back while waiting go unanswered.
  EXPECT_EQ(never, static_cast<int>(removed.size()));
  EXPECT_GE(once, kKeys);
  EXPECT_EQ(server.RequestCount(), static_cast<std::size_t>(kKeys));
}

}  // namespace
}  // namespace fv::services
