/*
 * Scans an update tree for the version to offer each platform, then answers update checks and file
 * requests from a listening thread on 127.0.0.1. `Start` fills the offers, tree and port before
 * that thread exists, so the handlers read those members without a lock. The faults and the stop
 * flag change while requests run, so they sit behind the mutex in `Impl`. Each handler takes one
 * copy of the faults and bends its reply accordingly. `Stop` raises the flag, wakes stalled
 * replies and joins the thread, and the destructor calls it too. The log sink has to be set before
 * `Start`.
 */
#include "tools/dev_update_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <tuple>

#include "engine/files/file_util.h"
#include "engine/files/version.h"
#include "platform/assets/asset_path.h"

namespace fv::tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCheckPath = "/BI/open/getVersion.do";

// Control characters as "?", so a request path cannot forge log lines.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Without the cast, bytes from 0x80 up would be negative where `char` is signed and would turn
    // into "?" as well.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

// Replaces `bytes` with the whole file. Binary mode keeps line ends as stored, which matters
// because clients compare sizes and hashes.
bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// "P_V_<md5>.bytes" → offer; false for any other name.
bool ParseIndexName(const std::string& name, DevUpdateOffer& offer) {
  constexpr std::string_view kExt = ".bytes";
  // `<=` also refuses a file called just ".bytes", which would leave an empty stem.
  if (name.size() <= kExt.size() || name.compare(name.size() - kExt.size(), kExt.size(), kExt) != 0) return false;
  const std::string stem = name.substr(0, name.size() - kExt.size());
  // Cut from the right, so a platform name may itself contain "_": "win_x64_1.4.20_<md5>" gives
  // platform "win_x64" and version "1.4.20".
  const std::size_t md5At = stem.rfind('_');
  if (md5At == std::string::npos) return false;
  // With `md5At` 0 the subtraction wraps to the largest value and the search covers the whole
  // stem; the next line refuses that case.
  const std::size_t versionAt = stem.rfind('_', md5At - 1);
  if (md5At == 0 || versionAt == std::string::npos || versionAt == 0) return false;
  offer.platform = stem.substr(0, versionAt);
  offer.version = stem.substr(versionAt + 1, md5At - versionAt - 1);
  offer.md5 = stem.substr(md5At + 1);
  // `IsVersion` also fills the three numbers that `ScanTree` compares. On false the offer may be
  // half filled, and the caller drops it.
  return FileUtil::IsMd5Text(offer.md5) && Version::IsVersion(offer.version, offer.major, offer.mid, offer.min);
}

}  // namespace

// State shared by the caller's thread, the listening thread and the request workers.
struct DevUpdateServer::Impl {
  httplib::Server server;
  std::thread thread;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;      // guarded by mutex
  DevUpdateFaults faults;     // guarded by mutex
  LogSink log;
  // Set when the listening call returns, so that `Start` does not wait forever for a server that
  // never ran.
  std::atomic<bool> listenEnded{false};
  std::atomic<std::size_t> checks{0};

  // Runs on the worker that handles the request and takes no lock, so several workers may enter
  // the sink at once.
  void Log(const std::string& line) const {
    if (log) {
      log(line);
    } else {
      std::cerr << line << std::endl;
    }
  }
  // Returns a copy, so one request sees one consistent set of faults even if `SetFaults` runs
  // meanwhile.
  DevUpdateFaults CurrentFaults() const {
    std::lock_guard lock(mutex);
    return faults;
  }
  bool Stopping() const {
    std::lock_guard lock(mutex);
    return stopping;
  }
  // A body that never ends (until the server stops or the client goes away).
  void Endless(httplib::Response& res, const std::string& type) {
    // The library calls the provider again after each piece until it returns false. Checking the
    // flag for every 64 KiB piece is what lets `Stop` finish while a client is still reading.
    res.set_chunked_content_provider(type, [this](std::size_t, httplib::DataSink& sink) {
      static const std::string kPiece(64 * 1024, ' ');
      return !Stopping() && sink.write(kPiece.data(), kPiece.size());
    });
  }
  // Waits `seconds` unless the server stops first.
  void Stall(int seconds) {
    std::unique_lock lock(mutex);
    // The wait releases the mutex, so other requests can still read the faults. The predicate
    // covers a stop that came before the wait as well as spurious wake-ups.
    stopped.wait_for(lock, std::chrono::seconds(seconds), [&] { return stopping; });
  }
};

DevUpdateServer::DevUpdateServer() : m_Impl(std::make_unique<Impl>()) {}

// The thread must be joined before `Impl` goes: destroying a joinable `std::thread` ends the
// program.
DevUpdateServer::~DevUpdateServer() { Stop(); }

// Names a usable address only after a successful `Start`; until then the port is 0.
std::string DevUpdateServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

void DevUpdateServer::SetFaults(DevUpdateFaults faults) {
  std::lock_guard lock(m_Impl->mutex);
  m_Impl->faults = std::move(faults);
}

std::size_t DevUpdateServer::ChecksSeen() const { return m_Impl->checks.load(); }

DevUpdateFaults DevUpdateServer::Faults() const { return m_Impl->CurrentFaults(); }

// Not guarded by the mutex, while the workers read the sink.
void DevUpdateServer::SetLogSink(LogSink sink) { m_Impl->log = std::move(sink); }

std::map<std::string, DevUpdateOffer> DevUpdateServer::ScanTree(const fs::path& tree, const std::string& version,
                                                                std::string& error) {
  std::map<std::string, DevUpdateOffer> offers;
  std::error_code ec;
  if (!fs::is_directory(tree, ec)) {
    error = "not a folder: " + tree.string();
    return offers;
  }
  int major = 0, mid = 0, min = 0;
  if (!version.empty() && !Version::IsVersion(version, major, mid, min)) {
    error = "not a version: " + version;
    return offers;
  }
  for (auto it = fs::directory_iterator(tree, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    DevUpdateOffer offer;
    if (!ParseIndexName(it->path().filename().string(), offer)) continue;
    // Compares the numbers and not the text of the version.
    if (!version.empty() && std::tie(offer.major, offer.mid, offer.min) != std::tie(major, mid, min)) continue;
    // `emplace` leaves an existing entry alone, so a later file replaces it only with a higher
    // version. The tuples compare as numbers: 1.10.0 replaces 1.9.0, although it sorts lower as
    // text. Of two indexes with equal versions the first one met stays.
    auto [place, added] = offers.emplace(offer.platform, offer);
    if (!added && std::tie(offer.major, offer.mid, offer.min) >
                      std::tie(place->second.major, place->second.mid, place->second.min)) {
      place->second = offer;
    }
  }
  if (offers.empty()) {
    error = version.empty() ? "no remote index (<platform>_<x.y.z>_<md5>.bytes) in " + tree.string()
                            : "version " + version + " is not in " + tree.string();
  }
  return offers;
}

fs::path DevUpdateServer::ResolveInTree(const fs::path& tree, const std::string& path) {
  // Refuses "" and "/", so a non-empty result also tells the caller that something follows the
  // slash.
  if (path.size() < 2 || path.front() != '/') return {};
  const std::string relative = path.substr(1);
  if (!platform::IsSafeAssetPath(relative)) return {};
  std::error_code ec;
  const fs::path root = fs::canonical(tree, ec);
  if (ec) return {};
  // `canonical` fails for a path that does not exist, which ends as an empty result like the other
  // refusals.
  const fs::path target = fs::canonical(root / relative, ec);  // links resolved
  if (ec || !fs::is_regular_file(target, ec)) return {};
  // Both paths are canonical here, so comparing them as text is enough. With root /srv/tree, a
  // link to /srv/other/a gives "../other/a" and is refused.
  const fs::path inside = target.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") return {};
  return target;
}

bool DevUpdateServer::Start(const Options& options, std::string& error) {
  // `Stop` joins the thread, after which it is no longer joinable.
  if (m_Impl->thread.joinable()) {
    error = "already serving";
    return false;
  }
  m_Offers = ScanTree(options.tree, options.version, error);
  if (m_Offers.empty()) return false;
  m_Tree = options.tree;
  Impl& impl = *m_Impl;

  impl.server.Post(kCheckPath, [this, &impl](const httplib::Request& req, httplib::Response& res) {
    ++impl.checks;
    const DevUpdateFaults faults = impl.CurrentFaults();
    if (faults.stallCheckSeconds > 0) impl.Stall(faults.stallCheckSeconds);
    if (faults.endlessCheck) {
      impl.Endless(res, "application/json");
      return;
    }
    // The ordered type writes the fields in the order they are assigned below.
    nlohmann::ordered_json reply;
    const auto offer = m_Offers.find(req.get_header_value("platform"));
    if (offer == m_Offers.end()) {
      reply["update"] = false;
    } else {
      const std::string resversion = req.get_header_value("resversion");
      int asked = 0;
      const auto [end, ec] = std::from_chars(resversion.data(), resversion.data() + resversion.size(), asked);
      // The whole header must be a number that fits an `int`: "12a" stops early, and a value that
      // is too large sets `ec`.
      const bool known = !resversion.empty() && ec == std::errc() && end == resversion.data() + resversion.size();
      // Offering 1.4.20, "19" gets true, while "20", a missing header or text gets false. Host,
      // md5 and version are sent either way.
      reply["update"] = !faults.noUpdate && known && asked < offer->second.min;
      reply["host"] = BaseUrl();
      std::string md5 = offer->second.md5;
      // The "F" text is for an index whose md5 is itself all zeros, so the reply differs from the
      // real one in that case too.
      if (faults.wrongMd5) md5 = md5 == std::string(32, '0') ? std::string(32, 'F') : std::string(32, '0');
      reply["md5"] = md5;
      reply["version"] = faults.badVersion.empty() ? offer->second.version : faults.badVersion;
    }
    res.set_content(reply.dump(), "application/json");
  });

  // Routes are tried in the order they were added, so this one must come before the catch-all
  // below. Its pattern has no "/", and a path that does not match falls through to the tree.
  impl.server.Get(R"(/pictures/([A-Za-z0-9_]+\.png))", [](const httplib::Request& req, httplib::Response& res) {
    const auto& pictures = DemoPictures();
    const auto it = pictures.find(req.matches[1].str());
    if (it == pictures.end()) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_content(it->second, "image/png");
  });

  impl.server.Get("/.*", [this, &impl](const httplib::Request& req, httplib::Response& res) {
    const DevUpdateFaults faults = impl.CurrentFaults();
    const fs::path file = ResolveInTree(m_Tree, req.path);
    std::string bytes;
    // The empty check comes first: a resolved path has at least one character after the slash, so
    // `substr(1)` cannot throw, and a fault left at "" matches no file.
    if (file.empty() || req.path.substr(1) == faults.failFile || !ReadFile(file, bytes)) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    // XOR with a non-zero value changes the byte whatever it was (0x50 becomes 0x0a). The length
    // stays the same, so a size check alone does not notice.
    if (!bytes.empty() && req.path.substr(1) == faults.corruptFile) bytes[0] = static_cast<char>(bytes[0] ^ 0x5a);
    if (req.path.substr(1) == faults.endlessFile) {
      impl.Endless(res, "application/octet-stream");
      return;
    }
    if (req.path.substr(1) == faults.stallFile) {
      // For a file of 100 bytes, 250 becomes 100 and -5 becomes 0.
      const std::size_t sent = static_cast<std::size_t>(std::clamp<std::int64_t>(
          faults.stallAfterBytes, 0, static_cast<std::int64_t>(bytes.size())));
      // The full size is announced, so the client keeps waiting for the rest. The first call sends
      // `sent` bytes; the next one starts at that offset, stalls, and then drops the connection.
      // `bytes` is captured by copy because the provider runs after this handler has returned.
      res.set_content_provider(bytes.size(), "application/octet-stream",
                               [&impl, bytes, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset < sent) return sink.write(bytes.data() + offset, sent - offset);
                                 impl.Stall(600);
                                 return false;
                               });
      return;
    }
    res.set_content(bytes, "application/octet-stream");
  });

  // One request per connection: a client's idle kept-alive connection would otherwise hold
  // a worker, and `Stop`, for the keep-alive time.
  impl.server.set_keep_alive_max_count(1);
  // Logged after routing, before the reply is written: a logger runs only after the bytes
  // went out, so a client (a test reading the lines) could see the reply before its line.
  impl.server.set_post_routing_handler([&impl](const httplib::Request& req, httplib::Response& res) {
    // Cleaned as a finished line, because the header values are the client's text too.
    impl.Log(Printable(req.method + " " + req.path + " " + std::to_string(res.status) + " platform=" +
                       req.get_header_value("platform") + " resversion=" + req.get_header_value("resversion")));
  });

  if (options.port == 0) {
    m_Port = impl.server.bind_to_any_port("127.0.0.1");
    if (m_Port <= 0) {
      error = "cannot bind 127.0.0.1";
      return false;
    }
  } else {
    // The range is checked before the bind, so a number that is no port fails with the same
    // message as a port in use.
    if (options.port < 0 || options.port > 65535 || !impl.server.bind_to_port("127.0.0.1", options.port)) {
      error = "cannot bind 127.0.0.1:" + std::to_string(options.port);
      return false;
    }
    m_Port = options.port;
  }
  {
    std::lock_guard lock(impl.mutex);
    // Clears the flag left by an earlier `Stop`; otherwise stalled and endless replies would end
    // at once.
    impl.stopping = false;
  }
  impl.listenEnded = false;
  impl.thread = std::thread([&impl] {
    impl.server.listen_after_bind();
    impl.listenEnded = true;
  });
  // `stop` only reaches a server that is already listening: wait for that here, so a
  // `Stop` right after `Start` cannot be lost.
  while (!impl.server.is_running() && !impl.listenEnded) std::this_thread::yield();
  return true;
}

// Must not be called from the log sink: that runs on a worker, and the join waits for the workers
// to finish.
void DevUpdateServer::Stop() {
  {
    std::lock_guard lock(m_Impl->mutex);
    // Set under the mutex, so a `Stall` that has just tested the flag cannot miss the notification
    // below.
    m_Impl->stopping = true;
  }
  m_Impl->stopped.notify_all();
  m_Impl->server.stop();
  if (m_Impl->thread.joinable()) m_Impl->thread.join();
}

// The lengths are passed explicitly because the bytes contain zeros, where a plain literal would
// be cut off. The map is built once and lives until the program ends, so handlers may keep
// references into it.
const std::map<std::string, std::string>& DevUpdateServer::DemoPictures() {
  // Plain RGB PNG files, 8 x 4 and 4 x 4, one colour each.
  static const std::map<std::string, std::string> pictures = {
      {"sunrise.png",
       std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x08\x00\x00\x00\x04"
                   "\x08\x02\x00\x00\x00\x3c\xaf\xe9\xa7\x00\x00\x00\x11\x49\x44\x41\x54\x78\xda\x63\xf8\xb5\xc5"
                   "\x06\x2b\x62\xa0\x9e\x04\x00\x0f\x58\x3d\x41\x1a\x73\x1c\xf9\x00\x00\x00\x00\x49\x45\x4e\x44"
                   "\xae\x42\x60\x82",
                   74)},
      {"well.png",
       std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
                   "\x08\x02\x00\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\xb0\xa9\x38"
                   "\x01\x47\x0c\xc4\x71\x00\x61\x12\x17\xc1\xae\x66\xcd\x3a\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
                   "\x42\x60\x82",
                   73)},
  };
  return pictures;
}

}  // namespace fv::tools
