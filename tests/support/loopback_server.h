#pragma once
// A real HTTP or HTTPS server on 127.0.0.1 for tests and benchmarks (cpp-httplib), whose
// replies are scripted per path and which records every request it saw.
//
//   fv::test::LoopbackServer server(fv::test::LoopbackServer::Tls::TestCa);
//   server.Script("/index.txt", {.status = 200, .body = "hello"});
//   server.Script("/slow", {.body = "abcdef", .fault = Fault::StallMidBody, .faultAfterBytes = 3});
//   ... request server.Url("/index.txt") with server.CaFile() as the trusted CA ...
//   server.Requests()[0].Header("User-Agent");
//
// Each server listens on its own ephemeral port from construction until destruction. HTTPS
// servers use certificates made at run time (OpenSSL) for the names 127.0.0.1 and
// localhost: `Tls::TestCa` presents a server certificate signed by a test CA (trust it with
// `CaFile()`, which is `TestCaFile()`), `Tls::SelfSigned` a self-signed certificate (trusted
// only by giving that certificate itself, `CaFile()`). The material is made once per process.
//
// A path with no script answers 404 "not found". Delays and stalls end early when the server
// is destroyed, so a test never waits for a scripted delay to run out.
//
// Thread safe: scripts may change and requests may be read from any thread while the
// server serves connections on its own threads.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fv::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A scripted reply. The body is sent as given, or compressed when `encoding` says so (with
// the matching Content-Encoding header); Content-Length always states the full (encoded)
// size, also when a fault cuts the body short.
struct LoopbackReply {
  enum class Encoding { Identity, Gzip, Deflate };
  enum class Fault {
    None,
    // `faultAfterBytes` of the body are sent, then nothing more until the client goes away
    // or the server stops.
    StallMidBody,
    // `faultAfterBytes` of the body are sent, then the connection is closed normally.
    TruncateBody,
    // `faultAfterBytes` of the body are sent, then the connection is reset (TCP RST).
    ResetMidBody,
  };

  int status = 200;
  // Extra response headers (the server adds Content-Type, Content-Length and, when encoded,
  // Content-Encoding).
  HeaderList headers{};
  std::string body{};
  std::string contentType = "application/octet-stream";
  Encoding encoding = Encoding::Identity;
  // Time between reading the request and sending the status line.
  std::chrono::milliseconds delayBeforeHeaders{0};
  Fault fault = Fault::None;
  std::size_t faultAfterBytes = 0;

  // A redirect to `location` (absolute URL or path).
  static LoopbackReply Redirect(std::string location, int status = 302);
};

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent on the request line, query included
  HeaderList headers;  // in the order received, names as the client spelled them
  std::string body;

  // The first value of header `name` (compared without regard to case), or "" when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

class LoopbackServer {
 public:
  enum class Tls { None, TestCa, SelfSigned };
  using Fault = LoopbackReply::Fault;
  using Encoding = LoopbackReply::Encoding;
  // Computes the reply from the request; runs on a server thread.
  using Handler = std::function<LoopbackReply(const RecordedRequest&)>;

  explicit LoopbackServer(Tls tls = Tls::None);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const;
  bool IsHttps() const;
  // "http://127.0.0.1:<port><path>" (or https); `path` begins with "/".
  std::string Url(std::string_view path) const;
  // The certificate a client must trust to accept this server ("" for plain HTTP).
  std::filesystem::path CaFile() const;
  // The test CA that signs `Tls::TestCa` servers (and not `Tls::SelfSigned` ones).
  static std::filesystem::path TestCaFile();

  // Every request for `path` (any method) gets `reply`; replaces an earlier script.
  void Script(const std::string& path, LoopbackReply reply);
  // Requests for `path` get the replies in turn; the last one repeats.
  void ScriptSequence(const std::string& path, std::vector<LoopbackReply> replies);
  // Requests for `path` get what `handler` returns.
  void ScriptHandler(const std::string& path, Handler handler);

  // Requests seen so far, in the order they arrived.
  std::vector<RecordedRequest> Requests() const;
  std::size_t RequestCount() const;
  void ClearRequests();
  // TCP connections accepted so far.
  std::size_t ConnectionCount() const;

  struct State;

 private:
  std::shared_ptr<State> m_State;
};

}  // namespace fv::test
