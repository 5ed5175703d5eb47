#pragma once
// A sound: its length, channels and sample rate, read from its file through libsndfile
// (WAV, OGG Vorbis, FLAC). Nothing is decoded past the header and nothing reaches a device;
// sources use the length to know when a play is over.
//
// Stored form (AssetTypes "audioclip"): the sound file itself (".wav", ".ogg", ".flac").
// Main thread only (decoding a file's header is safe from any thread).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/asset.h"

namespace fv::platform {

class AudioClip : public Asset {
 public:
  static constexpr std::string_view kTypeName = "audioclip";

  // Reads a sound file's header from `bytes`; null with `error` set when libsndfile cannot
  // read it or it holds no sample.
  static std::unique_ptr<AudioClip> FromBytes(std::string name, std::string_view bytes, std::string& error);
  // The same from a file on disk.
  static std::unique_ptr<AudioClip> FromFile(const std::filesystem::path& file, std::string& error);
  // A clip made at run time: `samples` frames of `channels` at `frequency` Hz (all above 0).
  static AudioClip* Create(std::string name, std::int64_t samples, int channels, int frequency);

  std::string_view TypeName() const override { return kTypeName; }
  // Seconds: samples / frequency.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const { return static_cast<double>(m_Samples) / m_Frequency; }
  int channels() const { return m_Channels; }
  int frequency() const { return m_Frequency; }
  // Sample frames (one per channel group).
  std::int64_t samples() const { return m_Samples; }


 private:
  AudioClip(std::string name, std::int64_t samples, int channels, int frequency)
      : Asset(std::move(name)), m_Samples(samples), m_Channels(channels), m_Frequency(frequency) {}
  std::int64_t m_Samples;
  int m_Channels;
  int m_Frequency;
};

}  // namespace fv::platform
