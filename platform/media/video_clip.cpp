/*
 * Builds clips by opening a decoder on the video's bytes once, copying the facts it reports and
 * letting it go. `FromFile` only loads the bytes and hands over to `FromBytes`, so both refuse the
 * same videos.
 */
#include "platform/media/video_clip.h"

#include <fstream>
#include <iterator>

#include "platform/media/video_decoder.h"

namespace fv::platform {

std::unique_ptr<VideoClip> VideoClip::FromBytes(std::string name, std::string bytes, std::string& error) {
  // The decoder and the clip share this one string, so the video's bytes are not copied for
  // either.
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  std::unique_ptr<media::VideoDecoder> decoder = media::VideoDecoder::OpenBytes(shared, error);
  if (!decoder) return nullptr;
  std::unique_ptr<VideoClip> clip(new VideoClip(std::move(name), std::move(shared)));
  const media::VideoInfo& info = decoder->info();
  clip->m_FrameRate = info.frameRate;
  clip->m_FrameCount = info.frameCount;
  clip->m_Length = info.length;
  clip->m_Width = info.width;
  clip->m_Height = info.height;
  return clip;
}

std::unique_ptr<VideoClip> VideoClip::FromFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The clip is named after the file without folder or extension: "clips/intro.mp4" becomes
  // "intro".
  return FromBytes(file.stem().string(), std::move(bytes), error);
}

}  // namespace fv::platform
