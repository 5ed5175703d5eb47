#pragma once
// A development update server on 127.0.0.1 only: answers the update check and serves an
// update tree written by `fernvale pack content --update-tree`.
//
//   tools::DevUpdateServer server;
//   std::string error;
//   if (!server.Start({.tree = "out/updates", .port = 0}, error)) ...;
//   GameConst::SetUpdateHost(server.BaseUrl());     // "http://127.0.0.1:<port>"
//   server.SetFaults({.stallCheckSeconds = 10});   // what a test needs to go wrong
//
// The tree holds, per platform P and content version V, the remote index
// "P_V_<md5>.bytes" and the folder "P_V/" of stored bundle names. The server offers one
// version per platform: the newest, or the one named in `Options::version`.
//
// POST "/BI/open/getVersion.do" replies {"update", "host", "md5", "version"}: "update" is
// true when the request's "platform" header names a platform of the tree and its
// "resversion" is below the offered version's third number; "host" is the server's own
// base URL. For an unknown platform the reply is {"update": false}. GET serves files inside
// the tree by their relative path; a path with "..", a backslash, a NUL or an empty
// segment, or one that leads outside the tree (links included), or to no regular file,
// is 404. GET "/pictures/<name>" serves one of `DemoPictures()` (small PNG files the demo
// tour fetches as remote pictures), before the tree is looked at. Every request is logged through the log sink (one line each), before its reply
// is sent: whoever has seen a reply can rely on its line being there.
//
// Thread safe: faults may be changed while connections are served.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace fv::tools {

// Faults the end-to-end tests switch on. All off by default.
struct DevUpdateFaults {
  bool noUpdate = false;          // "update" is false whatever was asked
  std::string badVersion{};       // not "": the reply's "version" is this text
  int stallCheckSeconds = 0;      // the check's reply waits this long (ends when stopped)
  bool wrongMd5 = false;          // the reply's "md5" is not the remote index's
  std::string failFile{};         // tree-relative path answered 404
  std::string corruptFile{};      // tree-relative path served with its first byte changed
  std::string stallFile{};        // tree-relative path: `stallAfterBytes` sent, then silence
  std::int64_t stallAfterBytes = 0;  //   (a stalled reply ends when the server stops)
  std::string endlessFile{};      // tree-relative path answered with a body that never ends
  bool endlessCheck = false;      // the check's reply is a body that never ends
};

// One offered content version of one platform.
struct DevUpdateOffer {
  std::string platform;
  std::string version;  // "x.y.z" as in the names
  int major = 0, mid = 0, min = 0;
  std::string md5;      // of the remote index, as in its name
};

class DevUpdateServer {
 public:
  struct Options {
    std::filesystem::path tree{};
    int port = 0;         // 0: a free port
    std::string version{};  // "": the newest of each platform
  };
  using LogSink = std::function<void(const std::string& line)>;

  DevUpdateServer();
  ~DevUpdateServer();  // stops
  DevUpdateServer(const DevUpdateServer&) = delete;
  DevUpdateServer& operator=(const DevUpdateServer&) = delete;

  // Scans the tree and starts listening. False with `error` when the tree has no remote
  // index, the asked version is not in it, or the port cannot be bound.
  [[nodiscard]] bool Start(const Options& options, std::string& error);
  // Stops serving; stalled replies end at once. Safe to call twice.
  void Stop();

  int Port() const { return m_Port; }
  // "http://127.0.0.1:<port>".
  std::string BaseUrl() const;
  const std::filesystem::path& Tree() const { return m_Tree; }
  // The offered versions by platform name.
  const std::map<std::string, DevUpdateOffer>& Offers() const { return m_Offers; }

  // Update checks received so far (counted when they arrive, before any stall).
  std::size_t ChecksSeen() const;

  void SetFaults(DevUpdateFaults faults);
  DevUpdateFaults Faults() const;
  // Where the request lines go (default: standard error). Set before `Start`.
  void SetLogSink(LogSink sink);

  // The pictures served under "/pictures/": file name to PNG bytes.
  static const std::map<std::string, std::string>& DemoPictures();

  // The file below `tree` that `path` (a decoded URL path) names, or empty when it may not
  // be served.
  static std::filesystem::path ResolveInTree(const std::filesystem::path& tree, const std::string& path);
  // The offers of a tree (newest per platform, or `version` only); error text when none.
  static std::map<std::string, DevUpdateOffer> ScanTree(const std::filesystem::path& tree,
                                                        const std::string& version, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_Impl;
  std::filesystem::path m_Tree;
  std::map<std::string, DevUpdateOffer> m_Offers;
  int m_Port = 0;
};

}  // namespace fv::tools
