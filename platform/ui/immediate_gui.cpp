/*
 * Runs an immediate-mode interface: in the late part of the frame `Gui::RunPass` samples the mouse
 * and calls `OnGUI` on the live drawers, whose control calls answer from that input and append a
 * `GuiRecord`. The finished records are kept as the last pass, which `ClickByText` and `TypeInto`
 * search. Press and focus are remembered between passes by control number, so drawers need to
 * issue their controls in the same order each time. Debug lines are kept beside this until their
 * time runs out, and gizmo lines are collected afresh by each scene view pass.
 */
#include "platform/ui/immediate_gui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/exception_log.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv::platform {

Color Gui::color{1, 1, 1, 1};
bool Gui::enabled = true;
Color Gizmos::color{1, 1, 1, 1};
Matrix4x4 Gizmos::matrix = Matrix4x4::identity();

namespace {

// Handles to the enabled components of active objects that implement `I`, in scene order:
// taken before any is called, so a callback that adds or destroys objects cannot upset the walk.
template <class I>
std::vector<Ref<Component>> ActiveComponentsOf() {
  std::vector<Ref<Component>> found;
  SceneObject::VisitAll(
      false,
      [](SceneObject* o, void* ctx) {
        auto& out = *static_cast<std::vector<Ref<Component>>*>(ctx);
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
          Component* c = o->GetComponentAt(i);
          if (dynamic_cast<I*>(c) && c->isActiveAndEnabled()) out.emplace_back(c);
        }
        return false;
      },
      &found);
  return found;
}
struct Frame {
  Vector2 offset;  // of the window / scroll view being drawn
  Rect clip;
};

// The mouse fields and the list being built are refilled in each pass, while press, focus and drag
// carry over to the next one. For those, -1 means none.
struct GuiState {
  std::vector<GuiRecord> building;
  std::vector<GuiRecord> last;
  std::vector<Frame> stack;
  std::map<std::string, GuiStyle> styles;
  // Mouse of this pass.
  Vector2 mouse;
  bool down = false, up = false;
  Vector2 scroll;
  // Test clicks.
  bool pendingClick = false;
  int clickStage = 0;
  Vector2 clickAt;
  std::string typed;
  // Control state across passes.
  int controlCounter = 0;
  int pressedControl = -1;
  int focusedField = -1;
  int draggingWindow = -1;
  Vector2 dragLast;
  int currentWindow = -1;
  Rect currentWindowRect;
  bool windowMoved = false;
  std::vector<Vector2> scrollStack;
};

// Built on first use with the named styles already seeded, and never freed, so it stays usable
// during exit.
GuiState& G() {
  static auto* g = [] {
    auto* s = new GuiState;
    for (const char* n : {"label", "button", "box", "window", "textfield"}) s->styles[n] = GuiStyle{n};
    s->styles["button"].alignment = TextAnchor::MiddleCenter;
    s->styles["box"].alignment = TextAnchor::UpperCenter;
    s->styles["window"].alignment = TextAnchor::UpperCenter;
    return s;
  }();
  return *g;
}

// Offsets are not summed over the stack: each pushed frame already holds a screen position, so the
// top one is enough.
Vector2 Offset() { return G().stack.empty() ? Vector2::zero() : G().stack.back().offset; }

Rect ToScreen(const Rect& r) {
  const Vector2 o = Offset();
  return Rect(r.x + o.x, r.y + o.y, r.width, r.height);
}

// Screen rectangle, colour and enabled state are captured at the call, so later changes leave
// earlier records alone.
void Record(GuiRecord::Kind kind, const Rect& rect, const std::string& text, const std::string& style, int id = 0) {
  G().building.push_back(GuiRecord{kind, id, ToScreen(rect), text, style, Gui::color, Gui::enabled});
}

bool MouseIn(const Rect& screenRect) { return screenRect.Contains(G().mouse); }

struct DebugLine {
  DrawnLine line;
  double until;
};
std::vector<DebugLine>& Debug() {
  static auto* d = new std::vector<DebugLine>;
  return *d;
}
std::vector<DrawnLine>& GizmoLines() {
  static auto* l = new std::vector<DrawnLine>;
  return *l;
}
bool g_SceneView = false;

// The interface pass runs before the gizmo pass, so changes made in `OnGUI` are seen by the gizmo
// drawers of the same frame.
const int g_GuiHook = FrameHooks::Add(FramePhase::PostLateUpdate, [] {
  Gui::RunPass();
  if (g_SceneView) SceneViewPass::Run();
});
// A line lasts until the end of the first frame at or after its time ran out (a line of
// duration 0: the frame it was drawn in).
const int g_DebugHook = FrameHooks::Add(FramePhase::EndOfFrame, [] {
  const double now = Time::time();
  auto& d = Debug();
  // A line drawn at time 10 with duration 0.5 has until 10.5: it stays at 10.4 and goes at the end
  // of the first frame whose time is 10.5 or more.
  d.erase(std::remove_if(d.begin(), d.end(), [&](const DebugLine& l) { return l.until <= now; }), d.end());
});
}  // namespace

// Returns a reference into the shared table. An unknown name yields the label style, so a change
// made through it alters that style itself.
GuiStyle& Gui::Style(const std::string& name) {
  auto& s = G().styles;
  auto it = s.find(name);
  return it == s.end() ? s["label"] : it->second;
}

void Gui::Label(const Rect& rect, const std::string& text) { Record(GuiRecord::Kind::Label, rect, text, "label"); }
// Only the style's name reaches the record, and an empty name counts as "label".
void Gui::Label(const Rect& rect, const std::string& text, const GuiStyle& style) {
  Record(GuiRecord::Kind::Label, rect, text, style.name.empty() ? "label" : style.name);
}
void Gui::Box(const Rect& rect, const std::string& text) { Record(GuiRecord::Kind::Box, rect, text, "box"); }

// The press stores the control number and the release compares it, so a click is reported on
// release, and only when the mouse is still over the button that was pressed.
bool Gui::Button(const Rect& rect, const std::string& text) {
  GuiState& g = G();
  // The number is taken even when the button is disabled, so toggling `enabled` does not renumber
  // the controls after it.
  const int id = g.controlCounter++;
  Record(GuiRecord::Kind::Button, rect, text, "button", id);
  if (!enabled) return false;
  const bool over = MouseIn(ToScreen(rect));
  // When buttons overlap, the one drawn later takes the press from the earlier one.
  if (g.down && over) g.pressedControl = id;
  if (g.up && g.pressedControl == id) {
    g.pressedControl = -1;
    return over;
  }
  return false;
}

// The edited text is only returned, not stored, so the caller has to pass it back in on the next
// pass.
std::string Gui::TextField(const Rect& rect, const std::string& text) {
  GuiState& g = G();
  const int id = g.controlCounter++;
  const bool over = MouseIn(ToScreen(rect));
  if (enabled && g.down) {
    if (over) {
      g.focusedField = id;
    } else if (g.focusedField == id) {
      // Only the field holding the focus gives it up, so a field drawn earlier that has just taken
      // it keeps it.
      g.focusedField = -1;
    }
  }
  std::string value = text;
  if (enabled && g.focusedField == id && !g.typed.empty()) {
    for (char c : g.typed) {
      if (c == '\b') {
        // Drop the last UTF-8 character.
        while (!value.empty() && (static_cast<unsigned char>(value.back()) & 0xC0) == 0x80) value.pop_back();
        // Continuation bytes start with the bits 10, so the loop removes them and this removes the
        // lead byte: for C3 A9 it is A9, then C3. On an empty value a backspace does nothing.
        if (!value.empty()) value.pop_back();
      } else {
        value.push_back(c);
      }
    }
    // Taken by one field only. Text typed while no enabled field has the focus stays queued for a
    // later pass.
    g.typed.clear();
  }
  Record(GuiRecord::Kind::TextField, rect, value, "textfield", id);
  return value;
}

// The caller has to pass the returned rectangle in next time, or a dragged window falls back to
// its old place.
Rect Gui::Window(int id, const Rect& rect, const std::function<void(int)>& contents, const std::string& title) {
  GuiState& g = G();
  Rect r = rect;
  if (g.draggingWindow == id) {
    if (g.up) {
      g.draggingWindow = -1;
    } else {
      // Moves by the mouse's change since the previous pass: from x 110 to 115, a window at 100
      // goes to 105. The release pass ends the drag without moving.
      r.x += g.mouse.x - g.dragLast.x;
      r.y += g.mouse.y - g.dragLast.y;
      g.dragLast = g.mouse;
    }
  }
  Record(GuiRecord::Kind::Window, r, title, "window", id);
  // Saved and put back after the contents, so that a window drawn inside another leaves the outer
  // one current again.
  const int outer = g.currentWindow;
  const Rect outerRect = g.currentWindowRect;
  g.currentWindow = id;
  g.currentWindowRect = ToScreen(r);
  g.stack.push_back(Frame{Vector2(g.currentWindowRect.x, g.currentWindowRect.y), g.currentWindowRect});
  if (contents) contents(id);
  g.stack.pop_back();
  g.currentWindow = outer;
  g.currentWindowRect = outerRect;
  return r;
}

// The area is in the window's own coordinates, since the contents run with its frame on the stack.
// Outside a window `currentWindow` is -1 and nothing happens, so ids have to be 0 or more for
// dragging.
void Gui::DragWindow(const Rect& dragArea) {
  GuiState& g = G();
  if (g.currentWindow < 0 || !enabled) return;
  // A drag already under way is not taken over by another window, and the movement starts from the
  // mouse position stored here.
  if (g.down && MouseIn(ToScreen(dragArea)) && g.draggingWindow < 0) {
    g.draggingWindow = g.currentWindow;
    g.dragLast = g.mouse;
  }
}

void Gui::DragWindow() {
  const Rect& w = G().currentWindowRect;
  DragWindow(Rect(0, 0, w.width, w.height));
}

Vector2 Gui::BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect) {
  GuiState& g = G();
  Vector2 pos = scrollPosition;
  const Rect screen = ToScreen(position);
  if (enabled && MouseIn(screen) && (g.scroll.x != 0 || g.scroll.y != 0)) {
    // Wheel steps of 20 pixels; down (negative y) scrolls the content up.
    pos.y -= g.scroll.y * 20.0f;
    pos.x += g.scroll.x * 20.0f;
    // Cleared once used, so a wheel step moves one view: the first one drawn under the mouse.
    g.scroll = Vector2::zero();
  }
  // Content smaller than its area gets an upper bound of 0 and cannot scroll. Content 500 high in
  // an area 200 high scrolls from 0 to 300.
  pos.x = std::clamp(pos.x, 0.0f, std::max(0.0f, viewRect.width - position.width));
  pos.y = std::clamp(pos.y, 0.0f, std::max(0.0f, viewRect.height - position.height));
  Record(GuiRecord::Kind::ScrollView, position, "", "scrollview");
  // Subtracting the position moves the content the other way: at pos.y 40, a control at y 50 lands
  // 10 below the top of the area.
  g.stack.push_back(Frame{Vector2(screen.x - pos.x, screen.y - pos.y), screen});
  return pos;
}

void Gui::EndScrollView() {
  if (!G().stack.empty()) G().stack.pop_back();
}

// During a pass that has already recorded something this is the unfinished list; otherwise it is
// the last complete one.
const std::vector<GuiRecord>& Gui::records() { return G().building.empty() ? G().last : G().building; }

void Gui::RunPass() {
  GuiState& g = G();
  const float h = static_cast<float>(Screen::height());
  // A simulated click replaces the real mouse for two passes, the press in the first and the
  // release in the second, so `Button` returns true in the second.
  if (g.pendingClick) {
    g.mouse = g.clickAt;
    g.down = g.clickStage == 0;
    g.up = g.clickStage == 1;
    if (++g.clickStage > 1) g.pendingClick = false;
  } else {
    const Vector3 m = Input::mousePosition();
    // Input counts y from the bottom and the interface from the top: at height 600, y 580 becomes
    // 20.
    g.mouse = Vector2(m.x, h - m.y);
    g.down = Input::GetMouseButtonDown(0);
    g.up = Input::GetMouseButtonUp(0);
  }
  g.scroll = Input::mouseScrollDelta();
  g.building.clear();
  g.stack.clear();
  g.controlCounter = 0;
  // Colour and enabled state are reset once for the whole pass, so what one drawer leaves set
  // carries into the next.
  color = Color(1, 1, 1, 1);
  enabled = true;
  const std::vector<Ref<Component>> drawers = ActiveComponentsOf<IOnGui>();
  for (const Ref<Component>& ref : drawers) {
    Component* c = ref.Get();
    // An earlier drawer may have destroyed or disabled this one since the list was taken.
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      dynamic_cast<IOnGui*>(c)->OnGUI();
    } catch (...) {
      // The exception stops here, so the drawers that follow still get their turn.
      detail::LogCurrentException("OnGUI");
    }
    // An exception or an unclosed scroll view can leave frames behind, which would offset
    // everything the next drawer draws.
    g.stack.clear();
  }
  g.last = g.building;
  g.building.clear();
  // A release that no button claimed ends the press, so a later release cannot complete it.
  if (g.up && g.pressedControl >= 0) g.pressedControl = -1;
}

// Searches from the newest record, so of equal texts the one drawn last wins. Any kind of record
// can match, not only buttons. The click itself happens in the passes that follow.
bool Gui::ClickByText(const std::string& text) {
  const auto& recs = G().last;
  for (auto it = recs.rbegin(); it != recs.rend(); ++it) {
    if (it->text != text) continue;
    G().pendingClick = true;
    G().clickStage = 0;
    G().clickAt = Vector2(it->rect.x + it->rect.width * 0.5f, it->rect.y + it->rect.height * 0.5f);
    return true;
  }
  return false;
}

// `current` has to equal the field's whole text. Focus goes to its number from the last pass, so
// the next pass has to draw the field at the same place in the order.
bool Gui::TypeInto(const std::string& current, const std::string& typed) {
  const auto& recs = G().last;
  for (auto it = recs.rbegin(); it != recs.rend(); ++it) {
    if (it->kind != GuiRecord::Kind::TextField || it->text != current) continue;
    G().focusedField = it->id;
    G().typed += typed;
    return true;
  }
  return false;
}

void Gui::QueueTyped(const std::string& typed) { G().typed += typed; }

// Clears records, input queues and control state, but keeps the styles and any changes made to
// them.
void Gui::Reset() {
  GuiState& g = G();
  g.building.clear();
  g.last.clear();
  g.stack.clear();
  g.pendingClick = false;
  g.typed.clear();
  g.pressedControl = g.focusedField = g.draggingWindow = -1;
  color = Color(1, 1, 1, 1);
  enabled = true;
}

// ---- debug lines and gizmos -------------------------------------------------------------------

void DebugDraw::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration) {
  // A negative duration counts as 0.
  Debug().push_back(DebugLine{DrawnLine{start, end, color}, Time::time() + std::max(0.0f, duration)});
}
void DebugDraw::DrawRay(const Vector3& start, const Vector3& direction, const Color& color, float duration) {
  DrawLine(start, start + direction, color, duration);
}
std::vector<DrawnLine> DebugDraw::lines() {
  std::vector<DrawnLine> out;
  for (const DebugLine& l : Debug()) out.push_back(l.line);
  return out;
}
void DebugDraw::Clear() { Debug().clear(); }

// The matrix and colour are applied as the line is added, so changing either affects only later
// lines.
void Gizmos::DrawLine(const Vector3& from, const Vector3& to) {
  GizmoLines().push_back(DrawnLine{matrix.MultiplyPoint3x4(from), matrix.MultiplyPoint3x4(to), color});
}

void Gizmos::DrawWireCube(const Vector3& c, const Vector3& s) {
  const Vector3 h = s * 0.5f;
  Vector3 p[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 lies at +x,
    // -y, +z from the centre.
    p[i] = Vector3(c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z));
  }
  // The two corners of each pair differ in a single bit, so each edge runs along one axis.
  const int edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : edges) DrawLine(p[e[0]], p[e[1]]);
}

// Draws three circles, one around each axis, in steps of 15 degrees: 72 lines in all. The last
// segment ends at the full turn, which closes the circle.
void Gizmos::DrawWireSphere(const Vector3& c, float r) {
  constexpr int kSegments = 24;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < kSegments; ++i) {
      const float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
      const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
      auto at = [&](float a) {
        const float u = std::cos(a) * r, v = std::sin(a) * r;
        return axis == 0 ? Vector3(c.x, c.y + u, c.z + v) : axis == 1 ? Vector3(c.x + u, c.y, c.z + v)
                                                                      : Vector3(c.x + u, c.y + v, c.z);
      };
      DrawLine(at(a0), at(a1));
    }
  }
}

// Refers to the shared list itself, whose contents are replaced by the next scene view pass.
const std::vector<DrawnLine>& Gizmos::lines() { return GizmoLines(); }

bool SceneViewPass::enabled() { return g_SceneView; }
// Switching off leaves the last lines in place, as clearing happens in `Run`.
void SceneViewPass::set_enabled(bool on) { g_SceneView = on; }

void SceneViewPass::Run() {
  GizmoLines().clear();
  Gizmos::color = Color(1, 1, 1, 1);
  Gizmos::matrix = Matrix4x4::identity();
  const std::vector<Ref<Component>> drawers = ActiveComponentsOf<IDrawGizmos>();
  for (const Ref<Component>& ref : drawers) {
    if (Component* c = ref.Get()) {
      try {
        dynamic_cast<IDrawGizmos*>(c)->OnDrawGizmos();
      } catch (...) {
        detail::LogCurrentException("OnDrawGizmos");
      }
    }
  }
}

// Scripts set the static fields through `SetColor` and `SetEnabled`. The defaults let a script
// leave out the last arguments of the debug calls, giving a white line that lasts one frame.
void BindImmediateGui(LuaEnv& env) {
  LuaNamespace(env, "Gui")
      .Function("Label", [](const Rect& r, const std::string& t) { Gui::Label(r, t); })
      .Function("Box", [](const Rect& r, const std::string& t) { Gui::Box(r, t); })
      .Function("Button", [](const Rect& r, const std::string& t) { return Gui::Button(r, t); })
      .Function("TextField", [](const Rect& r, const std::string& t) { return Gui::TextField(r, t); })
      .Function("BeginScrollView", [](const Rect& p, const Vector2& s, const Rect& v) { return Gui::BeginScrollView(p, s, v); })
      .Function("EndScrollView", [] { Gui::EndScrollView(); })
      .Function("SetColor", [](const Color& c) { Gui::color = c; })
      .Function("SetEnabled", [](bool e) { Gui::enabled = e; });
  LuaNamespace(env, "DebugDraw")
      .Function("DrawLine", [](const Vector3& a, const Vector3& b, const Color& c, float d) { DebugDraw::DrawLine(a, b, c, d); },
                LuaDefaults(Color(1, 1, 1, 1), 0.0f))
      .Function("DrawRay", [](const Vector3& a, const Vector3& d, const Color& c, float t) { DebugDraw::DrawRay(a, d, c, t); },
                LuaDefaults(Color(1, 1, 1, 1), 0.0f));
  LuaNamespace(env, "Gizmos")
      .Function("SetColor", [](const Color& c) { Gizmos::color = c; })
      .Function("DrawLine", [](const Vector3& a, const Vector3& b) { Gizmos::DrawLine(a, b); })
      .Function("DrawWireCube", [](const Vector3& c, const Vector3& s) { Gizmos::DrawWireCube(c, s); })
      .Function("DrawWireSphere", [](const Vector3& c, float r) { Gizmos::DrawWireSphere(c, r); });
}

}  // namespace fv::platform
