#pragma once
// What the start-up update and the in-game prefetch share: the update-check exchange, the
// reading of its reply, the target version, the download filter and the remote names.
//
// The exchange: a POST of an empty form to the update-check endpoint with the headers
// "uid", "udid", "platform", ["ingame"], "appversion", "resversion", ["env"], in that order,
// under the content downloads' security settings (https verified; plain http to loopback
// only). Its time limit (4 s) runs on the frame clock (`Time::realtimeSinceStartup`), so a
// runner on a virtual clock must let the network progress between frames
// (`WebRequest::WaitForActivity`).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/file_index.h"
#include "engine/files/version.h"
#include "platform/core/routine.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

class EngineSystem;
class FileManager;

namespace update_check {

// Seconds the check may take: `EngineConfig::Web_Response_TimeOut` / 1000.
int TimeoutSeconds();

// Largest reply the check accepts, in decompressed bytes (1 MiB by default; a reply is a
// few fields). A longer one fails the check with the transport's limit error.
std::int64_t MaxReplyBytes();
void SetMaxReplyBytes(std::int64_t bytes);

struct Exchange {
  bool ok = false;    // a reply with a success status arrived
  std::string body;   // its text
  std::string error;  // the transport's error text when not ok
};

// Sends the check to `url` and waits for it (a nested routine); the outcome lands in `out`.
// `inGame` adds "ingame" = "true" after "platform".
platform::Routine Run(std::string url, EngineSystem* engine, bool inGame, int resVersion,
                      std::shared_ptr<Exchange> out);

// The reply's fields, read in order into the caller's values ("update", "host", "md5",
// "version" — of the last only the third number). An absent field leaves its value. Returns
// "" when everything read, else the failure's text; values read before it stand.
// `notObject` is set when the text is no JSON object at all (nothing is read then).
std::string ReadReply(std::string_view text, bool& update, std::string& host, std::string& md5, int& targetVersion,
                      bool& notObject);

// Why a reply that announced an update must not be followed ("" when it may): the "md5" is
// not 32 hex digits, or the download base is not an https URL (or plain http to a loopback
// host). The text names the refused value in printable form.
std::string RefuseDownload(const std::string& host, const std::string& md5);

// The app version text's major and mid numbers with `min`. When that text is not three
// numbers, the major and mid numbers of the engine's required content version stand in
// (0 and 0 without an engine), so the update still has a target.
VersionPtr TargetVersion(int min, const EngineSystem* engine);

// "{base}/{platform}_{version}": where the bundles of the version lie.
std::string BundleBase(const std::string& base, const std::string& platform, const VersionPtr& version);
// "{base}/{platform}_{version}_{md5}.bytes": the remote index.
std::string RemoteIndexUrl(const std::string& base, const std::string& platform, const VersionPtr& version,
                           const std::string& md5);

// "{0:0.00}MB/{1:0.00}MB": bytes fetched and total bytes in millions, two decimals.
std::string ProgressText(std::int64_t fetched, std::int64_t total);

// The processors' download filter: the file manager's `DefaultFilterDownload` (the one
// filter: remote entries the local tables do not know or know with another content hash,
// the "Resources" pseudo-entry always, so that the patched index gets its asset list; the
// update tasks store no file for it); none without a file manager.
std::vector<BundleFileInfoPtr> FilterByLocalIndex(const FileManager* files,
                                                  const std::vector<BundleFileInfoPtr>& remote);

// A processor's one outcome call: the first call only, and both callbacks are dropped
// before it (script functions may hold the processor).
template <class Info>
void ReportOnce(bool& reported, platform::ACTION_BOOL& finished, Info& information, bool ok) {
  if (reported) return;
  reported = true;
  platform::ACTION_BOOL call = std::move(finished);
  finished = nullptr;
  information = nullptr;
  if (call) call(ok);
}

}  // namespace update_check
}  // namespace fv
