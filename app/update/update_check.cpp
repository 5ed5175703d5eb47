/*
 * Holds the steps of an update check as free functions that keep no state between calls except the
 * reply size limit. Run performs the exchange and fills an Exchange, ReadReply turns its body into
 * the caller's values, and RefuseDownload judges the hash and base before anything is fetched. The
 * remaining functions derive the target version, the remote names, the progress text and the list
 * of files to fetch. Callers must keep that order, since the name builders do not check what they
 * are given.
 */
#include "app/update/update_check.h"

#include <fmt/format.h>

#include <atomic>

#include <nlohmann/json.hpp>

#include "app/config/build_date.h"
#include "app/config/game_const.h"
#include "app/hub/main_application.h"
#include "engine/core/engine_config.h"
#include "engine/core/engine_system.h"
#include "engine/indexload/file_manager.h"
#include "engine/files/file_util.h"
#include "engine/download/http_download_queue.h"
#include "engine/download/http_download_task.h"
#include "platform/core/time.h"
#include "platform/io/web_form.h"
#include "platform/io/web_request.h"
#include "platform/io/web_request_security.h"

namespace fv::update_check {

namespace {

// A null version gives the text of Version::Empty(), so headers and remote names can be built
// without a null check.
std::string VersionText(const VersionPtr& version) { return (version ? version : Version::Empty())->ToString(); }

// The downloads' trust settings, but never plain http beyond loopback and never files: the
// endpoint and the download base are both outside input to this check.
platform::WebRequestSecurity CheckSecurity() {
  // A copy, so tightening the two switches leaves the downloads' own settings as they are.
  platform::WebRequestSecurity security = HttpDownloadTask::Settings().security;
  security.allowPlainHttpToAnyHost = false;
  security.allowFileUrls = false;
  return security;
}

}  // namespace

// Whole seconds by integer division: 4000 and 4999 both give 4.
int TimeoutSeconds() { return EngineConfig::Web_Response_TimeOut / 1000; }

namespace {
std::atomic<std::int64_t> g_MaxReplyBytes{std::int64_t{1} << 20};
}  // namespace

std::int64_t MaxReplyBytes() { return g_MaxReplyBytes.load(); }
// Run reads the limit once while preparing its request, so a change affects later checks, not one
// already under way.
void SetMaxReplyBytes(std::int64_t bytes) { g_MaxReplyBytes.store(bytes); }

// The address and the result holder are taken by value because the coroutine frame must own them
// across frames; a reference could outlive the caller's string. The engine pointer is used only
// for the headers, before the first wait.
platform::Routine Run(std::string url, EngineSystem* engine, bool inGame, int resVersion,
                      std::shared_ptr<Exchange> out) {
  std::shared_ptr<platform::WebRequest> request = platform::WebRequest::Post(url, platform::WebForm());
  request->set_security(CheckSecurity());
  request->set_maxDownloadBytes(MaxReplyBytes());
  request->SetRequestHeader("uid", MainApplication::Instance()->GetUid());
  request->SetRequestHeader("udid", MetaInfo::GetUdid(""));
  request->SetRequestHeader("platform", engine != nullptr ? engine->Platform() : std::string());
  if (inGame) request->SetRequestHeader("ingame", "true");
  request->SetRequestHeader("appversion", VersionText(engine != nullptr ? engine->AppBundleVersion() : nullptr));
  request->SetRequestHeader("resversion", std::to_string(resVersion));
  if (GameConst::channel != "develop") request->SetRequestHeader("env", "tag");

  request->SendWebRequest();
  const double started = platform::Time::realtimeSinceStartup();
  bool timedOut = false;
  while (!request->isDone()) {
    // Aborts once, on the first frame at or past the limit: started at 10.0 with a limit of 4,
    // that is the first frame at 14.0 or later. The loop still waits for isDone, so the result is
    // read from a finished request.
    if (!timedOut && platform::Time::realtimeSinceStartup() - started >= TimeoutSeconds()) {
      timedOut = true;
      request->Abort();
    }
    co_await nullptr;
  }
  // The request's result decides; timedOut only selects the error text.
  out->ok = request->result() == platform::WebRequestResult::Success;
  if (out->ok) {
    out->body = request->downloadHandler() != nullptr ? request->downloadHandler()->text() : std::string();
  } else {
    out->error = timedOut ? "Request timeout: no reply within " + std::to_string(TimeoutSeconds()) + " s"
                          : request->error();
  }
  request->Dispose();
}

// Fields are written one by one without rollback. For {"update": true, "md5": 5}, update is
// already true when the md5 error is returned, so callers must test the returned text before
// trusting update, and must initialise it, as an absent field leaves it alone.
std::string ReadReply(std::string_view text, bool& update, std::string& host, std::string& md5, int& targetVersion,
                      bool& notObject) {
  notObject = false;
  // The last argument turns off exceptions: malformed text yields a discarded value, tested next.
  nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) {
    notObject = true;
    return "the reply is not a JSON object";
  }
  if (const auto it = reply.find("update"); it != reply.end()) {
    // A field that is present but null also fails here; only a missing one is skipped.
    if (!it->is_boolean()) return "\"update\" is not a boolean";
    update = it->get<bool>();
  }
  if (const auto it = reply.find("host"); it != reply.end()) {
    if (!it->is_string()) return "\"host\" is not a string";
    host = it->get<std::string>();
  }
  if (const auto it = reply.find("md5"); it != reply.end()) {
    if (!it->is_string()) return "\"md5\" is not a string";
    md5 = it->get<std::string>();
  }
  if (const auto it = reply.find("version"); it != reply.end()) {
    if (!it->is_string()) return "\"version\" is not a string";
    const std::string version = it->get<std::string>();
    int major = 0;
    int mid = 0;
    int min = 0;
    if (!Version::IsVersion(version, major, mid, min)) {
      return "\"version\" is not three numbers: " + PrintableName(version);
    }
    // The first two numbers must parse but are then dropped: "3.4.57" yields 57, and TargetVersion
    // supplies the others.
    targetVersion = min;
  }
  return {};
}

std::string RefuseDownload(const std::string& host, const std::string& md5) {
  // The hash becomes part of the index address, so its form is checked before any name is built
  // from it.
  if (!FileUtil::IsMd5Text(md5)) return "\"md5\" is not 32 hex digits: " + PrintableName(md5);
  const std::string refusal = platform::web_security::CheckUrl(host, CheckSecurity());
  if (!refusal.empty()) return "download base " + PrintableName(host) + " refused: " + refusal;
  return {};
}

VersionPtr TargetVersion(int min, const EngineSystem* engine) {
  int major = 0;
  int mid = 0;
  int unused = 0;
  // On failure both numbers are overwritten, so nothing half-parsed remains. With app version
  // "1.2.0" and min 57 the target is 1.2.57.
  if (!Version::IsVersion(GameConst::s_versionApp, major, mid, unused)) {
    const VersionPtr current = engine != nullptr ? engine->RequiredVersion() : nullptr;
    major = current ? current->MajorVersion() : 0;
    mid = current ? current->MidVersion() : 0;
  }
  return Version::Make(major, mid, min);
}

std::string BundleBase(const std::string& base, const std::string& platform, const VersionPtr& version) {
  return base + "/" + platform + "_" + VersionText(version);
}

std::string RemoteIndexUrl(const std::string& base, const std::string& platform, const VersionPtr& version,
                           const std::string& md5) {
  // Extends the bundle folder's name, so the index lies beside that folder, not in it.
  return BundleBase(base, platform, version) + "_" + md5 + ".bytes";
}

std::string ProgressText(std::int64_t fetched, std::int64_t total) {
  // Divides as double by a million, not by 1048576: 1572864 of 20000000 bytes reads
  // "1.57MB/20.00MB".
  return fmt::format("{:.2f}MB/{:.2f}MB", static_cast<double>(fetched) / 1000000.0,
                     static_cast<double>(total) / 1000000.0);
}

std::vector<BundleFileInfoPtr> FilterByLocalIndex(const FileManager* files,
                                                  const std::vector<BundleFileInfoPtr>& remote) {
  // An empty list means there is nothing to fetch, so a null file manager selects no downloads.
  return files != nullptr ? files->DefaultFilterDownload(remote) : std::vector<BundleFileInfoPtr>{};
}

}  // namespace fv::update_check
