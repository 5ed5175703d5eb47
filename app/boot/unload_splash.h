#pragma once
// Frees the splash pictures once the splash goes: when the component is destroyed, each
// sprite of `splashs` in order has its texture, then itself, unloaded from memory.
//
// Content names it "UnloadSplash" (`RegisterComponentType`); its field "splashs" lists
// built-in resource paths of sprites. Main thread only.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/sprite_assets.h"
#include "platform/core/component.h"

namespace fv {

class UnloadSplash : public platform::Component {
 public:
  std::vector<platform::Ref<platform::Sprite>> splashs;

  // Fields: "splashs" (list of resource paths; a path that names no sprite is an error).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  static void RegisterComponentType();

 protected:
  void OnDestroy() override;
};

}  // namespace fv
