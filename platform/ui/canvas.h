#pragma once
// Canvases: the roots of interface hierarchies, their scalers and groups, and the sorting
// layers they are ordered by.
//
// A root canvas in overlay mode (0) lays its RectTransform over the screen: size = screen /
// scaleFactor, scale = scaleFactor, centred at (W/2, H/2), so interface world units are
// screen pixels. In camera mode (1) it stands at camera position + forward × planeDistance,
// turned like the camera, and fills the camera's view there. World mode (2) leaves the
// transform to its owner. A canvas below another is nested: it sorts with its parent unless
// `overrideSorting` gives it its own layer and order.
//
// The canvas pass (`Canvas::ForceUpdateCanvases`, run every frame in PostLateUpdate) places root canvases, applies scalers, runs the layout
// pass and rebuilds dirty graphics in drawing order. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reference_fields.h"
#include "platform/math/vector2.h"
#include "platform/render/sorting_layer.h"

namespace fv::platform {

class Camera;
class Graphic;
class RectTransform;

enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
  RenderMode renderMode() const { return m_RenderMode; }
  void set_renderMode(RenderMode mode);
  Camera* worldCamera() const;
  void set_worldCamera(Camera* camera);
  float planeDistance() const { return m_PlaneDistance; }
  void set_planeDistance(float distance);
  const std::string& sortingLayerName() const { return m_SortingLayerName; }
  // An unknown name is kept but sorts as the default layer.
  void set_sortingLayerName(std::string name) { m_SortingLayerName = std::move(name); }
  int sortingLayerID() const { return SortingLayer::GetLayerValueFromName(m_SortingLayerName); }
  int sortingOrder() const { return m_SortingOrder; }
  void set_sortingOrder(int order) { m_SortingOrder = order; }
  bool overrideSorting() const { return m_OverrideSorting; }
  void set_overrideSorting(bool value) { m_OverrideSorting = value; }
  // Positive and finite; set by a scaler when there is one.
  float scaleFactor() const { return m_ScaleFactor; }
  void set_scaleFactor(float value);
  float referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
  void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
  // Vertex channels the canvas's graphics hand their shaders beyond position, colour and the
  // first texture coordinates (the engine's bit set below). Recorded; nothing draws.
  static constexpr int kTexCoord1 = 1, kTexCoord2 = 2, kTexCoord3 = 4, kNormal = 8, kTangent = 16;
  int additionalShaderChannels() const { return m_AdditionalShaderChannels; }
  void set_additionalShaderChannels(int channels) { m_AdditionalShaderChannels = channels; }

  // True when no enabled canvas is above it.
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The canvas whose sorting applies: itself when root or overriding, else its parent's.
  const Canvas& sortingCanvas() const;
  int effectiveSortingLayer() const { return sortingCanvas().sortingLayerID(); }
  int effectiveSortingOrder() const { return sortingCanvas().m_SortingOrder; }
  // The camera raycasts use: null for overlay canvases (and camera mode without a camera).
  Camera* eventCamera() const;

  // Places this canvas (a root) for the current screen and camera.
  void UpdatePlacement();
  // The canvas pass over every canvas.
  static void ForceUpdateCanvases();
  // Enabled canvases on active objects, in creation order.
  static const std::vector<Canvas*>& all();
  // The live graphics that belong to this canvas, in drawing order (as of the last canvas
  // pass, or later when graphics or canvases came or went since).
  const std::vector<Graphic*>& graphicsInOrder();
  // Re-walks the drawing order when a graphic or canvas came or went since the last walk.
  static void EnsureOrder();
  // Something changed the drawing order (graphics and canvases call it).
  static void MarkOrderDirty() { ++s_OrderVersion; }
  // Bumped each time the drawing order is walked again.
  static unsigned long long orderVersion() { return s_OrderWalks; }

  // Fields: "renderMode" (0..2), "planeDistance", "sortingLayerName", "sortingOrder",
  // "overrideSorting", "scaleFactor", "referencePixelsPerUnit".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override;
  // worldCamera.
  void VisitReferences(ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(m_WorldCamera);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Object> m_WorldCamera;  // a Camera
  float m_PlaneDistance = 100.0f;
  std::string m_SortingLayerName = "Default";
  int m_SortingOrder = 0;
  bool m_OverrideSorting = false;
  float m_ScaleFactor = 1.0f;
  float m_ReferencePixelsPerUnit = 100.0f;
  int m_AdditionalShaderChannels = 0;
  std::vector<Graphic*> m_Graphics;
  static inline unsigned long long s_OrderVersion = 1;
  static inline unsigned long long s_OrderBuilt = 0;
  static inline unsigned long long s_OrderWalks = 0;
  friend struct CanvasWalk;
};

// Scales a root canvas with the screen.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode : int { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  enum class Unit : int { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

  ScaleMode uiScaleMode() const { return m_Mode; }
  void set_uiScaleMode(ScaleMode mode) { m_Mode = mode; }
  // Constant pixel size.
  float scaleFactor() const { return m_ScaleFactor; }
  void set_scaleFactor(float value);
  // Scale with screen size: factor = 2^lerp(log2(W / rw), log2(H / rh), match) for the match
  // mode; expand takes the smaller ratio, shrink the larger.
  const Vector2& referenceResolution() const { return m_ReferenceResolution; }
  void set_referenceResolution(const Vector2& value);
  ScreenMatchMode screenMatchMode() const { return m_MatchMode; }
  void set_screenMatchMode(ScreenMatchMode mode) { m_MatchMode = mode; }
  float matchWidthOrHeight() const { return m_Match; }
  // Clamped to 0..1.
  void set_matchWidthOrHeight(float value);
  // Constant physical size: factor = screen dpi (the fallback when the screen has none) /
  // the unit's dots per inch.
  Unit physicalUnit() const { return m_Unit; }
  void set_physicalUnit(Unit unit) { m_Unit = unit; }
  float fallbackScreenDPI() const { return m_FallbackDpi; }
  void set_fallbackScreenDPI(float dpi) { m_FallbackDpi = dpi; }
  float referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
  void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }

  // The factor for a screen of `width` × `height` pixels at `dpi`.
  float ComputeScaleFactor(float width, float height, float dpi) const;
  // Sets the canvas's factor for the current screen (root canvases only).
  void Handle();

  // Fields: "uiScaleMode", "scaleFactor", "referenceResolution", "screenMatchMode",
  // "matchWidthOrHeight", "physicalUnit", "fallbackScreenDPI", "referencePixelsPerUnit".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<CanvasScaler>(); }

 private:
  ScaleMode m_Mode = ScaleMode::ConstantPixelSize;
  float m_ScaleFactor = 1.0f;
  Vector2 m_ReferenceResolution{800.0f, 600.0f};
  ScreenMatchMode m_MatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float m_Match = 0.0f;
  Unit m_Unit = Unit::Points;
  float m_FallbackDpi = 96.0f;
  float m_ReferencePixelsPerUnit = 100.0f;
};

// Alpha, interactability and raycast blocking for a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha() const { return m_Alpha; }
  // Clamped to 0..1.
  void set_alpha(float value);
  bool interactable() const { return m_Interactable; }
  void set_interactable(bool value) { m_Interactable = value; }
  bool blocksRaycasts() const { return m_BlocksRaycasts; }
  void set_blocksRaycasts(bool value) { m_BlocksRaycasts = value; }
  // Groups above this one stop counting.
  bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
  void set_ignoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

  // The product of the alphas of the live groups on `object` and above (up to one that
  // ignores its parents).
  static float AlphaAt(const SceneObject& object);
  // False when a live group on `object` or above refuses interaction.
  static bool InteractableAt(const SceneObject& object);

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<CanvasGroup>(); }

 private:
  float m_Alpha = 1.0f;
  bool m_Interactable = true;
  bool m_BlocksRaycasts = true;
  bool m_IgnoreParentGroups = false;
};

}  // namespace fv::platform
