#pragma once
// The engine context's entry point for everything file-based: the version files, loading
// the file indices and installing their tables, downloads, writing the hot-update version
// and patching the hot-update index. Each entry point makes the matching task, subscribes
// the caller's callbacks and runs it; the outcome travels in the task handed to the
// callbacks (success flags, versions, tables, error texts). The tasks are returned as well,
// for callers that poll.
//
// The file manager holds the current lookup tables (an empty set until the first index load
// finishes; each load replaces them) and the download filter.
//
// Locations (from the engine context, joined by `FileUtil::PathCombine`):
//   FullAppVersionUrl           streaming URL   + "Version/Version.bytes"
//   FullDynamicVersionPath      persistent path + "Version/Version.bytes"
//   FullAppFileIndicesUrl       streaming URL   + "Version/FileIndex.bytes"
//   FullDynamicFileIndicesPath  persistent path + "Version/FileIndex.bytes"
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/core/base_manager.h"
#include "engine/files/file_index.h"
#include "engine/files/version.h"

namespace fv {

class BaseLoadFileIndicesTask;
class HttpDownloadSingleTask;
class LoadVersionTask;
class PatchIndicesTask;
class UpdateFilesTask;

// Chooses which entries of a remote index to download; an empty function means all.
using FilterDownloadCallback =
    std::function<std::vector<BundleFileInfoPtr>(const std::vector<BundleFileInfoPtr>& remote)>;

class FileManager : public BaseManager {
 public:
  FileManager();
  ~FileManager() override;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  std::string FullAppVersionUrl() const;
  std::string FullDynamicVersionPath() const;
  std::string FullAppFileIndicesUrl() const;
  std::string FullDynamicFileIndicesPath() const;

  // Development mode: a `DevLoadVersionTask`, otherwise a `LoadVersionTask`, over the two
  // version locations; `finished` (optional) gets the task.
  std::shared_ptr<LoadVersionTask> LoadVersionFile(ACTION_SYSOBJECT finished = {});
  // Rewrites the hot-update version file (`LoadVersionTask::WriteDynamicVersionFile`).
  [[nodiscard]] bool WriteLocalVersion(const VersionPtr& version) const;

  // Development mode: a `DevLoadFileIndicesTask` over the project data folder, the relative
  // path and "Localization"; otherwise a `LoadFileIndicesTask` over the shipped and
  // hot-update index locations. `LoadFileIndicesHandler` installs the tables at its
  // `PreFinishedEvent`, so `finished` (optional) already sees them.
  std::shared_ptr<BaseLoadFileIndicesTask> LoadFileIndices(ACTION_SYSOBJECT finished = {});
  // Makes the sender's tables the current ones, here and in the engine context's resource
  // manager when there is one; a sender that is no index load (or has no tables) writes the
  // error line "FileManager LoadFileIndices Null".
  void LoadFileIndicesHandler(SysObject* sender);

  // Downloads `url` to the persistent path joined with `localPath` (`HttpDownloadSingleTask`),
  // accepted only with the MD5 `md5`; `fileSize` -1 when unknown (the remote index). The
  // given callbacks get the task at its end and at its progress.
  virtual std::shared_ptr<HttpDownloadSingleTask> DownloadSingleFile(const std::string& url,
                                                                     const std::string& localPath,
                                                                     const std::string& md5, std::int64_t fileSize,
                                                                     ACTION_SYSOBJECT finished = {},
                                                                     ACTION_SYSOBJECT progress = {});
  // Brings the persistent folder up to the remote index at the persistent path joined with
  // `indexPath` (`UpdateFilesTask`), fetching files from `remoteBaseUrl` and choosing them
  // with the current download filter. The given callbacks get the task.
  virtual std::shared_ptr<UpdateFilesTask> UpdateFilesFromFileIndices(const std::string& remoteBaseUrl,
                                                                      const std::string& indexPath,
                                                                      ACTION_SYSOBJECT finished = {},
                                                                      ACTION_SYSOBJECT progress = {},
                                                                      ACTION_SYSOBJECT continued = {});

  // Merges `entries` into the hot-update index (`PatchIndicesTask`); `finished` optional.
  std::shared_ptr<PatchIndicesTask> PatchFileIndices(FileIndicesPtr entries, ACTION_SYSOBJECT finished = {});

  // The download filter; initially `DefaultFilterDownload`. The update processors set their
  // own. An empty filter means "everything".
  const FilterDownloadCallback& FilterDownload_CB() const { return m_FilterDownloadCallback; }
  void SetFilterDownload_CB(FilterDownloadCallback filter) { m_FilterDownloadCallback = std::move(filter); }

  // The current tables (never null).
  const ResBundleIndicesPtr& ResIndices() const { return m_ResBundleIndices; }

  // The remote entries, in remote order, that the current bundle table does not know or
  // knows with another content hash (exact comparison: hashes carry case). Writes
  // "FilterDownload:(local:{0}, remote:{1}, diff:{2})". The "Resources" pseudo-entry is not
  // in the bundle table, so it is always chosen.
  std::vector<BundleFileInfoPtr> DefaultFilterDownload(const std::vector<BundleFileInfoPtr>& remote) const;

 private:
  FilterDownloadCallback m_FilterDownloadCallback;
  ResBundleIndicesPtr m_ResBundleIndices;
};

}  // namespace fv
