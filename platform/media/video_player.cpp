/*
 * Plays a video by advancing a clock and showing the frame that belongs to each moment. `Play` or
 * `Prepare` submits a pool job that opens a decoder and decodes frame 0; `Step`, called from a
 * frame hook through `StepAll`, collects the result, raises the events and moves `m_Time` on.
 * `ShowFrame` decodes into `m_Pixels` and passes the picture to the target. Handlers can stop or
 * destroy the player, so the code after each event checks before it touches members again. `Stop`
 * throws the decoder away, and the next `Play` prepares anew.
 */
#include "platform/media/video_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/assets/resources.h"
#include "platform/core/console.h"
#include "platform/core/engine_work.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/io/file_url.h"
#include "platform/media/render_texture_target.h"
#include "platform/media/video_decoder.h"
#include "platform/render/component_fields.h"

namespace fv::platform {

namespace {
// The players `StepAll` visits, as plain pointers: each takes itself off in `Unlist` before it
// dies. The vector is never deleted, so a player destroyed late in the program's exit can still do
// that.
std::vector<VideoPlayer*>& Players() {
  static auto* players = new std::vector<VideoPlayer*>;
  return *players;
}

// The local file a URL names, or nothing with the reason. Only local files are read: a
// URL with any other scheme is refused rather than handed to a network layer.
std::optional<std::filesystem::path> LocalFile(const std::string& url, std::string& error) {
  if (url.empty()) {
    error = "no video clip or URL to play";
    return std::nullopt;
  }
  if (FileUrl::IsFileUrl(url)) return FileUrl::ToPath(url, &error);
  const std::size_t colon = url.find(':');
  const std::size_t slash = url.find('/');
  // "name:..." before any slash is a scheme ("http:", "rtmp:", "concat:"); a drive-like or
  // odd name is refused too, since nothing here needs one.
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
    error = "only local files and file:// URLs can be played: " + url;
    return std::nullopt;
  }
  // The file is later opened through a C string, which would end at the NUL and name a different
  // file than the one given.
  if (url.find('\0') != std::string::npos) {
    error = "the URL holds a NUL";
    return std::nullopt;
  }
  return std::filesystem::path(url);
}

// For values already known not to be finite; whatever is not NaN comes out as an infinity.
std::string TimeText(double v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "Infinity" : "-Infinity";
}
}  // namespace

// What a preparation hands back from the pool.
struct VideoPlayer::Prepared {
  // Null means the preparation failed, and `error` then says why.
  std::unique_ptr<media::VideoDecoder> decoder;
  std::vector<std::uint8_t> firstFrame;
  std::string error;
};

VideoPlayer::VideoPlayer() : m_Events(std::make_shared<Events>()) {}

// Copies the settings but not the playback: the copy has no decoder and is not listed. It gets an
// event set of its own, so handlers added to one player do not hear the other. The target is
// shared, so both write into the same one.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Component(other),
      m_Source(other.m_Source),
      m_Clip(other.m_Clip),
      m_Url(other.m_Url),
      m_PlayOnAwake(other.m_PlayOnAwake),
      m_Looping(other.m_Looping),
      m_Events(std::make_shared<Events>()),
      m_Target(other.m_Target) {}

// Without this `StepAll` would go on to use a pointer to a dead player.
VideoPlayer::~VideoPlayer() { Unlist(); }

void VideoPlayer::set_source(VideoSource source) {
  if (source != VideoSource::VideoClip && source != VideoSource::Url) {
    Console::Error("VideoPlayer.source must be 0 (VideoClip) or 1 (Url), not " +
                   std::to_string(static_cast<int>(source)));
    return;
  }
  // Setting the same source again leaves a running video alone; a real change stops it, since the
  // decoder belongs to the old source.
  if (source == m_Source) return;
  m_Source = source;
  Stop();
}

void VideoPlayer::set_clip(VideoClip* clip) {
  // The same clip still counts as a change when the player was set to its URL, because the call
  // also switches the source.
  const bool changed = clip != m_Clip.Get() || m_Source != VideoSource::VideoClip;
  m_Clip = StrongRef<VideoClip>(clip);
  m_Source = VideoSource::VideoClip;
  if (changed) Stop();
}

void VideoPlayer::set_url(std::string url) {
  const bool changed = url != m_Url || m_Source != VideoSource::Url;
  m_Url = std::move(url);
  m_Source = VideoSource::Url;
  if (changed) Stop();
}

void VideoPlayer::set_targetTexture(std::shared_ptr<VideoTarget> target) {
  m_Target = std::move(target);
  // `m_Frame` is at least 0 only while a decoder exists, which `ShowFrame` relies on.
  if (m_Target && m_Frame >= 0) ShowFrame(m_Frame);  // the new target gets what is shown
}

void VideoPlayer::set_targetTexture(RenderTexture* texture) {
  set_targetTexture(texture ? std::make_shared<RenderTextureTarget>(texture) : std::shared_ptr<VideoTarget>());
}

RenderTexture* VideoPlayer::targetRenderTexture() const {
  const auto* t = dynamic_cast<const RenderTextureTarget*>(m_Target.get());
  return t ? t->texture() : nullptr;
}

int VideoPlayer::AddErrorReceived(std::function<void(VideoPlayer*, std::string)> handler) {
  return m_Events->errorReceived.Add(std::move(handler));
}
void VideoPlayer::RemoveErrorReceived(int id) { m_Events->errorReceived.Remove(id); }
int VideoPlayer::AddLoopPointReached(std::function<void(VideoPlayer*)> handler) {
  return m_Events->loopPointReached.Add(std::move(handler));
}
void VideoPlayer::RemoveLoopPointReached(int id) { m_Events->loopPointReached.Remove(id); }
int VideoPlayer::AddPrepareCompleted(std::function<void(VideoPlayer*)> handler) {
  return m_Events->prepareCompleted.Add(std::move(handler));
}
void VideoPlayer::RemovePrepareCompleted(int id) { m_Events->prepareCompleted.Remove(id); }
int VideoPlayer::AddStarted(std::function<void(VideoPlayer*)> handler) { return m_Events->started.Add(std::move(handler)); }
void VideoPlayer::RemoveStarted(int id) { m_Events->started.Remove(id); }

// Raises one of the events that take only the player. False means a handler destroyed the player,
// and the caller must then return without touching a member.
bool VideoPlayer::Raise(Event<VideoPlayer*> Events::*event) {
  // The events outlive a handler that destroys the player.
  std::shared_ptr<Events> events = m_Events;
  Ref<VideoPlayer> self(this);
  ((*events).*event).Invoke(this);
  return static_cast<bool>(self);
}

bool VideoPlayer::RaiseError(const std::string& message) {
  std::shared_ptr<Events> events = m_Events;
  Ref<VideoPlayer> self(this);
  // The console is the fallback for an error that nobody listens to. The return value means the
  // same as in `Raise`.
  if (events->errorReceived.empty()) {
    Console::Error("VideoPlayer '" + (attached() ? sceneObject().name() : std::string()) + "': " + message);
  }
  events->errorReceived.Invoke(this, message);
  return static_cast<bool>(self);
}

// Starts a preparation unless one is running or already done. Problems found right here are stored
// in `m_PendingError` and raised by the next `Step`, so a handler never runs inside the caller's
// `Prepare` or `Play`. Listing comes first because without it no `Step` would come to report them.
void VideoPlayer::Prepare() {
  if (m_Decoder || m_Preparing.valid()) return;
  List();
  std::shared_ptr<const std::string> bytes;
  std::filesystem::path file;
  std::string what;
  if (m_Source == VideoSource::VideoClip) {
    const VideoClip* c = m_Clip.Get();
    if (!c) {
      m_PendingError = "no video clip to play";
      return;
    }
    bytes = c->bytes();
    what = c->name();
  } else {
    std::string error;
    const auto local = LocalFile(m_Url, error);
    if (!local) {
      m_PendingError = error;
      return;
    }
    file = *local;
    what = file.string();
  }
  // The job captures the bytes and the path by value and not the player, which may be stopped or
  // destroyed while the job runs.
  m_Preparing = EngineWork::Submit("video prepare " + what, [bytes, file] {
    auto result = std::make_shared<Prepared>();
    result->decoder = bytes ? media::VideoDecoder::OpenBytes(bytes, result->error)
                            : media::VideoDecoder::OpenFile(file, result->error);
    // Decoding the first frame on the pool too spares the main thread that work and makes a video
    // whose first frame fails count as not prepared.
    if (result->decoder && !result->decoder->DecodeFrame(0, result->firstFrame, result->error)) {
      result->decoder.reset();
    }
    return result;
  });
}

// Starts at once if the video is prepared; otherwise leaves a flag for `Step` to act on when the
// decoder arrives. After `Pause` it goes on from the same time.
void VideoPlayer::Play() {
  if (!isActiveAndEnabled()) {
    Console::Warning("Can not play a disabled video player");
    return;
  }
  if (m_Playing) return;
  if (!m_Decoder) {
    m_PlayWhenPrepared = true;
    Prepare();
    return;
  }
  // A video that ran to its end stays at `m_Time` equal to the length, so playing again starts
  // over.
  if (m_Time >= m_Info.length) m_Time = 0;
  m_Playing = true;
  m_Paused = false;
  // `Step` shows the starting frame before it lets time run, and raises `started` after that.
  m_StartPending = true;
  m_PlayFrame = Time::frameCount();
  List();
}

// Also cancels a start that waits for the preparation, while the preparation itself goes on. Time
// and decoder are kept.
void VideoPlayer::Pause() {
  m_PlayWhenPrepared = false;
  if (!m_Playing) return;
  m_Playing = false;
  m_Paused = true;
  m_StartPending = false;
}

// Goes back to the unprepared state, dropping a stored error as well. The target is not written
// to, so it keeps the last picture.
void VideoPlayer::Stop() {
  m_Playing = false;
  m_Paused = false;
  m_PlayWhenPrepared = false;
  m_StartPending = false;
  m_PendingError.clear();
  Unprepare();
}

void VideoPlayer::Unprepare() {
  m_Preparing = {};  // a preparation still running finishes on the pool; its result is dropped
  m_Decoder.reset();
  m_Info = {};
  m_Time = 0;
  m_Frame = -1;
}

// Seconds to frame number: at 25 frames per second, 0.07 s is 1.75 and so frame 1. The very end,
// 10 s of a 250-frame video, would be 250 and is held at 249.
std::int64_t VideoPlayer::FrameAt(double seconds) const {
  const auto last = static_cast<std::int64_t>(m_Info.frameCount) - 1;
  // A hair over, so a time set from a frame number lands on that frame.
  const auto index = static_cast<std::int64_t>(std::floor(seconds * m_Info.frameRate + 1e-6));
  return std::clamp<std::int64_t>(index, 0, std::max<std::int64_t>(0, last));
}

// Needs a decoder. On false, playback has ended and the error handlers have run, so the player may
// be gone and callers must not touch it any more.
bool VideoPlayer::ShowFrame(std::int64_t index) {
  std::string error;
  // When the pixels already hold this frame, only the target is served, as after a change of
  // target.
  if (index != m_Frame || m_Pixels.frame() != index) {
    if (!m_Decoder->DecodeFrame(index, m_Scratch, error)) {
      m_Playing = false;
      m_StartPending = false;
      RaiseError(error);
      return false;
    }
    m_Pixels.WriteFrame(m_Info.width, m_Info.height, m_Scratch, index);
  }
  m_Frame = index;
  if (m_Target) {
    int w = m_Info.width, h = m_Info.height;
    // A target that states no size takes the picture as it is. For one of another size, say 640 ×
    // 360 for a 1920 × 1080 video, the frame is scaled from the decoder's copy into `m_Scratch`,
    // and `m_Pixels` keeps the full picture.
    if (m_Target->TargetSize(w, h) && (w != m_Info.width || h != m_Info.height)) {
      if (w > 0 && h > 0 && m_Decoder->Convert(w, h, m_Scratch)) m_Target->WriteFrame(w, h, m_Scratch, index);
    } else {
      m_Target->WriteFrame(m_Info.width, m_Info.height, m_Pixels.pixels(), index);
    }
  }
  return true;
}

bool VideoPlayer::ShowFrameAt(double seconds) {
  const std::int64_t index = FrameAt(seconds);
  // Most engine frames fall within the same video frame when the engine runs much faster than the
  // video. At 25 per second, 0.05 s and 0.07 s both mean frame 1, and the second call does
  // nothing.
  if (index == m_Frame && m_Pixels.frame() == index) return true;
  return ShowFrame(index);
}

void VideoPlayer::set_time(double seconds) {
  // Tested before the clamp, since NaN would pass through it and has no valid conversion to a
  // frame number.
  if (!std::isfinite(seconds)) {
    Console::Error("VideoPlayer.time assign attempt for '" + (attached() ? sceneObject().name() : std::string()) +
                   "' is not valid. Input time is " + TimeText(seconds) + ".");
    return;
  }
  if (!canSetTime()) {
    Console::Warning("VideoPlayer.time cannot be set before the video is prepared");
    return;
  }
  m_Time = std::clamp(seconds, 0.0, m_Info.length);
  // While playing, the next `Step` shows the new position; otherwise no step would, so it is shown
  // here.
  if (!m_Playing) ShowFrameAt(m_Time);
}

void VideoPlayer::set_frame(std::int64_t frame) {
  if (!canSetTime()) {
    Console::Warning("VideoPlayer.frame cannot be set before the video is prepared");
    return;
  }
  const auto last = static_cast<std::int64_t>(m_Info.frameCount) - 1;
  frame = std::clamp<std::int64_t>(frame, 0, last);
  // Frame 50 at 25 per second becomes 2 s; `FrameAt` leads from there back to 50.
  m_Time = static_cast<double>(frame) / m_Info.frameRate;
  if (!m_Playing) ShowFrame(frame);
}

// One engine frame for one player, in fixed order: a stored error, the result of a preparation,
// the clock, the picture, the `started` event.
void VideoPlayer::Step(double seconds) {
  if (!m_PendingError.empty()) {
    // Moved out and cleared before the handlers run, because one of them may start a new
    // preparation that stores its own error.
    const std::string error = std::move(m_PendingError);
    m_PendingError.clear();
    m_PlayWhenPrepared = false;
    if (!RaiseError(error)) return;
  }
  if (m_Preparing.valid()) {
    // A wait of zero only asks whether the job is done, so the main thread does not block on it.
    if (m_Preparing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    std::shared_ptr<Prepared> result;
    try {
      result = m_Preparing.get();
    } catch (const std::exception& e) {  // the pool stopped before the job ran
      result = std::make_shared<Prepared>();
      result->error = std::string("the worker pool stopped: ") + e.what();
    }
    m_Preparing = {};
    if (!result->decoder) {
      m_PlayWhenPrepared = false;
      RaiseError(result->error);
      return;
    }
    m_Decoder = std::move(result->decoder);
    const media::VideoInfo& info = m_Decoder->info();
    m_Info = {info.frameRate, info.frameCount, info.length, info.width, info.height};
    m_Time = 0;
    // Pixels and frame number are in place before the target is served, so `ShowFrame(0)` has
    // nothing to decode, and before `prepareCompleted`, so its handlers see a prepared player.
    m_Pixels.WriteFrame(info.width, info.height, result->firstFrame, 0);
    m_Frame = 0;
    if (m_Target) ShowFrame(0);
    if (!Raise(&Events::prepareCompleted)) return;
    // Checked afresh after the event: a handler may have called `Stop`, which removes the decoder,
    // or `Play`, which has already started the video.
    if (m_PlayWhenPrepared && m_Decoder && !m_Playing) {
      m_PlayWhenPrepared = false;
      if (isActiveAndEnabled()) {
        m_Playing = true;
        m_Paused = false;
        m_StartPending = true;
        m_PlayFrame = Time::frameCount();
      }
    }
  }
  if (!m_Playing || !m_Decoder) return;
  // Time stands still until the starting frame has been shown and a later engine frame has come.
  // The time that passed before the start is thus not added to the video.
  if (!m_StartPending && m_PlayFrame != Time::frameCount()) {
    m_Time += seconds;
    if (m_Time >= m_Info.length) {
      if (!Raise(&Events::loopPointReached)) return;
      if (!m_Playing || !m_Decoder) return;  // a handler stopped or paused it
      if (m_Looping && m_Info.length > 0) {
        // Keeps the overshoot so that loops stay in step with the clock: 10.04 s in a 10 s video
        // goes on at 0.04 s. A handler that moved the time back keeps its new position.
        m_Time = std::fmod(m_Time, m_Info.length);
      } else {
        m_Time = m_Info.length;
        m_Playing = false;
        ShowFrame(static_cast<std::int64_t>(m_Info.frameCount) - 1);
        return;
      }
    }
  }
  if (!ShowFrameAt(m_Time)) return;
  if (m_StartPending) {
    m_StartPending = false;
    Raise(&Events::started);
  }
}

// Steps each listed player once. One that a handler disables during the walk may still be stepped,
// but `Stop` has left it nothing to do.
void VideoPlayer::StepAll(double unscaledSeconds) {
  // Handlers may add, remove or destroy players: walk a copy by handle.
  std::vector<Ref<VideoPlayer>> players(Players().begin(), Players().end());
  for (const Ref<VideoPlayer>& p : players) {
    if (VideoPlayer* player = p.Get()) player->Step(unscaledSeconds);
  }
}

void VideoPlayer::List() {
  if (m_Listed) return;
  // The static makes the first listing add the one hook that serves all players. It passes
  // unscaled time, so videos keep their speed when the time scale changes.
  static const int hook = FrameHooks::Add(FramePhase::Animation, [] { StepAll(Time::unscaledDeltaTime()); });
  (void)hook;
  m_Listed = true;
  Players().push_back(this);
}

void VideoPlayer::Unlist() {
  if (!m_Listed) return;
  m_Listed = false;
  auto& p = Players();
  p.erase(std::remove(p.begin(), p.end(), this), p.end());
}

void VideoPlayer::OnEnable() {
  // A player with nothing to play stays quiet here instead of raising an error.
  if (m_PlayOnAwake && ((m_Source == VideoSource::VideoClip && m_Clip) || (m_Source == VideoSource::Url && !m_Url.empty()))) {
    Play();
  }
}

// Disabling gives up the decoder, so a player enabled again starts from the beginning.
void VideoPlayer::OnDisable() {
  Stop();
  Unlist();
}

bool VideoPlayer::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!fields::CheckNames(fields, {"clip", "url", "source", "playOnAwake", "isLooping"}, "VideoPlayer", error)) {
    return false;
  }
  std::string clipPath;
  // Starts from the present URL, and `source` from -1, so that a field left out changes nothing.
  std::string url = m_Url;
  int source = -1;
  if (!fields::Read(fields, "VideoPlayer", "clip", clipPath, error) ||
      !fields::Read(fields, "VideoPlayer", "url", url, error) ||
      !fields::Read(fields, "VideoPlayer", "source", source, error) ||
      !fields::Read(fields, "VideoPlayer", "playOnAwake", m_PlayOnAwake, error) ||
      !fields::Read(fields, "VideoPlayer", "isLooping", m_Looping, error)) {
    return false;
  }
  // Looks at whether the field is there rather than at -1, so a -1 written in the content is
  // refused too.
  if (fields.contains("source") && source != 0 && source != 1) {
    error = "VideoPlayer.source must be 0 (clip) or 1 (URL)";
    return false;
  }
  if (!clipPath.empty()) {
    Ref<VideoClip> found = Resources::Load<VideoClip>(clipPath);
    if (!found) {
      error = "VideoPlayer.clip: no video clip \"" + clipPath + "\"";
      return false;
    }
    m_Clip = StrongRef<VideoClip>(found);
    m_Source = VideoSource::VideoClip;
  }
  if (fields.contains("url")) {
    m_Url = url;
    m_Source = VideoSource::Url;
  }
  // Applied last, so a stated source wins. With both a clip and a URL given, the URL is played
  // unless `source` is 0.
  if (source >= 0) m_Source = static_cast<VideoSource>(source);
  return true;
}

}  // namespace fv::platform
