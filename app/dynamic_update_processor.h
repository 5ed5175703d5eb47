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
#include <memory>
#include <string>
#include <vector>

#include "engine/file_index.h"
#include "engine/version.h"
#include "platform/lua/lua_delegate.h"

namespace fv {

class EngineSystem;

class DynamicUpdateProcessorAsync : public std::enable_shared_from_this<DynamicUpdateProcessorAsync> {
 public:
  using InfoCallbackDelegate = std::function<void(float percent, const std::string& info)>;

  DynamicUpdateProcessorAsync(std::string url, EngineSystem* engine, platform::ACTION_BOOL onFinished,
                              InfoCallbackDelegate onInformation);
  virtual ~DynamicUpdateProcessorAsync();

  void Start();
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
  struct State;
  std::unique_ptr<State> m_State;
};

}  // namespace fv
