/*
 * Plays keyframe curves onto a tree of scene objects and builds such clips from JSON. FromJson
 * checks the shape of a document and passes its values through the clip's own setters, so loaded
 * clips and clips built in code obey the same limits. For playback, ClipTime turns a running state
 * time into a time within the clip, and Sample evaluates each curve there and blends the result
 * into the object its path names. Colours take a detour through one accessor list shared by all
 * clips, because different components can hold an object's colour.
 */
#include "platform/animation/animation_clip.h"

#include <array>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/assets/json_util.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"

namespace fv::platform {

namespace {

// Read in both directions, name to property and back. The array size must equal the number of
// rows: a spare slot would be zero-filled, and its empty name would then match an empty property
// name.
constexpr std::array<std::pair<std::string_view, AnimatedProperty>, 14> kProperties = {{
    {"localPosition.x", AnimatedProperty::PositionX},
    {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ},
    {"localEulerAngles.x", AnimatedProperty::RotationX},
    {"localEulerAngles.y", AnimatedProperty::RotationY},
    {"localEulerAngles.z", AnimatedProperty::RotationZ},
    {"localScale.x", AnimatedProperty::ScaleX},
    {"localScale.y", AnimatedProperty::ScaleY},
    {"localScale.z", AnimatedProperty::ScaleZ},
    {"color.r", AnimatedProperty::ColorR},
    {"color.g", AnimatedProperty::ColorG},
    {"color.b", AnimatedProperty::ColorB},
    {"color.a", AnimatedProperty::ColorA},
    {"active", AnimatedProperty::Active},
}};

bool Finite(float v) { return std::isfinite(v); }

struct ColorAccess {
  AnimatedColor::Getter get;
  AnimatedColor::Setter set;
};

bool GraphicColor(SceneObject& object, Color& out) {
  Graphic* g = object.GetComponent<Graphic>();
  if (!g) return false;
  out = g->color();
  return true;
}

bool SetGraphicColor(SceneObject& object, const Color& value) {
  Graphic* g = object.GetComponent<Graphic>();
  if (!g) return false;
  g->set_color(value);
  return true;
}

bool SpriteColor(SceneObject& object, Color& out) {
  SpriteRenderer* r = object.GetComponent<SpriteRenderer>();
  if (!r) return false;
  out = r->color();
  return true;
}

bool SetSpriteColor(SceneObject& object, const Color& value) {
  SpriteRenderer* r = object.GetComponent<SpriteRenderer>();
  if (!r) return false;
  r->set_color(value);
  return true;
}

// Built on first use, so a registration made during another file's static initialisation still
// lands behind the two built-in pairs.
std::vector<ColorAccess>& ColorAccessors() {
  static std::vector<ColorAccess> list{{&GraphicColor, &SetGraphicColor}, {&SpriteColor, &SetSpriteColor}};
  return list;
}

// Full weight returns the target itself, free of rounding, and a weight above 1 cannot overshoot.
// With now 2, target 10 and weight 0.25 the result is 4.
float Blend(float now, float target, float weight) { return weight >= 1.0f ? target : now + (target - now) * weight; }

// Depends on the enum's order: position, rotation, scale, colour, then active, with the components
// of each group consecutive. The range tests pick the group and the distance from its first member
// picks the component, so RotationY gives index 1, which is v.y. Reordering the enum would write
// to the wrong component.
void Write(SceneObject& object, AnimatedProperty property, float value, float weight) {
  Transform& t = object.transform();
  const int p = static_cast<int>(property);
  // The position group uses p as the index without subtracting, so PositionX must stay 0.
  if (property <= AnimatedProperty::PositionZ) {
    Vector3 v = t.localPosition();
    float* c[3] = {&v.x, &v.y, &v.z};
    *c[p] = Blend(*c[p], value, weight);
    t.set_localPosition(v);
  } else if (property <= AnimatedProperty::RotationZ) {
    // Angles blend as plain numbers with no wrap at 360: from 350 towards 10 at weight 0.5 gives
    // 180.
    Vector3 v = t.localEulerAngles();
    float* c[3] = {&v.x, &v.y, &v.z};
    const int i = p - static_cast<int>(AnimatedProperty::RotationX);
    *c[i] = Blend(*c[i], value, weight);
    t.set_localEulerAngles(v);
  } else if (property <= AnimatedProperty::ScaleZ) {
    Vector3 v = t.localScale();
    float* c[3] = {&v.x, &v.y, &v.z};
    const int i = p - static_cast<int>(AnimatedProperty::ScaleX);
    *c[i] = Blend(*c[i], value, weight);
    t.set_localScale(v);
  } else if (property <= AnimatedProperty::ColorA) {
    Color color;
    // An object for which no accessor finds a colour is left alone, and the curve has no effect on
    // it.
    if (!AnimatedColor::Get(object, color)) return;
    float* c[4] = {&color.r, &color.g, &color.b, &color.a};
    const int i = p - static_cast<int>(AnimatedProperty::ColorR);
    *c[i] = Blend(*c[i], value, weight);
    // The whole colour is read, one channel changed and the whole written back, so separate curves
    // for color.r and color.a on one object add up.
    AnimatedColor::Set(object, color);
  } else {
    // A step, not a blend: during a fade the source's value holds until the fade is half done.
    const bool on = value >= 0.5f;
    // SetActive is called only on a real change, so sampling the same pose repeatedly does not
    // switch the object again.
    if (weight >= 0.5f && object.activeSelf() != on) object.SetActive(on);
  }
}

}  // namespace

// The match is exact, including case. On a miss, out keeps its old value.
bool AnimatedPropertyFromName(std::string_view name, AnimatedProperty& out) {
  for (const auto& [n, p] : kProperties) {
    if (n == name) {
      out = p;
      return true;
    }
  }
  return false;
}

std::string_view AnimatedPropertyName(AnimatedProperty property) {
  for (const auto& [n, p] : kProperties) {
    if (p == property) return n;
  }
  return {};
}

// New pairs go to the end, so they are asked only when the earlier ones decline the object.
void AnimatedColor::Register(Getter get, Setter set) { ColorAccessors().push_back({get, set}); }

bool AnimatedColor::Get(SceneObject& object, Color& out) {
  for (const ColorAccess& a : ColorAccessors()) {
    if (a.get(object, out)) return true;
  }
  return false;
}

// Walks the list in the same order as Get. An object with both a Graphic and a SpriteRenderer is
// therefore read from and written to the Graphic.
bool AnimatedColor::Set(SceneObject& object, const Color& value) {
  for (const ColorAccess& a : ColorAccessors()) {
    if (a.set(object, value)) return true;
  }
  return false;
}

// Evaluate needs ascending times. The stable sort keeps keys of equal time in the order given,
// which lets two of them form a step.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_Keys(std::move(keys)) {
  std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Holds the first and last values outside the keys and interpolates linearly between them: keys
// (0, 0) and (2, 10) give 2.5 at 0.5. Where two inner keys share a time, that exact time gives the
// first one's value and later times start from the second.
float AnimationCurve::Evaluate(float time) const {
  if (m_Keys.empty()) return 0.0f;
  if (time <= m_Keys.front().time) return m_Keys.front().value;
  if (time >= m_Keys.back().time) return m_Keys.back().value;
  // Few keys per curve: a linear walk beats a search.
  std::size_t i = 1;
  while (m_Keys[i].time < time) ++i;
  const Keyframe& a = m_Keys[i - 1];
  const Keyframe& b = m_Keys[i];
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  return a.value + (b.value - a.value) * ((time - a.time) / span);
}

AnimationClip::AnimationClip(std::string name) : Asset(std::move(name)) {}

// Fixes the length: events and curves added afterwards no longer extend it. A refused value
// changes nothing.
bool AnimationClip::set_length(float seconds) {
  if (!Finite(seconds) || seconds < 0) return false;
  m_Length = seconds;
  m_ExplicitLength = true;
  return true;
}

bool AnimationClip::set_frameRate(float fps) {
  if (!Finite(fps) || fps <= 0) return false;
  m_FrameRate = fps;
  return true;
}

// Without an explicit length the clip reaches to its latest event or key. It never shrinks, even
// when a shorter curve replaces a longer one.
void AnimationClip::GrowTo(float time) {
  if (!m_ExplicitLength && time > m_Length) m_Length = time;
}

// Keeps events sorted by time. upper_bound places a new event after those of equal time, so they
// stay in the order they were added.
bool AnimationClip::AddEvent(AnimationEvent event) {
  if (!Finite(event.time) || event.time < 0) return false;
  auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  GrowTo(event.time);
  m_Events.insert(at, std::move(event));
  return true;
}

// Everything is checked before the clip is touched, so a refusal leaves it as it was. A path and
// property pair has one curve at most; setting it again replaces the curve in its old slot.
bool AnimationClip::SetCurve(std::string path, std::string_view property, AnimationCurve curve) {
  AnimatedProperty p;
  if (!AnimatedPropertyFromName(property, p)) return false;
  for (const Keyframe& k : curve.keys()) {
    if (!Finite(k.time) || !Finite(k.value) || k.time < 0) return false;
  }
  // Has to precede the moves below, which empty the curve.
  GrowTo(curve.lastTime());
  for (CurveBinding& b : m_Curves) {
    if (b.path == path && b.property == p) {
      b.curve = std::move(curve);
      return true;
    }
  }
  m_Curves.push_back({std::move(path), p, std::move(curve)});
  return true;
}

// With length 2, a looping clip maps 5 to 1 and 4 to 2, while a non-looping one holds 2 from there
// on. The early return also keeps a zero length away from fmod, which would give NaN.
float AnimationClip::ClipTime(double stateTime) const {
  if (stateTime <= 0 || m_Length <= 0) return 0.0f;
  if (!m_Loop) return static_cast<float>(std::min<double>(stateTime, m_Length));
  const double wrapped = std::fmod(stateTime, static_cast<double>(m_Length));
  // The end of a pass shows the last pose, not the first of the next one.
  return static_cast<float>(wrapped == 0 ? m_Length : wrapped);
}

// The optional targets list caches one object per curve, by index, to spare the path lookup. It is
// reset only when its size differs from the curve count, so a list must stay with one clip and one
// root. Blending starts from the object's current values, so the order in which several clips are
// sampled matters.
void AnimationClip::Sample(SceneObject& root, float time, float weight, std::vector<Ref<SceneObject>>* targets) const {
  if (weight <= 0) return;
  if (targets && targets->size() != m_Curves.size()) {
    targets->clear();
    targets->resize(m_Curves.size());
  }
  for (std::size_t i = 0; i < m_Curves.size(); ++i) {
    const CurveBinding& b = m_Curves[i];
    SceneObject* target = targets ? (*targets)[i].Get() : nullptr;
    if (!target) {
      if (b.path.empty()) {
        target = &root;
      } else if (Transform* t = root.transform().Find(b.path)) {
        target = &t->sceneObject();
      }
      // A path with no object is skipped, and its slot stays empty, so the next call looks again.
      if (!target) continue;
      if (targets) (*targets)[i] = target;
    }
    Write(*target, b.property, b.curve.Evaluate(time), weight);
  }
}

std::unique_ptr<AnimationClip> AnimationClip::Parse(std::string name, std::string_view json, std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  return FromJson(std::move(name), doc, error);
}

// Stops at the first problem with a message in error and returns null; the partly filled clip is
// freed. Unrecognised keys are ignored.
std::unique_ptr<AnimationClip> AnimationClip::FromJson(std::string name, const nlohmann::json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "an animation clip is a JSON object";
    return nullptr;
  }
  auto clip = std::make_unique<AnimationClip>(std::move(name));
  // A missing key counts as success and leaves the caller's default. The finite test runs after
  // narrowing to float, so 1e300 is refused.
  auto number = [&](const char* key, float& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_number() || !Finite(it->get<float>())) {
      error = std::string("clip \"") + key + "\" must be a finite number";
      return false;
    }
    out = it->get<float>();
    return true;
  };
  // The -1 never reaches set_length, which is called only if the key is present; otherwise the
  // length grows with the content.
  float length = -1, fps = 60;
  if (!number("length", length) || !number("frameRate", fps)) return nullptr;
  if (doc.contains("length") && !clip->set_length(length)) {
    error = "clip \"length\" must be 0 or more";
    return nullptr;
  }
  if (!clip->set_frameRate(fps)) {
    error = "clip \"frameRate\" must be above 0";
    return nullptr;
  }
  if (auto it = doc.find("loop"); it != doc.end()) {
    if (!it->is_boolean()) {
      error = "clip \"loop\" must be true or false";
      return nullptr;
    }
    clip->m_Loop = it->get<bool>();
  }
  if (auto it = doc.find("events"); it != doc.end()) {
    if (!it->is_array()) {
      error = "clip \"events\" must be an array";
      return nullptr;
    }
    for (const auto& e : *it) {
      AnimationEvent ev;
      // The order of these tests matters: contains must come before each [] because indexing a
      // const object by a missing key is not allowed.
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
          !e["function"].is_string() || (e.contains("text") && !e["text"].is_string())) {
        error = "a clip event is {\"time\": seconds, \"function\": name, \"text\": optional text}";
        return nullptr;
      }
      ev.time = e["time"].get<float>();
      ev.functionName = e["function"].get<std::string>();
      if (e.contains("text")) ev.stringParameter = e["text"].get<std::string>();
      // The name is tested before the event is moved away.
      if (ev.functionName.empty() || !clip->AddEvent(std::move(ev))) {
        error = "a clip event needs a function name and a time of 0 or more";
        return nullptr;
      }
    }
  }
  if (auto it = doc.find("curves"); it != doc.end()) {
    if (!it->is_array()) {
      error = "clip \"curves\" must be an array";
      return nullptr;
    }
    for (const auto& c : *it) {
      if (!c.is_object() || !c.contains("property") || !c["property"].is_string() || !c.contains("keys") ||
          !c["keys"].is_array() || (c.contains("path") && !c["path"].is_string())) {
        error = "a clip curve is {\"path\": child path, \"property\": name, \"keys\": [[time, value], ...]}";
        return nullptr;
      }
      std::vector<Keyframe> keys;
      for (const auto& k : c["keys"]) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
          error = "a curve key is [time, value]";
          return nullptr;
        }
        keys.push_back({k[0].get<float>(), k[1].get<float>()});
      }
      const std::string property = c["property"].get<std::string>();
      // A missing path means the sampled root itself. Keys may be listed in any order, since the
      // curve's constructor sorts them, and a repeated path and property pair keeps the last
      // curve.
      if (!clip->SetCurve(c.value("path", std::string()), property, AnimationCurve(std::move(keys)))) {
        error = "clip curve \"" + property + "\": unknown property or a key that is not finite and at 0 s or later";
        return nullptr;
      }
    }
  }
  return clip;
}

}  // namespace fv::platform
