/*
 * Drives WebRequest end to end against loopback servers, from building a request to its result,
 * error text and response. A request is configured first, then sent once, and it moves to done
 * only when the AsyncOperations frame phase runs; tests therefore either use the fixture's Run or
 * alternate WaitForActivity with frames by hand. The servers' records show what was really sent,
 * including nothing at all for refused requests. Most rules are tables of rows, each with its own
 * request and expected outcome.
 */
#include "platform/io/web_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/console.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "tests/platform/io/web_test_support.h"
#include "tests/support/loopback_server.h"

namespace fv::platform {
namespace {

using test::LoopbackReply;
using test::LoopbackServer;
using testing::RunFramesUntilDone;
using Fault = LoopbackReply::Fault;
using R = WebRequestResult;

// Each test gets its own three servers. The https ones differ in who signed their certificate, so
// a request must be given the matching CA file before it trusts either of them.
class WebRequestTest : public ::testing::Test {
 protected:
  // Console echo is a static switch that outlives the test, so TearDown has to turn it back on.
  void SetUp() override { Console::SetEcho(false); }
  void TearDown() override { Console::SetEcho(true); }

  // Sends `request` and runs frames until it is done.
  static void Run(const std::shared_ptr<WebRequest>& request) {
    // A fatal assertion leaves only this function: after a timeout the calling test goes on, and
    // its own checks then fail on the unfinished request.
    auto operation = request->SendWebRequest();
    ASSERT_TRUE(RunFramesUntilDone(*operation)) << request->url();
  }

  LoopbackServer m_Http;
  LoopbackServer m_Https{LoopbackServer::Tls::TestCa};
  LoopbackServer m_SelfSigned{LoopbackServer::Tls::SelfSigned};
};

// Every fault of the transport ends the request with the right kind, status and error text,
// and a good answer ends it with the body.
TEST_F(WebRequestTest, FaultTable) {
  const std::string body(20000, 'x');
  // Must live until the loop is over, since it keeps the port refusing connections.
  testing::RefusingPort refusing;
  m_Http.Script("/ok", {.body = "hello"});
  m_Http.Script("/missing", {.status = 404, .body = "no such page"});
  m_Http.Script("/broken", {.status = 500});
  m_Http.Script("/reset", {.body = body, .fault = Fault::ResetMidBody, .faultAfterBytes = 5000});
  m_Http.Script("/stall", {.body = body, .fault = Fault::StallMidBody, .faultAfterBytes = 5000});
  m_Http.Script("/truncated", {.body = body, .fault = Fault::TruncateBody, .faultAfterBytes = 5000});
  m_Http.Script("/gzip", {.body = body, .encoding = LoopbackReply::Encoding::Gzip});
  m_Http.Script("/deflate", {.body = body, .encoding = LoopbackReply::Encoding::Deflate});
  m_Http.Script("/big", {.body = body});
  m_Http.Script("/big-gzip", {.body = body, .encoding = LoopbackReply::Encoding::Gzip});
  m_Https.Script("/down", LoopbackReply::Redirect(m_Http.Url("/ok")));
  m_SelfSigned.Script("/ok", {.body = "self"});

  struct Row {
    const char* name;
    std::string url;
    // Called after the request is created and before it is sent, the only time at which settings
    // may change.
    std::function<void(WebRequest&)> setUp;
    R result;
    long status;
    std::string error;  // a prefix of the error text; "" means none
    std::string body;   // checked on success
  };
  auto none = [](WebRequest&) {};
  // Captured by reference in a row below, so it has to outlive the loop that calls the row's
  // function.
  const std::string selfCa = m_SelfSigned.CaFile().string();
  // The status tells how far a request got: 0 when no response arrived or nothing was sent, 200
  // when the headers came before the fault, 302 when the redirect itself was refused. A 500 with
  // an empty body is still a ProtocolError. The gzip variant of the oversized body has no usable
  // length up front, so its error names only the limit, while the plain one names both 20000 and
  // 1000.
  const Row rows[] = {
      {"200", m_Http.Url("/ok"), none, R::Success, 200, "", "hello"},
      {"404", m_Http.Url("/missing"), none, R::ProtocolError, 404, "HTTP/1.1 404 Not Found", ""},
      {"500", m_Http.Url("/broken"), none, R::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error", ""},
      {"connection refused", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/", none, R::ConnectionError, 0,
       "Cannot connect to destination host", ""},
      {"reset mid-body", m_Http.Url("/reset"), none, R::ConnectionError, 200, "Failed to receive data", ""},
      {"stall past the read time-out", m_Http.Url("/stall"),
       [](WebRequest& r) { r.set_timeouts({.readStallMs = 300}); }, R::ConnectionError, 200,
       "Request timeout: no data for 300 ms", ""},
      {"truncated body", m_Http.Url("/truncated"), none, R::ConnectionError, 200,
       "Failed to receive data: body truncated", ""},
      {"gzip body", m_Http.Url("/gzip"), none, R::Success, 200, "", body},
      {"deflate body", m_Http.Url("/deflate"), none, R::Success, 200, "", body},
      {"https to http redirect", m_Https.Url("/down"),
       [&](WebRequest& r) { r.set_security({.caFile = m_Https.CaFile().string()}); }, R::ConnectionError, 302,
       "Redirect refused: from https to http", ""},
      {"self-signed without its certificate", m_SelfSigned.Url("/ok"), none, R::ConnectionError, 0,
       "Unable to complete SSL connection", ""},
      {"self-signed with the test CA only", m_SelfSigned.Url("/ok"),
       [](WebRequest& r) { r.set_security({.caFile = LoopbackServer::TestCaFile().string()}); }, R::ConnectionError, 0,
       "Unable to complete SSL connection", ""},
      {"self-signed with its certificate", m_SelfSigned.Url("/ok"),
       [&](WebRequest& r) { r.set_security({.caFile = selfCa}); }, R::Success, 200, "", "self"},
      {"CR LF in a header", m_Http.Url("/ok"),
       [](WebRequest& r) { EXPECT_FALSE(r.SetRequestHeader("X-Note", "a\r\nInjected: 1")); }, R::ConnectionError, 0,
       "Request header refused: CR, LF or NUL", ""},
      {"oversized body", m_Http.Url("/big"), [](WebRequest& r) { r.set_maxDownloadBytes(1000); },
       R::DataProcessingError, 200, "Response body of 20000 bytes exceeds the limit of 1000 bytes", ""},
      {"oversized body of unknown length", m_Http.Url("/big-gzip"), [](WebRequest& r) { r.set_maxDownloadBytes(1000); },
       R::DataProcessingError, 200, "Response body exceeds the limit of 1000 bytes", ""},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Http.ClearRequests();
    auto request = WebRequest::Get(row.url);
    // Must come before Run. For the header row this call already returns false, and the request
    // remembers the refusal and reports it when sent.
    row.setUp(*request);
    Run(request);
    EXPECT_EQ(request->result(), row.result) << WebRequestResultName(request->result()) << " " << request->error();
    EXPECT_EQ(request->responseCode(), row.status);
    if (row.error.empty()) {
      EXPECT_EQ(request->error(), "");
    } else {
      // Only the start is compared, so a row need not spell out detail that follows it.
      EXPECT_TRUE(request->error().starts_with(row.error)) << request->error();
    }
    if (row.result == R::Success) {
      EXPECT_EQ(request->downloadHandler()->text(), row.body);
    }
    // The two flags cover one kind of failure each. A DataProcessingError, as in the oversized
    // rows, sets neither, so code that looks only at the flags would take it for a success.
    EXPECT_EQ(request->isHttpError(), row.result == R::ProtocolError);
    EXPECT_EQ(request->isNetworkError(), row.result == R::ConnectionError);
  }
}

// Nothing reaches any server when a request breaks the rules: bad headers, a refused redirect
// target, a refused scheme or plain http to a host that is not loopback.
TEST_F(WebRequestTest, RefusedRequestsSendNothing) {
  // The path /ok is not scripted in this test. A request that slipped through would still be
  // recorded, as a 404, and break the count.
  m_Https.Script("/down", LoopbackReply::Redirect(m_Http.Url("/ok")));
  m_Http.Script("/away", LoopbackReply::Redirect("http://example.com/x"));
  struct Row {
    const char* name;
    std::string url;
    std::function<void(WebRequest&)> setUp;
    std::string error;
  };
  // Setters do not throw on bad input; the refusal surfaces as the result of sending. The value
  // with NUL needs its explicit length of 3, because a plain C string would end at the NUL, and
  // the escape \000 takes just three octal digits, leaving the 2 as a character of its own.
  const Row rows[] = {
      {"LF in a value", m_Http.Url("/ok"), [](WebRequest& r) { r.SetRequestHeader("X-A", "1\n2"); },
       "Request header refused: CR, LF or NUL"},
      {"NUL in a value", m_Http.Url("/ok"), [](WebRequest& r) { r.SetRequestHeader("X-A", std::string("1\0002", 3)); },
       "Request header refused: CR, LF or NUL"},
      {"CR in a name", m_Http.Url("/ok"), [](WebRequest& r) { r.SetRequestHeader("X-A\r", "1"); },
       "Request header refused: CR, LF or NUL"},
      {"colon in a name", m_Http.Url("/ok"), [](WebRequest& r) { r.SetRequestHeader("X-A: b", "1"); },
       "Request header refused: invalid name"},
      {"CR LF in the method", m_Http.Url("/ok"), [](WebRequest& r) { r.set_method("GET / HTTP/1.1\r\nX: y"); },
       "Invalid request method"},
      {"plain http to another host", "http://example.com/", [](WebRequest&) {}, "Insecure connection not allowed"},
      {"ftp", "ftp://127.0.0.1/x", [](WebRequest&) {}, "Protocol not allowed: ftp"},
      {"file without leave", "file:///etc/hostname", [](WebRequest&) {}, "Protocol not allowed: file"},
      {"empty URL", "", [](WebRequest&) {}, "Invalid URL: empty"},
      {"relative URL", "data/index.txt", [](WebRequest&) {}, "Invalid URL"},
      {"redirect to plain http elsewhere", m_Http.Url("/away"), [](WebRequest&) {},
       "Redirect refused: Insecure connection not allowed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The server is shared by the rows, so its record is emptied before each one to make the count
    // belong to this row.
    m_Http.ClearRequests();
    auto request = WebRequest::Get(row.url);
    row.setUp(*request);
    Run(request);
    EXPECT_EQ(request->result(), R::ConnectionError);
    EXPECT_TRUE(request->error().starts_with(row.error)) << request->error();
    // The redirect can be judged only after the first hop has answered, so that row leaves one
    // request. The hop to the refused target is not made.
    const bool redirectRow = row.url == m_Http.Url("/away");
    EXPECT_EQ(m_Http.RequestCount(), redirectRow ? 1u : 0u);
  }
}

// The secret value of a refused header never reaches the log.
TEST_F(WebRequestTest, RefusedHeaderIsLoggedWithoutItsValue) {
  // Has to exist before the header is set, because the refusal is logged by that call and not when
  // the request is sent.
  ConsoleCapture capture;
  auto request = WebRequest::Get(m_Http.Url("/ok"));
  // The trailing CR LF is what gets the value refused. The log names the header and leaves out its
  // value.
  EXPECT_FALSE(request->SetRequestHeader("Authorization", "Bearer s3cret\r\n"));
  EXPECT_TRUE(capture.Contains("Authorization"));
  EXPECT_FALSE(capture.Contains("s3cret"));
}

// Headers go out in the order first set, a repeated name replaces the value in place, and
// an empty value is sent as empty (not dropped).
TEST_F(WebRequestTest, HeadersAreAppliedInOrder) {
  m_Http.Script("/ok", {.body = "hello"});
  auto request = WebRequest::Get(m_Http.Url("/ok"));
  EXPECT_TRUE(request->SetRequestHeader("Zeta", "1"));
  EXPECT_TRUE(request->SetRequestHeader("Alpha", "2"));
  EXPECT_TRUE(request->SetRequestHeader("Empty", ""));
  // Names match without regard to case. The new value takes the place of the first one and the
  // first spelling stays, so the server sees Zeta=3 ahead of Alpha.
  EXPECT_TRUE(request->SetRequestHeader("zeta", "3"));
  EXPECT_EQ(request->GetRequestHeader("ZETA"), "3");
  Run(request);
  ASSERT_EQ(m_Http.RequestCount(), 1u);
  const test::RecordedRequest seen = m_Http.Requests()[0];
  std::vector<std::string> order;
  for (const auto& [name, value] : seen.headers) {
    if (name == "Zeta" || name == "Alpha" || name == "Empty") order.push_back(name + "=" + value);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Zeta=3", "Alpha=2", "Empty="}));
  // The request offers the encodings by itself; no caller set this header.
  EXPECT_NE(seen.Header("Accept-Encoding").find("gzip"), std::string::npos);
  EXPECT_NE(seen.Header("Accept-Encoding").find("deflate"), std::string::npos);
}

// Each method sends its body with its content type: raw PUT and POST, JSON with an explicit
// header, a form, and an empty form.
TEST_F(WebRequestTest, MethodsSendTheirBodies) {
  m_Http.Script("/echo", {.status = 201, .body = "done"});
  WebForm form;
  // The space is sent as '+'. In the next field '&' becomes %26 and '=' becomes %3D, which gives
  // x%26y=1%3D2; left as they are, they would split the field.
  form.AddField("name", "Ann Lee");
  form.AddField("x&y", "1=2");
  struct Row {
    const char* name;
    std::shared_ptr<WebRequest> request;
    std::string method, body, contentType;
  };
  auto json = WebRequest::Post(m_Http.Url("/echo"), "{\"a\":1}", "text/plain");
  // An explicit header wins over the content type passed to Post, so text/plain is not sent.
  json->SetRequestHeader("Content-Type", "application/json;charset=utf-8");
  // The requests are built here and sent one by one in the loop, each a single time. The PUT body
  // has a NUL as its third byte, so its length of 4 is given and must survive to the server.
  const Row rows[] = {
      {"PUT", WebRequest::Put(m_Http.Url("/echo"), std::string("\x01\x02\x00\x03", 4)), "PUT",
       std::string("\x01\x02\x00\x03", 4), "application/octet-stream"},
      {"POST raw", WebRequest::Post(m_Http.Url("/echo"), "a=1", "text/xml"), "POST", "a=1", "text/xml"},
      {"POST with a Content-Type header", json, "POST", "{\"a\":1}", "application/json;charset=utf-8"},
      {"form", WebRequest::Post(m_Http.Url("/echo"), form), "POST", "name=Ann+Lee&x%26y=1%3D2",
       "application/x-www-form-urlencoded"},
      {"empty form", WebRequest::Post(m_Http.Url("/echo"), WebForm{}), "POST", "", "application/x-www-form-urlencoded"},
      {"DELETE", WebRequest::Delete(m_Http.Url("/echo")), "DELETE", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Http.ClearRequests();
    Run(row.request);
    EXPECT_EQ(row.request->result(), R::Success) << row.request->error();
    EXPECT_EQ(row.request->responseCode(), 201);
    ASSERT_EQ(m_Http.RequestCount(), 1u);
    const test::RecordedRequest seen = m_Http.Requests()[0];
    EXPECT_EQ(seen.method, row.method);
    EXPECT_EQ(seen.body, row.body);
    EXPECT_EQ(seen.Header("Content-Type"), row.contentType);
    // DELETE has no body and its length header is left unchecked. The empty form must still state
    // a length of 0.
    if (row.method != "DELETE") {
      EXPECT_EQ(seen.Header("Content-Length"), std::to_string(row.body.size()));
    }
    // With an Expect header the client would hold back the body while it waits for an interim
    // answer from the server.
    EXPECT_FALSE(seen.HasHeader("Expect"));
    // Counts body bytes only: 4 for the PUT row and 0 for the empty form.
    EXPECT_EQ(row.request->uploadedBytes(), row.body.size());
  }
}

// Multipart sections arrive as parts a server can split again, fields and files alike.
TEST_F(WebRequestTest, MultipartSectionsArriveAsParts) {
  m_Http.Script("/upload", {.body = "ok"});
  // The second section is chosen to be awkward: its data holds CR LF and a NUL, which must pass
  // unchanged, and its file name holds a quote.
  auto request = WebRequest::Post(m_Http.Url("/upload"),
                                  std::vector<MultipartFormSection>{
                                      {.name = "user", .data = "ann"},
                                      {.name = "avatar", .data = std::string("\x89PNG\r\n\0", 7), .fileName = "a\"b.png",
                                       .contentType = "image/png"},
                                  });
  Run(request);
  ASSERT_EQ(request->result(), R::Success) << request->error();
  const test::RecordedRequest seen = m_Http.Requests()[0];
  const std::string type = seen.Header("Content-Type");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  // The boundary is picked by the request, so the expected body is built from the one announced in
  // the header.
  const std::string boundary = type.substr(type.find('=') + 1);
  // A section without a content type gets no Content-Type line. The quote in the file name is sent
  // as %22, since a bare one would end the quoted name early. Each part ends with CR LF, and the
  // last boundary carries two more dashes to close the body.
  EXPECT_EQ(seen.body, "--" + boundary + "\r\n" +
                           "Content-Disposition: form-data; name=\"user\"\r\n\r\nann\r\n" +
                           "--" + boundary + "\r\n" +
                           "Content-Disposition: form-data; name=\"avatar\"; filename=\"a%22b.png\"\r\n" +
                           "Content-Type: image/png\r\n\r\n" + std::string("\x89PNG\r\n\0", 7) + "\r\n" +
                           "--" + boundary + "--\r\n");
}

// Redirects are followed to the final answer (303 turns a POST into a GET, 307 keeps it),
// up to the limit; with a limit of 0 the redirect itself is the answer.
TEST_F(WebRequestTest, RedirectsFollowTheRules) {
  m_Http.Script("/ok", {.body = "final"});
  // A relative target is resolved against the URL that answered. Without a status argument the
  // reply is a 302, as the check with a limit of 0 shows.
  m_Http.Script("/moved", LoopbackReply::Redirect("/ok"));
  m_Http.Script("/see-other", LoopbackReply::Redirect("/ok", 303));
  m_Http.Script("/temporary", LoopbackReply::Redirect("/ok", 307));
  m_Http.Script("/loop", LoopbackReply::Redirect("/loop"));
  m_Https.Script("/ok", {.body = "secure"});
  m_Https.Script("/hop", LoopbackReply::Redirect(m_Https.Url("/ok")));

  auto get = WebRequest::Get(m_Http.Url("/moved"));
  Run(get);
  EXPECT_EQ(get->result(), R::Success);
  EXPECT_EQ(get->downloadHandler()->text(), "final");

  auto seeOther = WebRequest::Post(m_Http.Url("/see-other"), "data", "text/plain");
  Run(seeOther);
  auto temporary = WebRequest::Post(m_Http.Url("/temporary"), "data", "text/plain");
  Run(temporary);
  const auto seen = m_Http.Requests();
  // Three requests of two hops each. Index 3 is the second hop after the 303 and index 5 the one
  // after the 307, so the order of the runs above matters.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[3].method, "GET");
  EXPECT_EQ(seen[3].body, "");
  EXPECT_EQ(seen[5].method, "POST");
  EXPECT_EQ(seen[5].body, "data");

  auto loop = WebRequest::Get(m_Http.Url("/loop"));
  loop->set_redirectLimit(3);
  Run(loop);
  EXPECT_EQ(loop->result(), R::ConnectionError);
  // The page redirects to itself, so only the limit of 3 ends the chain, and it ends as a
  // connection error instead of handing back the last redirect.
  EXPECT_EQ(loop->error(), "Redirect limit exceeded");

  auto noFollow = WebRequest::Get(m_Http.Url("/moved"));
  noFollow->set_redirectLimit(0);
  Run(noFollow);
  // An unfollowed 302 counts as success, so a caller that sets the limit to 0 has to look at the
  // status and the Location header.
  EXPECT_EQ(noFollow->result(), R::Success);
  EXPECT_EQ(noFollow->responseCode(), 302);
  EXPECT_EQ(noFollow->GetResponseHeader("location"), "/ok");

  auto secure = WebRequest::Get(m_Https.Url("/hop"));
  // The settings hold for the whole chain: the second hop is https too and needs the same CA file.
  secure->set_security({.caFile = m_Https.CaFile().string()});
  Run(secure);
  EXPECT_EQ(secure->result(), R::Success) << secure->error();
  EXPECT_EQ(secure->downloadHandler()->text(), "secure");
}

// Each time limit ends the request with its own text: no response, no data, not complete.
TEST_F(WebRequestTest, TimeLimits) {
  using namespace std::chrono_literals;
  // The delay is far beyond the limit of 200 ms, so the response limit is what ends the request.
  m_Http.Script("/late", {.body = "late", .delayBeforeHeaders = 30s});
  m_Http.Script("/stall", {.body = std::string(1000, 's'), .fault = Fault::StallMidBody, .faultAfterBytes = 10});
  struct Row {
    const char* name;
    std::string path;
    WebRequestTimeouts timeouts;
    std::string error;
  };
  // The two stall rows share a path and differ only in their limits. In the last one the headers
  // arrive well within 5000 ms, so the response limit is met and the gap after the 10th byte is
  // what counts. The error text repeats the limit that was hit, so the texts can be compared
  // whole.
  const Row rows[] = {
      {"response", "/late", {.responseMs = 200}, "Request timeout: no response within 200 ms"},
      {"whole request", "/stall", {.totalMs = 300}, "Request timeout: not complete within 300 ms"},
      {"read stall", "/stall", {.responseMs = 5000, .readStallMs = 200}, "Request timeout: no data for 200 ms"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto request = WebRequest::Get(m_Http.Url(row.path));
    request->set_timeouts(row.timeouts);
    Run(request);
    EXPECT_EQ(request->result(), R::ConnectionError);
    EXPECT_EQ(request->error(), row.error);
  }
  auto seconds = WebRequest::Get(m_Http.Url("/ok"));
  // This setter takes seconds and sets the limit for the whole request in milliseconds: 15 becomes
  // 15000. The request is not sent.
  seconds->set_timeout(15);
  EXPECT_EQ(seconds->timeouts().totalMs, 15000);
}

// A request completes only inside the frame's async-operations phase, raising its completed
// event once; a handler added afterwards runs at once.
TEST_F(WebRequestTest, CompletesInsideTheFrame) {
  m_Http.Script("/ok", {.headers = {{"X-Reply", "yes"}}, .body = "hello"});
  auto request = WebRequest::Get(m_Http.Url("/ok"));
  auto operation = request->SendWebRequest();
  int completions = 0;
  // The handler runs inside the frame phase, at a point where the operation is already done and
  // the body can be read.
  operation->AddCompleted([&](AsyncOperation& op) {
    ++completions;
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(&op, operation.get());
    EXPECT_EQ(request->downloadHandler()->text(), "hello");
  });
  EXPECT_FALSE(operation->isDone());
  // Network activity alone never completes a request.
  for (int i = 0; i < 20; ++i) WebRequest::WaitForActivity(std::chrono::milliseconds(5));
  // The reply may well have come in during the waits, but no frame phase has run yet, so the
  // operation must still look unfinished to its caller.
  EXPECT_FALSE(operation->isDone());
  ASSERT_TRUE(RunFramesUntilDone(*operation));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(operation->progress(), 1.0f);
  EXPECT_EQ(request->GetResponseHeader("x-reply"), "yes");
  EXPECT_EQ(request->downloadedBytes(), 5u);
  int late = 0;
  // The handler runs within this call, with no frame in between, so code that adds handlers must
  // be ready for it to run before AddCompleted returns.
  operation->AddCompleted([&](AsyncOperation&) { ++late; });
  EXPECT_EQ(late, 1);
  // The count is static, not tied to one request, so 0 means that no request is left running.
  EXPECT_EQ(WebRequest::InFlightCount(), 0);
  // A request is good for one send. After it, both another send and a change of URL throw.
  EXPECT_THROW(request->SendWebRequest(), std::logic_error);
  EXPECT_THROW(request->set_url("http://127.0.0.1/"), std::logic_error);
}

// Abort and Dispose end a request in flight with "Request aborted" at the next frame;
// Dispose also lets go of the handlers.
TEST_F(WebRequestTest, AbortAndDisposeEndTheRequest) {
  m_Http.Script("/stall", {.body = std::string(1000, 's'), .fault = Fault::StallMidBody, .faultAfterBytes = 10});
  for (const bool dispose : {false, true}) {
    SCOPED_TRACE(dispose ? "Dispose" : "Abort");
    auto request = WebRequest::Get(m_Http.Url("/stall"));
    auto operation = request->SendWebRequest();
    // Waits until the 10 bytes before the stall have been counted, so the request is known to be
    // mid-body when it is ended. The loop gives up after 3000 rounds of at most 10 ms waiting
    // each, about 30 seconds.
    for (int i = 0; i < 3000 && request->downloadedBytes() < 10; ++i) {
      WebRequest::WaitForActivity(std::chrono::milliseconds(10));
      FrameHooks::Run(FramePhase::AsyncOperations);
    }
    ASSERT_EQ(request->downloadedBytes(), 10u);
    if (dispose) {
      request->Dispose();
    } else {
      request->Abort();
    }
    // Neither call finishes the operation on the spot; completion waits for the next run of the
    // phase, as it does for any other ending.
    EXPECT_FALSE(operation->isDone());
    FrameHooks::Run(FramePhase::AsyncOperations);
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(request->result(), R::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    // After Abort the handler can still be reached, while after Dispose it is null, so code that
    // runs after Dispose must check for that.
    EXPECT_EQ(request->downloadHandler() == nullptr, dispose);
  }
}

// A request nobody holds still runs to its end and is then released.
TEST_F(WebRequestTest, UnheldRequestRunsToItsEnd) {
  m_Http.Script("/ok", {.body = "hello"});
  std::weak_ptr<WebRequest> weak;
  std::string text;
  {
    // Both shared pointers end with this block, so from here on only the request system can keep
    // the request alive.
    auto request = WebRequest::Get(m_Http.Url("/ok"));
    weak = request;
    auto operation = request->SendWebRequest();
    // The handler captures a raw pointer. A shared one would make the operation own itself for as
    // long as it stores the handler, and the expiry check below could fail.
    operation->AddCompleted([&, op = operation.get()](AsyncOperation&) {
      text = op->webRequest()->downloadHandler()->text();
    });
  }
  // No handle to the operation is left to ask, so the loop watches the number of requests in
  // flight.
  for (int i = 0; i < 3000 && WebRequest::InFlightCount() > 0; ++i) {
    WebRequest::WaitForActivity(std::chrono::milliseconds(10));
    FrameHooks::Run(FramePhase::AsyncOperations);
  }
  EXPECT_EQ(text, "hello");
  // Completion must also drop the system's own reference, or finished requests would pile up.
  EXPECT_TRUE(weak.expired());
}

// The URL is taken by value because the coroutine can outlive the caller's temporary string. The
// two pointers are not owned: their targets must live until the routine has finished. An error
// text lands in the same output as the body.
Routine FetchText(std::string url, std::string* out, bool* done) {
  auto request = WebRequest::Get(std::move(url));
  // The request is a local of the coroutine, so it stays alive while the routine is suspended here
  // and can be read after it resumes.
  co_await request->SendWebRequest();
  *out = request->result() == WebRequestResult::Success ? request->downloadHandler()->text() : request->error();
  *done = true;
}

// A routine on the runtime waits for a request with `co_await` and goes on after it is done.
TEST_F(WebRequestTest, RoutinesWaitForRequests) {
  m_Http.Script("/ok", {.body = "hello"});
  Runtime runtime;
  std::string text;
  bool done = false;
  Routines::Start(FetchText(m_Http.Url("/ok"), &text, &done));
  // Stepping the runtime both completes the request and resumes the routine. The flag is watched,
  // not the operation, because it is set only after the text has been stored.
  for (int i = 0; i < 3000 && !done; ++i) {
    WebRequest::WaitForActivity(std::chrono::milliseconds(10));
    runtime.Step();
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(text, "hello");
}

// A download handler that refuses the body turns a good answer into a data-processing error.
TEST_F(WebRequestTest, RefusingHandlerGivesDataProcessingError) {
  // An empty string from either method means acceptance, and other text is the refusal. This
  // handler takes every piece and objects only at the end, when the transfer itself has already
  // succeeded.
  struct Refusing : DownloadHandler {
    std::string OnReceive(std::string_view) override { return {}; }
    std::string OnComplete() override { return "not a bundle"; }
  };
  m_Http.Script("/ok", {.body = "hello"});
  auto request = WebRequest::Get(m_Http.Url("/ok"));
  // The request takes ownership of the handler, which must be in place before sending.
  request->set_downloadHandler(std::make_unique<Refusing>());
  Run(request);
  EXPECT_EQ(request->result(), R::DataProcessingError);
  EXPECT_EQ(request->error(), "not a bundle");
  // The status of the good answer is kept, so a 200 alone does not prove that the body was
  // accepted.
  EXPECT_EQ(request->responseCode(), 200);
}

}  // namespace
}  // namespace fv::platform
