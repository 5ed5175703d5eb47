#pragma once
// Sorting layers, shared by canvases and renderers. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

// Sorting layers: ordered names, "Default" first; a layer's value is its position.
class SortingLayer {
 public:
  // Replaces the list; "Default" is put first when missing.
  static void SetLayers(std::vector<std::string> names);
  static const std::vector<std::string>& layers();
  // Position of the layer (0 for an unknown name, the default layer's).
  static int GetLayerValueFromName(std::string_view name);
  static bool Exists(std::string_view name);
  static void Reset();
};

}  // namespace fv::platform
