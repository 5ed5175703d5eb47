#include "engine/download/http_download_files_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/download/download_test_support.h"

namespace fv {
namespace {

using test::LoopbackReply;
using test::LoopbackServer;
using ::testing::ElementsAre;

class HttpDownloadFilesTaskTest : public test::DownloadFixture {};

// A queue of 5 starts 4 at its first step and the fifth at the step that sees the first of
// them finished.
TEST_F(HttpDownloadFilesTaskTest, StartsFourThenTheFifthWhenOneFinishes) {
  runtime->set_holdLimitSeconds(0);  // watches downloads while they run (gated)
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  std::vector<std::string> bodies;
  for (int i = 0; i < 5; ++i) {
    const std::string path = "/q/f" + std::to_string(i) + ".x";
    bodies.push_back(test::ContentBytes(3000 + i, i));
    http.ScriptHandler(path, gates.Gated(path, {.body = bodies.back()}));
    queue->AddFileInfo(http.Url(path), (dir / ("out/f" + std::to_string(i) + ".x")).string(), test::Md5Of(bodies.back()),
                       3000 + i, "");
  }
  EXPECT_EQ(queue->TotalFileSize(), 5 * 3000 + 10);
  EXPECT_EQ(queue->MaxLoadingSession(), 4);
  queue->Run();
  Step();  // the first body step
  EXPECT_EQ(queue->InFlightCount(), 4);
  gates.Open("/q/f0.x");
  StepUntil([&] { return queue->ProcessFileCount() == 1; });
  EXPECT_EQ(queue->InFlightCount(), 4);  // f1..f3 and, started in the same step, f4
  StepUntil([&] { return RequestsFor(http, "/q/f4.x") == 1; });
  gates.OpenAll();
  RunToEnd(*queue);
  EXPECT_TRUE(queue->Success());
  EXPECT_EQ(queue->ProcessFileCount(), 5);
  EXPECT_EQ(queue->Processbytes(), 5 * 3000 + 10);
  EXPECT_FLOAT_EQ(queue->ProcessExact(), 1.0f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(test::TempDir::Read(dir / ("out/f" + std::to_string(i) + ".x")), bodies[i]);
}

TEST_F(HttpDownloadFilesTaskTest, EmptyQueueSucceedsAtItsFirstStep) {
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  int progress = 0;
  int finished = 0;
  queue->ProcessEvent.Add([&](SysObject*) { ++progress; });
  queue->FinishedEvent.Add([&](SysObject* s) {
    EXPECT_EQ(s, queue.get());
    ++finished;
  });
  queue->Run();
  Step();
  EXPECT_TRUE(queue->Finished());
  EXPECT_TRUE(queue->Success());
  EXPECT_FLOAT_EQ(queue->ProcessExact(), 1.0f);
  EXPECT_EQ(progress, 0);
  EXPECT_EQ(finished, 1);
}

// During a retry the byte count of the failed attempt is taken back.
TEST_F(HttpDownloadFilesTaskTest, RetryTakesBackTheBytesOfTheFailedAttempt) {
  // The bytes of an attempt in progress are what this test reads: frames must run while the
  // download does, so the virtual clock does not wait for it.
  runtime->set_holdLimitSeconds(0);
  const std::string body = test::ContentBytes(20000, 7);
  SetReadStall(300);
  std::atomic<int> calls{0};
  http.ScriptHandler("/r.x", [&](const test::RecordedRequest&) {
    if (calls++ == 0) return LoopbackReply{.body = body, .fault = LoopbackServer::Fault::StallMidBody, .faultAfterBytes = 8192};
    gates.Wait("/r.x");
    return LoopbackReply{.body = body};
  });
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  queue->AddFileInfo(http.Url("/r.x"), (dir / "r.x").string(), test::Md5Of(body), 20000, "");
  queue->Run();
  StepUntil([&] { return queue->ProcessbytesExact() == 8192; });
  StepUntil([&] { return calls.load() == 2; });
  Step();
  EXPECT_EQ(queue->ProcessbytesExact(), 0);
  EXPECT_EQ(queue->Processbytes(), 0);
  gates.Open("/r.x");
  RunToEnd(*queue);
  EXPECT_TRUE(queue->Success());
  EXPECT_EQ(queue->ProcessbytesExact(), 20000);
  EXPECT_TRUE(queue->ErrorList()->empty());
}

// One file failing fails the queue and is listed; the others are still put in place.
TEST_F(HttpDownloadFilesTaskTest, FailedFileIsListedAndTheOthersStay) {
  http.Script("/ok.x", {.body = "fine"});
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  queue->AddFileInfo(http.Url("/ok.x"), (dir / "ok.x").string(), test::Md5Of("fine"), 4, "");
  queue->AddFileInfo(http.Url("/gone.x"), (dir / "gone.x").string(), "", 10, "");
  queue->Run();
  RunToEnd(*queue);
  EXPECT_FALSE(queue->Success());
  EXPECT_EQ(queue->ProcessFileCount(), 1);
  EXPECT_THAT(*queue->ErrorList(), ElementsAre("Failed Download " + (dir / "gone.x").string() + " at " + http.Url("/gone.x")));
  EXPECT_EQ(test::TempDir::Read(dir / "ok.x"), "fine");
  EXPECT_EQ(RequestsFor(http, "/gone.x"), 3u);
}

// An entry without URL or file name is listed at once and not counted; the queue then
// cannot report success.
TEST_F(HttpDownloadFilesTaskTest, EntryWithoutUrlOrNameIsAFailure) {
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  queue->AddFileInfo("", (dir / "a.x").string(), "", 5, "");
  queue->AddFileInfo(http.Url("/b.x"), "", "", 5, "");
  EXPECT_EQ(queue->TotalFileCount(), 0);
  EXPECT_EQ(queue->TotalFileSize(), 0);
  EXPECT_THAT(*queue->ErrorList(), ElementsAre("Failed Download " + (dir / "a.x").string() + " at ",
                                               "Failed Download  at " + http.Url("/b.x")));
  queue->Run();
  RunToEnd(*queue);
  EXPECT_FALSE(queue->Success());
  EXPECT_EQ(http.RequestCount(), 0u);
}

// Entries for one target, however its path is spelled (relative, with "."): the latest one
// is kept, so one file is never written twice.
TEST_F(HttpDownloadFilesTaskTest, DuplicateTargetKeepsTheLaterEntry) {
  http.Script("/old.x", {.body = "older entry"});
  http.Script("/new.x", {.body = "newer entry"});
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  queue->AddFileInfo(http.Url("/old.x"), (dir / "d/t.x").string(), "", 11, "");
  queue->AddFileInfo(http.Url("/old.x"), std::filesystem::relative(dir / "d/t.x").string(), "", 11, "");
  queue->AddFileInfo(http.Url("/new.x"), (dir / "d/./t.x").string(), "", 11, "");
  EXPECT_EQ(queue->TotalFileCount(), 1);
  EXPECT_EQ(queue->TotalFileSize(), 11);
  queue->Run();
  RunToEnd(*queue);
  EXPECT_TRUE(queue->Success());
  EXPECT_EQ(RequestsFor(http, "/old.x"), 0u);
  EXPECT_EQ(test::TempDir::Read(dir / "d/t.x"), "newer entry");
}

// Sizes come from a remote index: totals saturate instead of wrapping, and a replaced entry
// gives its size back.
TEST_F(HttpDownloadFilesTaskTest, TotalsNeverWrap) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  HttpDownloadQueue queue(4, false);
  queue.AddFileInfo("http://127.0.0.1:1/a", (dir / "a.x").string(), "", max, "");
  queue.AddFileInfo("http://127.0.0.1:1/b", (dir / "b.x").string(), "", max, "");
  queue.AddFileInfo("http://127.0.0.1:1/c", (dir / "c.x").string(), "", -5, "");
  EXPECT_EQ(queue.TotalFileSize(), max);
  EXPECT_EQ(queue.TotalFileCount(), 3);
  EXPECT_GE(queue.ProcessExact(), 0.0f);
  HttpDownloadQueue small(4, false);
  small.AddFileInfo("http://127.0.0.1:1/a", (dir / "a.x").string(), "", 10, "");
  small.AddFileInfo("http://127.0.0.1:1/b", (dir / "b.x").string(), "", 7, "");
  small.AddFileInfo("http://127.0.0.1:1/a2", (dir / "a.x").string(), "", 3, "");
  EXPECT_EQ(small.TotalFileSize(), 10);
  EXPECT_EQ(small.TotalFileCount(), 2);
  EXPECT_EQ(small.WaitingCount(), 2);
}

// Progress is raised once per frame while downloads run, with the queue as sender.
TEST_F(HttpDownloadFilesTaskTest, ProgressOncePerFrameWhileRunning) {
  runtime->set_holdLimitSeconds(0);  // watches downloads while they run (gated)
  http.ScriptHandler("/p.x", gates.Gated("/p.x", {.body = "p"}));
  auto queue = std::make_shared<HttpDownloadFilesTask>();
  queue->AddFileInfo(http.Url("/p.x"), (dir / "p.x").string(), "", 1, "");
  std::vector<int> frames;
  queue->ProcessEvent.Add([&](SysObject* s) {
    EXPECT_EQ(s, queue.get());
    frames.push_back(Frame());
  });
  queue->Run();
  Step(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2], frames[0] + 2);
  gates.Open("/p.x");
  RunToEnd(*queue);
  EXPECT_TRUE(queue->Success());
}

}  // namespace
}  // namespace fv
