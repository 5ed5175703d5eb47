/*
 * Runs blocking downloads against loopback servers and compares three views of each outcome: the
 * returned result, the byte count published through an atomic, and the file on disk. Each test
 * scripts replies on the fixture's http or https server first and then calls
 * StreamingDownload::Run, which returns once the transfer has ended. The servers' request records
 * show what was sent, or that nothing was. The proxy test also sends one frame-driven WebRequest,
 * to hold both clients to the same rule.
 */
#include "platform/io/streaming_download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/platform/io/web_test_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv::platform {
namespace {

using test::LoopbackReply;
using test::LoopbackServer;
using Fault = LoopbackReply::Fault;
using R = WebRequestResult;

// GoogleTest builds a new fixture for each test, so scripts, request records and the directory
// start empty and request counts need no reset.
class StreamingDownloadTest : public ::testing::Test {
 protected:
  // The letters run from 'a' to 'w' and repeat every 23 bytes. A lost or doubled 4096-byte piece
  // shifts the pattern by 2 letters (4096 = 178 * 23 + 2), so the comparison sees it, which a body
  // of one repeated letter would not allow.
  std::string Body(std::size_t size) const {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 23);
    return body;
  }
  LoopbackServer m_Http;
  LoopbackServer m_Https{LoopbackServer::Tls::TestCa};
  test::TempDir m_Dir;
};

// The body lands in the file byte for byte and the published count matches it, over http
// and https, gzip-encoded or not.
TEST_F(StreamingDownloadTest, WritesTheBodyToTheFile) {
  const std::string body = Body(300'001);
  m_Http.Script("/plain", {.body = body});
  m_Http.Script("/gzip", {.body = body, .encoding = LoopbackReply::Encoding::Gzip});
  m_Https.Script("/secure", {.body = body});
  // Passed for all three URLs, though only the https one has a certificate to check.
  const WebRequestSecurity trustTestCa{.caFile = m_Https.CaFile().string()};
  for (const std::string& url : {m_Http.Url("/plain"), m_Http.Url("/gzip"), m_Https.Url("/secure")}) {
    SCOPED_TRACE(url);
    std::atomic<std::int64_t> written{0};
    // The same name is used in each round, so a download must replace the file of the previous
    // round; appending would fail the comparison.
    const auto file = m_Dir / "out.tmp";
    const StreamingDownloadResult r =
        StreamingDownload::Run({.url = url, .file = file, .security = trustTestCa, .bytesWritten = &written});
    EXPECT_EQ(r.result, R::Success) << r.error;
    EXPECT_EQ(r.responseCode, 200);
    EXPECT_EQ(r.error, "");
    // For the gzip reply this is the decoded size, not the number of bytes that crossed the
    // network.
    EXPECT_EQ(r.bytesWritten, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(written.load(), r.bytesWritten);
    EXPECT_EQ(test::TempDir::Read(file), body);
  }
  // Downloads ask the server to close: no connection is kept for a later download.
  EXPECT_EQ(m_Http.Requests()[0].Header("Connection"), "close");
}

// Failures carry their kind, status and text; an error status writes no file.
TEST_F(StreamingDownloadTest, FailuresAreReported) {
  m_Http.Script("/missing", {.status = 404, .body = "not here"});
  m_Http.Script("/stall", {.body = Body(50'000), .fault = Fault::StallMidBody, .faultAfterBytes = 8192});
  m_Http.Script("/truncated", {.body = Body(50'000), .fault = Fault::TruncateBody, .faultAfterBytes = 8192});
  m_Https.Script("/down", LoopbackReply::Redirect(m_Http.Url("/missing")));
  struct Row {
    const char* name;
    std::string url;
    WebRequestTimeouts timeouts;
    R result;
    long status;
    std::string error;
    // Also decides whether a file is expected: 0 means that none may exist.
    std::int64_t bytes;
  };
  // Status 0 marks rows that got no response at all. The stall and truncation rows keep 200
  // because the headers came before the fault, and the refused redirect keeps its own 302. The 404
  // row counts 0 bytes although its reply has a body.
  const Row rows[] = {
      {"404", m_Http.Url("/missing"), {}, R::ProtocolError, 404, "HTTP/1.1 404 Not Found", 0},
      {"stall", m_Http.Url("/stall"), {.readStallMs = 300}, R::ConnectionError, 200,
       "Request timeout: no data for 300 ms", 8192},
      {"truncated", m_Http.Url("/truncated"), {}, R::ConnectionError, 200, "Failed to receive data: body truncated", 8192},
      {"https to http", m_Https.Url("/down"), {}, R::ConnectionError, 302, "Redirect refused: from https to http", 0},
      {"file URL", "file:///etc/hostname", {}, R::ConnectionError, 0, "Protocol not allowed: file", 0},
      {"plain http elsewhere", "http://example.com/x", {}, R::ConnectionError, 0, "Insecure connection not allowed", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One file per row, so the existence check below cannot see what another row left.
    const auto file = m_Dir / (std::string(row.name) + ".tmp");
    const StreamingDownloadResult r = StreamingDownload::Run(
        {.url = row.url, .file = file, .timeouts = row.timeouts, .security = {.caFile = m_Https.CaFile().string()}});
    EXPECT_EQ(r.result, row.result) << r.error;
    EXPECT_EQ(r.responseCode, row.status);
    EXPECT_TRUE(r.error.starts_with(row.error)) << r.error;
    EXPECT_EQ(r.bytesWritten, row.bytes);
    // The file appears only once there is body to write, and a failed transfer leaves its partial
    // file of 8192 bytes behind. Success must therefore be read from the result, not from the
    // file's presence.
    EXPECT_EQ(std::filesystem::exists(file), row.bytes > 0);
  }
}

// A body over the cap is aborted: at once when its length is stated, and as soon as the
// running count passes the cap when it is not.
TEST_F(StreamingDownloadTest, CapAbortsOversizedBodies) {
  m_Http.Script("/big", {.body = Body(100'000)});
  m_Http.Script("/big-gzip", {.body = Body(100'000), .encoding = LoopbackReply::Encoding::Gzip});
  const auto stated = StreamingDownload::Run({.url = m_Http.Url("/big"), .file = m_Dir / "a", .maxBodyBytes = 10'000});
  EXPECT_EQ(stated.result, R::DataProcessingError);
  EXPECT_EQ(stated.error, "Response body of 100000 bytes exceeds the limit of 10000 bytes");
  // The stated length of 100000 is already over the cap, so the download ends before its first
  // write.
  EXPECT_EQ(stated.bytesWritten, 0);
  // The decoded size is not known in advance here, so the cap is applied to the decoded bytes as
  // they come, and the error text can name no total.
  const auto running =
      StreamingDownload::Run({.url = m_Http.Url("/big-gzip"), .file = m_Dir / "b", .maxBodyBytes = 10'000});
  EXPECT_EQ(running.result, R::DataProcessingError);
  EXPECT_EQ(running.error, "Response body exceeds the limit of 10000 bytes");
  // The count may stop short of the cap, depending on how the pieces fall, but may not pass it.
  EXPECT_LE(running.bytesWritten, 10'000);
  // The cap is inclusive: 100000 bytes under a cap of 100000 pass.
  const auto exact = StreamingDownload::Run({.url = m_Http.Url("/big"), .file = m_Dir / "c", .maxBodyBytes = 100'000});
  EXPECT_EQ(exact.result, R::Success);
}

// A raised abort flag stops the download before anything is sent.
TEST_F(StreamingDownloadTest, AbortBeforeStartSendsNothing) {
  m_Http.Script("/x", {.body = "x"});
  // The flag is const: Run only reads it, and raising it is left to the caller.
  const std::atomic<bool> abort{true};
  const auto r = StreamingDownload::Run({.url = m_Http.Url("/x"), .file = m_Dir / "x", .abort = &abort});
  EXPECT_EQ(r.result, R::ConnectionError);
  EXPECT_EQ(r.error, "Request aborted");
  EXPECT_EQ(m_Http.RequestCount(), 0u);
}

// A named proxy is bypassed for loopback hosts, and proxy variables of the environment are
// never used (both proxies here refuse connections).
TEST_F(StreamingDownloadTest, ProxiesAreExplicitAndBypassLoopback) {
  m_Http.Script("/x", {.body = "direct"});
  // A download that went through this port would fail to connect, so success below proves a direct
  // connection.
  testing::RefusingPort proxy;
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
  const auto named = StreamingDownload::Run({.url = m_Http.Url("/x"), .file = m_Dir / "a", .proxy = proxyUrl});
  EXPECT_EQ(named.result, R::Success) << named.error;
  ::setenv("http_proxy", proxyUrl.c_str(), 1);
  ::setenv("ALL_PROXY", proxyUrl.c_str(), 1);
  const auto environment = StreamingDownload::Run({.url = m_Http.Url("/x"), .file = m_Dir / "b"});
  auto request = WebRequest::Get(m_Http.Url("/x"));
  const bool done = testing::RunFramesUntilDone(*request->SendWebRequest());
  ::unsetenv("http_proxy");
  ::unsetenv("ALL_PROXY");
  // The variables belong to the whole process and are unset before the first check that can leave
  // the test, so a failure here does not pass them on to later tests.
  EXPECT_EQ(environment.result, R::Success) << environment.error;
  ASSERT_TRUE(done);
  EXPECT_EQ(request->result(), R::Success) << request->error();
}

// Request headers are sent in order, and a refused header stops the download unsent.
TEST_F(StreamingDownloadTest, HeadersAreCheckedAndSentInOrder) {
  m_Http.Script("/x", {.body = "x"});
  // The names are out of alphabetical order, so a sorted header list would fail the check.
  const auto ok = StreamingDownload::Run(
      {.url = m_Http.Url("/x"), .file = m_Dir / "x", .headers = {{"B-Second", "2"}, {"A-First", "1"}}});
  EXPECT_EQ(ok.result, R::Success);
  // Sent as it stands, this value would end its line and add a second header, Y.
  const auto refused =
      StreamingDownload::Run({.url = m_Http.Url("/x"), .file = m_Dir / "y", .headers = {{"X", "1\r\nY: 2"}}});
  EXPECT_EQ(refused.result, R::ConnectionError);
  EXPECT_TRUE(refused.error.starts_with("Request header refused")) << refused.error;
  // Only the first download reached the server. The check must stop the test on failure, because
  // the record is indexed next.
  ASSERT_EQ(m_Http.RequestCount(), 1u);
  std::vector<std::string> names;
  const test::RecordedRequest seen = m_Http.Requests()[0];
  for (const auto& [name, value] : seen.headers) {
    if (name == "B-Second" || name == "A-First") names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"B-Second", "A-First"}));
}

}  // namespace
}  // namespace fv::platform
