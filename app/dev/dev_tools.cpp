#include "app/dev/dev_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/dev/lua_file_watcher.h"
#include "engine/core/gizmos_extension.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/component_fields.h"
#include "platform/render/renderer.h"

namespace fv {

using platform::Color;
using platform::Gui;
using platform::Rect;
using platform::Vector3;

// ---- FPSCounter ------------------------------------------------------------------------------

FPSCounter::FPSCounter(const FPSCounter& other)
    : platform::Component(other),
      platform::IOnGui(other),
      _scale(other._scale),
      updateColor(other.updateColor),
      allowDrag(other.allowDrag),
      frequency(other.frequency),
      fontSize(other.fontSize),
      nbDecimal(other.nbDecimal),
      color(other.color),
      UserData(other.UserData),
      m_Contents(other.m_Contents),
      isShowContents(other.isShowContents) {}

std::string FPSCounter::FormatN1(float value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  std::string s = text;
  const bool negative = s[0] == '-';
  const std::size_t digitsStart = negative ? 1 : 0;
  const std::size_t dot = s.find('.');
  for (std::size_t at = dot; at > digitsStart + 3;) {
    at -= 3;
    s.insert(at, ",");
  }
  if (s == "-0.0") s = "0.0";
  return s;
}

void FPSCounter::SetContents(std::vector<std::string> lines) {
  m_Contents = std::move(lines);
  if (m_Contents.empty()) clientRc = clientSourceRc;
}

void FPSCounter::Start() {
  _scale = std::max(static_cast<float>(platform::Screen::width() / 1024), _scale);
  fontSize = static_cast<int>(std::floor(_scale * static_cast<float>(fontSize)));
  const float w = 256.0f * _scale;
  const float h = 48.0f * _scale;
  clientSourceRc = Rect((static_cast<float>(platform::Screen::width()) - w) * 0.5f, 0.0f, w, h);
  clientRc = clientSourceRc;
  StartCoroutine(Measure());
}

void FPSCounter::Update() {
  const float dt = platform::Time::deltaTime();
  // A frame of no length says nothing about the rate.
  if (dt > 0.0f) {
    accum += platform::Time::timeScale() / dt;
    ++frames;
  }
  coord.clear();
  platform::Camera* camera = platform::Camera::main();
  if (!camera) return;
  const Vector3 mouse = platform::Input::mousePosition();
  if (!camera->pixelRect().Contains(platform::Vector2(mouse.x, mouse.y))) return;
  if (platform::Physics::Raycast(camera->ScreenPointToRay(mouse), hit)) {
    coord = FormatN1(hit.point.x) + ":" + FormatN1(hit.point.y) + ":" + FormatN1(hit.point.z);
  }
}

platform::Routine FPSCounter::Measure() {
  for (;;) {
    if (frames > 0) {
      const float rate = accum / static_cast<float>(frames);
      char text[64];
      std::snprintf(text, sizeof text, "%.*f", std::clamp(nbDecimal, 0, 10), static_cast<double>(rate));
      sFPS = text;
      color = rate >= 30.0f ? Color(0, 1, 0, 1) : rate > 10.0f ? Color(1, 0.92f, 0.016f, 1) : Color(1, 0, 0, 1);
    }
    accum = 0.0f;
    frames = 0;
    co_await platform::WaitForSeconds(frequency);
  }
}

void FPSCounter::OnGUI() {
  if (!style) {
    style = std::make_unique<platform::GuiStyle>(Gui::Style("label"));
    style->fontSize = fontSize;
    style->textColor = Color(1, 1, 1, 1);
    style->alignment = platform::TextAnchor::MiddleCenter;
  }
  Gui::color = updateColor ? color : Color(1, 1, 1, 1);
  const Rect moved = Gui::Window(
      0, clientRc,
      [this](int) {
        const float w = clientRc.width;
        const float line = static_cast<float>(fontSize) + 8.0f * _scale;
        const std::string label = "user:" + UserData + " fps:" + sFPS + "/" +
                                  std::to_string(platform::Application::targetFrameRate()) + " " + coord;
        Gui::Label(Rect(0, 0, w, line), label, *style);
        Gui::Label(Rect(0, line, w, line), "", *style);
        if (Gui::Button(Rect(0, 2 * line, w, line), isShowContents ? "enabled contents" : "disabled contests")) {
          isShowContents = !isShowContents;
          if (!isShowContents) clientRc = clientSourceRc;
        }
        if (isShowContents && !m_Contents.empty()) {
          const Rect view(0, 0, w, line * static_cast<float>(m_Contents.size()));
          scroll = Gui::BeginScrollView(Rect(0, 3 * line, w, 200), scroll, view);
          for (std::size_t i = 0; i < m_Contents.size(); ++i) {
            Gui::Label(Rect(0, line * static_cast<float>(i), w, line), m_Contents[i], *style);
          }
          Gui::EndScrollView();
        }
        if (allowDrag) Gui::DragWindow();
      },
      "");
  clientRc = moved;
}

bool FPSCounter::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "FPSCounter";
  return f::CheckNames(fields, {"updateColor", "allowDrag", "frequency", "fontSize", "nbDecimal", "UserData"}, kType,
                       error) &&
         f::Read(fields, kType, "updateColor", updateColor, error) &&
         f::Read(fields, kType, "allowDrag", allowDrag, error) && f::Read(fields, kType, "frequency", frequency, error) &&
         f::Read(fields, kType, "fontSize", fontSize, error) && f::Read(fields, kType, "nbDecimal", nbDecimal, error) &&
         f::Read(fields, kType, "UserData", UserData, error);
}

// ---- GizmosHelper and GizmosUtil ---------------------------------------------------------------

namespace {

// Bottom four, top four, then the four uprights, of the box with corners c[0..7]
// (bit 0: x, bit 1: y, bit 2: z).
void DrawBox(const Vector3 (&c)[8]) {
  const int bottom[4] = {0, 1, 5, 4};
  const int top[4] = {2, 3, 7, 6};
  for (int i = 0; i < 4; ++i) platform::Gizmos::DrawLine(c[bottom[i]], c[bottom[(i + 1) % 4]]);
  for (int i = 0; i < 4; ++i) platform::Gizmos::DrawLine(c[top[i]], c[top[(i + 1) % 4]]);
  for (int i = 0; i < 4; ++i) platform::Gizmos::DrawLine(c[bottom[i]], c[top[i]]);
}

template <class Place>
void DrawPlacedBox(const Vector3& center, const Vector3& size, Place place) {
  const Vector3 e = size * 0.5f;
  Vector3 c[8];
  for (int i = 0; i < 8; ++i) {
    const Vector3 local(center.x + ((i & 1) ? e.x : -e.x), center.y + ((i & 2) ? e.y : -e.y),
                        center.z + ((i & 4) ? e.z : -e.z));
    c[i] = place(local);
  }
  DrawBox(c);
}

}  // namespace

GizmosHelper* GizmosHelper::Instance() {
  if (GizmosHelper* held = _ins.Get()) return held;
  GizmosHelper* found = platform::SceneObject::FindObjectOfType<GizmosHelper>();
  if (!found) found = platform::SceneObject::Create("GizmosHelper")->AddComponent<GizmosHelper>();
  _ins = found;
  return found;
}

void GizmosHelper::DrawNodes(int index, std::vector<Vector3> path, const Color& color, const Vector3& offset) {
  WaypointRecord& record = m_Paths[index];
  record.path = std::move(path);
  record.color = color;
  record.offset = offset;
}

void GizmosHelper::DrawBoxCollider(const platform::Transform& transform, const platform::BoxCollider& box) {
  const platform::Matrix4x4 m = transform.localToWorldMatrix();
  DrawPlacedBox(box.center(), box.size(), [&m](const Vector3& p) { return m.MultiplyPoint3x4(p); });
}

void GizmosHelper::DrawBounds(const platform::Matrix4x4& matrix, const platform::Bounds& bounds) {
  DrawPlacedBox(bounds.center, bounds.size(), [&matrix](const Vector3& p) { return matrix.MultiplyPoint(p); });
}

void GizmosHelper::DrawBounds(const platform::Bounds& bounds) {
  DrawPlacedBox(bounds.center, bounds.size(), [](const Vector3& p) { return p; });
}

void GizmosUtil::DrawArrow(const Vector3& from, const Vector3& to, float headLength, float headAngle) {
  const Vector3 d = to - from;
  platform::Gizmos::DrawLine(from, to);
  const platform::Camera* camera = platform::Camera::main();
  const Vector3 forward = camera ? camera->transform().forward() : Vector3(0, -1, 0);
  const Vector3 side = Vector3::Cross(forward, d).normalized();
  const float t = std::tan(headAngle * 3.14159265358979f / 180.0f);
  const Vector3 b = d.normalized() * headLength;
  platform::Gizmos::DrawLine(to, to - b + side * t * headLength);
  platform::Gizmos::DrawLine(to, to - b - side * t * headLength);
}

void GizmosUtil::DrawRectXZ(const Rect& rect) { GizmosExtension::DrawRectXZ(rect, 0.01f); }

// ---- MainCityCamera ----------------------------------------------------------------------------

std::string MainCityCamera::MaskPath() {
  return (std::filesystem::path(platform::Application::dataPath()) / "FernVale" / "Tools" / "mask.png").string();
}

int MainCityCamera::MaskAlpha(int i, int j, int size) {
  const float h = size % 2 == 1 ? 0.5f : 0.0f;
  const float half = static_cast<float>(size) / 2.0f;
  const float dx = static_cast<float>(i) + h - half;
  const float dy = static_cast<float>(j) + h - half;
  const float distance = std::sqrt(dx * dx + dy * dy);
  return static_cast<int>(128.0f - 128.0f * std::min(1.0f, distance / half));
}

void MainCityCamera::OnDrawGizmos() {
  if (!Generate) return;
  Generate = false;
  if (size < 1 || size > 16384) {
    platform::Console::Error("MainCityCamera: the mask size must be 1 to 16384 pixels, not " + std::to_string(size));
    return;
  }
  platform::Texture2D texture("mask", size, size);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      texture.SetPixel(i, j, platform::Color32(0, 0, 0, static_cast<std::uint8_t>(MaskAlpha(i, j, size))));
    }
  }
  const std::vector<unsigned char> png = texture.EncodeToPNG();
  const std::filesystem::path path = MaskPath();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (png.empty() || !out) platform::Console::Error("MainCityCamera: cannot write " + path.string());
}

void MainCityCamera::VisitReferences(platform::ReferenceVisitor& fields) { fields(sr); }

bool MainCityCamera::ApplyFields(const nlohmann::json& fields, std::string& error) {
  namespace f = platform::fields;
  constexpr std::string_view kType = "MainCityCamera";
  return f::CheckNames(fields, {"alpha", "Generate", "size"}, kType, error) &&
         f::Read(fields, kType, "alpha", alpha, error) && f::Read(fields, kType, "Generate", Generate, error) &&
         f::Read(fields, kType, "size", size, error);
}

// ---- registration ------------------------------------------------------------------------------

void RegisterDevComponentTypes() {
  platform::ComponentFactory::Register<LuaFileWatcher>("LuaFileWatcher");
  platform::ComponentFactory::Register<FPSCounter>("FPSCounter");
  platform::ComponentFactory::Register<GizmosHelper>("GizmosHelper");
  platform::ComponentFactory::Register<MainCityCamera>("MainCityCamera");
}

void BindDevTools(platform::LuaEnv& env) {
  using platform::Component;
  platform::LuaClass<LuaFileWatcher>(env, "LuaFileWatcher").Base<Component>();
  platform::LuaClass<FPSCounter>(env, "FPSCounter")
      .Base<Component>()
      .Field("updateColor", &FPSCounter::updateColor)
      .Field("allowDrag", &FPSCounter::allowDrag)
      .Field("frequency", &FPSCounter::frequency)
      .Field("fontSize", &FPSCounter::fontSize)
      .Field("nbDecimal", &FPSCounter::nbDecimal)
      .Field("UserData", &FPSCounter::UserData)
      .Field("m_Contents", &FPSCounter::m_Contents)
      .Method("SetContents", [](FPSCounter& c, std::vector<std::string> lines) { c.SetContents(std::move(lines)); });
  platform::LuaClass<GizmosHelper>(env, "GizmosHelper")
      .Base<Component>()
      .Function("Instance", &GizmosHelper::Instance)
      .Method("DrawNodes", &GizmosHelper::DrawNodes);
  platform::LuaClass<MainCityCamera>(env, "MainCityCamera")
      .Base<Component>()
      .Field("Generate", &MainCityCamera::Generate)
      .Field("size", &MainCityCamera::size);
}

}  // namespace fv
