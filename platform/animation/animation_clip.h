#pragma once
// Animation clips, headless: a clip is a length, a loop flag, named events and linear curves
// on what the game animates (an object's local position, rotation and scale, its colour and
// whether it is active). Animators and the legacy `Animation` component sample clips onto
// scene objects; nothing is skinned or drawn.
//
// Stored form ("animationclip", ".anim"; docs/content-format.md):
//   {"length": 1.0, "loop": false, "frameRate": 60,
//    "events": [{"time": 0.5, "function": "OnHit", "text": "left"}],
//    "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [1, 2]]}]}
// "length" defaults to the last key or event time. A curve's "path" names a child below the
// animated object ("" is the object itself); its "property" is one of "localPosition.x|y|z",
// "localEulerAngles.x|y|z", "localScale.x|y|z", "color.r|g|b|a" and "active" (on when the
// value is 0.5 or more). Main thread only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/assets/asset.h"
#include "platform/math/color.h"

namespace fv::platform {

class SceneObject;

// A named call a clip makes on its object's components as the playhead passes `time`.
struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;
};

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
};

// Keys in time order, joined by straight lines; before the first key and after the last the
// curve holds their values. An empty curve reads 0.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return m_Keys; }
  float lastTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time; }

 private:
  std::vector<Keyframe> m_Keys;
};

enum class AnimatedProperty : std::uint8_t {
  PositionX, PositionY, PositionZ,
  RotationX, RotationY, RotationZ,
  ScaleX, ScaleY, ScaleZ,
  ColorR, ColorG, ColorB, ColorA,
  Active,
};

// The property of that content name ("localPosition.x", ...); false when there is none.
bool AnimatedPropertyFromName(std::string_view name, AnimatedProperty& out);
std::string_view AnimatedPropertyName(AnimatedProperty property);

struct CurveBinding {
  std::string path;
  AnimatedProperty property = AnimatedProperty::PositionX;
  AnimationCurve curve;
};

// Where colour curves write: the colour of some component on an object. Interface graphics
// and then sprite renderers are known from the start; other types add theirs.
class AnimatedColor {
 public:
  // Reads the colour of `object`'s first coloured component; false when it has none.
  using Getter = bool (*)(SceneObject& object, Color& out);
  using Setter = bool (*)(SceneObject& object, const Color& value);
  // Asked in registration order; the first that answers true wins.
  static void Register(Getter get, Setter set);
  static bool Get(SceneObject& object, Color& out);
  static bool Set(SceneObject& object, const Color& value);
};

class AnimationClip : public Asset {
 public:
  static constexpr std::string_view kTypeName = "animationclip";

  explicit AnimationClip(std::string name = {});
  // Null with `error` set for a malformed document (see the header comment).
  static std::unique_ptr<AnimationClip> FromJson(std::string name, const nlohmann::json& doc, std::string& error);
  static std::unique_ptr<AnimationClip> Parse(std::string name, std::string_view json, std::string& error);
  std::string_view TypeName() const override { return kTypeName; }

  float length() const { return m_Length; }
  // Non-finite or negative lengths are refused (false).
  bool set_length(float seconds);
  bool isLooping() const { return m_Loop; }
  void set_isLooping(bool loop) { m_Loop = loop; }
  float frameRate() const { return m_FrameRate; }
  bool set_frameRate(float fps);

  const std::vector<AnimationEvent>& events() const { return m_Events; }
  // Keeps the events in time order; an event at a non-finite or negative time is refused.
  bool AddEvent(AnimationEvent event);
  void ClearEvents() { m_Events.clear(); }

  const std::vector<CurveBinding>& curves() const { return m_Curves; }
  // Adds or replaces the curve of (`path`, `property`); the length grows to cover it.
  bool SetCurve(std::string path, std::string_view property, AnimationCurve curve);
  void ClearCurves() { m_Curves.clear(); }

  // The clip time that `stateTime` seconds of play reach: wrapped when looping, else held at
  // the end.
  float ClipTime(double stateTime) const;

  // Writes every curve at `time` onto `root` and the children its paths name. `weight` below
  // 1 blends from what the properties hold now (a cross-fade). `targets`, when given, keeps
  // the resolved objects between calls (one per curve), so a steady animator does not walk
  // paths every frame.
  void Sample(SceneObject& root, float time, float weight = 1.0f, std::vector<Ref<SceneObject>>* targets = nullptr) const;
  // `Sample` at full weight (the engine's name for it).
  void SampleAnimation(SceneObject& root, float time) const { Sample(root, time); }

  // Calls `fire` for each event whose time lies in the clip interval that play from
  // `fromStateTime` to `toStateTime` crosses: (from, to], each loop pass again, and from
  // time 0 inclusive when `includeStart`.
  template <class F>
  void ForEachEventCrossed(double fromStateTime, double toStateTime, bool includeStart, F&& fire) const {
    ForEachEventCrossed(fromStateTime, toStateTime, includeStart, m_Loop, fire);
  }
  // The same with passes (`loop`) decided by the caller (a legacy wrap mode).
  template <class F>
  void ForEachEventCrossed(double fromStateTime, double toStateTime, bool includeStart, bool loop, F&& fire) const;

 private:
  void GrowTo(float time);

  float m_Length = 0.0f;
  bool m_ExplicitLength = false;
  bool m_Loop = false;
  float m_FrameRate = 60.0f;
  std::vector<AnimationEvent> m_Events;
  std::vector<CurveBinding> m_Curves;
};

template <class F>
void AnimationClip::ForEachEventCrossed(double from, double to, bool includeStart, bool loop, F&& fire) const {
  if (m_Events.empty() || to < from) return;
  const double len = m_Length;
  auto each = [&](double a, double b, bool inclusive) {
    for (const AnimationEvent& e : m_Events) {
      if ((inclusive ? e.time >= a : e.time > a) && e.time <= b) fire(e);
    }
  };
  if (!loop || len <= 0) {
    const double a = std::min(from, len), b = std::min(to, len);
    if (b > a || (includeStart && a == b && from <= 0)) each(a, b, includeStart && from <= 0);
    return;
  }
  // Looping: walk the passes the step crossed (bounded, so a huge step cannot spin).
  double passStart = std::floor(from / len) * len;
  bool inclusive = includeStart;
  for (int guard = 0; passStart <= to && guard < 64; ++guard, passStart += len) {
    const double a = std::max(from, passStart) - passStart;
    const double b = std::min(to, passStart + len) - passStart;
    if (b > a || (inclusive && a == b)) each(a, b, inclusive);
    inclusive = true;  // a later pass starts at its time 0
    if (to < passStart + len) break;
  }
}

}  // namespace fv::platform
