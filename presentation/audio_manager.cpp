#include "presentation/audio_manager.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv::CorvinaGame {

void AudioManager::Awake() {
  platform::SceneObject* listener = platform::SceneObject::Create("listener");
  listener->AddComponent<platform::AudioListener>();
  listener->SetParent(&sceneObject());
  listener->transform().set_localPosition(platform::Vector3(0, 0, 0));
}

void AudioManager::SetMusicEnable(bool enable) { musicEnable = enable; }

void AudioManager::SetEffectEnable(bool enable) { effectEnable = enable; }

void AudioManager::Bind(platform::LuaEnv& env) {
  platform::LuaClass<AudioManager>(env, "CorvinaGame.AudioManager")
      .Method("SetMusicEnable", &AudioManager::SetMusicEnable)
      .Method("SetEffectEnable", &AudioManager::SetEffectEnable)
      .Method("IsMusicEnable", &AudioManager::IsMusicEnable)
      .Method("IsEffectEnable", &AudioManager::IsEffectEnable);
}

}  // namespace fv::CorvinaGame
