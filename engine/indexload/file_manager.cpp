/*
 * Turns the engine context's folders, URLs and mode flags into tasks: an entry point builds its
 * paths, creates one task, attaches the callbacks it was given, runs it and returns it. A finished
 * index load comes back through LoadFileIndicesHandler, which swaps the task's tables in for the
 * current ones and passes them to the resource manager. DefaultFilterDownload compares remote
 * entries with those same tables, so its choice means something only after an index load has
 * finished. Until then the table set is the empty one made by the constructor.
 */
#include "engine/indexload/file_manager.h"

#include "engine/indexload/dev_load_file_indices_task.h"
#include "engine/core/engine_system.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/download/http_download_single_task.h"
#include "engine/indexload/load_file_indices_task.h"
#include "engine/files/load_version_task.h"
#include "engine/core/log.h"
#include "engine/indexload/patch_indices_task.h"
#include "engine/download/update_files_task.h"
#include "platform/core/application.h"

namespace fv {

namespace {
constexpr const char* kVersionFile = kVersionFileName;
constexpr const char* kIndexFile = kIndexFileName;

// The context that owns this manager, or the process-wide one for a free-standing manager.
EngineSystem& Context(const FileManager& manager) {
  // The result is dereferenced unchecked, so a manager without an owning context needs the
  // process-wide one to exist before it builds a path or starts a task.
  EngineSystem* engine = manager.Engine() ? manager.Engine() : EngineSystem::Instance();
  return *engine;
}
}  // namespace

FileManager::FileManager() : m_ResBundleIndices(std::make_shared<ResBundleIndices>()) {
  // The lambda reads m_ResBundleIndices through `this` when it is called, so it compares against
  // the tables current at that moment, not those at construction. Copying is deleted, which keeps
  // the captured pointer from ending up in a second manager.
  m_FilterDownloadCallback = [this](const std::vector<BundleFileInfoPtr>& remote) {
    return DefaultFilterDownload(remote);
  };
}

FileManager::~FileManager() = default;

std::string FileManager::FullAppVersionUrl() const {
  return FileUtil::PathCombine(Context(*this).StreamAssetsUrl(), kVersionFile);
}
std::string FileManager::FullDynamicVersionPath() const {
  return FileUtil::PathCombine(Context(*this).PersisDataPath(), kVersionFile);
}
std::string FileManager::FullAppFileIndicesUrl() const {
  return FileUtil::PathCombine(Context(*this).StreamAssetsUrl(), kIndexFile);
}
std::string FileManager::FullDynamicFileIndicesPath() const {
  return FileUtil::PathCombine(Context(*this).PersisDataPath(), kIndexFile);
}

std::shared_ptr<LoadVersionTask> FileManager::LoadVersionFile(ACTION_SYSOBJECT finished) {
  std::shared_ptr<LoadVersionTask> task;
  // Both modes use the same two locations and return the same base type, so callers need not know
  // which task they hold.
  if (Context(*this).DevelopMode()) {
    task = std::make_shared<DevLoadVersionTask>(FullAppVersionUrl(), FullDynamicVersionPath());
  } else {
    task = std::make_shared<LoadVersionTask>(FullAppVersionUrl(), FullDynamicVersionPath());
  }
  // Subscribing comes before Run() so that nothing the task raises from its start onward can be
  // missed; the other entry points keep the same order.
  if (finished) task->FinishedEvent.Add(std::move(finished));
  task->Run();
  return task;
}

bool FileManager::WriteLocalVersion(const VersionPtr& version) const {
  return LoadVersionTask::WriteDynamicVersionFile(version, FullDynamicVersionPath());
}

std::shared_ptr<BaseLoadFileIndicesTask> FileManager::LoadFileIndices(ACTION_SYSOBJECT finished) {
  EngineSystem& engine = Context(*this);
  std::shared_ptr<BaseLoadFileIndicesTask> task;
  if (engine.DevelopMode()) {
    task = std::make_shared<DevLoadFileIndicesTask>(
        FileUtil::PathCombine(platform::Application::dataPath(), engine.RelativePath(), "Localization"));
  } else {
    task = std::make_shared<LoadFileIndicesTask>(FullAppFileIndicesUrl(), FullDynamicFileIndicesPath());
  }
  // The handler captures the bare `this`, so the manager must stay alive until the task has raised
  // its events.
  task->PreFinishedEvent.Add([this](SysObject* sender) { LoadFileIndicesHandler(sender); });
  if (finished) task->FinishedEvent.Add(std::move(finished));
  task->Run();
  return task;
}

void FileManager::LoadFileIndicesHandler(SysObject* sender) {
  // A null sender, a task of another type and a load without tables all end in the same error
  // branch, which leaves the current tables in place.
  auto* task = dynamic_cast<BaseLoadFileIndicesTask*>(sender);
  if (task == nullptr || !task->ResIndices()) {
    Log::LogError("FileManager LoadFileIndices Null");
    return;
  }
  // The whole set is replaced, not merged, and the manager, the task and the resource manager then
  // refer to one shared object. Success() is not consulted here, so a load whose shipped index
  // failed still installs whatever it bound; callers read the flag in their own callback.
  m_ResBundleIndices = task->ResIndices();
  if (BaseResourceManager* resources = Context(*this).ResourceManager()) {
    resources->SetResBundleIndices(m_ResBundleIndices);
  }
}

std::shared_ptr<HttpDownloadSingleTask> FileManager::DownloadSingleFile(const std::string& url,
                                                                        const std::string& localPath,
                                                                        const std::string& md5, std::int64_t fileSize,
                                                                        ACTION_SYSOBJECT finished,
                                                                        ACTION_SYSOBJECT progress) {
  EngineSystem& engine = Context(*this);
  // `localPath` is relative to the persistent folder: "Version/FileIndex.bytes" would land where
  // FullDynamicFileIndicesPath() points.
  auto task = std::make_shared<HttpDownloadSingleTask>(url, FileUtil::PathCombine(engine.PersisDataPath(), localPath),
                                                       md5, fileSize, engine.InternetProxy());
  if (finished) task->FinishedEvent.Add(std::move(finished));
  if (progress) task->ProcessEvent.Add(std::move(progress));
  task->Run();
  return task;
}

std::shared_ptr<UpdateFilesTask> FileManager::UpdateFilesFromFileIndices(const std::string& remoteBaseUrl,
                                                                         const std::string& indexPath,
                                                                         ACTION_SYSOBJECT finished,
                                                                         ACTION_SYSOBJECT progress,
                                                                         ACTION_SYSOBJECT continued) {
  EngineSystem& engine = Context(*this);
  // The persistent folder serves twice, as the target of the update and as the base of the remote
  // index path. The filter is handed over here, so a caller with its own must set it before this
  // call.
  auto task = std::make_shared<UpdateFilesTask>(remoteBaseUrl, engine.PersisDataPath(),
                                                FileUtil::PathCombine(engine.PersisDataPath(), indexPath),
                                                engine.InternetProxy(), m_FilterDownloadCallback);
  if (finished) task->FinishedEvent.Add(std::move(finished));
  if (progress) task->ProcessEvent.Add(std::move(progress));
  if (continued) task->ContinueEvent.Add(std::move(continued));
  task->Run();
  return task;
}

std::shared_ptr<PatchIndicesTask> FileManager::PatchFileIndices(FileIndicesPtr entries, ACTION_SYSOBJECT finished) {
  // Only the pointer is moved, not the entries, and a pool thread reads them during the merge. The
  // caller must therefore leave the entries unchanged until the task is done.
  auto task = std::make_shared<PatchIndicesTask>(FullDynamicFileIndicesPath(), std::move(entries));
  if (finished) task->FinishedEvent.Add(std::move(finished));
  task->Run();
  return task;
}

std::vector<BundleFileInfoPtr> FileManager::DefaultFilterDownload(const std::vector<BundleFileInfoPtr>& remote) const {
  std::vector<BundleFileInfoPtr> selected;
  for (const BundleFileInfoPtr& entry : remote) {
    if (!entry) continue;
    // For example, with local A:h1 and B:h2 and remote A:h1, B:h3 and C:h4, A is skipped, B is
    // chosen for its hash and C because it is unknown. The log line then reads local 2, remote 3,
    // diff 2. Bundles that exist only locally are not reported.
    const BundleFileInfoPtr local = m_ResBundleIndices->GetBundleFileInfo(entry->FileName());
    if (!local || local->ContentHash() != entry->ContentHash()) selected.push_back(entry);
  }
  // The remote count includes null entries, which the loop skipped.
  Log::LogInfoFormat("FilterDownload:(local:{0}, remote:{1}, diff:{2})", m_ResBundleIndices->BundleCount(),
                     remote.size(), selected.size());
  return selected;
}

}  // namespace fv
