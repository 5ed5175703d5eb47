/*
 * Asks the host whether newer content exists and, if so, downloads it, patches the local file
 * index and records the new version. `Start` runs the check as a coroutine; its reply fills the
 * host, index checksum and target version that `BeginUpdate` and the later steps rely on. From
 * there control moves through file manager callbacks, which hold the processor by shared pointer
 * so it survives between steps. Outcomes are passed to `Report`, where true also covers "nothing
 * to update" and a check that failed, while false arises only once an update has begun.
 */
#include "app/update/dynamic_update_processor.h"

#include <fmt/format.h>

#include "app/config/game_const.h"
#include "app/hub/main_application.h"
#include "app/update/update_check.h"
#include "app/logging/x_debug.h"
#include "engine/tasks/count_down.h"
#include "engine/core/engine_system.h"
#include "engine/indexload/file_manager.h"
#include "engine/download/http_download_single_task.h"
#include "engine/files/file_names.h"
#include "engine/indexload/patch_indices_task.h"
#include "engine/download/update_files_task.h"
#include "engine/core/x_exception.h"
#include "platform/core/console.h"

namespace fv {

namespace {
// The index is downloaded under this name and the same name is given to
// `UpdateFilesFromFileIndices`, so the two calls must keep agreeing on it.
constexpr const char* kRemoteIndexPath = kRemoteIndexFileName;
}  // namespace

// The engine pointer is not owned and may be null: `Start` then reports at once instead of running
// the check.
DynamicUpdateProcessorAsync::DynamicUpdateProcessorAsync(std::string url, EngineSystem* engine,
                                                         platform::ACTION_BOOL onFinished,
                                                         InfoCallbackDelegate onInformation)
    : m_hostUrl(std::move(url)),
      m_EngineSystem(engine),
      m_OnFinishedCbk(std::move(onFinished)),
      m_OnInformation(std::move(onInformation)) {}

DynamicUpdateProcessorAsync::~DynamicUpdateProcessorAsync() = default;

// The object must already be held by a `shared_ptr`, because the later steps call
// `shared_from_this`. When there is no host or file manager, the outcome is reported before
// `Start` returns.
void DynamicUpdateProcessorAsync::Start() {
  platform::Component* host = m_EngineSystem != nullptr ? m_EngineSystem->Delay() : nullptr;
  if (host == nullptr || m_EngineSystem->FileManager() == nullptr) {
    platform::Console::Info("HasNewBundles:no engine context to run the check on");
    Report(true);
    return;
  }
  host->StartCoroutine(HasNewBundles());
}

platform::Routine DynamicUpdateProcessorAsync::HasNewBundles() {
  // The routine owns the processor until the outcome; the caller may let go after Start.
  const std::shared_ptr<DynamicUpdateProcessorAsync> self = shared_from_this();
  auto exchange = std::make_shared<update_check::Exchange>();
  // Without a required version, 0 is passed as the minimum.
  const VersionPtr& required = m_EngineSystem->RequiredVersion();
  co_await update_check::Run(m_hostUrl, m_EngineSystem, false, required ? required->MinVersion() : 0, exchange);

  // Stays false unless `ReadReply` sets it, so a failed exchange takes the "no update" path and
  // reports true.
  bool update = false;
  if (!exchange->ok) {
    platform::Console::Info("HasNewBundles:" + exchange->error);
  } else {
    bool notObject = false;
    const std::string failure =
        update_check::ReadReply(exchange->body, update, m_hostUrl, fileMd5, nTargetVersion, notObject);
    if (!failure.empty()) XDebug::LogException(XException("HasNewBundles:" + failure));
  }
  if (update) {
    // Checked after the reply is read, since the reply supplies the address and checksum judged
    // here. A refusal is logged and turned into "no update", not into a failure.
    const std::string refusal = update_check::RefuseDownload(m_hostUrl, fileMd5);
    if (!refusal.empty()) {
      XDebug::LogWarning("HasNewBundles: no update, " + refusal);
      update = false;
    }
  }
  if (update) {
    BeginUpdate();
  } else {
    Report(true);
  }
}

void DynamicUpdateProcessorAsync::BeginUpdate() {
  const std::shared_ptr<DynamicUpdateProcessorAsync> self = shared_from_this();
  FileManager* files = m_EngineSystem->FileManager();
  const std::weak_ptr<DynamicUpdateProcessorAsync> weak = self;
  // Held weakly: the filter outlives the processor in the file manager, and then chooses
  // the same way.
  files->SetFilterDownload_CB([weak, files](const std::vector<BundleFileInfoPtr>& remote) {
    const auto processor = weak.lock();
    return processor ? processor->FilterDownload(remote) : update_check::FilterByLocalIndex(files, remote);
  });

  const std::string platformName = m_EngineSystem->Platform();
  const VersionPtr target = TargetVersion();
  // Built from the host address before the countdown callback below replaces `m_hostUrl` with the
  // bundle base; built afterwards, it would start from the wrong base.
  const std::string indexUrl = update_check::RemoteIndexUrl(m_hostUrl, platformName, target, fileMd5);

  // The file update needs both the local and the remote index, which may arrive in either order:
  // the count goes 2, 1, 0 and the second `Done` starts the update. Platform and target are
  // captured by value because this function has returned by the time a late callback runs.
  const auto bothDone = CountDown::Create(2, [self, files, platformName, target] {
    self->m_hostUrl = update_check::BundleBase(self->m_hostUrl, platformName, target);
    files->UpdateFilesFromFileIndices(
        self->m_hostUrl, kRemoteIndexPath,
        [self](SysObject* sender) {
          if (const auto* task = dynamic_cast<const UpdateFilesTask*>(sender)) self->OnFilesUpdated(*task);
        },
        [self](SysObject* sender) {
          if (const auto* task = dynamic_cast<const UpdateFilesTask*>(sender)) self->UpdateProcessHandler(*task);
        });
  });

  files->LoadFileIndices([bothDone](SysObject*) { bothDone->Done(); });
  files->DownloadSingleFile(indexUrl, kRemoteIndexPath, fileMd5, -1, [self, bothDone, indexUrl](SysObject* sender) {
    const auto* task = dynamic_cast<const HttpDownloadSingleTask*>(sender);
    if (task != nullptr && task->Success()) {
      MainApplication::Instance()->DcEx("DFileIndices", "true");
      bothDone->Done();
      return;
    }
    // `Done` is not called on this path, so the count stays above zero and the file update never
    // starts; the failure has to be reported here.
    MainApplication::Instance()->DcEx("DFileIndices", "false");
    XDebug::LogException(XException("Error Load Remote FileIndex Failed:" + indexUrl));
    self->Report(false);
  });
}

void DynamicUpdateProcessorAsync::OnFilesUpdated(const UpdateFilesTask& task) {
  const std::shared_ptr<DynamicUpdateProcessorAsync> self = shared_from_this();
  const VersionPtr target = TargetVersion();
  if (!task.Success()) {
    MainApplication::Instance()->DcEx("DynamicUpdateFailed", target->ToString());
    Report(false);
    XDebug::LogException(XException(fmt::format("download failed: Processbytes:{} ProcessFileCount:{}",
                                                 task.Processbytes(), task.ProcessFileCount())));
    if (task.ErrorList()) {
      for (const std::string& error : *task.ErrorList()) XDebug::LogException(XException(error));
    }
    return;
  }
  MainApplication::Instance()->DcEx("DynamicUpdateSuccess", target->ToString());
  // Whole mebibytes, rounded down: 3,000,000 bytes give 2, and anything below 1,048,576 gives 0.
  GameConst::DynamicSize = static_cast<int>(task.Processbytes() / 1048576);

  // The "Resources" pseudo-entry is always chosen (it is not in the bundle table) but is
  // no file: a list holding nothing else means the remote content equals ours.
  const auto& chosen = task.BundleFileInfo();
  // A missing list and null entries count as no file. In that case the run succeeds without
  // patching the index or writing the version file.
  bool anyFile = false;
  if (chosen) {
    for (const BundleFileInfoPtr& entry : *chosen) anyFile = anyFile || (entry != nullptr && !entry->IsResourceFile());
  }
  if (!anyFile) {
    Report(true);
    return;
  }
  auto entries = std::make_shared<FileIndices>();
  entries->FileList() = *chosen;
  // The order matters: the version file is written only after the index patch succeeded, so a run
  // that stops in between does not claim the new version. The callback holds `self` because the
  // patch may finish after this function returns.
  m_EngineSystem->FileManager()->PatchFileIndices(entries, [self, target](SysObject* sender) {
    const auto* patch = dynamic_cast<const PatchIndicesTask*>(sender);
    if (patch == nullptr || !patch->Success()) {
      self->Report(false);
      return;
    }
    if (!self->m_EngineSystem->FileManager()->WriteLocalVersion(target)) {
      // The files and index are in place but the version file still names the old content;
      // the next start checks again from there.
      XDebug::LogError("DynamicUpdate: writing the version file " + target->ToString() + " failed");
      self->Report(false);
      return;
    }
    self->Report(true);
  });
}

void DynamicUpdateProcessorAsync::UpdateProcessHandler(const UpdateFilesTask& task) {
  // Returning early also avoids building the progress text when nobody listens.
  if (!m_OnInformation) return;
  m_OnInformation(task.ProcessExact(), update_check::ProgressText(task.ProcessbytesExact(), task.TotalFileSize()));
}

// The single exit for outcomes; `m_Reported` goes along with both callbacks so that state is
// shared by all the paths that end here.
void DynamicUpdateProcessorAsync::Report(bool ok) {
  update_check::ReportOnce(m_Reported, m_OnFinishedCbk, m_OnInformation, ok);
}

// Uses the same rule as the fallback in the filter set by `BeginUpdate`, so the choice does not
// depend on whether the processor is still alive. A null engine is passed on as a null file
// manager.
std::vector<BundleFileInfoPtr> DynamicUpdateProcessorAsync::FilterDownload(
    const std::vector<BundleFileInfoPtr>& remote) const {
  return update_check::FilterByLocalIndex(m_EngineSystem != nullptr ? m_EngineSystem->FileManager() : nullptr,
                                          remote);
}

// Worked out anew on each call from `nTargetVersion`, so it is meaningful only after
// `HasNewBundles` has read the reply.
VersionPtr DynamicUpdateProcessorAsync::TargetVersion() const {
  return update_check::TargetVersion(nTargetVersion, m_EngineSystem);
}

}  // namespace fv
