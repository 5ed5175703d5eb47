/*
 * Drives story playback as a chain of player events: a script sets the clip or url and calls
 * `Play`, which stores callbacks and prepares; the prepared event starts the player, the started
 * event launches captions and the dissolve, and the loop point ends the run. `Fire` empties a
 * callback slot before calling it, so callbacks may start another playback. References are held as
 * `Ref` and read again after script calls, because a script may destroy or replace objects. The
 * dissolve borrows the image's material and must give it back when it goes.
 */
#include "presentation/video/video_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/extensions/extensions.h"
#include "app/localization/localization.h"
#include "app/logging/x_debug.h"
#include "engine/files/file_util.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_player.h"
#include "platform/render/component_fields.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/scroll/scroll_delegates.h"
#include "presentation/widgets/fading_msg.h"

namespace fv {

using platform::SceneObject;
using platform::VideoPlayer;

namespace {

// Below `self` ("" itself), or from the top of its hierarchy with a leading "/".
SceneObject* Resolve(SceneObject& self, const std::string& path) {
  if (path.empty() || path == ".") return &self;
  if (path.front() == '/') return self.root()->FindChild(path.substr(1));
  return self.FindChild(path);
}

// Fills `field` from a path read by `ApplyFields`. A reference that is already set wins, such as
// one copied by `Clone`. `has` is needed because an empty path is valid and means `self`. A failed
// lookup only warns and leaves the field empty, so users of the field must test it.
template <class T>
void ResolveInto(platform::Ref<T>& field, bool has, const std::string& path, SceneObject& self,
                 const char* owner, const char* name) {
  if (field || !has) return;
  SceneObject* o = Resolve(self, path);
  field = o ? o->GetComponent<T>() : nullptr;
  if (!field) {
    XDebug::LogWarning(std::string(owner) + "." + name + ": nothing to refer to at \"" + path + "\" below '" +
                       self.name() + "'");
  }
}

// A decimal number with "." in the invariant form; 0 when the text is not one.
float ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  // `std::from_chars` accepts a minus sign but no plus sign, so "+1.5" has to lose its sign to be
  // read as 1.5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0;
  // Independent of the locale, unlike `strtof`. The whole text must be used up: "1.5s" gives 0,
  // and so does "1e3", because the fixed format stops at the "e".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

std::string Number(double value) {
  // The shortest round-trip text of a double needs at most 24 characters, so 32 are enough.
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

// A guarded call of a callback: false, with an error line of the failure's message, when it
// raised.
template <class... A>
bool Guarded(const platform::Action<A...>& func, A... args) {
  // Arguments are passed on as they are, and the failure text goes to the log only. Callers learn
  // from the result whether the callback ran through.
  std::string error;
  if (CorvinaGame::UI::TryCall(func, error, args...)) return true;
  XDebug::LogError(error);
  return false;
}

}  // namespace

// ---- CaptionsController ---------------------------------------------------------------------

void CaptionsController::SetCaptions(const std::string* captions) {
  if (!captions) return;
  lines = StringExtensions::Split(*captions, "\r\n");
}

// Example: "12.5:3@story_01" gives start 12.5, duration 3 and key "story_01". Only the first '@'
// splits, so a key may contain more of them. On false the outputs keep their old values.
bool CaptionsController::ParseLine(const std::string& line, float& start, float& duration, std::string& key) {
  const std::size_t at = line.find('@');
  if (at == std::string::npos) return false;
  // This view points into `line`, so the numbers must be parsed while `line` is alive. The key is
  // copied and outlives it.
  const std::string_view timing(line.data(), at);
  const std::size_t colon = timing.find(':');
  if (colon == std::string_view::npos) return false;
  start = ParseNumber(timing.substr(0, colon));
  duration = ParseNumber(timing.substr(colon + 1));
  key = line.substr(at + 1);
  return true;
}

// Takes the shared pointer by value, so the coroutine frame keeps the captions controller alive
// across the waits even if its owner lets go of it.
platform::Routine CaptionsController::Display(std::shared_ptr<CaptionsController> self) {
  CorvinaGame::ObjectExtensions::SetActive(self->Titles.Get(), true);
  self->StartTS = static_cast<float>(platform::Time::time());
  // By index: the scripts may hand over new captions while a display runs.
  for (std::size_t i = 0; i < self->lines.size(); ++i) {
    // Each wait is worked out from the time since the start, so delays don't add up. With 4 s
    // elapsed, a caption at 6.5 waits 2.5 s. Lines are taken in list order, so they should be
    // sorted by start.
    self->TimeAcc = static_cast<float>(platform::Time::time()) - self->StartTS;
    float start = 0;
    float duration = 0;
    std::string key;
    if (!ParseLine(self->lines[i], start, duration, key)) continue;
    co_await platform::WaitForSeconds(start - self->TimeAcc);
    // Read only after the wait, since the text may have gone or been replaced by then. A missing
    // text skips this caption without ending the routine. `key` and `duration` are local copies,
    // so new captions set during the wait don't change them.
    platform::Text* titles = self->Titles.Get();
    if (!titles) continue;
    titles->set_text(Localization::Instance()->GetText(key));
    if (auto* fading = titles->GetComponent<FadingMsg>()) fading->Reset(duration);
  }
}

// ---- VideoDissolveEffect --------------------------------------------------------------------

platform::RawImage* VideoDissolveEffect::cgImage() const { return m_Image.Get(); }

// The old image must get its own material back before the new one is stored, since
// `oringinalMaterial` holds just one. Passing the same image again leaves the swap as it is.
void VideoDissolveEffect::set_cgImage(platform::RawImage* image) {
  if (m_Image.Get() != image && m_Swapped) {
    if (platform::RawImage* old = m_Image.Get()) old->set_material(oringinalMaterial);
    m_Swapped = false;
  }
  m_Image = image;
  // Before the component is attached and active the image is only remembered, and `TakeImage` in
  // `Awake` does the swap later.
  if (attached() && isActiveAndEnabled()) TakeImage();
}

void VideoDissolveEffect::TakeImage() {
  platform::RawImage* image = m_Image.Get();
  // The `m_Swapped` test protects the saved material: a second take would store the effect's own
  // material as the original, and the image could not be restored.
  if (!image || m_Swapped || !effectMaterial) return;
  oringinalMaterial = image->material();
  image->set_material(effectMaterial);
  m_Swapped = true;
}

void VideoDissolveEffect::Awake() {
  if (!m_Image && m_HasImagePath) {
    ResolveInto(m_Image, true, m_ImagePath, sceneObject(), "VideoDissolveEffect", "cgImage");
  }
  // Each component builds its own material, so two dissolves don't share a threshold. Without the
  // shader `effectMaterial` stays null and the image is left alone, but `Play` still runs its
  // timing and calls back.
  if (std::shared_ptr<platform::Shader> shader = platform::Shader::Find(kShader)) {
    effectMaterial = std::make_shared<platform::Material>(shader);
    if (auto mask = platform::Resources::Load<platform::Texture2D>(kMask)) effectMaterial->SetTexture("_MaskTex", mask.Get());
  } else {
    XDebug::LogError(std::string("VideoDissolveEffect: no shader \"") + kShader + "\"");
  }
  TakeImage();
}

void VideoDissolveEffect::OnDestroy() {
  // Without this the image would go on drawing with the dissolve material after the effect is
  // gone.
  if (platform::RawImage* image = m_Image.Get(); image && m_Swapped) image->set_material(oringinalMaterial);
  m_Swapped = false;
}

void VideoDissolveEffect::SetThreshold(float t) {
  // Remembered even without a material, because `Play` and `Dissolve` take their starting end from
  // it.
  m_Threshold = t;
  if (effectMaterial) effectMaterial->SetFloat("_Threshold", t);
}

void VideoDissolveEffect::Play(int _direction, platform::ACTION _finishCallback, float speedPerSecond) {
  speed = speedPerSecond;
  // Must come before the routine starts: `Dissolve` picks its direction from the threshold.
  // Direction 1 runs from 1 to 0, direction 0 from 0 to 1.
  SetThreshold(_direction <= 0 ? 0.0f : 1.0f);
  finishCallback = std::move(_finishCallback);
  // Two routines would both move the threshold. The callback of an interrupted dissolve has been
  // replaced above and is not called.
  StopCoroutine(coroutine);
  coroutine = {};
  // Written as a negation so that a NaN speed lands here too.
  if (!(speed > 0.0f)) {
    // It would never arrive: end at once.
    SetThreshold(m_Threshold > 0.0f ? 0.0f : 1.0f);
    // Called through a copy, since the callback may call `Play` again and replace `finishCallback`
    // while it runs.
    platform::ACTION done = finishCallback;
    if (done) Guarded(done);
    return;
  }
  coroutine = StartCoroutine(Dissolve(this));
}

// Steps until the value leaves the range 0 to 1. `speed` is read on every step, so a change takes
// effect during a running dissolve.
platform::Routine VideoDissolveEffect::Dissolve(VideoDissolveEffect* self) {
  float t = self->m_Threshold;
  const float end = t > 0.0f ? 0.0f : 1.0f;
  const float sign = t > 0.0f ? -1.0f : 1.0f;
  while (t >= 0.0f && t <= 1.0f) {
    t += platform::Time::unscaledDeltaTime() * self->speed * sign;
    self->SetThreshold(t);
    co_await platform::NextFrame{};
  }
  // The last step overshoots, for instance to -0.01, so the exact end value is set before the
  // callback runs.
  self->SetThreshold(end);
  // The callback may destroy this component; keep what it needs.
  platform::ACTION done = self->finishCallback;
  if (done) Guarded(done);
}

bool VideoDissolveEffect::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "VideoDissolveEffect";
  if (!f::CheckNames(fields, {"cgImage", "speed"}, kType, error)) return false;
  // Kept apart from the path because a missing field and an empty path differ: the empty one names
  // this object itself.
  m_HasImagePath = fields.contains("cgImage");
  return f::Read(fields, kType, "cgImage", m_ImagePath, error) && f::Read(fields, kType, "speed", speed, error);
}

// The materials, the swapped flag and the callback are not copied. The copy starts unswapped and
// makes its own material in `Awake`; a copied flag would stop it from ever taking its image.
std::unique_ptr<platform::Component> VideoDissolveEffect::Clone() const {
  auto copy = std::make_unique<VideoDissolveEffect>();
  copy->speed = speed;
  copy->m_Image = m_Image;
  copy->m_ImagePath = m_ImagePath;
  copy->m_HasImagePath = m_HasImagePath;
  copy->set_enabled(enabled());
  return copy;
}

void VideoDissolveEffect::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Image);
}

// ---- VideoController ------------------------------------------------------------------------

bool VideoController::IsPlaying() const { return video && video->isPlaying(); }
bool VideoController::IsLooping() const { return video && video->isLooping(); }
bool VideoController::IsPrepared() const { return video && video->isPrepared(); }
double VideoController::Time() const { return video ? video->time() : 0.0; }

// The fraction is cut off: 321 frames at 30 per second are 10.7 s and give 10, and a clip shorter
// than a second gives 0.
std::uint64_t VideoController::Duration() const {
  VideoPlayer* player = video.Get();
  if (!player) return 0;
  const float rate = player->frameRate();
  if (!(rate > 0.0f) || !std::isfinite(rate)) return 0;
  const float seconds = static_cast<float>(player->frameCount()) / rate;
  // The limit lies just below 2^64, about 1.84e19. Converting a float beyond the integer's range
  // would be undefined.
  if (!(seconds >= 0.0f) || !std::isfinite(seconds) || seconds >= 1.8e19f) return 0;
  return static_cast<std::uint64_t>(seconds);
}

// Can pass 1, because the time has fractions and the duration has none: 10.7 s over 10 gives 1.07.
double VideoController::NTime() const {
  const std::uint64_t duration = Duration();
  return duration == 0 ? 0.0 : Time() / static_cast<double>(duration);
}

// Created on first use, so scripts can set captions before `Start` has run.
CaptionsController& VideoController::Ctrl() {
  if (!captionsCtrl) captionsCtrl = std::make_shared<CaptionsController>(captions);
  return *captionsCtrl;
}

void VideoController::Awake() {
  SceneObject& self = sceneObject();
  ResolveInto(video, m_HasVideoPath, m_VideoPath, self, "VideoController", "video");
  ResolveInto(captions, m_HasCaptionsPath, m_CaptionsPath, self, "VideoController", "captions");
  ResolveInto(cgImage, m_HasImagePath, m_ImagePath, self, "VideoController", "cgImage");
}

void VideoController::OnEnable() {
  // The first enable comes before start-up takes the player from the object.
  if (!video) video = GetComponent<VideoPlayer>();
  Subscribe();
}

void VideoController::OnDisable() { Unsubscribe(); }

// From here on the player on this object is used, even if `video` was resolved from a path. The
// event handlers move along when that changes the player.
void VideoController::Start() {
  video = GetComponent<VideoPlayer>();
  if (video != m_Subscribed) {
    Unsubscribe();
    if (isActiveAndEnabled()) Subscribe();
  }
  // An existing controller is kept because it may already hold lines from `SetCaptions`; only its
  // text reference is renewed.
  if (!captionsCtrl) captionsCtrl = std::make_shared<CaptionsController>(captions);
  else captionsCtrl->Titles = captions;
}

void VideoController::Subscribe() {
  VideoPlayer* player = video.Get();
  // Makes repeated calls harmless: handlers are added once, although both `OnEnable` and `Start`
  // come here.
  if (!player || m_Subscribed) return;
  // The handlers hold a `Ref` instead of `this`, so an event that arrives after this component has
  // gone finds null and does nothing.
  platform::Ref<VideoController> self(this);
  m_ErrorId = player->AddErrorReceived([self](VideoPlayer*, std::string message) {
    if (VideoController* c = self.Get()) c->OnError(message);
  });
  m_LoopId = player->AddLoopPointReached([self](VideoPlayer*) {
    if (VideoController* c = self.Get()) c->OnLoopPoint();
  });
  m_PreparedId = player->AddPrepareCompleted([self](VideoPlayer*) {
    if (VideoController* c = self.Get()) c->OnPrepared();
  });
  m_StartedId = player->AddStarted([self](VideoPlayer*) {
    if (VideoController* c = self.Get()) c->OnStarted();
  });
  // Remembered separately from `video`, which scripts can replace. `Unsubscribe` must remove the
  // ids from the player that issued them.
  m_Subscribed = player;
}

void VideoController::Unsubscribe() {
  if (VideoPlayer* player = m_Subscribed.Get()) {
    player->RemoveErrorReceived(m_ErrorId);
    player->RemoveLoopPointReached(m_LoopId);
    player->RemovePrepareCompleted(m_PreparedId);
    player->RemoveStarted(m_StartedId);
  }
  m_Subscribed = nullptr;
  m_ErrorId = m_LoopId = m_PreparedId = m_StartedId = 0;
}

void VideoController::LateUpdate() {
  // For a clip of 10.7 s the duration is 10, so the flash comes after 9.9 s. With a duration of 0
  // `NTime` stays 0, and the flash waits for the loop point.
  if (!isDone && IsPrepared() && NTime() > 0.99) Flash();
}

void VideoController::OnDestroy() {
  // Handlers go first, so nothing the player raises while being destroyed reaches this object. The
  // player component is destroyed together with its controller.
  Unsubscribe();
  if (VideoPlayer* player = video.Get()) platform::Object::Destroy(player);
}

// An unset callback counts as success.
bool VideoController::Invoke(const platform::ACTION& func) { return !func || Guarded(func); }

void VideoController::Fire(platform::ACTION& callback) {
  // Cleared before the call, so a callback that starts a new playback keeps its new ones.
  platform::ACTION once = std::move(callback);
  // A move need not leave its source empty, so the slot is cleared explicitly.
  callback = nullptr;
  Invoke(once);
}

void VideoController::Flash() {
  if (isDone) return;
  // Set before the call, so a callback that leads back here cannot flash twice. `OnPrepared`
  // clears it for the next playback.
  isDone = true;
  Fire(m_OnFlashScreen);
}

void VideoController::OnPrepared() {
  isDone = false;
  VideoPlayer* player = video.Get();
  if (!player) return;
  if (!noPlayAfterPrepare) {
    player->Play();
    return;
  }
  // Reached only when playback is held back; otherwise `m_OnPrepareFinish` stays stored and
  // unfired. The player is fetched again afterwards because the callback may have destroyed or
  // replaced it.
  Fire(m_OnPrepareFinish);
  if (VideoPlayer* still = video.Get(); still && still->canSetTime()) still->set_frame(1);
}

void VideoController::OnStarted() {
  Fire(m_OnStart);
  // An effect must be on the object before this event to dissolve the picture in. Its callback
  // holds only the player reference, so it doesn't depend on this controller still being there.
  if (auto* dissolve = GetComponent<VideoDissolveEffect>()) {
    platform::Ref<VideoPlayer> player = video;
    dissolve->Play(1, [player] {
      if (VideoPlayer* p = player.Get()) p->Play();
    }, 1.5f);
  }
  // A started event may come while an older display is running; two of them would write to the
  // same text.
  StopCaptions();
  // Makes sure `captionsCtrl` exists, since `Display` uses the pointer without a test.
  Ctrl();
  if (isActiveAndEnabled()) coroutine = StartCoroutine(CaptionsController::Display(captionsCtrl));
}

void VideoController::OnLoopPoint() {
  // First, so that the flash precedes the finish even for clips too short to reach it by time.
  Flash();
  if (auto* dissolve = GetComponent<VideoDissolveEffect>()) {
    platform::Ref<VideoController> self(this);
    platform::Ref<VideoDissolveEffect> effect(dissolve);
    // With an effect the finish callback waits for the dissolve out, about 0.67 s at 1.5 per
    // second. The effect is then destroyed, which restores the image's material, so it serves one
    // playback. Both are held by `Ref` because the finish callback may already have destroyed
    // either.
    dissolve->Play(0, [self, effect] {
      if (VideoController* c = self.Get()) c->Fire(c->m_OnFinish);
      if (VideoDissolveEffect* e = effect.Get()) platform::Object::Destroy(e);
    }, 1.5f);
    return;
  }
  Fire(m_OnFinish);
}

void VideoController::OnError(const std::string& message) {
  // Fired directly, without touching `isDone`. If the flash already came, the slot is empty and
  // nothing is called.
  Fire(m_OnFlashScreen);
  if (!m_OnPrepareFailed) return;
  // The copy keeps the callback alive while it runs and lets the test below tell whether the call
  // set another one.
  const platform::ACTION_STRING failed = m_OnPrepareFailed;
  if (Guarded(failed, message)) {
    // Cleared unless the call itself set a new one.
    if (m_OnPrepareFailed == failed) m_OnPrepareFailed = nullptr;
  }
}

void VideoController::StopCaptions() {
  if (coroutine) StopCoroutine(coroutine);
  coroutine = {};
}

void VideoController::Play(platform::ACTION onStart, platform::ACTION onFlash, platform::ACTION onFinish,
                           platform::ACTION onPrepareFinish, platform::ACTION_STRING onPrepareFailed) {
  // All slots are replaced before `Prepare`, so its events meet the new callbacks, and unfired
  // ones from an earlier call are dropped. The source must already be set. Without a player the
  // callbacks are only stored.
  m_OnStart = std::move(onStart);
  m_OnFlashScreen = std::move(onFlash);
  m_OnFinish = std::move(onFinish);
  m_OnPrepareFinish = std::move(onPrepareFinish);
  m_OnPrepareFailed = std::move(onPrepareFailed);
  if (VideoPlayer* player = video.Get()) player->Prepare();
}

void VideoController::SetVideoClip(platform::VideoClip* videoClip) {
  if (VideoPlayer* player = video.Get()) player->set_clip(videoClip);
}

void VideoController::SetVideoUrl(const std::string& url) {
  if (VideoPlayer* player = video.Get()) {
    player->set_source(platform::VideoSource::Url);
    player->set_url(url);
  }
}

void VideoController::SetCaptions(const std::string* captionsText) { Ctrl().SetCaptions(captionsText); }

void VideoController::PlayVideo() {
  if (VideoPlayer* player = video.Get()) player->Play();
}

void VideoController::StopVideo() {
  if (VideoPlayer* player = video.Get()) player->Stop();
}

void VideoController::PauseVideo() {
  if (VideoPlayer* player = video.Get(); player && player->isPlaying()) player->Pause();
}

bool VideoController::IsPlayingVideo() const { return IsPlaying(); }

void VideoController::RestartVideo() {
  if (!IsPrepared()) return;
  PauseVideo();
  Seek(0);
}

void VideoController::Seek(float nTime) {
  VideoPlayer* player = video.Get();
  if (!player || !player->canSetTime() || !player->isPrepared()) return;
  // `std::clamp` would pass NaN through, so it is turned into 0 first.
  const float n = std::isnan(nTime) ? 0.0f : std::clamp(nTime, 0.0f, 1.0f);
  // Based on whole seconds: 0.5 in a clip of 10.7 s aims at 5.0, and 1 aims at 10.0.
  const double target = static_cast<double>(n) * static_cast<double>(Duration());
  XDebug::LogWarning("time:" + Number(target) + "  video.time:" + Number(player->time()));
  if (player->time() > target) return;
  player->set_time(target);
  // The display measures from its own start time, so its captions would no longer match after the
  // jump. The text object stays hidden until the next started event runs `Display`.
  StopCaptions();
  if (platform::Text* text = captions.Get()) text->sceneObject().SetActive(false);
}

void VideoController::LoopVideo(bool toggle) {
  // Has no effect before the player is prepared, so scripts should call it from the prepared or
  // started callback, or later.
  if (VideoPlayer* player = video.Get(); player && player->isPrepared()) player->set_isLooping(toggle);
}

VideoDissolveEffect* VideoController::AddDissolveEffect() {
  auto* effect = sceneObject().AddComponent<VideoDissolveEffect>();
  // Handed over after the component is added, so `set_cgImage` does the swap if `Awake` has
  // already run. The effect takes part in playback because `OnStarted` and `OnLoopPoint` look it
  // up on this object.
  effect->set_cgImage(cgImage.Get());
  return effect;
}

bool VideoController::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "VideoController";
  if (!f::CheckNames(fields, {"video", "captions", "cgImage", "noPlayAfterPrepare"}, kType, error)) return false;
  m_HasVideoPath = fields.contains("video");
  m_HasCaptionsPath = fields.contains("captions");
  m_HasImagePath = fields.contains("cgImage");
  return f::Read(fields, kType, "video", m_VideoPath, error) &&
         f::Read(fields, kType, "captions", m_CaptionsPath, error) &&
         f::Read(fields, kType, "cgImage", m_ImagePath, error) &&
         f::Read(fields, kType, "noPlayAfterPrepare", noPlayAfterPrepare, error);
}

// Callbacks, `captionsCtrl` and the subscription stay with the original. A shared captions
// controller would make the copy write into the original's text; the copy creates and subscribes
// its own.
std::unique_ptr<platform::Component> VideoController::Clone() const {
  auto copy = std::make_unique<VideoController>();
  copy->video = video;
  copy->captions = captions;
  copy->cgImage = cgImage;
  copy->noPlayAfterPrepare = noPlayAfterPrepare;
  copy->m_VideoPath = m_VideoPath;
  copy->m_CaptionsPath = m_CaptionsPath;
  copy->m_ImagePath = m_ImagePath;
  copy->m_HasVideoPath = m_HasVideoPath;
  copy->m_HasCaptionsPath = m_HasCaptionsPath;
  copy->m_HasImagePath = m_HasImagePath;
  copy->set_enabled(enabled());
  return copy;
}

void VideoController::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(video, captions, cgImage);
}

// ---- registration ---------------------------------------------------------------------------

void RegisterVideoComponents() {
  // Data and scripts find the types by these strings, so renaming a class must leave them
  // unchanged.
  platform::ComponentFactory::Register<VideoController>("VideoController");
  platform::ComponentFactory::Register<VideoDissolveEffect>("VideoDissolveEffect");
}

void BindVideoComponents(platform::LuaEnv& env) {
  using platform::Component;
  using platform::LuaClass;
  // For `SetCaptions`, nil becomes a null pointer and keeps the current lines, while an empty
  // string replaces them.
  LuaClass<VideoController>(env, "VideoController")
      .Base<Component>()
      .Method("Play", &VideoController::Play)
      .Method("SetVideoClip", &VideoController::SetVideoClip)
      .Method("SetVideoUrl", &VideoController::SetVideoUrl)
      .Method("SetCaptions",
              [](VideoController& c, const std::optional<std::string>& text) { c.SetCaptions(text ? &*text : nullptr); })
      .Method("PlayVideo", &VideoController::PlayVideo)
      .Method("StopVideo", &VideoController::StopVideo)
      .Method("PauseVideo", &VideoController::PauseVideo)
      .Method("IsPlayingVideo", &VideoController::IsPlayingVideo)
      .Method("RestartVideo", &VideoController::RestartVideo)
      .Method("Seek", &VideoController::Seek)
      .Method("LoopVideo", &VideoController::LoopVideo)
      .Method("AddDissolveEffect", &VideoController::AddDissolveEffect)
      .Method("Invoke", [](VideoController&, platform::ACTION func) { VideoController::Invoke(func); })
      .Property("IsPlaying", &VideoController::IsPlaying)
      .Property("IsLooping", &VideoController::IsLooping)
      .Property("IsPrepared", &VideoController::IsPrepared)
      .Property("Time", &VideoController::Time)
      .Property("Duration", &VideoController::Duration)
      .Property("NTime", &VideoController::NTime)
      .Field("video", &VideoController::video)
      .Field("captions", &VideoController::captions)
      .Field("cgImage", &VideoController::cgImage)
      .Field("noPlayAfterPrepare", &VideoController::noPlayAfterPrepare);
  // `Play` overwrites `speed` with its third argument, so a value written beforehand doesn't last.
  LuaClass<VideoDissolveEffect>(env, "VideoDissolveEffect")
      .Base<Component>()
      .Method("Play", &VideoDissolveEffect::Play)
      .Property("cgImage", &VideoDissolveEffect::cgImage, &VideoDissolveEffect::set_cgImage)
      .Field("speed", &VideoDissolveEffect::speed);
}

}  // namespace fv
