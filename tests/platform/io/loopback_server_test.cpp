// The shared loopback server, checked with plain libcurl so that its faults are known to be
// what they claim before other tests rely on them.

#include "tests/support/loopback_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

namespace fv::test {
namespace {

// What is left of one transfer. status stays 0 when no response arrived, and body keeps the bytes
// received before a failure, which the stall check below relies on.
struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
};

// The data is not NUL-terminated, so its length is passed on. libcurl takes any return other than
// the size it offered as a write error and ends the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// headers and post are borrowed: the caller keeps them alive until Fetch returns and then frees
// the list itself.
struct FetchOptions {
  std::string caFile{};
  curl_slist* headers = nullptr;
  long timeoutMs = 20000;
  bool decode = false;
  const char* post = nullptr;
};

Fetched Fetch(const std::string& url, const FetchOptions& options = {}) {
  CURL* curl = curl_easy_init();
  Fetched out;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
  // An empty proxy string turns proxies off, including those named by environment variables, so
  // loopback requests go direct.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
  if (options.headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, options.headers);
  // An empty string makes libcurl offer every encoding it was built with and decode the reply.
  // Without this option the body holds the bytes as sent.
  if (options.decode) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  // Setting the fields also switches the method to POST. libcurl does not copy them and measures
  // them with strlen, so a body containing NUL would be cut short.
  if (options.post != nullptr) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.post);
  out.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
  curl_easy_cleanup(curl);
  return out;
}

// A scripted reply arrives as scripted and the request is recorded with its headers in the
// order the client sent them.
TEST(LoopbackServer, ServesScriptsAndRecordsRequestsInOrder) {
  LoopbackServer server;
  server.Script("/hello", {.status = 201, .headers = {{"X-Reply", "yes"}}, .body = "hello"});
  curl_slist* headers = curl_slist_append(nullptr, "Zeta: 1");
  headers = curl_slist_append(headers, "Alpha: 2");
  headers = curl_slist_append(headers, "Mid: 3");
  const Fetched got = Fetch(server.Url("/hello?x=1"), {.headers = headers, .post = "payload"});
  // libcurl reads the list during the transfer, so it may be freed only after Fetch has returned.
  curl_slist_free_all(headers);

  EXPECT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 201);
  EXPECT_EQ(got.body, "hello");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // path has the query cut off, while target keeps it as sent.
  EXPECT_EQ(requests[0].path, "/hello");
  EXPECT_EQ(requests[0].target, "/hello?x=1");
  EXPECT_EQ(requests[0].body, "payload");
  std::vector<std::string> custom;
  for (const auto& [name, value] : requests[0].headers) {
    // The client adds headers of its own, so the order is compared over these three names only.
    if (name == "Zeta" || name == "Alpha" || name == "Mid") custom.push_back(name + "=" + value);
  }
  EXPECT_EQ(custom, (std::vector<std::string>{"Zeta=1", "Alpha=2", "Mid=3"}));
  // The lookup ignores case: the header went out as Zeta.
  EXPECT_EQ(requests[0].Header("zeta"), "1");
}

// Unscripted paths are 404; sequences play in turn and repeat their last reply.
TEST(LoopbackServer, UnscriptedIs404AndSequencesRepeatTheLast) {
  LoopbackServer server;
  EXPECT_EQ(Fetch(server.Url("/missing")).status, 404);
  server.ScriptSequence("/seq", {{.status = 500}, {.status = 200, .body = "ok"}});
  EXPECT_EQ(Fetch(server.Url("/seq")).status, 500);
  EXPECT_EQ(Fetch(server.Url("/seq")).body, "ok");
  EXPECT_EQ(Fetch(server.Url("/seq")).body, "ok");
  // One request for the missing path and three for the sequence; a 404 is recorded too.
  EXPECT_EQ(server.RequestCount(), 4u);
}

// Each fault shows up at the client as the transport failure it is meant to be.
TEST(LoopbackServer, FaultsReachTheClient) {
  LoopbackServer server;
  const std::string body(100000, 'b');
  using Fault = LoopbackServer::Fault;
  server.Script("/truncated", {.body = body, .fault = Fault::TruncateBody, .faultAfterBytes = 1000});
  server.Script("/reset", {.body = body, .fault = Fault::ResetMidBody, .faultAfterBytes = 1000});
  server.Script("/stall", {.body = body, .fault = Fault::StallMidBody, .faultAfterBytes = 1000});
  server.Script("/gzip", {.body = body, .encoding = LoopbackServer::Encoding::Gzip});

  EXPECT_EQ(Fetch(server.Url("/truncated")).code, CURLE_PARTIAL_FILE);
  const CURLcode reset = Fetch(server.Url("/reset")).code;
  // A reset can surface as a failed receive or as a body shorter than announced, so either code
  // passes.
  EXPECT_TRUE(reset == CURLE_RECV_ERROR || reset == CURLE_PARTIAL_FILE) << curl_easy_strerror(reset);
  // The server holds the connection open, so this limit ends the transfer after 300 ms instead of
  // the default 20 seconds.
  const Fetched stalled = Fetch(server.Url("/stall"), {.timeoutMs = 300});
  EXPECT_EQ(stalled.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(stalled.body.size(), 1000u);
  const Fetched gzip = Fetch(server.Url("/gzip"), {.decode = true});
  EXPECT_EQ(gzip.code, CURLE_OK);
  EXPECT_EQ(gzip.body, body);
  // No encoding is offered here, yet the scripted one is still applied.
  EXPECT_LT(Fetch(server.Url("/gzip")).body.size(), body.size());  // really compressed
}

// HTTPS servers are trusted through their CA file and through nothing else.
TEST(LoopbackServer, HttpsTrustFollowsTheCaFile) {
  LoopbackServer ca(LoopbackServer::Tls::TestCa);
  LoopbackServer self(LoopbackServer::Tls::SelfSigned);
  ca.Script("/x", {.body = "ca"});
  self.Script("/x", {.body = "self"});
  EXPECT_EQ(Fetch(ca.Url("/x"), {.caFile = ca.CaFile().string()}).body, "ca");
  EXPECT_EQ(Fetch(self.Url("/x"), {.caFile = self.CaFile().string()}).body, "self");
  // The test CA did not sign this certificate, so the handshake fails.
  EXPECT_EQ(Fetch(self.Url("/x"), {.caFile = LoopbackServer::TestCaFile().string()}).code,
            CURLE_PEER_FAILED_VERIFICATION);
  // The certificate has to match the name localhost as well, since libcurl checks the host by
  // default.
  EXPECT_EQ(Fetch("https://localhost:" + std::to_string(ca.Port()) + "/x", {.caFile = ca.CaFile().string()}).body,
            "ca");
}

}  // namespace
}  // namespace fv::test
