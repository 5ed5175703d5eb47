/*
 * Plays sounds by name through pooled voices, in two channels: effects and music. A play request
 * uses the cached clip or loads it first, then PlayAudio takes an AudioItem from the pool, sets it
 * up and files it under its name in the channel's table. Each table holds at most one voice per
 * name, so a repeated request restarts or overlays that voice. FrameStep has to be called
 * regularly, as it returns finished voices to the pool. The clip cache is separate from the
 * voices: stopping a sound keeps its clip for the next request.
 */
#include "presentation/audio_manager.h"

#include <any>
#include <utility>

#include "app/logging/x_debug.h"
#include "engine/bundles/asset_loader_util.h"
#include "engine/containers/script_containers.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv::CorvinaGame {

using platform::AudioClip;
using platform::AudioSource;
using platform::SceneObject;

// ---- AudioItem ------------------------------------------------------------------------

AudioItem::AudioItem() {
  // Each voice has a scene object of its own, which is deactivated between uses and destroyed only
  // by Clear.
  SceneObject* go = SceneObject::Create("AudioItem");
  m_sceneObject = go;
  AudioSource* source = go->AddComponent<AudioSource>();
  source->set_playOnAwake(false);
  source->set_loop(false);
  source->set_spatialBlend(0.0f);
  audioSource = source;
}

bool AudioItem::IsPlaying() const {
  AudioSource* source = audioSource.Get();
  return source && source->isPlaying();
}

void AudioItem::SetParent(platform::Transform* parentTf) {
  // A null parent detaches the voice from its current one.
  if (SceneObject* go = m_sceneObject.Get()) go->SetParent(parentTf ? &parentTf->sceneObject() : nullptr);
}

void AudioItem::Play(bool isOneShot) {
  AudioSource* source = audioSource.Get();
  if (!source) return;
  // Recycle leaves the object inactive, so it must be activated before the source is started.
  if (SceneObject* go = m_sceneObject.Get()) go->SetActive(true);
  if (!isOneShot) {
    source->Play();
    return;
  }
  const int frame = platform::Time::frameCount();
  // Limits one-shots of this voice to every second frame, so a burst of requests does not stack
  // into one loud sound. After a one-shot in frame 10, a call in frame 11 is dropped and one in
  // frame 12 plays. Dropped calls do not move `lastFrame`.
  if (frame - lastFrame < 2) return;
  lastFrame = frame;
  source->PlayOneShot(source->clip());
}

void AudioItem::Pause() {
  AudioSource* source = audioSource.Get();
  if (!source) return;
  source->Pause();
  // A paused source does not report itself as playing; this flag is what keeps FrameStep from
  // taking the voice for a finished one.
  isPaused = true;
}

void AudioItem::Resume() {
  AudioSource* source = audioSource.Get();
  if (!source) return;
  source->UnPause();
  isPaused = false;
}

// Returns the voice to a neutral state for its next name. The frame mark is reset before the
// source check; with -2, even a one-shot in frame 0 passes the test in Play, since 0 - (-2) is 2.
void AudioItem::Recycle() {
  // A reused voice's first one-shot for its next name must play.
  lastFrame = -2;
  AudioSource* source = audioSource.Get();
  if (!source) return;
  source->set_clip(nullptr);
  source->set_playOnAwake(false);
  source->set_loop(false);
  isPaused = false;
  if (SceneObject* go = m_sceneObject.Get()) go->SetActive(false);
}

void AudioItem::Clear() {
  if (SceneObject* go = m_sceneObject.Get()) platform::Object::DestroyImmediate(go);
}

// ---- AudioManager ---------------------------------------------------------------------

void AudioManager::Awake() {
  SceneObject* listener = SceneObject::Create("listener");
  listener->AddComponent<platform::AudioListener>();
  listener->SetParent(&sceneObject());
  // Set after parenting, so the listener sits exactly on the manager's object and moves with it.
  listener->transform().set_localPosition(platform::Vector3(0, 0, 0));
}

void AudioManager::LoadAudioClips(const std::string& path, platform::ACTION onLoadFinished) {
  const std::vector<std::string> one{path};
  LoadAudioClips(&one, std::move(onLoadFinished));
}

void AudioManager::LoadAudioClips(const std::vector<std::string>* pathList, platform::ACTION onLoadFinished) {
  // A null list is logged and ends the call without running the finish callback; an empty list is
  // not an error here.
  if (!pathList) {
    XDebug::LogError("AudioManager.LoadAudioClips: no list of names");
    return;
  }
  // Loading may end after this component is destroyed, so the callback holds a handle and not
  // `this`. It also keeps its own copy of the names, since the caller's list may be gone by then.
  platform::Ref<AudioManager> self(this);
  AssetLoaderUtil::LoadAssets(
      pathList,
      [self, names = *pathList, onLoadFinished = std::move(onLoadFinished)](std::any) {
        if (AudioManager* manager = self.Get()) {
          for (const std::string& name : names) {
            // A name with a live clip is left alone. An entry whose clip has been destroyed reads
            // as null and is filled again.
            if (manager->CachedClip(name)) continue;
            auto* clip = dynamic_cast<AudioClip*>(AssetLoaderUtil::GetAsset(name));
            // An asset that is missing or is not an audio clip is skipped silently; the finish
            // callback still runs, so callers that need the clip must check for it.
            if (clip) manager->_audioClipDict[name] = clip;
          }
        }
        // Outside the manager check on purpose: the caller is told even when the manager is gone.
        if (onLoadFinished) onLoadFinished();
      },
      nullptr, nullptr);
}

void AudioManager::Unload(const std::string& resName) {
  AssetLoaderUtil::DestroyAsset(resName);
  _audioClipDict.erase(resName);
}

void AudioManager::UnloadAudioClips(const std::vector<std::string>* pathList, platform::ACTION unloadFinished) {
  if (!pathList) {
    XDebug::LogError("AudioManager.UnloadAudioClips: no list of names");
    return;
  }
  for (const std::string& name : *pathList) Unload(name);
  // Unloading is done in place, so this runs before the method returns.
  if (unloadFinished) unloadFinished();
}

void AudioManager::UnloadAudioClip(const std::string& resName) { Unload(resName); }

// Null means either that the name was never cached or that its clip has since been destroyed;
// callers treat both as not loaded.
AudioClip* AudioManager::CachedClip(const std::string& resName) const {
  auto it = _audioClipDict.find(resName);
  return it == _audioClipDict.end() ? nullptr : it->second.Get();
}

bool AudioManager::HasAudioClipDict(const std::string& resName) const { return CachedClip(resName) != nullptr; }

void AudioManager::PlayEffectAudio(const std::string& resName, bool isOneShot, bool loop) {
  PlayWhenLoaded(resName, AUDIO_TYPE::EFFECT, _effectVolume, loop, isOneShot);
}

void AudioManager::PlayMusicAudio(const std::string& resName) {
  PlayWhenLoaded(resName, AUDIO_TYPE::MUSIC, _musicVolume, true, false);
}

// With a cached clip the sound starts within this call, otherwise when loading ends. The volume is
// the one at the time of the request, while the mute state is read later, in PlayAudio. If loading
// brings no clip, PlayAudio finds none and stays silent.
void AudioManager::PlayWhenLoaded(const std::string& resName, AUDIO_TYPE type, float volume, bool loop,
                                  bool isOneShot) {
  if (CachedClip(resName)) {
    PlayAudio(resName, type, volume, loop, isOneShot);
    return;
  }
  platform::Ref<AudioManager> self(this);
  LoadAudioClips(resName, [self, resName, type, volume, loop, isOneShot] {
    if (AudioManager* manager = self.Get()) manager->PlayAudio(resName, type, volume, loop, isOneShot);
  });
}

std::shared_ptr<AudioItem> AudioManager::TakeVoice() {
  // A voice whose object was destroyed behind the pool's back would stay silent for good.
  for (;;) {
    std::shared_ptr<AudioItem> item = _audioItemPool.GetObj();
    // PlayAudio uses the voice's object and source without null checks, so only a live voice may
    // leave this loop.
    if (item->IsAlive()) return item;
    item->Clear();
  }
}

void AudioManager::PlayAudio(const std::string& resName, AUDIO_TYPE type, float volume, bool loop,
                             bool isOneShot) {
  ItemTable& table = Table(type);
  // A name already in the channel reuses its voice, which keeps the clip, volume and loop setting
  // of its first request; `volume` and `loop` are ignored here.
  if (auto it = table.find(resName); it != table.end()) {
    it->second->Play(isOneShot);
    return;
  }
  AudioClip* clip = CachedClip(resName);
  if (!clip) return;
  std::shared_ptr<AudioItem> item = TakeVoice();
  item->SetParent(&transform());
  item->resName = resName;
  item->goRoot()->set_name(clip->name());
  AudioSource* source = item->audioSource.Get();
  source->set_clip(clip);
  source->set_volume(volume);
  source->set_loop(loop);
  // New voices take the channel's current switch. SetMusicEnable and SetEffectEnable only reach
  // voices already in the tables.
  source->set_mute(!(type == AUDIO_TYPE::MUSIC ? musicEnable : effectEnable));
  table.emplace(resName, item);
  item->Play(isOneShot);
}

void AudioManager::SetMusicEnable(bool enable) {
  if (musicEnable == enable) return;
  musicEnable = enable;
  // Muting instead of stopping lets music run on silently, so switching it back on does not start
  // the track over.
  for (auto& [name, item] : _musicItemDict) {
    if (AudioSource* source = item->audioSource.Get()) source->set_mute(!enable);
  }
}

void AudioManager::SetEffectEnable(bool enable) {
  if (effectEnable == enable) return;
  effectEnable = enable;
  for (auto& [name, item] : _effectItemDict) {
    if (AudioSource* source = item->audioSource.Get()) source->set_mute(!enable);
  }
}

void AudioManager::PauseAudio(const std::string& resName) {
  // The name is looked up in both channels, so an effect and a music track that share it are
  // paused together.
  for (ItemTable* table : {&_effectItemDict, &_musicItemDict}) {
    if (auto it = table->find(resName); it != table->end()) it->second->Pause();
  }
}

void AudioManager::ResumeAudio(const std::string& resName) {
  for (ItemTable* table : {&_effectItemDict, &_musicItemDict}) {
    if (auto it = table->find(resName); it != table->end()) it->second->Resume();
  }
}

void AudioManager::StopAudio(const std::string& resName) {
  for (ItemTable* table : {&_effectItemDict, &_musicItemDict}) {
    auto it = table->find(resName);
    if (it == table->end()) continue;
    // The pointer is moved out before the entry is erased, so the voice survives the erase and can
    // be handed to the pool.
    std::shared_ptr<AudioItem> item = std::move(it->second);
    table->erase(it);
    _audioItemPool.RecycleCloneObj(item);
  }
}

void AudioManager::ClearAudio(const std::string& resName) {
  for (ItemTable* table : {&_effectItemDict, &_musicItemDict}) {
    auto it = table->find(resName);
    if (it == table->end()) continue;
    std::shared_ptr<AudioItem> item = std::move(it->second);
    table->erase(it);
    // The voice is destroyed here, not pooled as in StopAudio. The cached clip is forgotten too,
    // so the next play request goes through loading again.
    item->Clear();
  }
  _audioClipDict.erase(resName);
}

void AudioManager::ClearAll() {
  // Unload erases from the clip map, which would invalidate an iteration over it, so the names are
  // copied first.
  std::vector<std::string> names;
  names.reserve(_audioClipDict.size());
  for (const auto& [name, clip] : _audioClipDict) names.push_back(name);
  for (const std::string& name : names) Unload(name);
  _audioClipDict.clear();
  for (ItemTable* table : {&_effectItemDict, &_musicItemDict}) {
    for (auto& [name, item] : *table) item->Clear();
    table->clear();
  }
  _audioItemPool.Clear();
}

std::shared_ptr<AudioItem> AudioManager::Voice(AUDIO_TYPE type, const std::string& resName) const {
  const ItemTable& table = Table(type);
  auto it = table.find(resName);
  return it == table.end() ? nullptr : it->second;
}

void AudioManager::FrameStep() {
  if (_effectItemDict.empty() && _musicItemDict.empty()) return;
  for (ItemTable* table : {&_effectItemDict, &_musicItemDict}) {
    for (auto& [name, item] : *table) {
      // Finished voices are only collected here, because erasing from a table during this loop
      // would invalidate its iterator. Each is noted with its table for the second pass.
      if (!item->IsPlaying() && !item->IsPaused()) _deleteAudioItemList.push_back({item, table});
    }
  }
  for (Reaped& reaped : _deleteAudioItemList) {
    // Only the voice's own channel: the same name may play in the other one.
    auto it = reaped.table->find(reaped.item->resName);
    // The entry is erased only if it still holds this very voice, so another voice filed under the
    // same name is not lost.
    if (it != reaped.table->end() && it->second == reaped.item) reaped.table->erase(it);
    _audioItemPool.RecycleCloneObj(reaped.item);
  }
  _deleteAudioItemList.clear();
}

void AudioManager::Bind(platform::LuaEnv& env) {
  using Names = std::optional<std::vector<std::string>>;
  platform::LuaClass<AudioManager>(env, "CorvinaGame.AudioManager")
      .Base<platform::Component>()
      .Method("LoadAudioClips", [](AudioManager& m, const std::string& path, platform::ACTION done) {
        m.LoadAudioClips(path, std::move(done));
      })
      .Method("LoadAudioClips", [](AudioManager& m, const StringList& names, platform::ACTION done) {
        m.LoadAudioClips(&names, std::move(done));
      })
      .Method("LoadAudioClips", [](AudioManager& m, const Names& names, platform::ACTION done) {
        // An absent list from a script becomes a null pointer and so ends in the logged error, not
        // in a load of nothing.
        m.LoadAudioClips(names ? &*names : nullptr, std::move(done));
      })
      .Method("UnloadAudioClips", [](AudioManager& m, const StringList& names, platform::ACTION done) {
        m.UnloadAudioClips(&names, std::move(done));
      })
      .Method("UnloadAudioClips", [](AudioManager& m, const Names& names, platform::ACTION done) {
        m.UnloadAudioClips(names ? &*names : nullptr, std::move(done));
      })
      .Method("UnloadAudioClip", &AudioManager::UnloadAudioClip)
      .Method("HasAudioClipDict", &AudioManager::HasAudioClipDict)
      .Method("PlayEffectAudio", &AudioManager::PlayEffectAudio)
      .Method("PlayMusicAudio", &AudioManager::PlayMusicAudio)
      .Method("SetMusicEnable", &AudioManager::SetMusicEnable)
      .Method("SetEffectEnable", &AudioManager::SetEffectEnable)
      .Method("IsMusicEnable", &AudioManager::IsMusicEnable)
      .Method("IsEffectEnable", &AudioManager::IsEffectEnable)
      .Method("PauseAudio", &AudioManager::PauseAudio)
      .Method("ResumeAudio", &AudioManager::ResumeAudio)
      .Method("StopAudio", &AudioManager::StopAudio)
      .Method("ClearAudio", &AudioManager::ClearAudio)
      .Method("ClearAll", &AudioManager::ClearAll);
}

}  // namespace fv::CorvinaGame
