#pragma once
// A video player on a scene object: decodes a `VideoClip` or a local file (libavformat,
// libavcodec) into RGBA frames on the unscaled clock. Headless, nothing is shown; the frames
// land in the player's `frameBuffer()` and in its `targetTexture` when set.
//
// - `Prepare` opens the video on a pool thread (engine work, so under the virtual clock it
//   completes on the next frame, on every run): frame rate, frame count, length, size and
//   frame 0. Then `prepareCompleted` is raised; a file that is missing or cannot be decoded,
//   a URL that is not a local file, or no source at all raises `errorReceived` instead.
// - `Play` prepares first when needed and plays when prepared; `started` is raised when the
//   first frame of a playback is shown (each `Play` from paused or prepared). Playing
//   advances `time` by the unscaled frame time in `FramePhase::Animation` from the frame
//   after the one the play started in, and decodes the frame `time` falls on.
// - At the end (`time` reaching `length`) `loopPointReached` is raised; a looping player
//   starts again from 0, another one stops playing on its last frame.
// - `Pause` holds the frame; `Stop` ends playback and drops the preparation (time 0, frame
//   -1; the next `Play` prepares again). A decoding failure while playing raises
//   `errorReceived` and stops.
// - Setting `time` or `frame` needs `canSetTime` (prepared); the frame is decoded at once
//   when not playing. Non-finite times are refused with an error line.
// - A URL is a local path or a file:// URL; anything with another scheme is refused.
// - Turning the component off stops it; turning it on plays when `playOnAwake` is set.
// Content names it "VideoPlayer" (`RegisterMediaComponentTypes`). Main thread only.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/asset.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_target.h"

namespace fv::platform {

namespace media {
class VideoDecoder;
}
class RenderTexture;

enum class VideoSource { VideoClip = 0, Url = 1 };

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  VideoPlayer(const VideoPlayer& other);
  ~VideoPlayer() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs<VideoPlayer>(); }

  VideoSource source() const { return m_Source; }
  void set_source(VideoSource source);
  VideoClip* clip() const { return m_Clip.Get(); }
  // Sets the clip and makes it the source; a new source drops the preparation.
  void set_clip(VideoClip* clip);
  const std::string& url() const { return m_Url; }
  void set_url(std::string url);
  bool playOnAwake() const { return m_PlayOnAwake; }
  void set_playOnAwake(bool play) { m_PlayOnAwake = play; }
  bool isLooping() const { return m_Looping; }
  void set_isLooping(bool looping) { m_Looping = looping; }

  bool isPrepared() const { return m_Decoder != nullptr; }
  bool isPlaying() const { return m_Playing; }
  bool isPaused() const { return m_Paused; }
  bool canSetTime() const { return isPrepared(); }
  double time() const { return m_Time; }
  void set_time(double seconds);
  // The frame shown (-1 before preparation).
  std::int64_t frame() const { return m_Frame; }
  void set_frame(std::int64_t frame);
  // 0 until prepared.
  std::uint64_t frameCount() const { return m_Info.frameCount; }
  float frameRate() const { return static_cast<float>(m_Info.frameRate); }
  double length() const { return m_Info.length; }
  std::uint32_t width() const { return static_cast<std::uint32_t>(m_Info.width); }
  std::uint32_t height() const { return static_cast<std::uint32_t>(m_Info.height); }

  // The shown frame at the video's size.
  const VideoFrameBuffer& frameBuffer() const { return m_Pixels; }
  const std::shared_ptr<VideoTarget>& targetTexture() const { return m_Target; }
  void set_targetTexture(std::shared_ptr<VideoTarget> target);
  // A render texture as the target (through `RenderTextureTarget`); null clears the target.
  void set_targetTexture(RenderTexture* texture);
  // The render texture the target is, or null (none, another kind, or the texture is gone).
  RenderTexture* targetRenderTexture() const;

  void Prepare();
  void Play();
  void Pause();
  void Stop();

  // Events (ids for removal). Handlers may destroy the player.
  int AddErrorReceived(std::function<void(VideoPlayer*, std::string)> handler);
  void RemoveErrorReceived(int id);
  int AddLoopPointReached(std::function<void(VideoPlayer*)> handler);
  void RemoveLoopPointReached(int id);
  int AddPrepareCompleted(std::function<void(VideoPlayer*)> handler);
  void RemovePrepareCompleted(int id);
  int AddStarted(std::function<void(VideoPlayer*)> handler);
  void RemoveStarted(int id);

  // Content fields (docs/content-format.md): "clip" (a built-in resource path), "url",
  // "source" (0 clip, 1 URL), "playOnAwake", "isLooping".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

  // Every player's frame step (the media frame hook calls it).
  static void StepAll(double unscaledSeconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Events {
    Event<VideoPlayer*, std::string> errorReceived;
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> started;
  };
  struct Prepared;

  void Step(double seconds);
  // Raises an event; false when a handler destroyed the player.
  bool Raise(Event<VideoPlayer*> Events::*event);
  bool RaiseError(const std::string& message);
  // Decodes the frame `time` falls on unless it is shown; false after an error was raised.
  bool ShowFrameAt(double seconds);
  bool ShowFrame(std::int64_t index);
  std::int64_t FrameAt(double seconds) const;
  void Unprepare();
  void List();
  void Unlist();

  VideoSource m_Source = VideoSource::VideoClip;
  StrongRef<VideoClip> m_Clip;
  std::string m_Url;
  bool m_PlayOnAwake = true;
  bool m_Looping = false;

  std::shared_ptr<Events> m_Events;
  std::future<std::shared_ptr<Prepared>> m_Preparing;
  std::string m_PendingError;  // raised at the next step (a refused source)
  std::unique_ptr<media::VideoDecoder> m_Decoder;
  struct Info {
    double frameRate = 0;
    std::uint64_t frameCount = 0;
    double length = 0;
    int width = 0;
    int height = 0;
  } m_Info;
  bool m_PlayWhenPrepared = false;
  bool m_Playing = false;
  bool m_Paused = false;
  bool m_StartPending = false;
  int m_PlayFrame = 0;
  double m_Time = 0;
  std::int64_t m_Frame = -1;
  VideoFrameBuffer m_Pixels;
  std::shared_ptr<VideoTarget> m_Target;
  std::vector<std::uint8_t> m_Scratch;
  bool m_Listed = false;
};

}  // namespace fv::platform
