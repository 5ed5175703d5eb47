// The script HTTP transport against real servers on 127.0.0.1: outcomes and codes, the
// analytics report of GET and PUT failures, headers, argument checks, and many requests in
// flight without blocking frames.

#include "app/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/hub/platform_delegates.h"
#include "platform/io/web_request.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/recording_delegates.h"
#include "tests/support/loopback_server.h"

namespace fv::test {
namespace {

using Reply = LoopbackReply;

// Sends HttpClient requests while stepping frames and compares what comes back as text. A typical
// test scripts a reply on the loopback server, starts a request with callbacks made by OnSuccess
// and OnFailed, and steps until the expected number of outcomes has come. The callbacks append to
// lists shared by the whole test, while a recording DcManager collects the analytics calls.
// Results arrive only as frames are stepped, so a test has to step before it reads the lists. The
// hash test at the end needs neither server nor frames.
class HttpClientTest : public AppFixture {
 protected:
  HttpClientTest() : AppFixture(1.0 / 60.0) {}
  void SetUp() override {
    AppFixture::SetUp();
    dc = std::make_shared<RecordingDcManager>();
    // The manager is a global instance, so the recorder goes in here and TearDown takes it out
    // again; otherwise a later test would report into this test's recorder.
    DcManager::SetInstance(dc);
    client = root->AddComponent<HttpClient>();
    Step();  // the first frame fills the default header
  }
  void TearDown() override {
    DcManager::SetInstance(nullptr);
    AppFixture::TearDown();
  }
  // The tag tells requests apart in the one shared list: tag "get" with body "fine" is stored as
  // "get ok[fine]", and the brackets keep an empty body visible. The callback holds a bare pointer
  // to the fixture, so it must not run after the test is gone.
  HttpClient::Http_ResponseSuccess OnSuccess(const std::string& tag) {
    return [this, tag](std::string body) { outcomes.push_back(tag + " ok[" + body + "]"); };
  }
  // Only failures add to `errors`: after one success and one failure `outcomes` holds two strings
  // and `errors` one. The same index fits both lists only as long as no success came earlier.
  HttpClient::Http_ResponseFailed OnFailed(const std::string& tag) {
    return [this, tag](std::string code, std::string error) {
      outcomes.push_back(tag + " fail " + code);
      errors.push_back(error);
    };
  }
  // Steps frames, waiting on the sockets between them, until `count` outcomes came.
  void StepUntilOutcomes(std::size_t count) {
    // The limit is in real time because the sockets are too; a callback that never comes ends in
    // the count check below instead of an endless loop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (outcomes.size() < count && std::chrono::steady_clock::now() < giveUp) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(20));
      Step();
    }
    // Equality, not "at least", so a callback that runs twice within these steps is caught as
    // well.
    ASSERT_EQ(outcomes.size(), count);
  }

  LoopbackServer server;
  std::shared_ptr<RecordingDcManager> dc;
  // The component belongs to `root`; this is a borrowed pointer.
  HttpClient* client = nullptr;
  // Filled in the order the callbacks run. Tests that send two independent requests sort it before
  // comparing.
  std::vector<std::string> outcomes;
  std::vector<std::string> errors;
};

TEST_F(HttpClientTest, TheDefaultHeaderHoldsTheOctetStreamContentType) {
  // The whole list is compared, so an additional default header would fail here too.
  EXPECT_EQ(client->header, (platform::HeaderList{{"Content-Type", "application/octet-stream"}}));
}

TEST_F(HttpClientTest, A404GetIsReportedToAnalyticsThenToTheFailureCallback) {
  server.Script("/missing", Reply{.status = 404, .body = "nope"});
  // True means only that the request was started. The 404 comes later through the failure
  // callback, with the HTTP status as its code.
  ASSERT_TRUE(client->HttpGet(server.Url("/missing"), OnSuccess("get"), OnFailed("get")));
  StepUntilOutcomes(1);
  EXPECT_EQ(outcomes[0], "get fail 404");
  EXPECT_NE(errors[0].find("404"), std::string::npos);
  ASSERT_EQ(dc->calls.size(), 1u);
  // The event must carry the very text the callback received, so the expected line is built from
  // `errors[0]` and does not fix the wording.
  EXPECT_EQ(dc->calls[0], "http_error{message=" + errors[0] + "}");
}

TEST_F(HttpClientTest, APostThatTimesOutFailsWithCode2AndIsNotReported) {
  // The reply is held back for 30 s against a time-out of 300 ms. That is also longer than the 20
  // s StepUntilOutcomes allows, so a time-out that never fired would show as a missing outcome,
  // not as a late success.
  server.Script("/slow", Reply{.body = "late", .delayBeforeHeaders = std::chrono::seconds(30)});
  client->timeoutMs = 300;
  ASSERT_TRUE(client->HttpPost(server.Url("/slow"), std::string("x"), {}, OnSuccess("post"), OnFailed("post")));
  StepUntilOutcomes(1);
  EXPECT_EQ(outcomes[0], "post fail 2");
  // The GET and PUT failures in the neighbouring tests do leave a report; this failed POST must
  // not.
  EXPECT_TRUE(dc->calls.empty());
}

TEST_F(HttpClientTest, ConnectionFailuresOfGetAndPutAreCode2AndReported) {
  // Nothing is expected to listen on port 1, so the connection itself fails and no HTTP status
  // exists to serve as the code.
  const std::string closed = "http://127.0.0.1:1/none";
  ASSERT_TRUE(client->HttpGet(closed, OnSuccess("get"), OnFailed("get")));
  ASSERT_TRUE(client->HttpPut(closed, std::string("b"), OnSuccess("put"), OnFailed("put")));
  StepUntilOutcomes(2);
  // The two failures are independent and may come in either order.
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"get fail 2", "put fail 2"}));
  EXPECT_EQ(dc->calls.size(), 2u);
}

TEST_F(HttpClientTest, AnEmpty200GivesTheSuccessCallbackAnEmptyBody) {
  server.Script("/empty", Reply{.status = 200, .body = ""});
  ASSERT_TRUE(client->HttpGet(server.Url("/empty"), OnSuccess("get"), OnFailed("get")));
  StepUntilOutcomes(1);
  EXPECT_EQ(outcomes[0], "get ok[]");
}

// A body above the cap fails the request, counted after decompression: a small gzip reply
// that inflates past the cap is refused; one at the cap arrives whole.
TEST_F(HttpClientTest, ABodyAboveTheCapFailsCountedDecompressed) {
  client->maxResponseBytes = 1000;
  // 100,000 equal letters pack into far less than 1000 bytes, so a cap counted on the received
  // bytes would let this reply through. The second body inflates to exactly 1000 and shows that
  // the limit itself is still allowed.
  server.Script("/bomb", Reply{.body = std::string(100'000, 'a'), .encoding = Reply::Encoding::Gzip});
  server.Script("/full", Reply{.body = std::string(1000, 'b'), .encoding = Reply::Encoding::Gzip});
  ASSERT_TRUE(client->HttpPost(server.Url("/bomb"), std::string("x"), {}, OnSuccess("bomb"), OnFailed("bomb")));
  // The first request is finished before the second starts, which fixes the places of both in
  // `outcomes`.
  StepUntilOutcomes(1);
  ASSERT_TRUE(client->HttpPost(server.Url("/full"), std::string("x"), {}, OnSuccess("full"), OnFailed("full")));
  StepUntilOutcomes(2);
  // `rfind` with position 0 can match only at the start, so this is a prefix test; the code after
  // it is left open.
  EXPECT_EQ(outcomes[0].rfind("bomb fail ", 0), 0u) << outcomes[0];
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("exceeds the limit of 1000 bytes"), std::string::npos) << errors[0];
  EXPECT_EQ(outcomes[1], "full ok[" + std::string(1000, 'b') + "]");
}

TEST_F(HttpClientTest, EachOperationSendsItsMethodBodyAndContentType) {
  server.Script("/in", Reply{.body = "fine"});
  ASSERT_TRUE(client->HttpPut(server.Url("/in"), std::string("put-bytes"), OnSuccess("put"), OnFailed("put")));
  // Waiting after each request keeps the server's record in the same order as the rows below.
  StepUntilOutcomes(1);
  ASSERT_TRUE(client->HttpPost(server.Url("/in"), std::string("raw"), {}, OnSuccess("post"), OnFailed("post")));
  StepUntilOutcomes(2);
  ASSERT_TRUE(client->SendWebHttpRequest(server.Url("/in"), std::string("{\"a\":1}"), OnSuccess("json"),
                                         OnFailed("json")));
  StepUntilOutcomes(3);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  struct Row {
    const char* method;
    const char* body;
    const char* contentType;
  } rows[] = {{"PUT", "put-bytes", "application/octet-stream"},
              {"POST", "raw", "application/octet-stream"},
              {"POST", "{\"a\":1}", "application/json;charset=utf-8"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].method + std::string(" ") + rows[i].body);
    EXPECT_EQ(requests[i].method, rows[i].method);
    EXPECT_EQ(requests[i].body, rows[i].body);
    EXPECT_EQ(requests[i].Header("Content-Type"), rows[i].contentType);
  }
  EXPECT_EQ(outcomes, (std::vector<std::string>{"put ok[fine]", "post ok[fine]", "json ok[fine]"}));
}

TEST_F(HttpClientTest, PostHeadersGoOutInTheGivenOrderAndMayReplaceTheContentType) {
  server.Script("/h", Reply{.body = "ok"});
  // Zeta before Alpha is not alphabetical, so a sorted container on the way would swap them and
  // fail the check.
  const platform::HeaderList headers = {{"X-Zeta", "1"}, {"X-Alpha", "2"}, {"Content-Type", "text/plain"}};
  ASSERT_TRUE(client->HttpPost(server.Url("/h"), std::string("b"), headers, OnSuccess("p"), OnFailed("p")));
  StepUntilOutcomes(1);
  const RecordedRequest r = server.Requests().at(0);
  std::vector<std::string> names;
  for (const auto& [name, value] : r.headers) {
    // Headers added by the transport itself are passed over, as their place does not matter here.
    if (name == "X-Zeta" || name == "X-Alpha") names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"X-Zeta", "X-Alpha"}));
  EXPECT_EQ(r.Header("Content-Type"), "text/plain");
}

TEST_F(HttpClientTest, BadArgumentsWriteAnErrorAndSendNothing) {
  struct Row {
    const char* name;
    std::function<bool()> call;
    const char* line;
  };
  const std::string url = server.Url("/x");
  // The calls are wrapped in lambdas so that each runs only when its row is reached. In the last
  // row the length 3 keeps the NUL and the "Y"; built from the plain literal, the string would end
  // after "X".
  const std::vector<Row> rows = {
      {"GET without url", [&] { return client->HttpGet("", {}, {}); }, "HttpGet: invalid http get, url error!"},
      {"PUT without data", [&] { return client->HttpPut(url, std::nullopt, {}, {}); },
       "HttpPut: invalid http put, url or bytes data error!"},
      {"PUT without url", [&] { return client->HttpPut("", std::string("b"), {}, {}); },
       "HttpPut: invalid http put, url or bytes data error!"},
      {"POST without data", [&] { return client->HttpPost(url, std::nullopt, {}, {}, {}); },
       "HttpPost: invalid http post, url or bytes data error!"},
      {"JSON POST without url", [&] { return client->SendWebHttpRequest("", std::string("{}"), {}, {}); },
       "HttpPost: invalid http post, url or bytes data error!"},
      {"POST header value with CR LF",
       [&] { return client->HttpPost(url, std::string("b"), {{"X-Evil", "a\r\nInjected: 1"}}, {}, {}); },
       "HttpPost: refused header 'X-Evil'"},
      {"POST header name with NUL",
       [&] { return client->HttpPost(url, std::string("b"), {{std::string("X\0Y", 3), "v"}}, {}, {}); },
       "HttpPost: refused header"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Some rows expect the same line, for example both PUT rows, so a message left from the row
    // before could pass for this one's.
    console.Clear();
    EXPECT_FALSE(row.call());
    EXPECT_TRUE(console.Contains(row.line));
    // CR LF ends a header line, so the rest of that value would go out as a header of its own. The
    // refusal names the header but must not echo the value.
    EXPECT_FALSE(console.Contains("Injected: 1")) << "a refused value is never written";
  }
  // Gives anything started by mistake a few frames to get under way before the two zero counts are
  // read.
  Step(3);
  EXPECT_EQ(platform::WebRequest::InFlightCount(), 0);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSent) {
  // Unlike an empty url, another scheme is not an argument error: the call returns true and the
  // refusal arrives later as an outcome with code 2.
  ASSERT_TRUE(client->HttpGet("file:///etc/passwd", OnSuccess("file"), OnFailed("file")));
  ASSERT_TRUE(client->HttpGet("ftp://127.0.0.1/x", OnSuccess("ftp"), OnFailed("ftp")));
  StepUntilOutcomes(2);
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"file fail 2", "ftp fail 2"}));
}

// On the virtual clock an answered request lands at a fixed frame however long the server
// takes (within the time-outs): a slow reply and five fast ones all come in the same frame,
// in the order they were sent, on every run and under any load.
TEST_F(HttpClientTest, ManyRequestsInFlightLandTogetherInSendingOrder) {
  server.Script("/slow", Reply{.body = "s", .delayBeforeHeaders = std::chrono::milliseconds(600)});
  server.Script("/fast", Reply{.body = "f"});
  // The slow request is sent first: if callbacks ran as replies arrived, the five fast ones would
  // overtake it and the order below would fail.
  ASSERT_TRUE(client->HttpGet(server.Url("/slow"), OnSuccess("slow"), OnFailed("slow")));
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(client->HttpGet(server.Url("/fast"), OnSuccess("fast"), OnFailed("fast")));
  }
  Step();
  EXPECT_TRUE(outcomes.empty()) << "the callbacks run in the frame after the replies land";
  // Plain steps instead of StepUntilOutcomes, because the number of frames is what is tested: none
  // of the six outcomes after one step, all of them after two, despite the 600 ms delay.
  Step();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"slow ok[s]", "fast ok[f]", "fast ok[f]", "fast ok[f]",
                                                "fast ok[f]", "fast ok[f]"}));
}

// The comparison is case-sensitive, so lower-case digits would fail. The third text is written as
// raw bytes, which keeps the encoding of the source file from changing what is hashed.
TEST(HttpClientHash, Sha256IsUpperCaseHexOfTheUtf8Bytes) {
  struct Row {
    const char* text;
    const char* digest;
  } rows[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"\xc3\xa9", "4A99557E4033C3539DE2EB65472017CAD5F9557F7A0625A09F1C3F6E2BA69C4C"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(HttpClient::Hash_SHA256(row.text), row.digest);
  }
}

}  // namespace
}  // namespace fv::test
