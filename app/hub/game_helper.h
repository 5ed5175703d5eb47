#pragma once
// Static helpers of the boot: built-in resources by path, the player's language, the gate
// of the platform SDKs, and the traceback filter of the logging facade. Main thread only.

#include <string>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/core/object.h"

namespace fv {

class GameHelper {
 public:
  // The text of the built-in text resource at `path`; "" when it cannot be loaded (with the
  // error line of `InstantiateFromResourcesPath`).
  static std::string LoadStringFromResourcesPath(std::string_view path);
  // Loads (does not instantiate) the built-in resource at `path`. An empty path writes
  // "GameUtil.InstantiateFromResourcesPath: Null or empty resource file path!", a missing
  // resource "GameUtil.InstantiateFromResourcesPath: Can not get resource from path: " and
  // the path, both through `XDebug::LogError`; then null.
  static platform::Ref<platform::Asset> InstantiateFromResourcesPath(std::string_view path);
  // The player context's language, or its default language when that is empty.
  static std::string GetLang();
  // True where the game's SDKs exist: Android, iOS, the Windows player and the two editors
  // (Windows, macOS). Read from the running platform each time (tests change it).
  static bool SdkEnabled();
  // `msg` unchanged: the logging facade passes every error text through it.
  static std::string ReplaceTraceBack(std::string msg) { return msg; }
};

}  // namespace fv
