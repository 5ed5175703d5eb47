/*
 * Runs a scripted HTTP or HTTPS server inside the test process. The constructor makes the TLS
 * context if one is needed, binds a port and starts a listener thread; cpp-httplib then hands each
 * accepted socket to a pool thread, which runs process_and_close_socket. There a ConnectionStream
 * carries the bytes and keeps the raw request head, and Serve records the request, takes the
 * scripted reply and sends it, with its delay or fault. Scripts and recorded requests live in
 * State under one mutex. The destructor sets the stop flag first, because the server's own waits
 * watch it.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "temp_dir.h"

namespace fv::test {

namespace {

constexpr int kIoTimeoutMs = 5000;       // a silent peer is dropped after this
constexpr int kStopCheckMs = 50;         // how often waits look at the stop flag
// Limits how much of a request that never finishes its head is kept for recording.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr int kMaxRequestsPerConnection = 100;

// The size test must come first, since std::equal reads as many characters from `b` as `a` has.
// The casts matter because tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// ---- Certificates made at run time ------------------------------------------------------

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Throws, so a failed setup step surfaces as an exception in the test that needed the server
// instead of as a puzzling handshake error later.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("LoopbackServer: OpenSSL failed: ") + what);
}

KeyPtr MakeKey() {
  // EVP_PKEY_Q_keygen needs OpenSSL 3. The result goes straight into the owning pointer, and a
  // null one is caught by the check below.
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

// `value` is the extension in OpenSSL's configuration syntax and also the text of the error.
// X509_add_ext stores a copy, so the local extension is freed here; -1 appends it after the
// others.
void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
  Check(ext != nullptr, value);
  Check(X509_add_ext(cert, ext, -1) == 1, value);
  X509_EXTENSION_free(ext);
}

enum class CertKind { Ca, Server, SelfSignedServer };

// A certificate for `key`, signed by `issuerKey` (issuer null: self-signed).
CertPtr MakeCert(EVP_PKEY* key, const char* commonName, CertKind kind, X509* issuer,
                 EVP_PKEY* issuerKey) {
  CertPtr cert(X509_new());
  Check(cert != nullptr, "X509_new");
  X509* x = cert.get();
  Check(X509_set_version(x, X509_VERSION_3) == 1, "version");
  unsigned char serial[16];
  Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  // Clears the top bit, which would make the number negative in ASN.1: 0xC3 becomes 0x43.
  serial[0] &= 0x7f;  // positive
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  Check(bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x)) != nullptr, "serial");
  BN_free(bn);
  // Both times are offsets in seconds from now. Starting an hour back tolerates a clock that runs
  // slightly behind; the end is 30 days ahead.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
  Check(X509_set_pubkey(x, key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("FernVale tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // Without an issuer the certificate signs itself, so its own subject serves as the issuer name.
  // That is why the subject is filled in before this point.
  X509* signer = issuer != nullptr ? issuer : x;
  Check(X509_set_issuer_name(x, X509_get_subject_name(signer)) == 1, "issuer");

  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, signer, x, nullptr, nullptr, 0);
  // Must come before the authority key identifier below, which is copied from the signer's subject
  // key identifier. For a self-signed certificate the signer is this same object.
  AddExtension(x, &ctx, NID_subject_key_identifier, "hash");
  if (kind == CertKind::Ca) {
    AddExtension(x, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(x, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // The self-signed certificate is marked as a CA so that it can act as its own trust anchor;
    // the certificate signed by the test CA is an ordinary leaf.
    AddExtension(x, &ctx, NID_basic_constraints,
                 kind == CertKind::SelfSignedServer ? "critical,CA:TRUE" : "critical,CA:FALSE");
    AddExtension(x, &ctx, NID_ext_key_usage, "serverAuth");
    // Clients that connect to an address match it against the IP entry here, not against the
    // common name, so both ways of naming the host are listed.
    AddExtension(x, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  AddExtension(x, &ctx, NID_authority_key_identifier, "keyid:always");
  // Signing comes last because the signature covers all the fields and extensions set above; a
  // later change would invalidate it.
  Check(X509_sign(x, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

void WritePem(const std::filesystem::path& file, X509* cert) {
  FILE* f = std::fopen(file.c_str(), "wb");
  Check(f != nullptr, "open certificate file");
  // The result is kept until the file is closed, so a failed write does not leave the handle open
  // when Check throws.
  const bool ok = PEM_write_X509(f, cert) == 1;
  std::fclose(f);
  Check(ok, "write certificate");
}

// The process's test PKI: a CA, a server certificate it signs, and a self-signed one.
struct TestPki {
  TempDir dir;
  KeyPtr caKey, serverKey, selfKey;
  CertPtr caCert, serverCert, selfCert;
  std::filesystem::path caFile, selfFile;

  // The CA comes first, since its certificate and key sign the server certificate. Only the two
  // certificates a client may have to trust are written to files; the private keys stay in memory.
  TestPki() {
    caKey = MakeKey();
    caCert = MakeCert(caKey.get(), "FernVale Test CA", CertKind::Ca, nullptr, nullptr);
    serverKey = MakeKey();
    serverCert = MakeCert(serverKey.get(), "127.0.0.1", CertKind::Server, caCert.get(), caKey.get());
    selfKey = MakeKey();
    selfCert = MakeCert(selfKey.get(), "127.0.0.1", CertKind::SelfSignedServer, nullptr, nullptr);
    caFile = dir / "test-ca.pem";
    selfFile = dir / "self-signed.pem";
    WritePem(caFile, caCert.get());
    WritePem(selfFile, selfCert.get());
  }

  static const TestPki& Get() {
    // Initialising a local static is thread safe, so servers created at the same time share one
    // set. If the constructor throws, the next call tries again.
    static const TestPki pki;
    return pki;
  }
};

// The caller owns the returned context. OpenSSL takes its own references to the certificate and
// key, so the TestPki pointers keep their ownership.
SSL_CTX* MakeServerContext(X509* cert, EVP_PKEY* key) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  Check(ctx != nullptr, "SSL_CTX_new");
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  Check(SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1,
        "server certificate");
  return ctx;
}

// ---- Reply bodies ---------------------------------------------------------------------

std::string Compress(const std::string& body, LoopbackReply::Encoding encoding) {
  z_stream z{};
  // windowBits 31: gzip wrapper; 15: zlib wrapper, which is what "deflate" means on the wire.
  const int bits = encoding == LoopbackReply::Encoding::Gzip ? 31 : 15;
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("LoopbackServer: deflateInit2 failed");
  }
  // deflateBound gives the largest size the output can reach, so a single deflate call with
  // Z_FINISH can complete the stream. The string is then cut to the bytes produced.
  std::string out(deflateBound(&z, body.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Releases the zlib state before the result is examined, so the throw below does not leak it.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("LoopbackServer: deflate failed");
  return out;
}

// A reply with its body as it goes on the wire, made once per script.
struct PreparedReply {
  LoopbackReply reply;
  std::string wire;
};

// The wire bytes must be made before `reply` is moved from, because the move takes the body away.
// The result is const and shared, so several connections can send it at once without a lock.
std::shared_ptr<const PreparedReply> Prepare(LoopbackReply reply) {
  auto prepared = std::make_shared<PreparedReply>();
  prepared->wire = reply.encoding == LoopbackReply::Encoding::Identity
                       ? reply.body
                       : Compress(reply.body, reply.encoding);
  prepared->reply = std::move(reply);
  return prepared;
}

// Splits the raw head into name and value pairs, keeping order, spelling and repeated headers. For
// "GET / HTTP/1.1", "Host: a " and an empty line, it starts after the first line break at offset
// 16, stores Host with the value "a", and stops at the empty line. Lines without a colon are
// skipped.
HeaderList ParseHead(const std::string& head) {
  HeaderList headers;
  std::size_t pos = head.find("\r\n");  // skip the request line
  while (pos != std::string::npos) {
    pos += 2;
    const std::size_t end = head.find("\r\n", pos);
    if (end == std::string::npos || end == pos) break;
    const std::string line = head.substr(pos, end - pos);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::size_t v = colon + 1;
      while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
      std::size_t e = line.size();
      while (e > v && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
      headers.emplace_back(line.substr(0, colon), line.substr(v, e - v));
    }
    pos = end;
  }
  return headers;
}

// ---- Connections ----------------------------------------------------------------------

struct Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  std::string head;  // raw bytes of the current request's line and headers
  bool headDone = false;
  bool reset = false;  // close with RST instead of FIN
};

// The connection whose request the calling server thread is handling.
thread_local Connection* t_Connection = nullptr;

}  // namespace

struct LoopbackServer::State {
  struct PathScript {
    // A script has either a handler or a sequence; when the handler is set, the sequence and
    // `next` are not used.
    std::vector<std::shared_ptr<const PreparedReply>> sequence;
    std::size_t next = 0;
    Handler handler;
  };

  Tls tls = Tls::None;
  SSL_CTX* sslContext = nullptr;
  int port = 0;
  // Atomic because the polling loops read it without the mutex.
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> connections{0};

  mutable std::mutex mutex;
  std::condition_variable wake;  // signalled when stopping
  std::map<std::string, PathScript> scripts;  // guarded by mutex
  std::vector<RecordedRequest> requests;      // guarded by mutex

  // Waits `duration` or until the server stops; false when it stopped.
  bool WaitFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    // wait_for returns the value of the condition, so a stop gives false and a full delay gives
    // true. Testing the condition also guards against spurious wake-ups.
    return !wake.wait_for(lock, duration, [&] { return stopping.load(); });
  }

  // Waits until `fd` can be read (or the peer went away); false on time-out or stop.
  bool WaitReadable(int fd, int timeoutMs) const {
    // Polls in short slices so that a stop is noticed within about 50 ms; a limit of 5000 ms makes
    // at most 100 slices. An interrupted poll counts as a full slice.
    for (int waited = 0; waited < timeoutMs && !stopping; waited += kStopCheckMs) {
      pollfd p{fd, POLLIN, 0};
      const int rc = ::poll(&p, 1, kStopCheckMs);
      if (rc > 0) return true;
      if (rc < 0 && errno != EINTR) return false;
    }
    return false;
  }

  // Holds a stalled reply until the client hangs up or the server stops.
  void StallUntilGone(int fd) const {
    while (!stopping) {
      // POLLRDHUP reports that the peer has closed its sending side, without reading any bytes. A
      // client that only half-closes therefore also ends the stall.
      pollfd p{fd, POLLRDHUP, 0};
      if (::poll(&p, 1, kStopCheckMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
    }
  }

  std::shared_ptr<const PreparedReply> Take(const RecordedRequest& request) {
    Handler handler;
    {
      std::lock_guard lock(mutex);
      // Recorded before the script is looked up, so requests answered with 404 appear in the list
      // too.
      requests.push_back(request);
      auto it = scripts.find(request.path);
      if (it == scripts.end()) {
        static const auto notFound = Prepare({.status = 404, .body = "not found", .contentType = "text/plain"});
        return notFound;
      }
      PathScript& script = it->second;
      if (!script.handler) {
        // With two replies, `next` runs 0, 1, 2 and the index 0, 1, 1, so the last reply repeats.
        // The subtraction relies on the sequence not being empty, which ScriptSequence enforces.
        const std::size_t i = std::min(script.next, script.sequence.size() - 1);
        ++script.next;
        return script.sequence[i];
      }
      // The handler is copied out and called after the lock is released, so it may be slow or call
      // back into the server, for example to change a script, without a deadlock.
      handler = script.handler;
    }
    return Prepare(handler(request));
  }

  void Serve(const httplib::Request& req, httplib::Response& res);
  class Server;
  std::unique_ptr<Server> server;
  std::thread listener;
};

namespace {

class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(Connection& c, const LoopbackServer::State& state) : m_C(c), m_State(state) {}

  bool is_readable() const override {
    // OpenSSL may already hold decrypted bytes that poll cannot see on the socket, so those are
    // checked first; otherwise the wait could time out with data at hand.
    return (m_C.ssl != nullptr && SSL_pending(m_C.ssl) > 0) || m_State.WaitReadable(m_C.fd, kIoTimeoutMs);
  }
  bool is_writable() const override {
    pollfd p{m_C.fd, POLLOUT, 0};
    return ::poll(&p, 1, kIoTimeoutMs) > 0 && (p.revents & POLLOUT);
  }
  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    const ssize_t n = m_C.ssl != nullptr ? SSL_read(m_C.ssl, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)))
                                         : ::recv(m_C.fd, ptr, size, 0);
    // Copies incoming bytes until the empty line that ends the head. The search covers everything
    // kept so far, so an end mark split over two reads is found.
    if (n > 0 && !m_C.headDone) {
      m_C.head.append(ptr, static_cast<size_t>(n));
      const std::size_t end = m_C.head.find("\r\n\r\n");
      if (end != std::string::npos) {
        // One read can also bring in the start of the body. If the mark is at offset 80, the head
        // is cut to 84 bytes, which keeps the mark itself.
        m_C.head.resize(end + 4);
        m_C.headDone = true;
      } else if (m_C.head.size() > kMaxHeadBytes) {
        // Gives up looking for the end; what was collected so far stays as the recorded head.
        m_C.headDone = true;
      }
    }
    return n < 0 ? -1 : n;
  }
  ssize_t write(const char* ptr, size_t size) override {
    size_t sent = 0;
    // Repeats until everything is sent, since send may accept only part of a chunk. The result is
    // the full size or -1, never a partial count.
    while (sent < size) {
      const size_t chunk = std::min(size - sent, kWriteChunk);
      const ssize_t n = m_C.ssl != nullptr ? SSL_write(m_C.ssl, ptr + sent, static_cast<int>(chunk))
                                           : ::send(m_C.fd, ptr + sent, chunk, MSG_NOSIGNAL);
      if (n <= 0) return -1;
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(sent);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return m_C.fd; }

 private:
  void Address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int rc = remote ? getpeername(m_C.fd, reinterpret_cast<sockaddr*>(&addr), &len)
                          : getsockname(m_C.fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // On failure, or for an address that is not IPv4, `ip` and `port` keep the values the caller
    // passed in.
    if (rc != 0 || addr.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
  }

  Connection& m_C;
  const LoopbackServer::State& m_State;
};

}  // namespace

// cpp-httplib parses and answers requests; this subclass owns the connections so that it
// can record request heads as they arrive, speak TLS with the test certificates and reset
// connections on demand.
class LoopbackServer::State::Server final : public httplib::Server {
 public:
  explicit Server(State& state) : m_State(state) {
    // A connection holds its pool thread for as long as it lives, stalls and idle waits included,
    // so 16 connections can be served at once and further ones queue.
    new_task_queue = [] { return new httplib::ThreadPool(16); };
  }

 private:
  // Takes over the socket and must close it on every path. It does the TLS handshake, then serves
  // requests one after another until the client, a fault, the request limit or a stop ends the
  // connection.
  bool process_and_close_socket(socket_t fd) override {
    // Counted before the handshake, so connections where the client rejects the certificate are
    // included.
    ++m_State.connections;
    Connection c;
    c.fd = fd;
    bool ok = true;
    if (m_State.sslContext != nullptr) {
      c.ssl = SSL_new(m_State.sslContext);
      ok = c.ssl != nullptr && SSL_set_fd(c.ssl, fd) == 1 && SSL_accept(c.ssl) == 1;
    }
    ConnectionStream stream(c, m_State);
    for (int served = 0; ok && served < kMaxRequestsPerConnection && !m_State.stopping; ++served) {
      // Between requests the thread waits here for the next one and gives up after five idle
      // seconds. Bytes already decrypted count as a waiting request. The first request needs no
      // such wait, because the stream's read does its own.
      if (served > 0 && !(c.ssl != nullptr && SSL_pending(c.ssl) > 0) &&
          !m_State.WaitReadable(fd, kIoTimeoutMs)) {
        break;
      }
      c.head.clear();
      c.headDone = false;
      bool closed = false;
      // Serve finds the connection through this pointer, since cpp-httplib passes its handlers
      // only the request and the response. It is cleared after the call so that the pool thread
      // keeps no pointer to a finished connection.
      t_Connection = &c;
      // The second argument tells cpp-httplib to close after this request; it becomes true at
      // `served` 99, the hundredth request.
      ok = process_request(stream, served + 1 == kMaxRequestsPerConnection, closed, [](httplib::Request& req) {
        // Recording reads the raw head, so these edits only steer cpp-httplib: no automatic
        // compression (replies go out as scripted), and multipart bodies are kept whole
        // instead of being split into parts.
        req.headers.erase("Accept-Encoding");
        if (req.get_header_value("Content-Type").starts_with("multipart/")) {
          req.headers.erase("Content-Type");
          req.headers.emplace("Content-Type", "application/octet-stream");
        }
      });
      t_Connection = nullptr;
      if (closed || c.reset) break;
    }
    if (c.reset) {
      // Lingering for zero seconds makes the close below discard unsent data and send RST.
      linger hard{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else if (c.ssl != nullptr && ok) {
      // Sends the TLS closing message, but only while the connection is in order: OpenSSL does not
      // allow a shutdown after a failed handshake or a fatal error.
      SSL_shutdown(c.ssl);
    }
    // SSL_set_fd leaves the socket's ownership with the caller, so freeing the SSL object does not
    // close it and the separate close below is needed.
    if (c.ssl != nullptr) SSL_free(c.ssl);
    // OpenSSL keeps its error queue per thread, and this thread will go on to serve other
    // connections, which must not see old errors.
    ERR_clear_error();
    ::close(fd);
    return true;
  }

  State& m_State;
};

// Runs on the pool thread for each request: it builds the record, takes the reply and fills in the
// response. The body goes out later, through the content provider set at the end.
void LoopbackServer::State::Serve(const httplib::Request& req, httplib::Response& res) {
  Connection* c = t_Connection;
  RecordedRequest record;
  record.method = req.method;
  record.path = req.path;
  record.target = req.target;
  // The headers come from the raw head, because cpp-httplib's own map loses their order and has
  // already been edited for this request.
  if (c != nullptr) record.headers = ParseHead(c->head);
  record.body = req.body;
  std::shared_ptr<const PreparedReply> prepared = Take(record);
  const LoopbackReply& reply = prepared->reply;

  // A stop during the delay marks the connection for a reset, so the client does not take the
  // shortened wait for an orderly end.
  if (reply.delayBeforeHeaders.count() > 0 && !WaitFor(reply.delayBeforeHeaders)) {
    if (c != nullptr) c->reset = true;
  }
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.headers.emplace(name, value);
  if (reply.encoding == Encoding::Gzip) res.set_header("Content-Encoding", "gzip");
  if (reply.encoding == Encoding::Deflate) res.set_header("Content-Encoding", "deflate");

  const std::size_t full = prepared->wire.size();
  // An empty body has no bytes to cut, so faults take effect only for replies with a body.
  if (full == 0) {
    res.set_content("", reply.contentType);
    return;
  }
  // Faults count bytes as sent, after compression. For a body of 10 bytes, a fault after 3 gives
  // 3, and one after 50 is limited to 10.
  const std::size_t cut = reply.fault == Fault::None ? full : std::min(reply.faultAfterBytes, full);
  // The body is served from the shared prepared reply: large bodies are never copied.
  res.set_content_provider(full, reply.contentType,
                           [this, prepared, cut, c](size_t offset, size_t length, httplib::DataSink& sink) {
                             // Called repeatedly with the next offset. A body of 150000 bytes
                             // without a fault goes out as 65536, 65536 and 18928. With a cut at
                             // 3, the first call sends 3 bytes and the next, at offset 3, goes on
                             // to the fault.
                             if (offset < cut) {
                               const size_t n = std::min({cut - offset, length, kWriteChunk});
                               return sink.write(prepared->wire.data() + offset, n);
                             }
                             // Returning false tells cpp-httplib that the body cannot be
                             // completed, so the reply ends short of the announced Content-Length.
                             switch (prepared->reply.fault) {
                               case Fault::StallMidBody:
                                 if (c != nullptr) StallUntilGone(c->fd);
                                 return false;
                               case Fault::ResetMidBody:
                                 // Only sets the mark; process_and_close_socket does the reset
                                 // once process_request has returned.
                                 if (c != nullptr) c->reset = true;
                                 return false;
                               case Fault::TruncateBody:
                               case Fault::None:
                                 return false;
                             }
                             return false;
                           });
}

LoopbackReply LoopbackReply::Redirect(std::string location, int status) {
  LoopbackReply reply;
  reply.status = status;
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (EqualsNoCase(n, name)) return v;
  }
  return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const {
  // Tells a missing header from one sent with an empty value, for which Header returns "" in both
  // cases.
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return EqualsNoCase(h.first, name); });
}

LoopbackServer::LoopbackServer(Tls tls) : m_State(std::make_shared<State>()) {
  // A client that hangs up mid-reply must not kill the test process through SIGPIPE
  // (OpenSSL writes with plain write()).
  static const bool ignored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)ignored;
  State& s = *m_State;
  s.tls = tls;
  if (tls != Tls::None) {
    const TestPki& pki = TestPki::Get();
    // The context belongs to State and is freed in the destructor.
    s.sslContext = tls == Tls::TestCa ? MakeServerContext(pki.serverCert.get(), pki.serverKey.get())
                                      : MakeServerContext(pki.selfCert.get(), pki.selfKey.get());
  }
  s.server = std::make_unique<State::Server>(s);
  // Holds a plain pointer: State owns the server that stores this lambda, so a shared pointer here
  // would make the two keep each other alive.
  auto serve = [state = m_State.get()](const httplib::Request& req, httplib::Response& res) {
    state->Serve(req, res);
  };
  const std::string any = ".*";
  // The pattern matches every path, so Take chooses the reply and not cpp-httplib's routing. HEAD
  // requests are routed through the Get handler.
  s.server->Get(any, serve).Post(any, serve).Put(any, serve).Patch(any, serve).Delete(any, serve).Options(any, serve);
  // Binding happens before the thread starts, so the port is known, and a failure can be thrown,
  // in the constructor.
  s.port = s.server->bind_to_any_port("127.0.0.1");
  if (s.port <= 0) throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
  s.listener = std::thread([server = s.server.get()] { server->listen_after_bind(); });
  // stop() is a no-op until the accept loop runs, so the destructor needs it running.
  while (!s.server->is_running()) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
  State& s = *m_State;
  {
    // Setting the flag under the mutex prevents a lost wake-up: otherwise WaitFor could test the
    // flag, miss the notification and then sleep through its whole delay.
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  s.server->stop();
  // listen_after_bind finishes its pool threads before it returns, so after the join no thread
  // uses the server, the scripts or the TLS context, and they can be released.
  s.listener.join();
  s.server.reset();
  if (s.sslContext != nullptr) SSL_CTX_free(s.sslContext);
}

int LoopbackServer::Port() const { return m_State->port; }

bool LoopbackServer::IsHttps() const { return m_State->tls != Tls::None; }

std::string LoopbackServer::Url(std::string_view path) const {
  // `path` is appended as it is, without escaping; without its leading "/" it would run into the
  // port number.
  return std::string(IsHttps() ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port()) + std::string(path);
}

std::filesystem::path LoopbackServer::CaFile() const {
  switch (m_State->tls) {
    case Tls::TestCa: return TestPki::Get().caFile;
    case Tls::SelfSigned: return TestPki::Get().selfFile;
    case Tls::None: break;
  }
  return {};
}

std::filesystem::path LoopbackServer::TestCaFile() { return TestPki::Get().caFile; }

void LoopbackServer::Script(const std::string& path, LoopbackReply reply) {
  // A sequence of one reply, which repeats for every request.
  ScriptSequence(path, {std::move(reply)});
}

void LoopbackServer::ScriptSequence(const std::string& path, std::vector<LoopbackReply> replies) {
  if (replies.empty()) throw std::invalid_argument("LoopbackServer::ScriptSequence: no replies");
  State::PathScript script;
  // Bodies are compressed before the lock is taken, so a large one does not hold up requests in
  // progress.
  for (LoopbackReply& r : replies) script.sequence.push_back(Prepare(std::move(r)));
  std::lock_guard lock(m_State->mutex);
  // Replaces the whole script, so the sequence starts again at its first reply. A reply already
  // being sent is unaffected, as its provider shares ownership of the prepared data.
  m_State->scripts[path] = std::move(script);
}

// The handler can run on several pool threads at once, so any state it shares needs its own
// protection. Its replies are prepared anew for each request, compression included.
void LoopbackServer::ScriptHandler(const std::string& path, Handler handler) {
  State::PathScript script;
  script.handler = std::move(handler);
  std::lock_guard lock(m_State->mutex);
  m_State->scripts[path] = std::move(script);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(m_State->mutex);
  // Returns a copy, which later requests do not change. A request is recorded before its reply is
  // sent, so a client that has its answer will find its request here.
  return m_State->requests;
}

std::size_t LoopbackServer::RequestCount() const {
  std::lock_guard lock(m_State->mutex);
  return m_State->requests.size();
}

void LoopbackServer::ClearRequests() {
  std::lock_guard lock(m_State->mutex);
  // Clears only the records; scripts keep their place in a sequence and the connection count goes
  // on.
  m_State->requests.clear();
}

std::size_t LoopbackServer::ConnectionCount() const { return m_State->connections.load(); }

}  // namespace fv::test
