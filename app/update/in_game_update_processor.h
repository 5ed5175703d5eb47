#pragma once
// The scripts' in-game prefetch: repeats the update check (with "ingame") or takes a reply
// the scripts already hold, and downloads every file of the announced content version that
// the local index lacks into ".fetch" under the persistent folder, one at a time. Nothing of
// the running game changes; the next start-up update moves the staged files into place.
//
// Main thread only. The processor keeps itself alive until its one outcome call.
#include <memory>
#include <string>
#include <vector>

#include "engine/files/file_index.h"
#include "engine/files/version.h"
#include "platform/core/routine.h"
#include "platform/lua/lua_delegate.h"

namespace fv {
namespace platform {
class LuaEnv;
}

class EngineSystem;
class InGameUpdateTask;

class InGameUpdateProcessorAsync : public std::enable_shared_from_this<InGameUpdateProcessorAsync> {
 public:
  // percent 0..1, bytes downloaded, total bytes.
  using InfoCallbackDelegateEx = platform::Action<float, int, int>;

  InGameUpdateProcessorAsync(platform::ACTION_BOOL onFinished, InfoCallbackDelegateEx onInformation);
  virtual ~InGameUpdateProcessorAsync();

  // Empty `content`: run the check; otherwise `content` is a reply already received.
  void Start(const std::string& content);
  // Reads a reply like the start-up check; false for a text that is no JSON object, for a
  // reading failure (an error line) and for a refused "md5" or download base (a warning).
  bool IsAllowUpdate(const std::string& content);
  // The check routine, with "ingame" and the shared required version's third number.
  platform::Routine HasNewBundles();
  // Prefetches the target version's missing files into ".fetch".
  void BeginUpdate();
  // Progress: downloaded / total (1 when the total is 0), downloaded bytes, total bytes.
  void UpdateProcessHandler(const InGameUpdateTask& task);
  // The target version: as in the start-up update.
  VersionPtr TargetVersion() const;
  std::vector<BundleFileInfoPtr> FilterDownload(const std::vector<BundleFileInfoPtr>& remote) const;

  // The version the in-game check reports as current; shared by all processors of a run.
  static const VersionPtr& RequiredVersion();
  static void ResetRequiredVersionForTests();

  static void Bind(platform::LuaEnv& env);

  std::string fileMd5;
  int nTargetVersion = 0;
  std::string m_hostUrl;
  EngineSystem* m_EngineSystem = nullptr;
  platform::ACTION_BOOL m_OnFinishedCbk;
  std::string m_remoteIndexFile;
  InfoCallbackDelegateEx m_OnInformation;

 private:
  void OnPrefetched(const InGameUpdateTask& task);
  // The one outcome call; later calls are ignored. Lets go of the callbacks (they may be
  // script functions that hold this processor).
  void Report(bool ok);

  bool m_Reported = false;
};

}  // namespace fv
