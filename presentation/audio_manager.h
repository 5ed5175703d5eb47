#pragma once
// The application's one audio component: music and sound effects by resource name for the
// scripts, which reach it through `MainApplication::audioManager`. The hub adds it to
// "AudioRoot" under the engine root during its initialisation.
//
// Clips come from the bundles through `AssetLoaderUtil` and are cached by resource name.
// Each sound that plays is a pooled voice (`AudioItem`) registered under its name in one of
// two channels, effects and music; a channel holds one voice per name, and a registered
// voice is played again as it is (its clip, volume, loop and mute stay). Every frame the
// reaper hands the voices that neither play nor are paused back to the pool.
//
// - One-shots of a voice are gated to every other frame: one asked for in the frame of the
//   previous one, or the frame right after it, is dropped. A voice's first one-shot, and
//   the first one after it was reused, always plays.
// - The reaper drops a finished voice from its own channel only, so the same name playing
//   in the other channel stays reachable by stop and clear.
// - The pool never hands out a voice whose object was destroyed behind its back.
// - Two plays of an uncached name in one frame start two loads; the first to end registers
//   the voice, the second plays it again. Music never stops other music.
// - Unloading a clip leaves the voices that play it alone.
// - Null lists are refused with an error line; unknown names do nothing.
// The frame step allocates nothing. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/containers/class_obj_pool_without_key.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"

namespace fv::platform {
class LuaEnv;
class SceneObject;
class Transform;
}  // namespace fv::platform

namespace fv::CorvinaGame {

// One voice: an audio source on its own scene object ("AudioItem"), two-dimensional, not
// playing on awake and not looping until a play says so.
class AudioItem : public IClassObjWithoutKey {
 public:
  AudioItem();
  ~AudioItem() override = default;
  AudioItem(const AudioItem&) = delete;
  AudioItem& operator=(const AudioItem&) = delete;

  platform::Ref<platform::AudioSource> audioSource;
  std::string resName;
  int lastFrame = -2;  // frame of the last one-shot
  platform::Ref<platform::SceneObject> m_sceneObject;
  bool isPaused = false;

  platform::SceneObject* goRoot() const { return m_sceneObject.Get(); }
  bool IsPaused() const { return isPaused; }
  // False once the source is gone.
  bool IsPlaying() const;
  // False once the source or its object is gone.
  bool IsAlive() const { return audioSource && m_sceneObject; }

  void SetParent(platform::Transform* parentTf);
  // Activates the object and plays from the start, or (`isOneShot`) plays the clip once
  // more over what plays, at most every other frame.
  void Play(bool isOneShot);
  void Pause();
  void Resume();
  // Silences the voice for the pool: no clip, no loop, not paused, object inactive, the
  // one-shot gate open again.
  void Recycle() override;
  // Destroys the voice's object at once.
  void Clear() override;
};

class AudioManager : public platform::Component {
 public:
  enum class AUDIO_TYPE { EFFECT = 0, MUSIC = 1 };

  // The channels' volumes; nothing changes them.
  static constexpr float kMusicVolume = 0.5f;
  static constexpr float kEffectVolume = 1.0f;

  void LoadAudioClips(const std::string& path, platform::ACTION onLoadFinished);
  // Loads the names into the clip cache, then calls `onLoadFinished` (when set) whatever
  // loaded. A name that failed or is no audio clip is skipped.
  void LoadAudioClips(const std::vector<std::string>* pathList, platform::ACTION onLoadFinished);
  // Releases each name in the resource manager's cache and drops it from the clip cache,
  // then calls `unloadFinished` (when set).
  void UnloadAudioClips(const std::vector<std::string>* pathList, platform::ACTION unloadFinished);
  void UnloadAudioClip(const std::string& resName);
  // The clip cache holds a live clip under the name.
  bool HasAudioClipDict(const std::string& resName) const;

  void PlayEffectAudio(const std::string& resName, bool isOneShot, bool loop);
  void PlayMusicAudio(const std::string& resName);

  // A switch that is off mutes its channel (voices keep playing). Setting the value it has
  // does nothing.
  void SetMusicEnable(bool enable);
  void SetEffectEnable(bool enable);
  bool IsMusicEnable() const { return musicEnable; }
  bool IsEffectEnable() const { return effectEnable; }
  float musicVolume() const { return _musicVolume; }
  float effectVolume() const { return _effectVolume; }

  // By name, in both channels.
  void PauseAudio(const std::string& resName);
  void ResumeAudio(const std::string& resName);
  // Back to the pool.
  void StopAudio(const std::string& resName);
  // Destroys the voices and drops the clip from the clip cache (the asset stays loaded).
  void ClearAudio(const std::string& resName);
  // Unloads every cached clip, destroys every voice and empties the pool.
  void ClearAll();

  // The frame step (the reaper), run by `Update` every frame: the voices that neither play
  // nor are paused go back to the pool. Allocates nothing.
  void FrameStep();

  // What tests and tools read.
  std::shared_ptr<AudioItem> Voice(AUDIO_TYPE type, const std::string& resName) const;
  std::size_t VoiceCount(AUDIO_TYPE type) const { return Table(type).size(); }
  std::size_t IdleVoiceCount() const { return _audioItemPool.IdleCount(); }
  std::size_t ClipCount() const { return _audioClipDict.size(); }

  static void Bind(platform::LuaEnv& env);

 protected:
  // Makes the child "listener", with the scene's audio listener, at this object's origin.
  void Awake() override;
  void Update() override { FrameStep(); }

 private:
  using ItemTable = std::unordered_map<std::string, std::shared_ptr<AudioItem>>;
  struct Reaped {
    std::shared_ptr<AudioItem> item;
    ItemTable* table;
  };

  void PlayAudio(const std::string& resName, AUDIO_TYPE type, float volume, bool loop, bool isOneShot);
  // Plays once the clip is cached: now, or when its load has ended.
  void PlayWhenLoaded(const std::string& resName, AUDIO_TYPE type, float volume, bool loop, bool isOneShot);
  platform::AudioClip* CachedClip(const std::string& resName) const;
  ItemTable& Table(AUDIO_TYPE type) { return type == AUDIO_TYPE::MUSIC ? _musicItemDict : _effectItemDict; }
  const ItemTable& Table(AUDIO_TYPE type) const {
    return type == AUDIO_TYPE::MUSIC ? _musicItemDict : _effectItemDict;
  }
  std::shared_ptr<AudioItem> TakeVoice();
  void Unload(const std::string& resName);

  std::unordered_map<std::string, platform::Ref<platform::AudioClip>> _audioClipDict;
  ClassObjPoolWithoutKey<AudioItem> _audioItemPool;
  ItemTable _effectItemDict;
  ItemTable _musicItemDict;
  float _musicVolume = kMusicVolume;
  float _effectVolume = kEffectVolume;
  bool musicEnable = true;
  bool effectEnable = true;
  std::vector<Reaped> _deleteAudioItemList;
};

}  // namespace fv::CorvinaGame
