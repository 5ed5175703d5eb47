#pragma once
// The 32 layers of scene objects and their names. Layers 0, 1, 2, 4 and 5 carry the engine's
// built-in names ("Default", "TransparentFX", "Ignore Raycast", "Water", "UI"); content sets
// the others. Main thread only.

#include <initializer_list>
#include <string>
#include <string_view>

namespace fv::platform {

class LayerMask {
 public:
  // The layer of that name, or -1.
  static int NameToLayer(std::string_view name);
  // The name of a layer, empty for an unnamed layer or one outside 0..31.
  static std::string LayerToName(int layer);
  // Names a layer (0..31; others are ignored).
  static void SetLayerName(int layer, std::string name);
  // The bit mask of the named layers (unknown names add nothing).
  static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace fv::platform
