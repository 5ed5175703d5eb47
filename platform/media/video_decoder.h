#pragma once
// One opened video stream (libavformat, libavcodec) with its frames turned into RGBA
// (libswscale). Internal to platform/media: `VideoClip` reads a file's facts through it,
// `VideoPlayer` opens one per preparation (on a pool thread) and then decodes on the main
// thread. An instance is used by one thread at a time.
//
// Files are read through our own I/O callbacks, from bytes in memory or from one local
// file; libavformat is never given a name to open, and a container that asks to open
// another resource (playlists, references) is refused, so no input reaches a protocol.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fv::platform::media {

struct VideoInfo {
  double frameRate = 0;        // frames per second, above 0
  std::uint64_t frameCount = 0;
  double length = 0;           // seconds
  int width = 0;
  int height = 0;
};

class VideoDecoder {
 public:
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Null with `error` set when the bytes or the file hold no video stream that can be
  // decoded, or its frame rate or size is not above 0.
  static std::unique_ptr<VideoDecoder> OpenBytes(std::shared_ptr<const std::string> bytes, std::string& error);
  static std::unique_ptr<VideoDecoder> OpenFile(const std::filesystem::path& file, std::string& error);

  const VideoInfo& info() const { return m_Info; }

  // Decodes frame `index` (0-based, below the frame count) into `rgba` (width × height × 4
  // bytes, rows top first). False with `error` set when decoding fails or the file ends
  // before that frame.
  bool DecodeFrame(std::int64_t index, std::vector<std::uint8_t>& rgba, std::string& error);
  // The frame last decoded, converted to `width` × `height` RGBA (for targets of another size).
  bool Convert(int width, int height, std::vector<std::uint8_t>& rgba);

 private:
  struct Impl;
  explicit VideoDecoder(std::unique_ptr<Impl> impl);
  static std::unique_ptr<VideoDecoder> Open(std::unique_ptr<Impl> impl, std::string& error);
  std::unique_ptr<Impl> m_Impl;
  VideoInfo m_Info;
};

}  // namespace fv::platform::media
