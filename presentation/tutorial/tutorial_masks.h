#pragma once
// The tutorial's masks. `ImageMaskHoles` darkens the screen through the shader
// "FernVale/GuideMaskHole" with up to five circular or rectangular holes, fixed (in the
// 1280 × 720 design space) or following scene objects, and moves a pointing hand with each
// followed object. `GuideMaskComponent` decides which touches pass a tutorial mask. `Hole`
// lets touches through its rectangle; `HoleImage` draws only outside the masks enclosing it.
//
// The mask material is rebuilt only on frames after a change or a new screen size. Hole
// lists replaced by scripts with unequal lengths stage only up to the shortest list of each
// group (one warning per rebuild). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"
#include "platform/render/material.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_graphics.h"

namespace fv::platform {
class LuaEnv;
class Transform;
}  // namespace fv::platform

namespace fv {

class ImageMaskHoles : public platform::Component {
 public:
  static constexpr int Circle = 1;
  static constexpr int Rect = 2;
  static constexpr float DesignScreenWidth = 1280;
  static constexpr float DesignScreenHeight = 720;
  static constexpr std::size_t kMaxHoles = 5;
  static constexpr const char* kShaderName = "FernVale/GuideMaskHole";

  void AddHole(float x, float y, float radius);
  void AddRect(float x, float y, float width, float height);
  void AddTransform(platform::Transform* trans, float radius, platform::SceneObject* hand);
  void AddTransformRect(platform::Transform* trans, float width, float height, platform::SceneObject* hand);
  void ClearAll();
  void SetFeather(float feather);
  void SetMaskOpacity(float opacity);
  // Marks the holes for rebuilding (the scripts' list setters do).
  void MarkChanged() { m_PropertyChanged = true; }

  // The scale of the design space on a W × H screen: the smaller of H / 720 and W / 1280.
  static float ScaleFactor(float W, float H);
  platform::Vector2 ConvertScreenPointTo1280X720(const platform::Vector2& pos) const;

  std::vector<platform::Vector4> HoleCenters;
  float Feather = 10;
  std::vector<platform::Ref<platform::Transform>> HoleTransforms;
  std::vector<platform::Vector2> TransformRadiuses;
  std::vector<platform::Ref<platform::SceneObject>> Hands;
  std::vector<float> Widths, Heights;
  std::vector<int> HoleTypes, TransformHoleTypes;

  const std::shared_ptr<platform::Material>& material() const { return m_Mat; }
  // The staged holes of the last rebuild (cleared by the flush; tests read the material).
  bool changed() const { return m_PropertyChanged; }

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void PushStack(const platform::Vector4& hole, int type, float width, float height);
  void PopStack();
  void ClearStack();
  void Flush();
  platform::Ref<platform::Image> m_Img;
  std::shared_ptr<platform::Material> m_Mat;
  std::vector<platform::Vector4> m_FinalHoles;
  std::vector<float> m_FinalWidths, m_FinalHeights, m_FinalHoleTypes;
  bool m_PropertyChanged = false;
  float m_ScreenWidth = 0, m_ScreenHeight = 0;
};

namespace CorvinaGame {

class GuideMaskComponent : public platform::Component,
                           public platform::ICanvasRaycastFilter,
                           public platform::IPointerClickHandler {
 public:
  void ShowText(float delay);
  void SetClickRegion(int regionType, const platform::Vector3& pos, const platform::Vector2& region,
                      platform::ACTION_STRING onCheckRegion);
  bool IsRaycastLocationValid(const platform::Vector2& sp, const platform::Camera* eventCamera) override;
  void OnPointerClick(platform::PointerEventData& eventData) override;
  bool IsRaycastInRegion(const platform::Vector2& sp, const platform::Camera* eventCamera) const;

  platform::Ref<platform::SceneObject> Text;
  int regionType() const { return m_RegionType; }
  const platform::Vector2& size() const { return m_Size; }
  bool clickValid() const { return m_ClickValid; }

  // Fields: "Text" (path of the hint object, from this object).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  platform::Routine StartShowText(float delay);
  int m_RegionType = -1;
  platform::Vector3 m_Center;
  platform::Vector2 m_Size;
  platform::ACTION_STRING m_CheckRegion;
  bool m_ClickValid = false;
  std::string m_TextPath;
};

}  // namespace CorvinaGame

class Hole : public platform::Mask {
 public:
  // Inside the mask's own rectangle every point is refused while the mask is live.
  bool IsRaycastLocationValid(const platform::Vector2& sp, const platform::Camera* eventCamera) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Hole>(); }
};

class HoleImage : public platform::Image {
 public:
  // The maskable-graphic rule with comparison not-equal: drawn only outside the enclosing
  // masks' shapes.
  std::shared_ptr<platform::Material> GetModifiedMaterial(const std::shared_ptr<platform::Material>& baseMaterial);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<HoleImage>(); }

 protected:
  std::shared_ptr<platform::Material> ModifyOwnMaterial(const std::shared_ptr<platform::Material>& base) override {
    return GetModifiedMaterial(base);
  }
  void OnDisable() override;

 private:
  std::shared_ptr<platform::Material> m_HoleMaterial;
};

void RegisterTutorialComponents();
void BindTutorial(platform::LuaEnv& env);

}  // namespace fv
