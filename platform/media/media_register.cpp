/*
 * Registers three component types with the component factory, each under a name spelled like its
 * C++ class, so that content can ask for them by string.
 */
#include "platform/media/media_register.h"

#include "platform/assets/component_factory.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/media/video_player.h"

namespace fv::platform {

void RegisterMediaComponentTypes() {
  ComponentFactory::Register<AudioSource>("AudioSource");
  ComponentFactory::Register<AudioListener>("AudioListener");
  ComponentFactory::Register<VideoPlayer>("VideoPlayer");
}

}  // namespace fv::platform
