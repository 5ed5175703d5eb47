/*
 * Builds clips from sound bytes, from a file or from plain numbers, keeping the name, frame count,
 * channels and sample rate but no audio data. FromFile loads the whole file and passes it to
 * FromBytes, which lets libsndfile read it through the callbacks below. Each route refuses a count
 * or rate of 0 or less, so the division in lengthSeconds has a positive divisor.
 */
#include "platform/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>


namespace fv::platform {

namespace {

// libsndfile reads the header through these, straight from the bytes in memory.
struct MemoryFile {
  // Not owned: the bytes must outlive the SNDFILE that reads them.
  std::string_view bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = f->at + offset;
  if (whence == SEEK_END) to = size + offset;
  // The end itself is a valid position. With 100 bytes, SEEK_END and -10 gives 90, while 101 from
  // the start returns -1 and leaves the position alone.
  if (to < 0 || to > size) return -1;
  f->at = to;
  return to;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t left = static_cast<sf_count_t>(f->bytes.size()) - f->at;
  // Cut to what is left: asking for 50 at position 80 of 100 copies 20, and a read at the end
  // returns 0.
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, left));
  if (n > 0) std::memcpy(out, f->bytes.data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::string_view bytes, std::string& error) {
  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
  MemoryFile file{bytes};
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sound) {
    error = std::string("not a sound file libsndfile reads (WAV, OGG, FLAC): ") + sf_strerror(nullptr);
    return nullptr;
  }
  // The header values are already in `info`, so the handle is closed before the checks and no
  // return below can leak it.
  sf_close(sound);
  if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
    error = "the sound file holds no sample";
    return nullptr;
  }
  return std::unique_ptr<AudioClip>(new AudioClip(std::move(name), info.frames, info.channels, info.samplerate));
}

std::unique_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return nullptr;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The clip is named after the file without folder or extension: "sfx/hit.wav" gives "hit".
  return FromBytes(path.stem().string(), bytes, error);
}

AudioClip* AudioClip::Create(std::string name, std::int64_t samples, int channels, int frequency) {
  if (samples <= 0 || channels <= 0 || frequency <= 0) return nullptr;
  return Asset::Adopt(std::unique_ptr<AudioClip>(new AudioClip(std::move(name), samples, channels, frequency)));
}

}  // namespace fv::platform
