/*
 * Runs one prefetch from a script's call to a single true or false outcome. Start either takes a
 * reply text it was handed or lets HasNewBundles fetch one; both ways pass through IsAllowUpdate,
 * which fills the host, hash and target version that BeginUpdate then reads. BeginUpdate hands the
 * work to a download task whose events lead back to OnPrefetched and UpdateProcessHandler. Besides
 * its own fields, a processor uses one process-wide required version, seeded in Start and advanced
 * only by a complete prefetch.
 */
#include "app/update/in_game_update_processor.h"

#include <algorithm>
#include <climits>

#include "app/config/config_manager.h"
#include "app/config/game_const.h"
#include "app/hub/main_application.h"
#include "app/update/update_check.h"
#include "app/logging/x_debug.h"
#include "engine/core/engine_system.h"
#include "engine/indexload/file_manager.h"
#include "engine/files/file_util.h"
#include "engine/download/in_game_update_task.h"
#include "platform/core/console.h"
#include "platform/lua/lua_class.h"

namespace fv {

namespace {

// Created null on first use and returned by reference, so callers assign through it and all
// processors see the change.
VersionPtr& SharedRequiredVersion() {
  static VersionPtr version;
  return version;
}

// The script callback takes int, so 64-bit byte counts saturate: -5 becomes 0 and 3000000000
// becomes 2147483647 instead of wrapping.
int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)); }

}  // namespace

// The engine instance may be null here; Start checks for it before anything else uses it.
InGameUpdateProcessorAsync::InGameUpdateProcessorAsync(platform::ACTION_BOOL onFinished,
                                                       InfoCallbackDelegateEx onInformation)
    : m_hostUrl(Rules::GetUpdateUrl(GameConst::DynUpdateUrl())),
      m_EngineSystem(EngineSystem::Instance()),
      m_OnFinishedCbk(std::move(onFinished)),
      m_OnInformation(std::move(onInformation)) {}

InGameUpdateProcessorAsync::~InGameUpdateProcessorAsync() = default;

const VersionPtr& InGameUpdateProcessorAsync::RequiredVersion() { return SharedRequiredVersion(); }
void InGameUpdateProcessorAsync::ResetRequiredVersionForTests() { SharedRequiredVersion() = nullptr; }

void InGameUpdateProcessorAsync::Start(const std::string& content) {
  platform::Component* host = m_EngineSystem != nullptr ? m_EngineSystem->Delay() : nullptr;
  if (host == nullptr || m_EngineSystem->FileManager() == nullptr) {
    XDebug::LogError("InGameUpdate: no engine context to run the prefetch on");
    Report(false);
    return;
  }
  // Seeds the shared version only while it is unset, so a later processor keeps the version an
  // earlier prefetch recorded instead of falling back to the engine's.
  if (Version::IsNullOrEmpty(SharedRequiredVersion())) SharedRequiredVersion() = m_EngineSystem->RequiredVersion();
  if (content.empty()) {
    host->StartCoroutine(HasNewBundles());
  } else if (IsAllowUpdate(content)) {
    BeginUpdate();
  } else {
    // A supplied reply that announces nothing, cannot be read or is refused ends as true. False is
    // kept for a missing engine context and for a prefetch that did not complete.
    Report(true);
  }
}

bool InGameUpdateProcessorAsync::IsAllowUpdate(const std::string& content) {
  bool update = false;
  bool notObject = false;
  // Writes straight into the fields. If the reply has no "host", m_hostUrl keeps the check
  // endpoint's address, which then also serves as the download base.
  const std::string failure = update_check::ReadReply(content, update, m_hostUrl, fileMd5, nTargetVersion, notObject);
  if (notObject) return false;
  if (!failure.empty()) {
    XDebug::LogError("HasNewBundles:" + failure);
    return false;
  }
  if (!update) return false;
  // Checked only once an update is announced, because a reply without one need not carry a usable
  // hash.
  const std::string refusal = update_check::RefuseDownload(m_hostUrl, fileMd5);
  if (!refusal.empty()) {
    XDebug::LogWarning("HasNewBundles: no update, " + refusal);
    return false;
  }
  return true;
}

platform::Routine InGameUpdateProcessorAsync::HasNewBundles() {
  // Lives in the coroutine frame, so the processor survives the wait below even if the script has
  // dropped it.
  const std::shared_ptr<InGameUpdateProcessorAsync> self = shared_from_this();
  auto exchange = std::make_shared<update_check::Exchange>();
  const VersionPtr required = SharedRequiredVersion();
  co_await update_check::Run(m_hostUrl, m_EngineSystem, true, required ? required->MinVersion() : 0, exchange);
  // A failed exchange is logged as information and reported as true, just like a reply with no
  // update.
  if (!exchange->ok) {
    platform::Console::Info("HasNewBundles:" + exchange->error);
    Report(true);
  } else if (IsAllowUpdate(exchange->body)) {
    BeginUpdate();
  } else {
    Report(true);
  }
}

void InGameUpdateProcessorAsync::BeginUpdate() {
  const std::shared_ptr<InGameUpdateProcessorAsync> self = shared_from_this();
  FileManager* files = m_EngineSystem->FileManager();
  const std::weak_ptr<InGameUpdateProcessorAsync> weak = self;
  // The file manager may keep this filter after the run, so it holds the processor weakly. Once
  // the processor is gone, the same comparison runs directly against the file manager.
  FilterDownloadCallback filter = [weak, files](const std::vector<BundleFileInfoPtr>& remote) {
    const auto processor = weak.lock();
    return processor ? processor->FilterDownload(remote) : update_check::FilterByLocalIndex(files, remote);
  };
  files->SetFilterDownload_CB(filter);

  const VersionPtr target = TargetVersion();
  // Must be built before the next statement, which replaces m_hostUrl with the bundle folder. With
  // base B, platform P and version text V, the index is B/P_V_md5.bytes and the bundles lie under
  // B/P_V; swapping the two lines would put P_V into the index address twice.
  const std::string indexUrl = update_check::RemoteIndexUrl(m_hostUrl, m_EngineSystem->Platform(), target, fileMd5);
  m_hostUrl = update_check::BundleBase(m_hostUrl, m_EngineSystem->Platform(), target);
  // Moves the filter away, so registering it with the file manager has to come first.
  auto task = std::make_shared<InGameUpdateTask>(indexUrl, m_hostUrl, fileMd5, std::move(filter),
                                                 FileUtil::PathCombine(m_EngineSystem->PersisDataPath(), ".fetch"));
  // Both handlers are attached before Run so that no event raised during it is missed. Their
  // strong references keep the processor alive for as long as the task holds them.
  task->FinishedEvent.Add([self](SysObject* sender) {
    if (const auto* t = dynamic_cast<const InGameUpdateTask*>(sender)) self->OnPrefetched(*t);
  });
  task->ProcessEvent.Add([self](SysObject* sender) {
    if (const auto* t = dynamic_cast<const InGameUpdateTask*>(sender)) self->UpdateProcessHandler(*t);
  });
  task->Run();
}

void InGameUpdateProcessorAsync::OnPrefetched(const InGameUpdateTask& task) {
  const std::shared_ptr<InGameUpdateProcessorAsync> self = shared_from_this();
  const VersionPtr target = TargetVersion();
  // A remote index that was not fetched or not verified counts as failure: it fetched
  // nothing, and the next prefetch must still ask from the version actually staged.
  if (task.Success() && task.ProcessFileCount() == task.TotalFileCount()) {
    // Reached only when the task succeeded and its counts match; 9 of 10 files is a failure. The
    // version is stored before Report, so a callback that starts another prefetch already asks
    // from the new one.
    SharedRequiredVersion() = target;
    MainApplication::Instance()->DcEx("InGameUpdateSuccess", target->ToString());
    Report(true);
    return;
  }
  MainApplication::Instance()->DcEx("InGameUpdateFailed", target->ToString());
  // The outcome goes out before the error lines are written, so a script callback runs ahead of
  // them.
  Report(false);
  XDebug::LogError("download failed: Processbytes:" + std::to_string(task.Processbytes()) +
                   " ProcessFileCount:" + std::to_string(task.ProcessFileCount()));
  if (task.ErrorList()) {
    for (const std::string& error : *task.ErrorList()) XDebug::LogError(error);
  }
}

void InGameUpdateProcessorAsync::UpdateProcessHandler(const InGameUpdateTask& task) {
  // Also empty after the outcome, since Report clears it; later progress events end here.
  if (!m_OnInformation) return;
  const std::int64_t done = task.ProcessbytesExact();
  const std::int64_t total = task.TotalFileSize();
  // The fraction uses the unclamped counts. At 3000000000 of 4000000000 bytes it is 0.75, although
  // both integers passed on are clamped to 2147483647.
  const float percent = total == 0 ? 1.0f : static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
  m_OnInformation(percent, ClampToInt(done), ClampToInt(total));
}

void InGameUpdateProcessorAsync::Report(bool ok) {
  update_check::ReportOnce(m_Reported, m_OnFinishedCbk, m_OnInformation, ok);
}

std::vector<BundleFileInfoPtr> InGameUpdateProcessorAsync::FilterDownload(
    const std::vector<BundleFileInfoPtr>& remote) const {
  // Without an engine the filter gets a null file manager and selects nothing.
  return update_check::FilterByLocalIndex(m_EngineSystem != nullptr ? m_EngineSystem->FileManager() : nullptr,
                                          remote);
}

VersionPtr InGameUpdateProcessorAsync::TargetVersion() const {
  return update_check::TargetVersion(nTargetVersion, m_EngineSystem);
}

void InGameUpdateProcessorAsync::Bind(platform::LuaEnv& env) {
  platform::LuaClass<InGameUpdateProcessorAsync>(env, "InGameUpdateProcessorAsync")
      .Constructor([](platform::ACTION_BOOL onFinished, InfoCallbackDelegateEx onInformation) {
        // The routines call shared_from_this, which needs an owning shared_ptr, so a processor
        // must be created this way and not as a plain object.
        return std::make_shared<InGameUpdateProcessorAsync>(std::move(onFinished), std::move(onInformation));
      })
      .Method("Start", [](InGameUpdateProcessorAsync& p, const std::string& content) { p.Start(content); },
              platform::LuaDefaults(std::string()));
}

}  // namespace fv
