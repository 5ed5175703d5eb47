#pragma once
// Development tools that content or scripts place; nothing in the game adds them.
// - `FPSCounter`: an on-screen window (the immediate-mode GUI pass) with the frame rate, a
//   user text, the world point under the pointer and an optional list of lines.
// - `GizmosHelper`, `GizmosUtil`: gizmo lines of boxes, bounds and arrows (recorded in the
//   development scene-view pass) and a store of debug paths nothing draws.
// - `MainCityCamera`: in the scene-view pass, writes a circular alpha mask "mask.png" under
//   "FernVale/Tools" of the project data path.
// Content places them under their class names (docs/content-format.md). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/physics/physics.h"
#include "platform/ui/immediate_gui.h"

#include <nlohmann/json_fwd.hpp>

namespace fv {

namespace platform {
class BoxCollider;
class LuaEnv;
class SpriteRenderer;
class Transform;
}  // namespace platform

class FPSCounter : public platform::Component, public platform::IOnGui {
 public:
  float _scale = 1.0f;
  bool updateColor = true;  // tint the window by the frame rate
  bool allowDrag = true;
  float frequency = 0.5f;  // seconds between frame-rate updates
  int fontSize = 16;
  int nbDecimal = 1;
  float accum = 0.0f;
  int frames = 0;
  platform::Color color{1, 1, 1, 1};
  std::string sFPS;
  std::string UserData;
  std::string coord;
  std::unique_ptr<platform::GuiStyle> style;  // made on the first draw
  platform::Rect clientSourceRc;
  platform::Rect clientRc;
  platform::RaycastHit hit;
  platform::Vector2 scroll;
  std::vector<std::string> m_Contents;
  platform::Rect OldRect;  // not used
  bool isShowContents = true;

  FPSCounter() = default;
  FPSCounter(const FPSCounter& other);

  // Replaces the shown lines; an empty list also puts the window back where it started.
  void SetContents(std::vector<std::string> lines);

  // "{0:N1}": one decimal with group separators ("1,234.5").
  static std::string FormatN1(float value);

  void OnGUI() override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<FPSCounter>(); }
  // Fields: updateColor, allowDrag, frequency, fontSize, nbDecimal, UserData.
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Routine Measure();
};

class GizmosHelper : public platform::Component {
 public:
  struct WaypointRecord {
    std::vector<platform::Vector3> path;
    platform::Color color;
    platform::Vector3 offset;
  };

  // The helper in the scene, else a new scene object "GizmosHelper" carrying one.
  static GizmosHelper* Instance();

  // Stores (or replaces) the record under `index`; nothing in the player draws them.
  void DrawNodes(int index, std::vector<platform::Vector3> path, const platform::Color& color,
                 const platform::Vector3& offset);
  const std::map<int, WaypointRecord>& paths() const { return m_Paths; }

  // The 12 edges of the collider's box (centre, size) placed by the transform.
  static void DrawBoxCollider(const platform::Transform& transform, const platform::BoxCollider& box);
  // The 12 edges of local bounds placed by the matrix, and of world-space bounds.
  static void DrawBounds(const platform::Matrix4x4& matrix, const platform::Bounds& bounds);
  static void DrawBounds(const platform::Bounds& bounds);

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<GizmosHelper>(); }

 private:
  static inline platform::Ref<GizmosHelper> _ins;
  std::map<int, WaypointRecord> m_Paths;
};

class GizmosUtil {
 public:
  static void DrawArrow(const platform::Vector3& from, const platform::Vector3& to) { DrawArrow(from, to, 0.2f, 20.0f); }
  // The line and two head strokes of `headLength` at `headAngle` degrees, turned to face the
  // main camera (or looking down without one).
  static void DrawArrow(const platform::Vector3& from, const platform::Vector3& to, float headLength, float headAngle);
  // On the horizontal plane at height 0.01; draws nothing in the player.
  static void DrawRectXZ(const platform::Rect& rect);
};

class MainCityCamera : public platform::Component, public platform::IDrawGizmos {
 public:
  float alpha = 0.0f;  // not used
  bool Generate = false;
  int size = 8;
  platform::Ref<platform::SpriteRenderer> sr;  // not used

  // Where the mask goes: "<data path>/FernVale/Tools/mask.png".
  static std::string MaskPath();
  // The mask's alpha at pixel (i, j) of a `size` × `size` picture.
  static int MaskAlpha(int i, int j, int size);

  void OnDrawGizmos() override;
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<MainCityCamera>(); }
  // Fields: alpha, Generate, size.
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
};

// Registers the development components with the component factory and the scripts.
void RegisterDevComponentTypes();
void BindDevTools(platform::LuaEnv& env);

}  // namespace fv
