#pragma once
// The application's one audio component: music and sound effects by resource name for the
// scripts, which reach it through `MainApplication::audioManager`. The hub adds it to
// "AudioRoot" under the engine root during its initialisation.
//
// So far it holds what its creation and its first frames do: the listener object, the two
// channel switches and the channels' fixed volumes. Voices, clips and their frame step join
// it with the playing operations; until then no voice can be registered, so a frame has
// nothing to reap and the component has no frame step.
//
// Main thread only.

#include "platform/core/component.h"

namespace fv::platform {
class LuaEnv;
}

namespace fv::CorvinaGame {

class AudioManager : public platform::Component {
 public:
  enum class AUDIO_TYPE { EFFECT = 0, MUSIC = 1 };

  // The channels' volumes; nothing changes them.
  static constexpr float kMusicVolume = 0.5f;
  static constexpr float kEffectVolume = 1.0f;

  // A switch that is off mutes its channel. Setting the value it has does nothing.
  void SetMusicEnable(bool enable);
  void SetEffectEnable(bool enable);
  bool IsMusicEnable() const { return musicEnable; }
  bool IsEffectEnable() const { return effectEnable; }
  float musicVolume() const { return _musicVolume; }
  float effectVolume() const { return _effectVolume; }

  static void Bind(platform::LuaEnv& env);

 protected:
  // Makes the child "listener", with the scene's audio listener, at this object's origin.
  void Awake() override;

 private:
  float _musicVolume = kMusicVolume;
  float _effectVolume = kEffectVolume;
  bool musicEnable = true;
  bool effectEnable = true;
};

}  // namespace fv::CorvinaGame
