#pragma once
// Particle systems: deterministic emission, no drawing.
//
// A playing system emits `rateOverTime` particles per second of scaled time (fractions carry
// over between steps, so 10 per second gives exactly 10 in one second however the frames
// fall), up to `maxParticles` alive at once. Each particle starts at the object's position
// moving along its up axis at `startSpeed`, with `startColor` and `startLifetime`, and dies
// when its lifetime runs out. Systems step in the frame's animation phase; `Stop` ends
// emission and lets the live particles finish. Main thread only.
//
// Content names it "ParticleSystem" (`RegisterRenderComponentTypes`).

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"

namespace fv::platform {

struct Particle {
  Vector3 position;
  Vector3 velocity;
  Color startColor = Color::white();
  float startLifetime = 5.0f;
  float remainingLifetime = 5.0f;
};

class ParticleSystem final : public Component {
 public:
  ParticleSystem();
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  const Color& startColor() const { return m_StartColor; }
  void set_startColor(const Color& color) { m_StartColor = color; }
  // Seconds; a non-finite or negative value is refused with an error line.
  float startLifetime() const { return m_StartLifetime; }
  void set_startLifetime(float seconds);
  float startSpeed() const { return m_StartSpeed; }
  void set_startSpeed(float speed);
  // At least 0; lowering it below the live count drops the newest particles.
  int maxParticles() const { return m_MaxParticles; }
  void set_maxParticles(int count);
  // Particles per second; a non-finite or negative value is refused with an error line.
  float rateOverTime() const { return m_Rate; }
  void set_rateOverTime(float rate);
  bool emissionEnabled() const { return m_EmissionEnabled; }
  void set_emissionEnabled(bool on) { m_EmissionEnabled = on; }
  // Seconds of one cycle; a looping system starts the next cycle at its end, one that does
  // not stops emitting.
  float duration() const { return m_Duration; }
  void set_duration(float seconds);
  bool loop() const { return m_Loop; }
  void set_loop(bool on) { m_Loop = on; }
  bool playOnAwake() const { return m_PlayOnAwake; }
  void set_playOnAwake(bool on) { m_PlayOnAwake = on; }

  bool isPlaying() const { return m_Playing; }
  bool isStopped() const { return !m_Playing && m_Particles.empty(); }
  bool isEmitting() const { return m_Playing && m_EmissionEnabled; }
  // Seconds into the current cycle.
  float time() const { return m_Time; }
  int particleCount() const { return static_cast<int>(m_Particles.size()); }

  void Play();
  // Ends emission; with `clear` the live particles go too.
  void Stop(bool clear = false);
  void Clear() { m_Particles.clear(); }
  // Emits `count` particles now (within `maxParticles`), playing or not.
  void Emit(int count);
  // Copies the live particles into `out` (resized to the live count); returns the count.
  int GetParticles(std::vector<Particle>& out) const;
  // Replaces the live particles with the first `size` of `particles`; `size` is clamped to
  // the buffer and to `maxParticles`. A particle with no lifetime left dies at the next step.
  void SetParticles(const std::vector<Particle>& particles, int size);
  void SetParticles(const std::vector<Particle>& particles) {
    SetParticles(particles, static_cast<int>(particles.size()));
  }
  // One step of `seconds` (scaled time).
  void Step(float seconds);
  // Steps every live system (the animation phase does).
  static void StepAll(float seconds);

  // Fields: "startColor" ([r, g, b, a]), "startLifetime", "startSpeed", "maxParticles",
  // "rateOverTime", "duration", "loop", "playOnAwake".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<Component> Clone() const override { return CloneAs<ParticleSystem>(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool Accept(const char* what, float value) const;
  void EmitOne();

  std::size_t m_Slot = static_cast<std::size_t>(-1);
  Color m_StartColor = Color::white();
  float m_StartLifetime = 5.0f;
  float m_StartSpeed = 5.0f;
  int m_MaxParticles = 1000;
  float m_Rate = 10.0f;
  bool m_EmissionEnabled = true;
  float m_Duration = 5.0f;
  bool m_Loop = true;
  bool m_PlayOnAwake = true;
  bool m_Playing = false;
  float m_Time = 0.0f;
  float m_EmitCarry = 0.0f;
  std::vector<Particle> m_Particles;
};

}  // namespace fv::platform
