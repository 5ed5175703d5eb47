/*
 * Plays named clips on a scene object without a state machine: each clip sits in a state with its
 * own time, speed, weight and fade, and several states can be enabled at once. A frame hook steps
 * the live components, and each step moves fades on, advances time, sends events and then writes
 * the pose. Play, CrossFade and Stop only change state fields, so their effect reaches the object
 * at the next Step or Sample. A fade target of -1 means no fade is running. Event receivers may
 * change or destroy the component in mid-step, which shapes how Step and Advance are written.
 */
#include "platform/animation/legacy_animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/animation/animator_controller.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/live_list.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::platform {

namespace {
// The function-local static is built on first use, so it does not depend on the order in which
// other files' statics are initialised.
LiveList<Animation>& Live() {
  static LiveList<Animation> live;
  return live;
}
// Initialising this constant is what registers the per-frame step; its value is not read here.
const int g_LegacyHook = FrameHooks::Add(FramePhase::Animation, [] { Animation::StepAll(Time::deltaTime()); });
}  // namespace

// Refuses NaN and infinity, which would otherwise persist through each later addition to the time.
// The fresh flag tells the next Advance that this time was set, not reached by playing.
bool LegacyAnimationState::set_time(float seconds) {
  if (!std::isfinite(seconds)) return false;
  m_Time = seconds;
  m_Fresh = true;
  return true;
}

float LegacyAnimationState::length() const {
  const AnimationClip* c = clip();
  return c ? c->length() : 0.0f;
}

// Not wrapped: 3 seconds into a 2 second clip gives 1.5. A missing or zero-length clip gives 0
// instead of a division by zero.
float LegacyAnimationState::normalizedTime() const {
  const float len = length();
  return len > 0 ? static_cast<float>(m_Time / len) : 0.0f;
}

bool LegacyAnimationState::set_normalizedTime(float value) {
  if (!std::isfinite(value)) return false;
  return set_time(value * length());
}

bool LegacyAnimationState::set_speed(float speed) {
  if (!std::isfinite(speed)) return false;
  m_Speed = speed;
  return true;
}

bool LegacyAnimationState::set_weight(float weight) {
  if (!std::isfinite(weight)) return false;
  m_Weight = weight;
  return true;
}

// Builds new state objects, since copying the shared pointers would make both components drive the
// same playback. Clip, wrap mode and speed carry over; time, weight and fade do not.
Animation::Animation(const Animation& other)
    : Component(other),
      m_DefaultName(other.m_DefaultName),
      m_PlayAutomatically(other.m_PlayAutomatically),
      m_WrapMode(other.m_WrapMode) {
  for (const auto& s : other.m_States) {
    auto copy = std::make_shared<LegacyAnimationState>(s->name(), s->clip());
    copy->m_WrapMode = s->m_WrapMode;
    copy->m_Speed = s->m_Speed;
    m_States.push_back(std::move(copy));
  }
}

// Repeats the removal done in OnDisable, so that the live list cannot keep a pointer to a
// destroyed component.
Animation::~Animation() { Live().Remove(m_LiveSlot); }

void Animation::OnEnable() { Live().Add(this, m_LiveSlot); }

void Animation::OnDisable() { Live().Remove(m_LiveSlot); }

void Animation::Start() {
  if (m_PlayAutomatically && clip()) Play();
}

void Animation::StepAll(float deltaTime) {
  Live().StepAll([deltaTime](Animation* a) { a->Step(deltaTime); },
                 [](Animation* a) -> std::size_t& { return a->m_LiveSlot; });
}

// Falls back to the first state when the default name matches none, as after RemoveClip, which
// leaves that name alone.
AnimationClip* Animation::clip() const {
  if (LegacyAnimationState* s = GetState(m_DefaultName)) return s->clip();
  return m_States.empty() ? nullptr : m_States.front()->clip();
}

void Animation::set_clip(AnimationClip* clip) {
  if (!clip) {
    m_DefaultName.clear();
    return;
  }
  if (!GetState(clip->name())) AddClip(clip, clip->name());
  m_DefaultName = clip->name();
}

// A clip already held under this name is replaced by a new state at the end of the list, so its
// time, speed and weight start over. The first name added becomes the default if there is none.
bool Animation::AddClip(AnimationClip* clip, std::string_view name) {
  if (!clip) return false;
  RemoveClip(name);
  m_States.push_back(std::make_shared<LegacyAnimationState>(std::string(name), clip));
  if (m_DefaultName.empty()) m_DefaultName = std::string(name);
  return true;
}

void Animation::RemoveClip(std::string_view name) {
  std::erase_if(m_States, [&](const auto& s) { return s->name() == name; });
}

LegacyAnimationState* Animation::GetState(std::string_view name) const {
  return SharedState(name).get();
}

std::shared_ptr<LegacyAnimationState> Animation::SharedState(std::string_view name) const {
  for (const auto& s : m_States) {
    if (s->name() == name) return s;
  }
  return nullptr;
}

bool Animation::Play() {
  if (LegacyAnimationState* s = GetState(m_DefaultName)) return Play(s->name());
  return !m_States.empty() && Play(m_States.front()->name());
}

// An unknown name returns false before anything else is stopped. A target already enabled keeps
// its time, so calling this every frame does not restart the clip.
bool Animation::Play(std::string_view name) {
  LegacyAnimationState* target = GetState(name);
  if (!target) return false;
  for (const auto& s : m_States) {
    if (s.get() == target) continue;
    s->m_Enabled = false;
    s->m_Weight = 0;
    s->m_FadeTarget = -1;
  }
  if (!target->m_Enabled) {
    target->m_Time = 0;
    target->m_Fresh = true;
  }
  target->m_Enabled = true;
  target->m_Weight = 1;
  target->m_FadeTarget = -1;
  return true;
}

// Fades the target to 1 and the other enabled states to 0 over the same length, each from its
// present weight, so a new fade can interrupt a running one without a jump. A length of zero or
// less becomes a plain Play, which also keeps Step from dividing by zero.
void Animation::CrossFade(std::string_view name, float fadeLength) {
  LegacyAnimationState* target = GetState(name);
  if (!target) return;
  if (!std::isfinite(fadeLength) || fadeLength <= 0) {
    Play(name);
    return;
  }
  for (const auto& s : m_States) {
    LegacyAnimationState& st = *s;
    if (&st == target) {
      if (!st.m_Enabled) {
        st.m_Time = 0;
        st.m_Fresh = true;
        st.m_Weight = 0;
      }
      st.m_Enabled = true;
      st.m_FadeTarget = 1;
    } else if (st.m_Enabled) {
      st.m_FadeTarget = 0;
    } else {
      continue;
    }
    st.m_FadeFrom = st.m_Weight;
    st.m_FadeLength = fadeLength;
    st.m_FadeElapsed = 0;
  }
}

void Animation::Stop() {
  for (const auto& s : m_States) Stop(s->name());
}

void Animation::Stop(std::string_view name) {
  if (LegacyAnimationState* s = GetState(name)) {
    s->m_Enabled = false;
    s->m_Time = 0;
    s->m_Weight = 0;
    s->m_FadeTarget = -1;
  }
}

void Animation::Rewind(std::string_view name) {
  if (LegacyAnimationState* s = GetState(name)) s->set_time(0);
}

bool Animation::isPlaying() const {
  for (const auto& s : m_States) {
    if (s->m_Enabled) return true;
  }
  return false;
}

bool Animation::IsPlaying(std::string_view name) const {
  LegacyAnimationState* s = GetState(name);
  return s && s->m_Enabled;
}

// The state's own mode wins, then the component's, then the clip's looping flag; the result is
// never Default.
WrapMode Animation::Effective(const LegacyAnimationState& s) const {
  WrapMode m = s.m_WrapMode != WrapMode::Default ? s.m_WrapMode : m_WrapMode;
  if (m == WrapMode::Default) {
    const AnimationClip* c = s.clip();
    m = c && c->isLooping() ? WrapMode::Loop : WrapMode::Once;
  }
  return m;
}

void Animation::Write(LegacyAnimationState& s) {
  AnimationClip* c = s.clip();
  if (!c || s.m_Weight <= 0) return;
  const double len = c->length();
  double t = s.m_Time;
  switch (Effective(s)) {
    case WrapMode::Loop: t = len > 0 ? std::fmod(std::max(t, 0.0), len) : 0; break;
    case WrapMode::PingPong:
      if (len > 0) {
        // Folds time over a there-and-back pass: with length 2, time 3 stays 3 within the period
        // of 4 and is sampled at 4 - 3 = 1.
        const double m = std::fmod(std::max(t, 0.0), 2 * len);
        t = m <= len ? m : 2 * len - m;
      }
      break;
    default: t = std::clamp(t, 0.0, len); break;
  }
  c->Sample(sceneObject(), static_cast<float>(t), std::min(1.0f, s.m_Weight), &s.m_Targets);
}

void Animation::Advance(LegacyAnimationState& s, double delta) {
  AnimationClip* c = s.clip();
  if (!c) return;
  const double before = s.m_Time;
  s.m_Time += delta * s.m_Speed;
  const bool fresh = s.m_Fresh;
  s.m_Fresh = false;
  const WrapMode mode = Effective(s);
  if (!c->events().empty()) {
    // A receiver may destroy this component, so the weak reference is tested before each message
    // and again before any member is touched. The raised depth makes a nested Step return at once.
    Ref<Animation> self(this);
    // Loop and ping-pong send events per pass as a looping clip does; the others once.
    const bool passes = mode == WrapMode::Loop || mode == WrapMode::PingPong;
    ++m_Depth;
    c->ForEachEventCrossed(before, s.m_Time, fresh, passes, [&](const AnimationEvent& e) {
      if (self && !sceneObject().SendMessage(e.functionName, e.stringParameter)) {
        Console::Warning("AnimationEvent '" + e.functionName + "' on animation '" + c->name() + "' on object '" +
                         sceneObject().name() + "' has no receiver");
      }
    });
    if (!self) return;
    --m_Depth;
  }
  if ((mode == WrapMode::Once) && s.m_Time >= c->length()) {
    // Played out: the last pose is written once, then the state stops and rewinds.
    s.m_Time = c->length();
    Write(s);
    s.m_Enabled = false;
    s.m_Time = 0;
    s.m_Weight = 0;
  }
}

void Animation::Step(float deltaTime) {
  if (m_Depth > 0) return;
  Ref<Animation> self(this);
  const double delta = deltaTime;
  // Indexing and a shared pointer copy are used because event receivers may add or remove clips,
  // which would invalidate an iterator or free the state being advanced.
  for (std::size_t i = 0; i < m_States.size(); ++i) {
    std::shared_ptr<LegacyAnimationState> s = m_States[i];
    if (!s->m_Enabled) continue;
    if (s->m_FadeTarget >= 0) {
      s->m_FadeElapsed += deltaTime;
      const float x = std::min(1.0f, s->m_FadeElapsed / s->m_FadeLength);
      // Linear from the starting weight: from 0.5 towards 0, a quarter of the way through, gives
      // 0.375. A state that reaches 0 is disabled before it can advance or send events.
      s->m_Weight = s->m_FadeFrom + (s->m_FadeTarget - s->m_FadeFrom) * x;
      if (x >= 1) {
        if (s->m_FadeTarget == 0) {
          s->m_Enabled = false;
          s->m_Time = 0;
        }
        s->m_FadeTarget = -1;
      }
    }
    if (!s->m_Enabled) continue;
    Advance(*s, delta);
    if (!self) return;
    if (s->m_Enabled) Write(*s);
  }
}

// Writes the current pose of the enabled states without moving time, fades or events.
void Animation::Sample() {
  for (const auto& s : m_States) {
    if (s->m_Enabled) Write(*s);
  }
}

bool Animation::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // Clips are read before "clip", which must name a state that already exists. Absent fields keep
  // their present values, and an error returns at once with earlier fields already applied.
  if (auto it = fields.find("clips"); it != fields.end()) {
    if (!it->is_array()) {
      error = "Animation.clips must be an array of clip objects";
      return false;
    }
    for (const auto& c : *it) {
      if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) {
        error = "each of Animation.clips is a clip object with a \"name\"";
        return false;
      }
      nlohmann::json body = c;
      body.erase("name");
      std::string clipError;
      auto clip = AnimationClip::FromJson(c["name"].get<std::string>(), body, clipError);
      if (!clip) {
        error = "Animation clip \"" + c["name"].get<std::string>() + "\": " + clipError;
        return false;
      }
      // The name is copied first because the clip is moved from in the next call.
      const std::string name = clip->name();
      AddClip(Asset::Adopt(std::move(clip)), name);
    }
  }
  if (auto it = fields.find("clip"); it != fields.end()) {
    if (!it->is_string() || !GetState(it->get<std::string>())) {
      error = "Animation.clip must name one of its clips";
      return false;
    }
    m_DefaultName = it->get<std::string>();
  }
  if (auto it = fields.find("playAutomatically"); it != fields.end()) {
    if (!it->is_boolean()) {
      error = "Animation.playAutomatically must be true or false";
      return false;
    }
    m_PlayAutomatically = it->get<bool>();
  }
  if (auto it = fields.find("wrapMode"); it != fields.end()) {
    // A value that is not an integer becomes -1, which the check below refuses.
    const int m = it->is_number_integer() ? it->get<int>() : -1;
    if (m != 0 && m != 1 && m != 2 && m != 4 && m != 8) {
      error = "Animation.wrapMode must be 0, 1, 2, 4 or 8";
      return false;
    }
    m_WrapMode = static_cast<WrapMode>(m);
  }
  return true;
}

}  // namespace fv::platform
