#pragma once
// The development-mode index load: no bundles, an asset table of loose project files found
// in the localization folder for the context's language and resolution.
//
// The engine context keeps `Language::Invariant()` and `Resolution::Autofit()` for the whole
// run, so in this system the task writes "No Special Language and Resolution Set in Develop
// Mode " and succeeds with empty tables one frame after it starts. With another language or
// resolution it walks "<localization>/<language>/[<resolution>/]...", every file (".meta"
// files skipped) becoming a `Native` asset whose virtual path starts with "Localization".
//
// Main thread only.

#include <string>

#include "engine/indexload/load_file_indices_task.h"

namespace fv {

class DevLoadFileIndicesTask : public BaseLoadFileIndicesTask {
 public:
  explicit DevLoadFileIndicesTask(std::string localizationPath);

  // The walk itself, with the language and resolution given: for tests of folder layouts
  // the engine context can never select. False when the folder does not exist.
  bool ProcessLocalization(const LanguagePtr& language, const ResolutionPtr& resolution);

 protected:
  TaskRoutine CoroutineMethod() override;

 private:
  void ProcessLanguageFolder(const std::string& folder, const std::string& virtualPath,
                             const ResolutionPtr& resolution);
  void ProcessResolutionFolder(const std::string& folder, const std::string& virtualPath);
  void ProcessAssetFolder(const std::string& folder, const std::string& assetPath, const std::string& virtualPath);
  void AddFiles(const std::string& folder, const std::string& assetPath, const std::string& virtualPath);

  VersionPtr m_DefaultVersion;  // kept for its shape; the walk does not consult it
  std::string m_LocalizationPath;
};

}  // namespace fv
