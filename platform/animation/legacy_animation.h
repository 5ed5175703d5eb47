#pragma once
// The legacy animation component: clips played by name on one object, without a state
// machine. One clip plays at a time (`Play` stops the others, `CrossFade` fades the others
// out over its length); it steps in the frame's animation phase on scaled time, writes its
// clips' curves and sends their events like an animator.
//
// Wrap modes (`WrapMode`, engine numbering): Default and Once stop at the end and rewind,
// Loop wraps, PingPong runs back and forth, ClampForever holds the last pose and keeps
// playing. A state's Default follows its clip's loop flag.
// Content names it "Animation"; fields: "clips" (clip objects with a "name"), "clip" (the
// default clip's name), "playAutomatically" (default true, plays the default clip at
// Start), "wrapMode". Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/animation/animation_clip.h"
#include "platform/core/component.h"

namespace fv::platform {

enum class WrapMode : int { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// One clip of an `Animation` component, as scripts see it through `animation[name]`.
class LegacyAnimationState {
 public:
  LegacyAnimationState(std::string name, AnimationClip* clip) : m_Name(std::move(name)), m_Clip(clip) {}
  const std::string& name() const { return m_Name; }
  AnimationClip* clip() const { return m_Clip.Get(); }
  bool enabled() const { return m_Enabled; }
  void set_enabled(bool on) { m_Enabled = on; }
  float time() const { return static_cast<float>(m_Time); }
  // Non-finite values are refused (false), here and below.
  bool set_time(float seconds);
  float normalizedTime() const;
  bool set_normalizedTime(float value);
  float speed() const { return m_Speed; }
  bool set_speed(float speed);
  float weight() const { return m_Weight; }
  bool set_weight(float weight);
  float length() const;
  WrapMode wrapMode() const { return m_WrapMode; }
  void set_wrapMode(WrapMode mode) { m_WrapMode = mode; }

 private:
  friend class Animation;
  std::string m_Name;
  StrongRef<AnimationClip> m_Clip;
  bool m_Enabled = false;
  double m_Time = 0;
  float m_Speed = 1.0f;
  float m_Weight = 0.0f;
  float m_FadeFrom = 0.0f;   // weight at the start of a cross-fade
  float m_FadeTarget = -1;   // -1: no fade
  float m_FadeLength = 0;
  float m_FadeElapsed = 0;
  WrapMode m_WrapMode = WrapMode::Default;
  bool m_Fresh = true;
  std::vector<Ref<SceneObject>> m_Targets;
};

class Animation : public Component {
 public:
  Animation() = default;
  Animation(const Animation& other);
  ~Animation() override;

  // The default clip (the first added, unless set).
  AnimationClip* clip() const;
  void set_clip(AnimationClip* clip);
  bool playAutomatically() const { return m_PlayAutomatically; }
  void set_playAutomatically(bool on) { m_PlayAutomatically = on; }
  WrapMode wrapMode() const { return m_WrapMode; }
  void set_wrapMode(WrapMode mode) { m_WrapMode = mode; }

  // Adds `clip` under `name` (replacing a state of that name); false for a null clip.
  bool AddClip(AnimationClip* clip, std::string_view name);
  void RemoveClip(std::string_view name);
  int GetClipCount() const { return static_cast<int>(m_States.size()); }
  // animation[name]: the state of that name, or null.
  LegacyAnimationState* GetState(std::string_view name) const;
  const std::vector<std::shared_ptr<LegacyAnimationState>>& states() const { return m_States; }
  std::shared_ptr<LegacyAnimationState> SharedState(std::string_view name) const;

  // Plays the default clip, or the one named; false when there is none. A state already
  // playing keeps its time; one that is not starts from 0. Every other state stops.
  bool Play();
  bool Play(std::string_view name);
  // Fades `name` in and the others out over `fadeLength` seconds.
  void CrossFade(std::string_view name, float fadeLength = 0.3f);
  void Stop();
  void Stop(std::string_view name);
  void Rewind(std::string_view name);
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;
  // Writes the curves of the playing states now, without advancing.
  void Sample();

  void Step(float deltaTime);
  static void StepAll(float deltaTime);

  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<Animation>(); }

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Advance(LegacyAnimationState& s, double delta);
  WrapMode Effective(const LegacyAnimationState& s) const;
  void Write(LegacyAnimationState& s);

  std::vector<std::shared_ptr<LegacyAnimationState>> m_States;
  std::string m_DefaultName;
  bool m_PlayAutomatically = true;
  WrapMode m_WrapMode = WrapMode::Default;
  std::size_t m_LiveSlot = static_cast<std::size_t>(-1);
  int m_Depth = 0;
};

}  // namespace fv::platform
