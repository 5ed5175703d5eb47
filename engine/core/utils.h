#pragma once
// Engine utility functions of the framework. Main thread only.

#include <string>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/core/object.h"

namespace fv {

class Utils {
 public:
  // Unloads every asset that nothing holds (called when the scripts destroy all assets).
  // Native memory is released as objects go, so there is no collector to run after it.
  static void MemoryGC();

  // The built-in resource at `path` (loaded, not copied). An empty path writes the error
  // "GameUtil.InstantiateFromResourcesPath: Null or empty resource file path!", a path with
  // no resource "GameUtil.InstantiateFromResourcesPath: Can not get resource from path: "
  // and the path; both give null.
  static platform::Ref<platform::Asset> InstantiateFromResourcesPath(std::string_view path);

  // The text of the built-in text resource at `path`; "" when the load above gave nothing
  // or the resource is not text.
  static std::string LoadStringFromResourcesPath(std::string_view path);
};

}  // namespace fv
