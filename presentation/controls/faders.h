#pragma once
// Faders and progress: `PanelFader` (alpha through a canvas group with a scale bounce),
// `BaseFader` (plain alpha), `ProgressHandler` (a scroll bar's size animated in frame steps),
// `ProgressBarTextSetter` (current and target numbers), and the colour utilities `UIGray`,
// `SetColorGroup`, `GraphicFader` and `ChestGraySetter`.
//
// A fade that starts while another runs replaces it: the first one's callback never runs.
// Fader callbacks receive 0. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/color.h"
#include "platform/render/material.h"

namespace fv::platform {
class CanvasGroup;
class LuaEnv;
class Graphic;
class Image;
class MaskableGraphic;
class Scrollbar;
class Shadow;
class Text;
}  // namespace fv::platform

namespace fv {
namespace CorvinaGame {

// A canvas group's alpha fade, stepped by the fader that holds it.
class CanvasGroupFade {
 protected:
  // Past its duration: the end alpha, stopped, then the callback (taken out first, so a fade the
  // callback starts survives). True when the fade ended here.
  bool FinishIfDue();

  platform::ACTION_FLOAT m_FinishCallback;
  float m_StartAlpha = 0, m_EndAlpha = 0, m_Duration = 0, m_TimePassed = 0;
  bool m_Setup = false;
  platform::Ref<platform::CanvasGroup> m_CanvasGroup;
};

class PanelFader : public platform::Component, protected CanvasGroupFade {
 public:
  static constexpr float bounceTime = 0.1f;
  static constexpr float bounceScale = 1.1f;

  // Sets the canvas group's alpha (taking or adding the group when none is known yet).
  void SetAlpha(float alpha);
  void FadeIn(float duration, platform::ACTION_FLOAT finishCallback);
  void FadeOut(float duration, platform::ACTION_FLOAT finishCallback);

  bool BounceBack = true;
  float StartScale = 0.1f;
  float EndScale = 0.1f;
  float FinalScale = 1.0f;
  bool running() const { return m_Setup; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<PanelFader>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override { m_TimePassed = 0; }
  void Update() override;

 private:
  void Setup(float startAlpha, float endAlpha, float duration, platform::ACTION_FLOAT finishCallback);
};

class BaseFader : public platform::Component, protected CanvasGroupFade {
 public:
  void SetStartAlpha(float startAlpha);
  void FadeIn(float duration, platform::ACTION_FLOAT finishCallback);
  void FadeOut(float duration, platform::ACTION_FLOAT finishCallback);
  void FadeInFromTo(float duration, float from, float to, platform::ACTION_FLOAT callback);

  float StartAlpha = 0;
  bool running() const { return m_Setup; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BaseFader>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Setup(float startAlpha, float endAlpha, float duration, platform::ACTION_FLOAT finishCallback);
};

class ProgressHandler : public platform::Component {
 public:
  static constexpr int framerate = 30;

  void SetToPercent(float toPercent);
  // ceil(duration × 30) steps, one per frame, the first during the call; then `callback`.
  void AnimateToPercent(float fromPercent, float toPercent, platform::ACTION callback);

  float duration = 0.5f;

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  platform::Routine Animate(float from, float to, platform::ACTION callback);
  platform::Ref<platform::Scrollbar> m_Scrollbar;
};

class ProgressBarTextSetter : public platform::Component {
 public:
  void SetTextStyle(int currentNumber, int targetNumber);

  platform::Color notCompleteColor{1, 1, 1, 1};  // kept for content; never applied
  platform::Color completeColor{1, 1, 1, 1};

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  void SetCompleteTextStyle(platform::Text* tx);
  void SetNotCompleteTextStyle(platform::Text*) {}
  platform::Ref<platform::Text> m_TextCurrent, m_TextTarget, m_TextSymbol;
};

class ChestGraySetter : public platform::Component {
 public:
  static constexpr const char* kShaderName = "FernVale/Default-UI-Gray";
  void SetGray(float value);
  const std::shared_ptr<platform::Material>& material() const { return m_Mat; }

 protected:
  void Awake() override;

 private:
  std::shared_ptr<platform::Material> m_Mat;
};

}  // namespace CorvinaGame

class UIGray : public platform::Component {
 public:
  static constexpr const char* kShaderName = "FernVale/Default-UI-Gray";
  void Init();
  void SetGray(bool isGray);
  std::shared_ptr<platform::Material> grayMaterial;
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<platform::Ref<platform::Graphic>> m_Graphics;
  bool m_Inited = false;
};

class SetColorGroup : public platform::Component {
 public:
  static constexpr const char* kIgnoreTag = "IgnoreColorGroup";
  void SetColor();
  void ResetColor();
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  std::vector<platform::Ref<platform::Graphic>> m_Graphics;
  std::vector<platform::Ref<platform::Shadow>> m_Shadows;
  std::vector<platform::Color> m_Original;  // graphics first, then shadows
};

class GraphicFader : public platform::Component {
 public:
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Start() override;
  void Update() override { Apply(); }

 private:
  void Apply();
  platform::Ref<platform::MaskableGraphic> m_SyncWith;
  platform::Ref<platform::CanvasGroup> m_CanvasGroup;
};

void RegisterControlComponents();
void BindControls(platform::LuaEnv& env);

}  // namespace fv
