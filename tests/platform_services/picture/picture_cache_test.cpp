/*
 * Exercises the avatar cache end to end against loopback HTTP and HTTPS servers, with the cache
 * folder placed in a temporary directory. A request goes in under a key, which is the URL alone or
 * an id followed directly by the URL. The fixture then steps frames until that key's download
 * ends, and the callbacks receive a texture pointer, or null on failure. The tests then compare
 * the places a result can show: the waiting list, the downloaded mark, the texture in memory, the
 * file on disk, the captured log and the server's request count. The cache is reached through
 * static functions, so a later run is imitated by resetting that shared state while the files
 * stay.
 */
#include "platform_services/picture/face_book_avatar_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/io/web_request.h"
#include "tests/platform_services/picture/picture_test_support.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv::services {
namespace {

using platform::LogType;
using platform::Texture2D;
using fv::test::LoopbackServer;
using H = FaceBookAvatarHelper;
namespace fs = std::filesystem;

// A file that can't be opened yields an empty string, so callers that need content must check for
// emptiness or let the decode fail. Binary mode keeps picture bytes from being translated.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What one callback heard.
struct Heard {
  int calls = 0;
  // Unowned pointers in call order, with null recorded for a failure. Comparing two of these lists
  // therefore checks that the callbacks got the same texture object, not merely equal pixels.
  std::vector<Texture2D*> textures;
};

class PictureCacheTest : public test::ServicesFixture {
 protected:
  // The data path must be set before a test touches the cache, because cache file paths are built
  // under it. The long timeout keeps a slow machine from turning ordinary downloads into failures;
  // the fault table shortens it for itself.
  void SetUp() override {
    platform::Application::set_persistentDataPath(dir.path().string());
    H::SetOptions({.timeoutMs = 30000, .caFile = LoopbackServer::TestCaFile().string()});
  }

  // The callback keeps references to `heard` and `order`, so both must outlive any download it
  // waits on. Every call builds a separate delegate, even for the same `heard`; to remove a
  // callback later, a test has to keep the one it passed in.
  H::FinishCallback Into(Heard& heard, std::vector<int>* order = nullptr, int id = 0) {
    return H::FinishCallback([&heard, order, id](Texture2D* texture) {
      ++heard.calls;
      heard.textures.push_back(texture);
      if (order) order->push_back(id);
    });
  }

  // Steps frames until `done` holds (at most a few hundred, waiting on the network between).
  void StepUntil(const std::function<bool()>& done) {
    // If each wait lasts its full 5 ms, 400 rounds give about two seconds, well above the 400 ms
    // timeout used for stalled replies. `done` is evaluated again after the loop, so it must be a
    // check without side effects.
    for (int i = 0; i < 400 && !done(); ++i) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      Step();
    }
    // A fatal assertion in a helper leaves only the helper, and the calling test runs on. That is
    // why tests check call counts or list sizes again before indexing `textures`.
    ASSERT_TRUE(done());
  }
  void StepUntilIdle(const std::string& key) {
    // The key must be the full one: "u1" + url for a request with an id, the plain URL otherwise.
    // A wrong key would look idle at once and the test would go on before any answer came.
    StepUntil([&] { return !H::IsDownloading(key); });
  }

  fs::path FileOf(const std::string& key) const { return H::CachePath(key); }

  // Members are destroyed in reverse order, so the folder outlives both servers and the console
  // capture.
  fv::test::TempDir dir;
  LoopbackServer http{LoopbackServer::Tls::None};
  LoopbackServer https{LoopbackServer::Tls::TestCa};
  platform::ConsoleCapture capture;
};

TEST_F(PictureCacheTest, GuidAndFileNameFollowTheDigestLayout) {
  // The exact value is pinned because files written by an earlier run are found again by this
  // name. Changing how it is derived would leave existing cache files unreachable.
  EXPECT_EQ(H::CreateGUID("abc"), "98500190-d23c-b04f-d696-3f7d28e17f72");
  EXPECT_EQ(fs::path(H::CachePath("abc")).filename().string(), "98500190-d23c-b04f-d696-3f7d28e17f72.jpg");
  EXPECT_EQ(fs::path(H::CachePath("abc")).parent_path(), dir.path() / "facebook" / "picture");
  // Whatever the key holds, the file stays inside the folder.
  for (const char* key : {"../../etc/passwd", "/abs", "a\\b", "", "\r\n"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(fs::path(H::CachePath(key)).parent_path(), dir.path() / "facebook" / "picture");
  }
}

TEST_F(PictureCacheTest, ThreeRequestsShareOneDownloadAnsweredInOrder) {
  const std::string png = test::Png(4, 3, {10, 20, 30, 255});
  https.Script("/a.png", {.body = png});
  const std::string url = https.Url("/a.png");
  Heard a, b, c;
  std::vector<int> order;
  H::DownloadAvatar("u1", url, Into(a, &order, 1));
  H::DownloadAvatar("u1", url, Into(b, &order, 2));
  H::DownloadAvatar("u1", url, Into(c, &order, 3));
  // All three are still queued here, since no frame has been stepped and an unmarked key is not
  // answered inside the request.
  EXPECT_EQ(H::WaitingCount("u1" + url), 3);
  StepUntilIdle("u1" + url);
  EXPECT_EQ(https.RequestCount(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(a.textures.size(), 1u);
  ASSERT_NE(a.textures[0], nullptr);
  EXPECT_EQ(b.textures, a.textures);
  EXPECT_EQ(c.textures, a.textures);
  EXPECT_EQ(a.textures[0]->width(), 4);
  EXPECT_EQ(a.textures[0]->height(), 3);
  EXPECT_EQ(a.textures[0]->GetPixel(1, 1), platform::Color(platform::Color32{10, 20, 30, 255}));
  EXPECT_TRUE(H::IsMarkedDownloaded("u1" + url));
  EXPECT_TRUE(capture.Contains("StartDownload ....u1," + url));
  // The file holds the PNG of the texture, under the GUID's name.
  const std::string file = ReadFile(FileOf("u1" + url));
  ASSERT_FALSE(file.empty());
  // The 2 by 2 size is a placeholder. LoadImage has to bring it to 4 by 3, otherwise the
  // comparison below fails on size alone.
  Texture2D back("back", 2, 2);
  ASSERT_TRUE(back.LoadImage(file));
  EXPECT_TRUE(H::CompareTexture(&back, a.textures[0]));

  // A marked key is answered before the request returns, without a download.
  Heard d;
  H::DownloadAvatar("u1", url, Into(d));
  EXPECT_EQ(d.calls, 1);
  EXPECT_EQ(d.textures, a.textures);
  EXPECT_FALSE(H::IsDownloading("u1" + url));
  // Extra frames give an unwanted background download time to reach the server before the count is
  // checked again.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(https.RequestCount(), 1u);
}

TEST_F(PictureCacheTest, FailedFirstDownloadAnswersNothingAndTheNextOneTriesAgain) {
  // The replies are handed out in request order. Had the two calls below not shared a download,
  // the second would have drawn the good picture and `b` would hold a texture instead of null.
  https.ScriptSequence("/p.png", {{.status = 404, .body = "no"}, {.body = test::Png(2, 2, {1, 1, 1, 255})}});
  const std::string url = https.Url("/p.png");
  Heard a, b;
  H::DownloadAvatar(url, Into(a));
  H::DownloadAvatar(url, Into(b));
  StepUntilIdle(url);
  EXPECT_EQ(a.textures, std::vector<Texture2D*>{nullptr});
  EXPECT_EQ(b.textures, std::vector<Texture2D*>{nullptr});
  EXPECT_FALSE(H::IsMarkedDownloaded(url));
  // The one-part form writes the error followed directly by the URL.
  const auto errors = capture.Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].ends_with(url)) << errors[0];
  EXPECT_FALSE(fs::exists(FileOf(url)));

  Heard c;
  H::DownloadAvatar(url, Into(c));
  StepUntilIdle(url);
  EXPECT_EQ(https.RequestCount(), 2u);
  ASSERT_EQ(c.textures.size(), 1u);
  EXPECT_NE(c.textures[0], nullptr);
  EXPECT_TRUE(H::IsMarkedDownloaded(url));
}

// Every way a download can go wrong, over plain http to loopback and over https with the
// test CA: the outcome, the line, what is cached and on disk, what every waiting callback got.
TEST_F(PictureCacheTest, LoopbackFaultTable) {
  using Fault = LoopbackServer::Fault;
  struct Row {
    const char* name;
    fv::test::LoopbackReply reply;
    // Also the expected answer for the mark, the memory entry and the file: a good picture must
    // appear in all three and a failure in none.
    bool picture;     // a texture comes
    int width = 0;    // its size
  };
  const std::string png = test::Png(3, 2, {200, 100, 50, 255});
  // The rows fail at different stages. Some break the transfer, one body is 8 MiB plus one byte
  // (8388609), and others arrive whole but must be rejected on decoding. The header claiming
  // 100000 by 100000 would need 40 GB at four bytes a pixel, so it must be refused before such a
  // buffer is allocated.
  const std::vector<Row> rows = {
      {"404", {.status = 404, .body = "missing"}, false},
      {"reset", {.body = png, .fault = Fault::ResetMidBody, .faultAfterBytes = 10}, false},
      {"truncated", {.body = png, .fault = Fault::TruncateBody, .faultAfterBytes = 20}, false},
      {"stall", {.body = png, .fault = Fault::StallMidBody, .faultAfterBytes = 5}, false},
      {"over cap", {.body = std::string((std::size_t{8} << 20) + 1, 'x')}, false},
      {"bomb header", {.body = test::PngClaiming(100000, 100000)}, false},
      {"zero size", {.body = test::PngClaiming(0, 10)}, false},
      {"truncated png", {.body = png.substr(0, png.size() / 2)}, false},
      {"html", {.body = "<html><body>Sign in</body></html>", .contentType = "text/html"}, false},
      {"garbage", {.body = std::string("\xff\xd8\xff garbage", 12)}, false},
      {"jpeg", {.body = test::Jpeg(5, 4, 128), .contentType = "image/jpeg"}, true, 5},
      {"png", {.body = png, .contentType = "image/png"}, true, 3},
  };
  // Short enough that the stalled rows end by timeout within the frame loop's budget.
  H::SetOptions({.timeoutMs = 400, .caFile = LoopbackServer::TestCaFile().string()});
  int n = 0;
  for (LoopbackServer* server : {&http, &https}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (server->IsHttps() ? " https" : " http"));
      // The counter runs on across both servers, so http uses case0 to case11 and https case12 to
      // case23. A reused key could already be marked by an earlier row and be answered without a
      // download.
      const std::string path = "/case" + std::to_string(n++) + ".png";
      server->Script(path, row.reply);
      const std::string url = server->Url(path);
      // The checks below index the log from its start, so lines from the previous row must be
      // gone.
      capture.Clear();
      Heard a, b;
      H::DownloadAvatar("uid", url, Into(a));
      H::DownloadAvatar("uid", url, Into(b));
      StepUntilIdle("uid" + url);
      ASSERT_EQ(a.calls, 1);
      ASSERT_EQ(b.calls, 1);
      EXPECT_EQ(a.textures, b.textures);
      EXPECT_EQ(a.textures[0] != nullptr, row.picture);
      EXPECT_EQ(H::IsMarkedDownloaded("uid" + url), row.picture);
      EXPECT_EQ(H::MemoryCached("uid" + url) != nullptr, row.picture);
      EXPECT_EQ(fs::exists(FileOf("uid" + url)), row.picture);
      const auto info = capture.Messages(LogType::Log);
      ASSERT_FALSE(info.empty());
      EXPECT_EQ(info[0], "StartDownload ....uid," + url);
      if (row.picture) {
        EXPECT_EQ(a.textures[0]->width(), row.width);
        EXPECT_EQ(info.size(), 1u);
      } else {
        // The two-part form writes the request's error text as an info line.
        ASSERT_EQ(info.size(), 2u);
        EXPECT_FALSE(info[1].empty());
      }
    }
  }
}

TEST_F(PictureCacheTest, RefusedUrlsSendNothing) {
  for (const std::string& url : {std::string("http://example.com/a.png"), std::string("file:///etc/hostname"),
                                http.Url("/a.png") + "\r\nX-Evil: 1", std::string("ftp://127.0.0.1/a.png"),
                                std::string("")}) {
    SCOPED_TRACE(url);
    Heard a;
    H::DownloadAvatar(url, Into(a));
    EXPECT_EQ(a.calls, 0);  // never inside the request
    StepUntilIdle(url);
    EXPECT_EQ(a.textures, std::vector<Texture2D*>{nullptr});
    EXPECT_EQ(H::MemoryCached(url), nullptr);
    EXPECT_FALSE(H::IsMarkedDownloaded(url));
  }
  // The URL with a line break in it is built on this server's own address, so a request that
  // slipped through would be counted here.
  EXPECT_EQ(http.RequestCount(), 0u);
  EXPECT_FALSE(fs::exists(dir.path() / "facebook"));
}

TEST_F(PictureCacheTest, CallbacksMayRequestAndRemoveWhileTheListIsAnswered) {
  https.Script("/r.png", {.body = test::Png(2, 2, {5, 5, 5, 255})});
  const std::string url = https.Url("/r.png");
  Heard again, other, self, later;
  H::FinishCallback otherCb = Into(other);
  // Declared before it is assigned so that its own lambda can capture it by reference. It is
  // assigned before the request is made, so the delegate it removes is the one that was queued.
  H::FinishCallback selfCb;
  std::vector<int> order;
  // The first asks for the same key (answered at once: the key is marked by now) and
  // removes the second, which was already waiting when the download ended, so it is still
  // answered once; the third removes itself.
  H::DownloadAvatar(url, H::FinishCallback([&](Texture2D* t) {
                      order.push_back(1);
                      H::DownloadAvatar(url, Into(again));
                      H::RemoveDownloadCallback(url, otherCb);
                      EXPECT_NE(t, nullptr);
                    }));
  H::DownloadAvatar(url, otherCb);
  selfCb = H::FinishCallback([&](Texture2D*) {
    order.push_back(3);
    H::RemoveDownloadCallback(url, selfCb);
    // Runs after the callback has removed itself, so the captures must still be valid: removal may
    // not destroy a delegate that is being called.
    ++self.calls;
  });
  H::DownloadAvatar(url, selfCb);
  H::DownloadAvatar(url, Into(later));
  StepUntilIdle(url);
  // Holds 1 and 3 because the second and fourth callbacks were made without an order list; their
  // call counts are checked separately.
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(again.calls, 1);
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(later.calls, 1);
  EXPECT_EQ(H::WaitingCount(url), 0);
  // The nested request was served from the marked key, so it caused no second download.
  EXPECT_EQ(https.RequestCount(), 1u);
}

TEST_F(PictureCacheTest, ACallbackOfAFailedDownloadStartsAFreshOne) {
  https.ScriptSequence("/f.png", {{.status = 500}, {.body = test::Png(1, 1, {9, 9, 9, 255})}});
  const std::string url = https.Url("/f.png");
  Heard retry;
  int first = 0;
  H::DownloadAvatar(url, H::FinishCallback([&](Texture2D* t) {
                      ++first;
                      EXPECT_EQ(t, nullptr);
                      // A failure leaves the key unmarked, so this request can't be answered at
                      // once and has to queue for a new download. It must not be lost when the
                      // list being answered is cleared.
                      H::DownloadAvatar(url, Into(retry));
                    }));
  // Waits for the retry's answer because the key goes through two downloads here.
  StepUntil([&] { return retry.calls == 1; });
  ASSERT_EQ(retry.calls, 1);
  EXPECT_EQ(first, 1);
  EXPECT_NE(retry.textures[0], nullptr);
  EXPECT_EQ(https.RequestCount(), 2u);
}

TEST_F(PictureCacheTest, RemovedCallbackIsNotCalled) {
  https.Script("/x.png", {.body = test::Png(1, 1, {1, 1, 1, 255})});
  const std::string url = https.Url("/x.png");
  Heard kept, removed;
  H::FinishCallback removedCb = Into(removed);
  H::DownloadAvatar(url, removedCb);
  H::DownloadAvatar(url, removedCb);
  H::DownloadAvatar(url, Into(kept));
  H::RemoveDownloadCallback(url, H::FinishCallback(removedCb));  // a copy is the same delegate
  H::RemoveDownloadCallback(url, Into(kept));                    // another delegate: no effect
  // Three were queued and one was removed. The same delegate may wait twice, and removal matches
  // by delegate identity, so the fresh one built from `kept` matched nothing.
  EXPECT_EQ(H::WaitingCount(url), 2);
  StepUntilIdle(url);
  EXPECT_EQ(removed.calls, 1);  // the first occurrence only was removed
  EXPECT_EQ(kept.calls, 1);
}

TEST_F(PictureCacheTest, DiskPictureFillsMemoryAndIsDownloadedAgain) {
  const std::string png = test::Png(2, 2, {7, 8, 9, 255});
  https.Script("/d.png", {.body = png});
  const std::string url = https.Url("/d.png");
  Heard a;
  H::DownloadAvatar(url, Into(a));
  StepUntilIdle(url);
  const fs::path file = FileOf(url);
  ASSERT_TRUE(fs::exists(file));
  // A later run: memory empty, the file is there.
  FacadeResets::ResetAll();
  // Set again after the reset so that the https request below has the test CA to verify the server
  // with.
  H::SetOptions({.caFile = LoopbackServer::TestCaFile().string()});
  Texture2D* fromDisk = H::GetCachedAvatar(url);
  ASSERT_NE(fromDisk, nullptr);
  EXPECT_EQ(fromDisk->width(), 2);
  EXPECT_EQ(H::GetCachedAvatar(url), fromDisk);  // memory answers now
  EXPECT_FALSE(H::IsMarkedDownloaded(url));
  // The next request downloads again; the same picture leaves the file untouched.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(file, stamp);
  Heard b;
  H::DownloadAvatar(url, Into(b));
  EXPECT_EQ(b.calls, 0);
  StepUntilIdle(url);
  EXPECT_EQ(https.RequestCount(), 2u);
  // The downloaded picture equals the one already in memory, so the callback gets the existing
  // texture and pointers held elsewhere stay current.
  EXPECT_EQ(b.textures, std::vector<Texture2D*>{fromDisk});
  EXPECT_EQ(fs::last_write_time(file), stamp);
  EXPECT_FALSE(H::IsMarkedDownloaded(url));  // the mark is left as it was

  // A corrupt file gives the info line and nothing.
  FacadeResets::ResetAll();
  // Starts with a valid PNG signature, so a check of the leading bytes would accept it and the
  // failure has to come from decoding.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\nbroken";
  capture.Clear();
  EXPECT_EQ(H::GetCachedAvatar(url), nullptr);
  const auto info = capture.Messages(LogType::Log);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_TRUE(info[0].starts_with("FaceBookAavtar init from cache error!:")) << info[0];
  EXPECT_EQ(H::GetCachedAvatar("never stored"), nullptr);
}

TEST_F(PictureCacheTest, ChangedPictureReplacesTheFileAndKeepsTheOldTextureWhileHeld) {
  // Both pictures are 2 by 2 and differ only in colour, so the change is found only if pixels are
  // compared as well as sizes.
  https.ScriptSequence("/c.png", {{.body = test::Png(2, 2, {1, 0, 0, 255})}, {.body = test::Png(2, 2, {0, 1, 0, 255})}});
  const std::string url = https.Url("/c.png");
  Heard a;
  H::DownloadAvatar(url, Into(a));
  StepUntilIdle(url);
  ASSERT_NE(a.textures[0], nullptr);
  // This reference lets the test see whether the texture still exists; the strong one below is the
  // hold that keeps RemoveCached from destroying it.
  platform::Ref<Texture2D> oldRef(a.textures[0]);
  platform::StrongRef<Texture2D> shown(a.textures[0]);  // what a showing component holds
  H::RemoveCached(url);
  // The backslash splits the question marks: written plainly, the two of them before ">" form a
  // trigraph that a compiler with trigraphs enabled reads as "}".
  EXPECT_TRUE(capture.Contains("Destroy::?\?>?>>" + url));
  EXPECT_NE(oldRef.Get(), nullptr);  // still shown, so not destroyed
  // A later run that found the old picture on disk: cached, not marked.
  FacadeResets::ResetAll();
  H::SetOptions({.caFile = LoopbackServer::TestCaFile().string()});
  // Puts the old texture in memory without a mark, so the next request downloads and then finds a
  // different picture to compare against.
  H::AddCached(url, oldRef.Get());
  Heard b;
  H::DownloadAvatar(url, Into(b));
  StepUntilIdle(url);
  ASSERT_NE(b.textures[0], nullptr);
  EXPECT_NE(b.textures[0], oldRef.Get());
  EXPECT_NE(oldRef.Get(), nullptr);
  EXPECT_EQ(H::MemoryCached(url), b.textures[0]);
  EXPECT_TRUE(H::IsMarkedDownloaded(url));
  Texture2D back("back", 2, 2);
  ASSERT_TRUE(back.LoadImage(ReadFile(FileOf(url))));
  EXPECT_TRUE(H::CompareTexture(&back, b.textures[0]));
  // Once nothing shows the old one, removing its last hold destroys it.
  shown = platform::StrongRef<Texture2D>();
  EXPECT_NE(oldRef.Get(), nullptr);  // dropping a hold alone destroys nothing
  H::RemoveCached(url);
  EXPECT_EQ(H::MemoryCached(url), nullptr);
}

TEST_F(PictureCacheTest, BindingCounts) {
  H::BindingAvatar("");
  EXPECT_EQ(H::BindingCount(""), 0);
  H::UnBindingAvatar("unknown");
  H::BindingAvatar("p");
  H::BindingAvatar("p");
  EXPECT_EQ(H::BindingCount("p"), 2);
  H::UnBindingAvatar("p");
  EXPECT_EQ(H::BindingCount("p"), 1);
  // The line is written when the count reaches zero, not on each release: going from 2 to 1 stays
  // silent, going from 1 to 0 logs once.
  EXPECT_FALSE(capture.Contains("id:p"));
  H::UnBindingAvatar("p");
  EXPECT_EQ(H::BindingCount("p"), 0);
  EXPECT_EQ(capture.Messages(LogType::Log), std::vector<std::string>{"id:p\tref:0"});
  H::UnBindingAvatar("p");  // forgotten: nothing
  EXPECT_EQ(capture.Messages(LogType::Log).size(), 1u);
}

TEST_F(PictureCacheTest, CompareTexture) {
  Texture2D a("a", 2, 2), b("b", 2, 2), c("c", 2, 1);
  a.SetPixel(0, 0, platform::Color(1, 0, 0, 1));
  b.SetPixel(0, 0, platform::Color(1, 0, 0, 1));
  EXPECT_TRUE(H::CompareTexture(&a, &a));
  // Equality here also relies on the pixels nobody set starting out the same in two new textures.
  EXPECT_TRUE(H::CompareTexture(&a, &b));
  EXPECT_FALSE(H::CompareTexture(&a, &c));
  EXPECT_FALSE(H::CompareTexture(&a, nullptr));
  // Changes the corner opposite the first pixel, so a comparison that stopped early would miss it.
  b.SetPixel(1, 1, platform::Color(0, 0, 1, 1));
  EXPECT_FALSE(H::CompareTexture(&a, &b));
}

TEST_F(PictureCacheTest, WriteFailureIsLoggedAndIgnored) {
  // The folder's place is taken by a file.
  dir.Write("facebook", "not a folder");
  Texture2D t("t", 1, 1);
  H::WriteToCache("k", &t);
  const auto info = capture.Messages(LogType::Log);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_TRUE(info[0].starts_with("FaceBookAavtar write to cache error!:")) << info[0];
}

}  // namespace
}  // namespace fv::services
