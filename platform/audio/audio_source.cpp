/*
 * Simulates playback by moving clocks instead of producing sound. Play and PlayOneShot record a
 * length and a start frame and put the source in a shared list; a frame hook then runs StepAll,
 * which advances each listed source. A source stays listed after its sounds end and leaves the
 * list when it is disabled or destroyed. The main play and the one-shots have separate clocks but
 * share one pause flag.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/component_fields.h"

namespace fv::platform {

namespace {
std::vector<AudioSource*>& Sources() {
  // Allocated once and not deleted, so a source destroyed during program exit can still take
  // itself off the list.
  static auto* sources = new std::vector<AudioSource*>;
  return *sources;
}

// Call only with a non-finite value: any positive number would read as "Infinity".
std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "Infinity" : "-Infinity";
}
}  // namespace

// Copies the settings but not the playback. The copy starts stopped and with m_Listed false; a
// copied true would make List return early and the new source would not be stepped.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      m_Clip(other.m_Clip),
      m_Volume(other.m_Volume),
      m_Loop(other.m_Loop),
      m_Mute(other.m_Mute),
      m_PlayOnAwake(other.m_PlayOnAwake),
      m_SpatialBlend(other.m_SpatialBlend) {}

AudioSource::~AudioSource() { Unlist(); }

bool AudioSource::Accept(const char* property, float value) const {
  if (std::isfinite(value)) return true;
  Console::Error("AudioSource." + std::string(property) + " assign attempt for '" +
                 (attached() ? sceneObject().name() : std::string()) + "' is not valid. Input " + property + " is " +
                 FloatText(value) + ".");
  return false;
}

void AudioSource::set_clip(AudioClip* clip) {
  if (clip == m_Clip.Get()) return;
  m_Clip = StrongRef<AudioClip>(clip);
  m_Playing = false;
  // The pause flag also holds the one-shots, so it survives a clip change only while some are
  // left.
  m_Paused = m_Paused && !m_OneShots.empty();
  m_Time = 0;
}

void AudioSource::set_volume(float volume) {
  if (Accept("volume", volume)) m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::set_spatialBlend(float blend) {
  if (Accept("spatialBlend", blend)) m_SpatialBlend = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::set_time(float seconds) {
  if (!Accept("time", seconds)) return;
  const AudioClip* c = m_Clip.Get();
  // A running play is measured by the length taken at its start, which stays usable when the clip
  // is gone. Without a play or a clip the length is 0, so the time becomes 0.
  const double length = m_Playing ? m_PlayLength : (c ? c->lengthSeconds() : 0.0);
  m_Time = std::clamp(static_cast<double>(seconds), 0.0, length);
  // The end itself is where a play stops; a looping one starts over.
  if (m_Time >= length) m_Time = m_Loop && m_Playing ? 0.0 : std::max(0.0, length);
}

bool AudioSource::isPlaying() const { return !m_Paused && (m_Playing || !m_OneShots.empty()); }

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Console::Warning("Can not play a disabled audio source");
    return;
  }
  const AudioClip* c = m_Clip.Get();
  if (!c) return;
  // A stopped source keeps a position given by set_time: 1.5 on a 4 second clip starts there. A
  // playing or paused source, or one already at the end, starts from 0.
  if (m_Playing || m_Paused || m_Time >= c->lengthSeconds()) m_Time = 0;
  m_Playing = true;
  m_Paused = false;
  m_PlayLength = c->lengthSeconds();
  m_PlayFrame = Time::frameCount();
  List();
}

void AudioSource::Pause() {
  if (m_Playing || !m_OneShots.empty()) m_Paused = true;
}

void AudioSource::UnPause() { m_Paused = false; }

void AudioSource::Stop() {
  m_Playing = false;
  m_Paused = false;
  m_Time = 0;
  m_OneShots.clear();
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) {
    Console::Warning("PlayOneShot was called with a null AudioClip.");
    return;
  }
  if (!Accept("volumeScale", volumeScale)) return;
  if (!isActiveAndEnabled()) {
    Console::Warning("Can not play a disabled audio source");
    return;
  }
  // Only the length is kept, so the shot needs nothing from the clip afterwards. On a paused
  // source it waits, since Step returns early.
  m_OneShots.push_back(OneShot{clip->lengthSeconds(), 0.0, Time::frameCount()});
  List();
}

void AudioSource::Step(double seconds) {
  if (m_Paused) return;
  const int frame = Time::frameCount();
  // The frame that started the play is skipped, because its delta covers time before the sound
  // began.
  if (m_Playing && m_PlayFrame != frame) {
    m_Time += seconds;
    if (m_Time >= m_PlayLength) {
      if (m_Loop && m_PlayLength > 0) {
        // Keeps the overshoot so loops do not drift: at 1.9 of a 2 second clip, a step of 0.3
        // gives 2.2 and wraps to 0.2. The length check above keeps fmod from a zero divisor.
        m_Time = std::fmod(m_Time, m_PlayLength);
      } else {
        m_Playing = false;
        m_Time = 0;
      }
    }
  }
  // The predicate also advances each shot's clock, then drops the shot once its length is reached.
  std::erase_if(m_OneShots, [&](OneShot& shot) {
    if (shot.startFrame == frame) return false;
    shot.time += seconds;
    return shot.time >= shot.length;
  });
}

void AudioSource::StepAll(double unscaledSeconds) {
  // No callback runs here, so the list cannot change under the loop.
  for (AudioSource* s : Sources()) s->Step(unscaledSeconds);
}

void AudioSource::List() {
  if (m_Listed) return;
  // A function static, so the hook is added once, by the first source that plays, however many
  // follow.
  static const int hook = FrameHooks::Add(FramePhase::Animation, [] { StepAll(Time::unscaledDeltaTime()); });
  (void)hook;
  m_Listed = true;
  Sources().push_back(this);
}

void AudioSource::Unlist() {
  if (!m_Listed) return;
  m_Listed = false;
  auto& s = Sources();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

void AudioSource::OnEnable() {
  if (m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  Unlist();
}

bool AudioSource::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!fields::CheckNames(fields, {"clip", "volume", "loop", "mute", "playOnAwake", "spatialBlend"}, "AudioSource",
                          error)) {
    return false;
  }
  std::string clipPath;
  // Read into locals so the members only receive values clamped to 0..1: a volume of 1.4 is stored
  // as 1.
  float volume = m_Volume, blend = m_SpatialBlend;
  if (!fields::Read(fields, "AudioSource", "clip", clipPath, error) ||
      !fields::Read(fields, "AudioSource", "volume", volume, error) ||
      !fields::Read(fields, "AudioSource", "loop", m_Loop, error) ||
      !fields::Read(fields, "AudioSource", "mute", m_Mute, error) ||
      !fields::Read(fields, "AudioSource", "playOnAwake", m_PlayOnAwake, error) ||
      !fields::Read(fields, "AudioSource", "spatialBlend", blend, error)) {
    return false;
  }
  if (!clipPath.empty()) {
    Ref<AudioClip> found = Resources::Load<AudioClip>(clipPath);
    if (!found) {
      error = "AudioSource.clip: no audio clip \"" + clipPath + "\"";
      return false;
    }
    m_Clip = StrongRef<AudioClip>(found);
  }
  m_Volume = std::clamp(volume, 0.0f, 1.0f);
  m_SpatialBlend = std::clamp(blend, 0.0f, 1.0f);
  return true;
}

}  // namespace fv::platform
