#pragma once
// Recorders for the immediate-mode drawing of development tools: the on-screen GUI pass,
// debug lines and gizmos. Nothing is drawn; every call is recorded for the frame so tests
// read what a tool showed, and click and type into it by the controls' texts.
//
// GUI pass: once per frame (PostLateUpdate, after the canvas pass) every live component that
// implements `IOnGui` gets `OnGUI`. GUI coordinates are pixels from the top-left corner.
// Controls: Label, Box, Button (true in the frame a click on it ends), TextField (typed text
// goes to the focused field), Window (with DragWindow: the window follows a drag that began
// in the drag rectangle), BeginScrollView/EndScrollView (content offset by the scroll
// position; the mouse wheel over the view scrolls it). `Gui::color`, `Gui::enabled` (a
// disabled control records but never reacts) and the skin's named styles ("label", "button",
// "box", "window", "textfield") apply to what follows.
//
// Debug lines (`DebugDraw`) last their duration in scaled time (0: one frame). Gizmos are
// recorded in the development scene-view pass (`SceneViewPass`, on when set), which calls
// `OnDrawGizmos` of every live `IDrawGizmos` component. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/ui/font.h"

namespace fv::platform {

class LuaEnv;

struct GuiStyle {
  std::string name;
  int fontSize = 0;  // 0: the skin's default
  Color textColor{1, 1, 1, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
};

struct GuiRecord {
  enum class Kind : int { Label, Box, Button, TextField, Window, ScrollView };
  Kind kind;
  int id = 0;          // windows: the caller's id
  Rect rect;           // screen GUI coordinates (offsets of windows and scroll views applied)
  std::string text;
  std::string style;
  Color color;
  bool enabled = true;
};

class IOnGui {
 public:
  virtual ~IOnGui() = default;
  virtual void OnGUI() = 0;
};

class Gui {
 public:
  static void Label(const Rect& rect, const std::string& text);
  static void Label(const Rect& rect, const std::string& text, const GuiStyle& style);
  static void Box(const Rect& rect, const std::string& text);
  static bool Button(const Rect& rect, const std::string& text);
  static std::string TextField(const Rect& rect, const std::string& text);
  // Draws the window's contents through `contents(id)` in window coordinates; returns the
  // window's rectangle (moved when it was dragged).
  static Rect Window(int id, const Rect& rect, const std::function<void(int)>& contents, const std::string& title);
  // Inside a window: a drag that starts in `dragArea` (window coordinates; default the whole
  // window) moves it.
  static void DragWindow(const Rect& dragArea);
  static void DragWindow();
  static Vector2 BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect);
  static void EndScrollView();

  static Color color;
  static bool enabled;
  // The named styles; unknown names read as the "label" style.
  static GuiStyle& Style(const std::string& name);

  // This frame's records, in call order (the last finished frame's outside the pass).
  static const std::vector<GuiRecord>& records();
  // Runs the pass now (the frame hook does this once per frame).
  static void RunPass();

  // ---- tests: act on the controls of the last pass by their text ----
  // Queues a click (press and release) at the centre of the last control showing `text`;
  // false when there is none. The click happens over the next two passes.
  static bool ClickByText(const std::string& text);
  // Focuses the text field showing `current` (a click) and queues `typed` for it.
  static bool TypeInto(const std::string& current, const std::string& typed);
  // Queues typed text for the focused field.
  static void QueueTyped(const std::string& typed);
  // Mouse state as the pass reads it: from `Input` unless a test click is queued.
  static void Reset();
};

class IDrawGizmos {
 public:
  virtual ~IDrawGizmos() = default;
  virtual void OnDrawGizmos() = 0;
};

struct DrawnLine {
  Vector3 start;
  Vector3 end;
  Color color;
};

// Debug lines of the game code.
class DebugDraw {
 public:
  static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color(1, 1, 1, 1),
                       float duration = 0.0f);
  static void DrawRay(const Vector3& start, const Vector3& direction, const Color& color = Color(1, 1, 1, 1),
                      float duration = 0.0f);
  // Lines alive now (expired ones are dropped at the end of each frame).
  static std::vector<DrawnLine> lines();
  static void Clear();
};

// Gizmo lines, recorded in the scene-view pass.
class Gizmos {
 public:
  static Color color;
  static Matrix4x4 matrix;
  static void DrawLine(const Vector3& from, const Vector3& to);
  static void DrawRay(const Vector3& from, const Vector3& direction) { DrawLine(from, from + direction); }
  // Twelve edges.
  static void DrawWireCube(const Vector3& center, const Vector3& size);
  // Three great circles of 24 segments each.
  static void DrawWireSphere(const Vector3& center, float radius);
  static const std::vector<DrawnLine>& lines();
};

// The development scene view: when enabled, each frame clears the gizmo lines and calls
// `OnDrawGizmos` of the live gizmo drawers.
class SceneViewPass {
 public:
  static bool enabled();
  static void set_enabled(bool on);
  static void Run();
};

void BindImmediateGui(LuaEnv& env);

}  // namespace fv::platform
