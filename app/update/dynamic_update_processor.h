#pragma once
// The start-up content update of the player build, between reading the version files and
// loading the file index: asks the update-check endpoint whether newer content exists,
// downloads the remote file index of the announced version, fetches the files that are new
// or changed, patches the local index and records the new version in the version file.
//
//   auto p = std::make_shared<DynamicUpdateProcessorAsync>(Rules::GetUpdateUrl(GameConst::DynUpdateUrl()),
//                                                          engine, onFinished, onProgress);
//   p->Start();   // the processor keeps itself alive until its one outcome call
//
// The outcome is called exactly once per run: true when there was nothing to do or the
// update completed, false when it failed. Main thread only; the routine runs on the engine
// context's host component.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/file_index.h"
#include "engine/files/version.h"
#include "platform/core/routine.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

class EngineSystem;
class UpdateFilesTask;

class DynamicUpdateProcessorAsync : public std::enable_shared_from_this<DynamicUpdateProcessorAsync> {
 public:
  using InfoCallbackDelegate = std::function<void(float percent, const std::string& info)>;

  DynamicUpdateProcessorAsync(std::string url, EngineSystem* engine, platform::ACTION_BOOL onFinished,
                              InfoCallbackDelegate onInformation);
  virtual ~DynamicUpdateProcessorAsync();

  // Starts `HasNewBundles` on the engine context's host component. Without an engine
  // context or host nothing can be checked: the outcome is true at once.
  void Start();
  // The check routine: asks the endpoint, reads the reply, then updates or reports true.
  platform::Routine HasNewBundles();
  // The update: local index reload and remote index download side by side, then the files,
  // the index patch and the version file.
  void BeginUpdate();
  // Progress of the file stage: exact fraction and "{0:0.00}MB/{1:0.00}MB".
  void UpdateProcessHandler(const UpdateFilesTask& task);
  // The download filter given to the file manager: remote entries, in remote order, that
  // the local index does not know or knows with another content hash.
  std::vector<BundleFileInfoPtr> FilterDownload(const std::vector<BundleFileInfoPtr>& remote) const;
  // The target version: the app version text's major and mid numbers and `nTargetVersion`.
  VersionPtr TargetVersion() const;

  std::string fileMd5;
  int nTargetVersion = 0;
  std::string m_hostUrl;
  EngineSystem* m_EngineSystem = nullptr;
  platform::ACTION_BOOL m_OnFinishedCbk;
  InfoCallbackDelegate m_OnInformation;

 private:
  void OnFilesUpdated(const UpdateFilesTask& task);
  // The one outcome call; later calls are ignored. Lets go of the callbacks.
  void Report(bool ok);

  bool m_Reported = false;
};

}  // namespace fv
