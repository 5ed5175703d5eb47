#pragma once
// The ear of the scene: the sounds of audio sources are heard from the object that holds
// the listener. Headless, so it only marks that object; one is enough per scene.

#include "platform/core/component.h"

namespace fv::platform {

class AudioListener : public Component {
 public:
  AudioListener() = default;
  std::unique_ptr<Component> Clone() const override { return CloneAs<AudioListener>(); }
};

}  // namespace fv::platform
