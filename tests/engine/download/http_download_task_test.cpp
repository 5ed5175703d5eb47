#include "engine/download/http_download_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/download/http_download_single_task.h"
#include "tests/engine/download/download_test_support.h"

namespace fv {
namespace {

using test::LoopbackReply;
using test::LoopbackServer;
using ::testing::HasSubstr;

class HttpDownloadTaskTest : public test::DownloadFixture {};

// Each row: what the server does for the file, what the index expects, and what must come
// of it: the attempts the server saw, the outcome, the target (replaced, or unchanged on
// failure), no ".tmp" left, and the error text.
TEST_F(HttpDownloadTaskTest, FaultTable) {
  const std::string good = test::ContentBytes(20000, 1);
  const std::string goodMd5 = test::Md5Of(good);
  const std::string old = "the file as it was before";

  struct Row {
    std::string name;
    bool overHttps = false;
    bool selfSigned = false;  // over https from a server whose certificate nobody trusts
    std::function<std::vector<LoopbackReply>(const std::string& plainUrl)> replies{};
    std::string md5{};
    std::int64_t size = 0;
    int readStallMs = 0;  // 0: the fixture's
    bool success = false;
    std::size_t attempts = 0;
    // The error text, with "{url}" and "{tmp}" standing for the file's URL and temporary path.
    std::string error{};
    std::string errorHas{};  // when the exact text is the transport's, a part of it
  };
  auto one = [](LoopbackReply r) { return [r](const std::string&) { return std::vector<LoopbackReply>{r}; }; };
  const std::vector<Row> rows = {
      {.name = "fail twice then succeed",
       .replies = [&](const std::string&) {
         return std::vector<LoopbackReply>{{.status = 500, .body = "busy"}, {.status = 503}, {.body = good}};
       },
       .md5 = goodMd5, .size = 20000, .success = true, .attempts = 3, .error = ""},
      {.name = "wrong bytes three times", .replies = one({.body = test::ContentBytes(20000, 2)}), .md5 = goodMd5,
       .size = 20000, .success = false, .attempts = 3, .error = "Check Md5 {tmp} Failed from {url}"},
      {.name = "truncated body",
       .replies = one({.body = good, .fault = LoopbackServer::Fault::TruncateBody, .faultAfterBytes = 5000}),
       .md5 = goodMd5, .size = 20000, .success = false, .attempts = 3, .errorHas = "body truncated"},
      {.name = "stall past the read time-out",
       .replies = one({.body = good, .fault = LoopbackServer::Fault::StallMidBody, .faultAfterBytes = 5000}),
       .md5 = goodMd5, .size = 20000, .readStallMs = 300, .success = false, .attempts = 3,
       .errorHas = "Request timeout: no data for 300 ms"},
      {.name = "gzip body", .replies = one({.body = good, .encoding = LoopbackServer::Encoding::Gzip}),
       .md5 = goodMd5, .size = 20000, .success = true, .attempts = 1, .error = ""},
      {.name = "404", .replies = one({.status = 404, .body = "not here"}), .md5 = goodMd5, .size = 20000,
       .success = false, .attempts = 3, .error = "Http Download {url} Failed [HTTP/1.1 404 Not Found]"},
      {.name = "https to http redirect",
       .overHttps = true,
       .replies = [](const std::string& plainUrl) { return std::vector<LoopbackReply>{LoopbackReply::Redirect(plainUrl)}; },
       .md5 = goodMd5, .size = 20000, .success = false, .attempts = 3, .errorHas = "Redirect refused: from https to http"},
      {.name = "https with the trusted CA", .overHttps = true, .replies = one({.body = good}), .md5 = goodMd5,
       .size = 20000, .success = true, .attempts = 1, .error = ""},
      {.name = "https with an untrusted certificate", .selfSigned = true, .replies = one({.body = good}),
       .md5 = goodMd5, .size = 20000, .success = false, .attempts = 0, .errorHas = "certificate"},
      {.name = "body larger than its index size", .replies = one({.body = good}), .md5 = goodMd5, .size = 12000,
       .success = false, .attempts = 3, .errorHas = "exceeds the limit of 12000 bytes"},
      {.name = "lower-case MD5 in the index", .replies = one({.body = good}),
       .md5 = [&] {
         std::string lower = goodMd5;
         std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
         return lower;
       }(),
       .size = 20000, .success = true, .attempts = 1, .error = ""},
  };

  LoopbackServer untrusted(LoopbackServer::Tls::SelfSigned);
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = "/files/f" + std::to_string(n) + ".x";
    LoopbackServer& server = row.selfSigned ? untrusted : row.overHttps ? https : http;
    http.Script(path, {.body = good});  // the target of the redirect row, never to be reached
    if (row.overHttps) {
      server.ScriptSequence(path, row.replies(http.Url(path)));
    } else {
      server.ScriptSequence(path, row.replies(""));
    }
    http.ClearRequests();
    https.ClearRequests();
    untrusted.ClearRequests();
    SetReadStall(row.readStallMs > 0 ? row.readStallMs : 20000);

    const std::string target = (dir / ("out/f" + std::to_string(n++) + ".x")).string();
    dir.Write("out/" + std::filesystem::path(target).filename().string(), old);
    auto task = std::make_shared<HttpDownloadTask>(server.Url(path), target, row.md5, row.size, "", false);
    task->Run();
    WaitDone(*task);

    EXPECT_EQ(RequestsFor(server, path), row.attempts);
    if (row.overHttps) {
      EXPECT_EQ(RequestsFor(http, path), 0u) << "the plain-http target was reached";
    }
    EXPECT_EQ(task->Success(), row.success);
    EXPECT_EQ(test::TempDir::Read(target), row.success ? good : old);
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    if (!row.errorHas.empty()) {
      EXPECT_THAT(task->Error(), HasSubstr("Http Download " + server.Url(path) + " Failed ["));
      EXPECT_THAT(task->Error(), HasSubstr(row.errorHas));
    } else {
      std::string expected = row.error;
      if (auto at = expected.find("{url}"); at != std::string::npos) expected.replace(at, 5, server.Url(path));
      if (auto at = expected.find("{tmp}"); at != std::string::npos) expected.replace(at, 5, target + ".tmp");
      EXPECT_EQ(task->Error(), expected);
    }
  }
  EXPECT_FALSE(test::AnyTempFileUnder(dir.path()));
}

// An empty MD5 means the index has none: the bytes go into place unchecked.
TEST_F(HttpDownloadTaskTest, EmptyMd5SkipsTheCheck) {
  http.Script("/a.x", {.body = "anything"});
  const std::string target = (dir / "a.x").string();
  auto task = std::make_shared<HttpDownloadTask>(http.Url("/a.x"), target, "", 0, "", false);
  task->Run();
  WaitDone(*task);
  EXPECT_TRUE(task->Success());
  EXPECT_EQ(test::TempDir::Read(target), "anything");
  EXPECT_EQ(task->Processbytes(), 8);
}

// A folder that cannot be made stops the download before any request.
TEST_F(HttpDownloadTaskTest, FolderThatCannotBeMadeFailsWithoutRequest) {
  dir.Write("blocker", "a file where the folder should be");
  http.Script("/a.x", {.body = "x"});
  const std::string target = (dir / "blocker/sub/a.x").string();
  auto task = std::make_shared<HttpDownloadTask>(http.Url("/a.x"), target, "", 0, "", false);
  task->Run();
  WaitDone(*task);
  EXPECT_FALSE(task->Success());
  EXPECT_EQ(task->Error(), "Can Not Create Directory For " + target);
  EXPECT_EQ(http.RequestCount(), 0u);
}

// While one download writes a target, a second one of the same target is refused at once
// and the first still completes with its own bytes.
TEST_F(HttpDownloadTaskTest, SecondWriterOfOneTargetIsRefused) {
  const std::string body = test::ContentBytes(9000, 3);
  http.ScriptHandler("/held.x", gates.Gated("/held.x", {.body = body}));
  http.Script("/other.x", {.body = "other bytes"});
  const std::string target = (dir / "t/held.x").string();
  auto first = std::make_shared<HttpDownloadTask>(http.Url("/held.x"), target, test::Md5Of(body), 9000, "", false);
  first->Run();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (RequestsFor(http, "/held.x") == 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(RequestsFor(http, "/held.x"), 1u);

  // Spelled differently, the same file.
  auto second = std::make_shared<HttpDownloadTask>(http.Url("/other.x"), (dir / "t/./held.x").string(), "", 0, "", false);
  second->Run();
  WaitDone(*second);
  EXPECT_FALSE(second->Success());
  EXPECT_THAT(second->Error(), HasSubstr("is already being written"));
  EXPECT_EQ(RequestsFor(http, "/other.x"), 0u);

  gates.Open("/held.x");
  WaitDone(*first);
  EXPECT_TRUE(first->Success());
  EXPECT_EQ(test::TempDir::Read(target), body);
}

// The single download raises progress once per frame while it runs, then finishes once.
TEST_F(HttpDownloadTaskTest, SingleTaskReportsProgressPerFrameThenFinishes) {
  runtime->set_holdLimitSeconds(0);  // watches downloads while they run (gated)
  const std::string body = test::ContentBytes(5000, 4);
  http.ScriptHandler("/index.bytes", gates.Gated("/index.bytes", {.body = body}));
  auto task = std::make_shared<HttpDownloadSingleTask>(http.Url("/index.bytes"), (dir / "Version/i.bytes").string(),
                                                       test::Md5Of(body), -1, "");
  std::vector<int> progressFrames;
  int finished = 0;
  task->ProcessEvent.Add([&](SysObject* s) {
    EXPECT_EQ(s, task.get());
    progressFrames.push_back(Frame());
  });
  task->FinishedEvent.Add([&](SysObject*) { ++finished; });
  task->Run();
  Step(4);
  EXPECT_EQ(progressFrames.size(), 4u);  // from the frame after Run, every frame
  for (std::size_t i = 1; i < progressFrames.size(); ++i) EXPECT_EQ(progressFrames[i], progressFrames[i - 1] + 1);
  EXPECT_FALSE(task->Success());
  gates.Open("/index.bytes");
  RunToEnd(*task);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(task->Success());
  EXPECT_EQ(task->Error(), "");
  EXPECT_EQ(test::TempDir::Read(dir / "Version/i.bytes"), body);
}

TEST_F(HttpDownloadTaskTest, SingleTaskFailureIsNotSuccess) {
  auto task = std::make_shared<HttpDownloadSingleTask>(http.Url("/missing"), (dir / "m.bytes").string(), "", -1, "");
  int finished = 0;
  task->FinishedEvent.Add([&](SysObject*) { ++finished; });
  task->Run();
  RunToEnd(*task);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(task->Success());
  EXPECT_EQ(task->Error(), "Http Download " + http.Url("/missing") + " Failed [HTTP/1.1 404 Not Found]");
  EXPECT_FALSE(std::filesystem::exists(dir / "m.bytes"));
}

// Without a size, the remote index (the single task's file) stops at its cap, counted in
// decompressed bytes: a small gzip reply that inflates past it fails, and neither the file
// nor its ".tmp" stays. Other downloads without a size stop at the per-file cap.
TEST_F(HttpDownloadTaskTest, DownloadsWithoutASizeStopAtTheirCaps) {
  struct Caps {
    std::int64_t index = EngineConfig::Max_Remote_Index_Bytes.load();
    std::int64_t file = EngineConfig::Max_Content_File_Bytes.load();
    ~Caps() {
      EngineConfig::Max_Remote_Index_Bytes = index;
      EngineConfig::Max_Content_File_Bytes = file;
    }
  } restore;
  EngineConfig::Max_Remote_Index_Bytes = 1000;
  EngineConfig::Max_Content_File_Bytes = 2000;
  http.Script("/bomb", {.body = std::string(1'000'000, 'z'), .encoding = test::LoopbackReply::Encoding::Gzip});
  http.Script("/fits", {.body = std::string(1000, 'f'), .encoding = test::LoopbackReply::Encoding::Gzip});

  auto index = std::make_shared<HttpDownloadSingleTask>(http.Url("/bomb"), (dir / "i.bytes").string(), "", -1, "");
  index->Run();
  RunToEnd(*index);
  EXPECT_FALSE(index->Success());
  EXPECT_NE(index->Error().find("exceeds the limit of 1000 bytes"), std::string::npos) << index->Error();

  auto fits = std::make_shared<HttpDownloadSingleTask>(http.Url("/fits"), (dir / "f.bytes").string(), "", -1, "");
  fits->Run();
  RunToEnd(*fits);
  EXPECT_TRUE(fits->Success()) << fits->Error();

  auto file = std::make_shared<HttpDownloadTask>(http.Url("/bomb"), (dir / "b.x").string(), "", 0, "", false);
  file->Run();
  WaitDone(*file);
  EXPECT_FALSE(file->Success());
  EXPECT_NE(file->Error().find("exceeds the limit of 2000 bytes"), std::string::npos) << file->Error();

  EXPECT_FALSE(std::filesystem::exists(dir / "i.bytes"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.x"));
  EXPECT_FALSE(test::AnyTempFileUnder(dir.path()));
}

}  // namespace
}  // namespace fv
