/*
 * Registers the loose files of a localization folder as native assets when a special language or
 * resolution is set. The walk goes from language folders through resolution folders to plain asset
 * folders and carries up to three paths side by side: the place on disk, the asset path without
 * the language and resolution parts, and the virtual path with them. At each level below the root,
 * subfolders are handled before the files beside them. The whole walk runs in one go after the
 * routine's single co_await.
 */
#include "engine/indexload/dev_load_file_indices_task.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/files/file_util.h"
#include "engine/core/language.h"
#include "engine/core/log.h"
#include "engine/core/resolution.h"

namespace fv {

namespace {

namespace fs = std::filesystem;

// Entries of one kind directly in `folder`, in byte order of name, so that which of two
// same-named assets wins does not depend on the file system's order. Linked folders are
// left out: a link to a parent would make the walk endless.
std::vector<std::string> Children(const std::string& folder, bool folders) {
  // A folder that cannot be opened gives an empty list, and an error while advancing ends the walk
  // with the names gathered so far.
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec`, which ends the loop: an entry whose type cannot be read is merely
    // skipped.
    std::error_code typeError;
    const bool wanted = folders ? it->is_directory(typeError) && !it->is_symlink(typeError)
                                : it->is_regular_file(typeError);
    if (wanted) {
      names.push_back(it->path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

DevLoadFileIndicesTask::DevLoadFileIndicesTask(std::string localizationPath)
    : m_DefaultVersion(Version::Empty()), m_LocalizationPath(std::move(localizationPath)) {}

TaskRoutine DevLoadFileIndicesTask::CoroutineMethod() {
  co_await nullptr;
  EngineSystem* engine = EngineSystem::Instance();
  const LanguagePtr language = engine->Language();
  const ResolutionPtr resolution = engine->Resolution();
  if (Language::IsNullOrInvariant(language) && Resolution::IsNullOrAutofit(resolution)) {
    Log::LogInfo("No Special Language and Resolution Set in Develop Mode ");
    m_Success = true;
    co_return;
  }
  // False only when the path is not found to be a directory; a folder in which nothing matches
  // still ends in success.
  if (!ProcessLocalization(language, resolution)) {
    SetError("Not Find Localization Folder, But Request Special Language Or Resolution. Use Default Instead");
    co_return;
  }
  Log::LogInfo("Load FileIndex Success From Localization Folder in Develop Mode");
  m_Success = true;
}

bool DevLoadFileIndicesTask::ProcessLocalization(const LanguagePtr& language, const ResolutionPtr& resolution) {
  std::error_code ec;
  if (!fs::is_directory(m_LocalizationPath, ec)) return false;
  for (const std::string& name : Children(m_LocalizationPath, true)) {
    const LanguagePtr folderLanguage = Language::FromString(name);
    // Invariant folders are taken besides those of the chosen language. With no language set only
    // they pass, since a parsed folder language is not null here.
    if (!folderLanguage || (folderLanguage != language && !Language::IsInvariant(folderLanguage))) continue;
    ProcessLanguageFolder(FileUtil::PathCombine(m_LocalizationPath, name), FileUtil::PathCombine("Localization", name),
                          resolution);
  }
  return true;
}

void DevLoadFileIndicesTask::ProcessLanguageFolder(const std::string& folder, const std::string& virtualPath,
                                                   const ResolutionPtr& resolution) {
  for (const std::string& name : Children(folder, true)) {
    const std::string child = FileUtil::PathCombine(folder, name);
    const std::string childVirtual = FileUtil::PathCombine(virtualPath, name);
    const ResolutionPtr folderResolution = Resolution::FromString(name);
    // A name that parses as a resolution is not treated as an asset folder: when it is neither the
    // wanted one nor autofit, its whole subtree is left out.
    if (folderResolution) {
      if (folderResolution == resolution || Resolution::IsAutofit(folderResolution)) {
        ProcessResolutionFolder(child, childVirtual);
      }
    } else {
      ProcessAssetFolder(child, name, childVirtual);
    }
  }
  AddFiles(folder, "", virtualPath);
}

void DevLoadFileIndicesTask::ProcessResolutionFolder(const std::string& folder, const std::string& virtualPath) {
  for (const std::string& name : Children(folder, true)) {
    ProcessAssetFolder(FileUtil::PathCombine(folder, name), name, FileUtil::PathCombine(virtualPath, name));
  }
  AddFiles(folder, "", virtualPath);
}

void DevLoadFileIndicesTask::ProcessAssetFolder(const std::string& folder, const std::string& assetPath,
                                                const std::string& virtualPath) {
  // Each level appends the same name to all three paths. For a.png in the folder icons below the
  // asset folder ui, the asset path grows from ui to ui/icons to ui/icons/a.png.
  for (const std::string& name : Children(folder, true)) {
    ProcessAssetFolder(FileUtil::PathCombine(folder, name), FileUtil::PathCombine(assetPath, name),
                       FileUtil::PathCombine(virtualPath, name));
  }
  AddFiles(folder, assetPath, virtualPath);
}

void DevLoadFileIndicesTask::AddFiles(const std::string& folder, const std::string& assetPath,
                                      const std::string& virtualPath) {
  for (const std::string& name : Children(folder, false)) {
    // The match is case-sensitive: "a.png.meta" is left out, "a.png.META" is not.
    if (name.ends_with(".meta")) continue;
    m_resBundleIndics->BuildAssetInfo(FileUtil::PathCombine(assetPath, name), FileUtil::PathCombine(virtualPath, name),
                                      AssetInfo::StorageMode::Native);
  }
}

}  // namespace fv
