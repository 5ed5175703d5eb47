#pragma once
// Full-screen story videos with timed, localized captions and an optional dissolve in and
// out, for the scripts.
//
// - `VideoController` sits beside the video player and turns its events into one-shot script
//   callbacks: prepared (only with `noPlayAfterPrepare`, which then shows frame 1 and waits
//   for `PlayVideo`), started, flash (the time passes 99% of `Duration`, or the end came
//   first), finished and failed. Each fires at most once per `Play`; a failure callback
//   that raises is kept for the next error.
// - `Duration` is whole seconds (a 10.7 s clip has 10); a frame rate that is not above 0
//   gives 0, and so does `NTime` then. Seeks only go forward; a forward seek hides the
//   captions. `RestartVideo` therefore pauses without rewinding.
// - `CaptionsController` reads lines "start:duration@key" (split at the first '@' and the
//   first ':'; numbers with "." and 0 when they do not parse) and shows each key's text at
//   its time through the `FadingMsg` of the caption text; a line without '@' or ':' is
//   skipped.
// - `VideoDissolveEffect` gives the video image the "UI/Dissolve" material and moves its
//   "_Threshold" at `speed` per second of unscaled time; at 1.5 a dissolve takes about
//   0.67 s. A speed that is not above 0 ends at once.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/lua/lua_delegate.h"

namespace fv::platform {
class LuaEnv;
class Material;
class RawImage;
class Text;
class VideoClip;
class VideoPlayer;
}  // namespace fv::platform

namespace fv {

class CaptionsController {
 public:
  explicit CaptionsController(platform::Ref<platform::Text> titles) : Titles(std::move(titles)) {}

  platform::Ref<platform::Text> Titles;
  std::vector<std::string> lines;
  float StartTS = -1;
  float TimeAcc = 0;

  // Lines split at "\r\n", empty ones kept; null changes nothing.
  void SetCaptions(const std::string* captions);
  // The display routine (run on the controller's component).
  static platform::Routine Display(std::shared_ptr<CaptionsController> self);

  // One line's parts; false for a line without '@' or ':'.
  static bool ParseLine(const std::string& line, float& start, float& duration, std::string& key);
};

class VideoDissolveEffect : public platform::Component {
 public:
  static constexpr const char* kShader = "UI/Dissolve";
  static constexpr const char* kMask = "Core/Effect/dissolve";

  std::shared_ptr<platform::Material> oringinalMaterial;
  std::shared_ptr<platform::Material> effectMaterial;  // null when the shader is missing
  platform::ACTION finishCallback;
  float speed = 0;
  platform::Coroutine coroutine;

  platform::RawImage* cgImage() const;
  // Hands the image over; it takes the effect's material at once when it has not yet.
  void set_cgImage(platform::RawImage* image);

  // Threshold 0 (`_direction` <= 0) or 1, then moves it to the other end and calls
  // `_finishCallback`.
  void Play(int _direction, platform::ACTION _finishCallback, float speed);
  float threshold() const { return m_Threshold; }

  // Fields: "cgImage" (path of the raw image's object below this one; "" itself), "speed".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static platform::Routine Dissolve(VideoDissolveEffect* self);
  void SetThreshold(float t);
  void TakeImage();

  platform::Ref<platform::RawImage> m_Image;
  bool m_Swapped = false;
  float m_Threshold = 0;
  std::string m_ImagePath;
  bool m_HasImagePath = false;
};

class VideoController : public platform::Component {
 public:
  platform::Ref<platform::VideoPlayer> video;
  platform::Ref<platform::Text> captions;
  std::shared_ptr<CaptionsController> captionsCtrl;
  platform::Ref<platform::RawImage> cgImage;
  bool noPlayAfterPrepare = false;
  platform::ACTION m_OnFlashScreen;
  platform::ACTION m_OnStart;
  platform::ACTION m_OnFinish;
  platform::ACTION m_OnPrepareFinish;
  platform::ACTION_STRING m_OnPrepareFailed;
  bool isDone = false;
  platform::Coroutine coroutine;

  bool IsPlaying() const;
  bool IsLooping() const;
  bool IsPrepared() const;
  double Time() const;
  std::uint64_t Duration() const;
  double NTime() const;

  void Play(platform::ACTION onStart, platform::ACTION onFlash, platform::ACTION onFinish,
            platform::ACTION onPrepareFinish, platform::ACTION_STRING onPrepareFailed);
  void SetVideoClip(platform::VideoClip* videoClip);
  void SetVideoUrl(const std::string& url);
  void SetCaptions(const std::string* captionsText);
  void PlayVideo();
  void StopVideo();
  void PauseVideo();
  bool IsPlayingVideo() const;
  void RestartVideo();
  void Seek(float nTime);
  void LoopVideo(bool toggle);
  VideoDissolveEffect* AddDissolveEffect();
  // Calls `func` when set; a failure is written as an error line. False when it failed.
  static bool Invoke(const platform::ACTION& func);

  // Fields: "video", "captions", "cgImage" (paths of objects below this one; "" itself),
  // "noPlayAfterPrepare".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  void Fire(platform::ACTION& callback);
  void Flash();
  void OnPrepared();
  void OnStarted();
  void OnLoopPoint();
  void OnError(const std::string& message);
  void StopCaptions();
  CaptionsController& Ctrl();

  platform::Ref<platform::VideoPlayer> m_Subscribed;
  int m_ErrorId = 0;
  int m_LoopId = 0;
  int m_PreparedId = 0;
  int m_StartedId = 0;
  std::string m_VideoPath, m_CaptionsPath, m_ImagePath;
  bool m_HasVideoPath = false, m_HasCaptionsPath = false, m_HasImagePath = false;
};

void RegisterVideoComponents();
void BindVideoComponents(platform::LuaEnv& env);

}  // namespace fv
