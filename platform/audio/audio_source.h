#pragma once
// A sound player on a scene object. Headless: nothing reaches a device, but a source keeps
// the state a mixer would — its position in the clip, whether it plays, its one-shots — on
// the unscaled clock, so a frame reads the same on every run.
//
// - `Play` starts the clip from the beginning (a playing source restarts); `Pause` holds the
//   clip and the one-shots where they are, `UnPause` goes on, `Stop` ends both.
// - `PlayOneShot(clip)` plays a clip once more over whatever plays, without touching `time`
//   or `clip`; `isPlaying` is true while the clip or any one-shot plays (and not paused).
// - A non-looping clip ends at its length (`isPlaying` false, `time` back to 0); a looping
//   one wraps. Playing advances once per frame by the unscaled frame time, in
//   `FramePhase::Animation`, from the frame after the one the play started in.
// - The source holds its clip against `Resources::UnloadUnusedAssets`; a clip destroyed
//   while it plays ends nothing already started (the mixer has its samples), but the next
//   `Play` has no clip and does nothing.
// - A disabled source, or one on an inactive object, is silent: turning it off stops it,
//   and turning it on plays the clip when `playOnAwake` is set. `Play` on it writes a
//   warning and does nothing.
// - Non-finite volume, spatial blend or time are refused with an error line; volume and
//   spatial blend are clamped to 0..1, time to the clip.
// Content names it "AudioSource" (`RegisterMediaComponentTypes`). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/asset.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace fv::platform {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);
  ~AudioSource() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<AudioSource>(); }

  AudioClip* clip() const { return m_Clip.Get(); }
  // A new clip stops what plays (one-shots go on).
  void set_clip(AudioClip* clip);
  float volume() const { return m_Volume; }
  void set_volume(float volume);
  bool loop() const { return m_Loop; }
  void set_loop(bool loop) { m_Loop = loop; }
  bool mute() const { return m_Mute; }
  void set_mute(bool mute) { m_Mute = mute; }
  bool playOnAwake() const { return m_PlayOnAwake; }
  void set_playOnAwake(bool play) { m_PlayOnAwake = play; }
  // 0: heard the same everywhere (2D); 1: placed in the world (3D).
  float spatialBlend() const { return m_SpatialBlend; }
  void set_spatialBlend(float blend);
  // Seconds into the clip of the main play (0 while stopped).
  float time() const { return static_cast<float>(m_Time); }
  void set_time(float seconds);

  bool isPlaying() const;
  // The clip is held by Pause (until UnPause or Stop).
  bool isPaused() const { return m_Paused; }
  // One-shots still playing.
  int oneShotCount() const { return static_cast<int>(m_OneShots.size()); }

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  // `clip` once over what plays, at `volumeScale` times the source's volume. A null clip
  // writes a warning.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);

  // Content fields (docs/content-format.md): "clip" (a built-in resource path), "volume",
  // "loop", "mute", "playOnAwake", "spatialBlend".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  // Every source's frame step (the media frame hook calls it; tests without a runtime too).
  static void StepAll(double unscaledSeconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct OneShot {
    double length;
    double time = 0;
    int startFrame;
  };
  bool Accept(const char* property, float value) const;
  void Step(double seconds);
  void List();
  void Unlist();

  StrongRef<AudioClip> m_Clip;
  float m_Volume = 1.0f;
  bool m_Loop = false;
  bool m_Mute = false;
  bool m_PlayOnAwake = true;
  float m_SpatialBlend = 0.0f;
  // The main play: its clip's length taken when it started, so a clip destroyed meanwhile
  // ends nothing.
  bool m_Playing = false;
  bool m_Paused = false;
  double m_Time = 0;
  double m_PlayLength = 0;
  int m_PlayFrame = 0;
  std::vector<OneShot> m_OneShots;
  bool m_Listed = false;
};

}  // namespace fv::platform
