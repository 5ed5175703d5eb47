/*
 * Small visual helpers for panels, progress bars and greyed items. The two faders share one
 * scheme: a Fade call stores start, end, duration and callback through Setup, Update moves the
 * canvas group's alpha each frame, and FinishIfDue ends the fade and reports it. The progress bar
 * steps in a coroutine instead. The grey and colour helpers gather child graphics first and then
 * change materials or colours on them, so their gathering step has to come before the change.
 */
#include "presentation/controls/faders.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_shortcuts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"

namespace fv {

using platform::CanvasGroup;
using platform::Color;
using platform::Graphic;
using platform::SceneObject;

namespace {
// Reuses the object's group if there is one, so a fader needs no canvas group prepared beforehand
// and does not add a second.
CanvasGroup* TakeOrAddGroup(platform::Component& c) {
  if (auto* g = c.GetComponent<CanvasGroup>()) return g;
  return c.sceneObject().AddComponent<CanvasGroup>();
}
}  // namespace

namespace CorvinaGame {

// ---- PanelFader --------------------------------------------------------------------------------

void PanelFader::Setup(float startAlpha, float endAlpha, float duration, platform::ACTION_FLOAT finishCallback) {
  // Starting a fade while another runs replaces it entirely: the clock restarts and the earlier
  // callback is dropped without being called.
  m_StartAlpha = startAlpha;
  m_EndAlpha = endAlpha;
  m_Duration = duration;
  m_FinishCallback = std::move(finishCallback);
  m_TimePassed = 0;
  m_Setup = true;
  m_CanvasGroup = TakeOrAddGroup(*this);
  m_CanvasGroup->set_alpha(startAlpha);
}

void PanelFader::SetAlpha(float alpha) {
  if (!m_CanvasGroup) m_CanvasGroup = TakeOrAddGroup(*this);
  m_CanvasGroup->set_alpha(alpha);
}

void PanelFader::FadeIn(float duration, platform::ACTION_FLOAT finishCallback) {
  // Read before Setup, which overwrites the alpha. A panel caught at 0.4 during a fade out
  // therefore fades in from 0.4 and does not jump.
  const float start = m_CanvasGroup ? m_CanvasGroup->alpha() : 0.0f;
  Setup(start, 1, duration, std::move(finishCallback));
  platform::Transform* t = &transform();
  // Stops the sequence of an earlier fade, which was given this transform as its target below;
  // otherwise both would write the scale.
  platform::Tweens::Kill(t);
  t->set_localScale(platform::Vector3(StartScale, StartScale, StartScale));
  platform::Sequence s = platform::Tweens::CreateSequence();
  // The overshoot comes first and the settling second. With FinalScale 1 and a bounceScale of 1.1
  // the panel grows to 1.1 within duration, then returns to 1 within bounceTime.
  if (BounceBack) {
    s.Append(platform::TweenScale(t, FinalScale * bounceScale, duration).SetEase(platform::Ease::Linear));
    s.Append(platform::TweenScale(t, FinalScale, bounceTime).SetEase(platform::Ease::Linear));
  } else {
    s.Append(platform::TweenScale(t, FinalScale, duration).SetEase(platform::Ease::Linear));
  }
  // The parts are linear so that this one easing shapes the whole sequence. The target is what
  // lets the next fade's Kill find it.
  s.SetTarget(t).SetEase(platform::Ease::OutSine);
}

void PanelFader::FadeOut(float duration, platform::ACTION_FLOAT finishCallback) {
  const float start = m_CanvasGroup ? m_CanvasGroup->alpha() : 0.0f;
  Setup(start, 0, duration, std::move(finishCallback));
  platform::Transform* t = &transform();
  platform::Tweens::Kill(t);
  platform::Sequence s = platform::Tweens::CreateSequence();
  // Here the swell comes before the shrink, and the scale starts from its present value, unlike in
  // FadeIn. The finish callback follows the alpha clock, not this sequence.
  if (BounceBack) {
    s.Append(platform::TweenScale(t, FinalScale * bounceScale, bounceTime).SetEase(platform::Ease::Linear));
    s.Append(platform::TweenScale(t, EndScale, duration).SetEase(platform::Ease::Linear));
  } else {
    s.Append(platform::TweenScale(t, EndScale, duration).SetEase(platform::Ease::Linear));
  }
  s.SetTarget(t).SetEase(platform::Ease::InSine);
}

// Both faders' Update call this before computing an alpha. A duration of 0 is due at once, so
// their division by m_Duration is never reached with zero. The end alpha is set exactly, whatever
// the last frame's step was.
bool CanvasGroupFade::FinishIfDue() {
  if (m_TimePassed < m_Duration) return false;
  m_Setup = false;
  m_TimePassed = 0;
  if (CanvasGroup* group = m_CanvasGroup.Get()) group->set_alpha(m_EndAlpha);
  // The callback is moved out and the state reset before the call, so a callback that starts a new
  // fade on this object does not have its new settings wiped afterwards.
  platform::ACTION_FLOAT callback = std::move(m_FinishCallback);
  m_FinishCallback = nullptr;
  if (callback) callback(0);
  return true;
}

void PanelFader::Update() {
  if (!m_Setup) return;
  if (FinishIfDue()) return;
  CanvasGroup* group = m_CanvasGroup.Get();
  // The alpha is set before time advances, so the first Update shows the start value. Fading 0 to
  // 1 over 0.2 s with frames of 0.15 s gives 0, then 0.75, and the third Update finishes with 1.
  // If the group is gone, time still runs and the callback still comes.
  if (group) group->set_alpha(m_StartAlpha + (m_TimePassed / m_Duration) * (m_EndAlpha - m_StartAlpha));
  m_TimePassed += platform::Time::deltaTime();
}

bool PanelFader::ApplyFields(const nlohmann::json& fields, std::string& error) {
  using namespace platform;
  // The chain stops at the first failure and returns false; fields read before it keep their new
  // values.
  return CheckFieldNames(fields, {"BounceBack", "StartScale", "EndScale", "FinalScale"}, "PanelFader", error) &&
         ReadOptional(fields, "BounceBack", "PanelFader", BounceBack, ReadBool, error) &&
         ReadOptional(fields, "StartScale", "PanelFader", StartScale, ReadFloat, error) &&
         ReadOptional(fields, "EndScale", "PanelFader", EndScale, ReadFloat, error) &&
         ReadOptional(fields, "FinalScale", "PanelFader", FinalScale, ReadFloat, error);
}

void PanelFader::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_CanvasGroup);
}

// ---- BaseFader ---------------------------------------------------------------------------------

void BaseFader::Awake() {
  m_TimePassed = 0;
  m_CanvasGroup = TakeOrAddGroup(*this);
  m_CanvasGroup->set_alpha(StartAlpha);
}

void BaseFader::SetStartAlpha(float startAlpha) {
  StartAlpha = startAlpha;
  // Fetches the group itself, so it also works before Awake has run.
  m_CanvasGroup = TakeOrAddGroup(*this);
  m_CanvasGroup->set_alpha(startAlpha);
}

// Unlike PanelFader's Setup this one leaves m_TimePassed alone; each Fade method sets it to 0
// first, and a new caller must do the same.
void BaseFader::Setup(float startAlpha, float endAlpha, float duration, platform::ACTION_FLOAT finishCallback) {
  m_StartAlpha = startAlpha;
  m_EndAlpha = endAlpha;
  m_Duration = duration;
  m_FinishCallback = std::move(finishCallback);
  m_Setup = true;
  if (!m_CanvasGroup) m_CanvasGroup = TakeOrAddGroup(*this);
  m_CanvasGroup->set_alpha(startAlpha);
}

void BaseFader::FadeIn(float duration, platform::ACTION_FLOAT cb) {
  m_TimePassed = 0;
  // Without a group yet, a fade in starts from 0 and a fade out from 1, the opposite end of each.
  Setup(m_CanvasGroup ? m_CanvasGroup->alpha() : 0.0f, 1, duration, std::move(cb));
}

void BaseFader::FadeOut(float duration, platform::ACTION_FLOAT cb) {
  m_TimePassed = 0;
  Setup(m_CanvasGroup ? m_CanvasGroup->alpha() : 1.0f, 0, duration, std::move(cb));
}

void BaseFader::FadeInFromTo(float duration, float from, float to, platform::ACTION_FLOAT callback) {
  m_TimePassed = 0;
  Setup(from, to, duration, std::move(callback));
}

void BaseFader::Update() {
  if (!m_Setup) return;
  if (FinishIfDue()) return;
  CanvasGroup* group = m_CanvasGroup.Get();
  // Time advances before the alpha is computed and is capped at the duration, so the alpha cannot
  // overshoot. With 0.2 s and frames of 0.15 s a 0 to 1 fade shows 0.75, then 1, and the third
  // Update calls the callback.
  m_TimePassed = std::min(m_TimePassed + platform::Time::deltaTime(), m_Duration);
  if (group) group->set_alpha(m_StartAlpha + (m_EndAlpha - m_StartAlpha) * m_TimePassed / m_Duration);
}

bool BaseFader::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"StartAlpha"}, "BaseFader", error) &&
         platform::ReadOptional(fields, "StartAlpha", "BaseFader", StartAlpha, platform::ReadFloat, error);
}

void BaseFader::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_CanvasGroup);
}

// ---- ProgressHandler ---------------------------------------------------------------------------

void ProgressHandler::Awake() { m_Scrollbar = GetComponent<platform::Scrollbar>(); }

void ProgressHandler::SetToPercent(float toPercent) {
  if (platform::Scrollbar* bar = m_Scrollbar.Get()) bar->set_size(toPercent);
}

// The parameters are taken by value because the coroutine outlives the call that started it.
platform::Routine ProgressHandler::Animate(float from, float to, platform::ACTION callback) {
  // Counts frames, not seconds: duration 0.5 at a framerate of 30 gives 15 steps, one per frame,
  // so the real time depends on the actual frame rate. A duration of 0 gives no steps and just the
  // callback runs.
  const int steps = static_cast<int>(std::ceil(duration * static_cast<float>(framerate)));
  for (int i = 0; i < steps; ++i) {
    platform::Scrollbar* bar = m_Scrollbar.Get();
    if (!bar) break;
    // Using i + 1 makes the first step move already and the last one land on the target: from 0 to
    // 1 in 15 steps runs from 1/15 to 15/15.
    bar->set_size(from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(steps));
    co_await platform::NextFrame{};
  }
  // Reached as well when the scrollbar disappears midway, so whoever waits for the callback is
  // still told.
  if (callback) callback();
}

void ProgressHandler::AnimateToPercent(float fromPercent, float toPercent, platform::ACTION callback) {
  StartCoroutine(Animate(fromPercent, toPercent, std::move(callback)));
}

bool ProgressHandler::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"duration"}, "ProgressHandler", error) &&
         platform::ReadOptional(fields, "duration", "ProgressHandler", duration, platform::ReadFloat, error);
}

void ProgressHandler::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Scrollbar);
}

// ---- ProgressBarTextSetter ---------------------------------------------------------------------

void ProgressBarTextSetter::Awake() {
  auto find = [this](const char* name) -> platform::Text* {
    SceneObject* child = sceneObject().FindChild(name);
    return child ? child->GetComponent<platform::Text>() : nullptr;
  };
  // Fills just the references that are still empty. A missing child, or one without a text, leaves
  // its reference null, and SetTextStyle skips it.
  if (!m_TextCurrent) m_TextCurrent = find("text_current");
  if (!m_TextTarget) m_TextTarget = find("text_target");
  if (!m_TextSymbol) m_TextSymbol = find("text_symbol");
}

void ProgressBarTextSetter::SetCompleteTextStyle(platform::Text* tx) {
  if (!tx) return;
  tx->set_color(completeColor);
  // The outline is optional; a text without one gets the colour alone.
  if (auto* outline = tx->GetComponent<platform::Outline>()) outline->set_enabled(true);
}

void ProgressBarTextSetter::SetTextStyle(int currentNumber, int targetNumber) {
  if (platform::Text* t = m_TextCurrent.Get()) t->set_text(std::to_string(currentNumber));
  if (platform::Text* t = m_TextTarget.Get()) t->set_text(std::to_string(targetNumber));
  // The numbers are written in any case, but at 0 no style is touched. 3 of 5 styles the current
  // number; 5 of 5 styles the target and the symbol too.
  if (currentNumber == 0) return;
  SetCompleteTextStyle(m_TextCurrent.Get());
  if (currentNumber >= targetNumber) {
    SetCompleteTextStyle(m_TextTarget.Get());
    SetCompleteTextStyle(m_TextSymbol.Get());
  }
}

bool ProgressBarTextSetter::ApplyFields(const nlohmann::json& fields, std::string& error) {
  using namespace platform;
  return CheckFieldNames(fields, {"notCompleteColor", "completeColor"}, "ProgressBarTextSetter", error) &&
         ReadOptional(fields, "notCompleteColor", "ProgressBarTextSetter", notCompleteColor, ReadColor, error) &&
         ReadOptional(fields, "completeColor", "ProgressBarTextSetter", completeColor, ReadColor, error);
}

void ProgressBarTextSetter::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_TextCurrent, m_TextTarget, m_TextSymbol);
}

// ---- ChestGraySetter ---------------------------------------------------------------------------

void ChestGraySetter::Awake() {
  // One material serves every image found here, so a grey value written through one of them shows
  // on all that still use it.
  m_Mat = std::make_shared<platform::Material>(platform::Shader::Find(kShaderName));
  for (platform::Image* image : sceneObject().GetComponentsInChildren<platform::Image>(false)) image->set_material(m_Mat);
}

void ChestGraySetter::SetGray(float value) {
  // Searches again on each call, so images added after Awake are reached as well.
  for (platform::Image* image : sceneObject().GetComponentsInChildren<platform::Image>(true)) {
    if (auto m = image->material()) m->SetFloat("_Gray", value);
  }
}

}  // namespace CorvinaGame

// ---- UIGray ------------------------------------------------------------------------------------

void UIGray::Init() {
  // Clearing first lets Init be called again after children change, without listing a graphic
  // twice. An existing grayMaterial is kept.
  m_Graphics.clear();
  for (Graphic* g : sceneObject().GetComponentsInChildren<Graphic>(true)) m_Graphics.emplace_back(g);
  if (!grayMaterial) grayMaterial = std::make_shared<platform::Material>(platform::Shader::Find(kShaderName));
  m_Inited = true;
}

void UIGray::SetGray(bool isGray) {
  for (const auto& ref : m_Graphics) {
    // Greying swaps the material instead of setting a value on it. Turning grey off assigns null,
    // as Init records no earlier material to put back.
    if (Graphic* g = ref.Get()) g->set_material(isGray ? grayMaterial : nullptr);
  }
}

void UIGray::Start() {
  Init();
  SetGray(true);
}

void UIGray::OnEnable() {
  // Until Init has run there is nothing gathered to change, so enabling does nothing and Start
  // applies the grey. Later the look follows the enabled state.
  if (m_Inited) SetGray(true);
}

void UIGray::OnDisable() {
  if (m_Inited) SetGray(false);
}

void UIGray::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Graphics);
}

// ---- SetColorGroup -----------------------------------------------------------------------------

void SetColorGroup::Awake() {
  // m_Original holds the colours of both lists in one row, graphics first and shadows after them.
  // With 3 graphics and 2 shadows, entries 0 to 2 belong to the graphics and 3 to 4 to the
  // shadows. SetColor and ResetColor depend on this order.
  for (Graphic* g : sceneObject().GetComponentsInChildren<Graphic>(false)) {
    m_Graphics.emplace_back(g);
    m_Original.push_back(g->color());
  }
  for (platform::Shadow* s : sceneObject().GetComponentsInChildren<platform::Shadow>(false)) {
    m_Shadows.emplace_back(s);
    m_Original.push_back(s->effectColor());
  }
}

void SetColorGroup::SetColor() {
  const Color grey(0.5f, 0.5f, 0.5f, 1);
  std::size_t i = 0;
  for (const auto& ref : m_Graphics) {
    // The index advances even for an object that is gone or carries the ignore tag; otherwise
    // later objects would get a neighbour's colour.
    const Color& c = m_Original[i++];
    // Computed from the stored colour, not the present one, so repeated calls do not darken
    // further: a channel of 0.8 becomes 0.4 each time, and alpha is multiplied by 1.
    if (Graphic* g = ref.Get(); g && !g->CompareTag(kIgnoreTag)) g->set_color(c * grey);
  }
  for (const auto& ref : m_Shadows) {
    const Color& c = m_Original[i++];
    if (platform::Shadow* s = ref.Get(); s && !s->CompareTag(kIgnoreTag)) s->set_effectColor(c * grey);
  }
}

// Walks the lists in the same order as SetColor and skips the same tagged objects. Colours set by
// others since Awake are overwritten with the stored ones.
void SetColorGroup::ResetColor() {
  std::size_t i = 0;
  for (const auto& ref : m_Graphics) {
    const Color& c = m_Original[i++];
    if (Graphic* g = ref.Get(); g && !g->CompareTag(kIgnoreTag)) g->set_color(c);
  }
  for (const auto& ref : m_Shadows) {
    const Color& c = m_Original[i++];
    if (platform::Shadow* s = ref.Get(); s && !s->CompareTag(kIgnoreTag)) s->set_effectColor(c);
  }
}

void SetColorGroup::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_Graphics, m_Shadows);
}

// ---- GraphicFader ------------------------------------------------------------------------------

void GraphicFader::Start() {
  m_SyncWith = GetComponent<platform::MaskableGraphic>();
  m_CanvasGroup = TakeOrAddGroup(*this);
  // The references must be in place first, since Apply does nothing without a group.
  Apply();
}

void GraphicFader::Apply() {
  CanvasGroup* group = m_CanvasGroup.Get();
  if (!group) return;
  platform::MaskableGraphic* g = m_SyncWith.Get();
  // Copies the graphic's alpha to the group: a colour alpha of 0.3 gives a group alpha of 0.3.
  // Without a graphic the group is fully opaque.
  group->set_alpha(g ? g->color().a : 1.0f);
}

void GraphicFader::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(m_SyncWith, m_CanvasGroup);
}

}  // namespace fv
