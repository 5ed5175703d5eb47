/*
 * Keeps a list of all particle systems and advances them once per frame through a frame hook.
 * Constructors add a system to the list and the destructor removes it. A step first ages and moves
 * the live particles, then emits new ones if the system is playing, so a particle does not age in
 * the step that creates it. The particle list stays ordered from oldest to newest, apart from what
 * SetParticles puts in, and the cap is applied wherever particles are added.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/time.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/component_fields.h"

namespace fv::platform {

namespace {
std::vector<ParticleSystem*>& Systems() {
  // Created on first use and never freed, so the list is there for systems constructed or
  // destroyed at any point, including during program exit.
  static auto* all = new std::vector<ParticleSystem*>;
  return *all;
}

// Scaled time, in the animation phase after tweens.
const int g_StepHook = FrameHooks::Add(FramePhase::Animation, [] { ParticleSystem::StepAll(Time::deltaTime()); });
}  // namespace

ParticleSystem::ParticleSystem() {
  (void)g_StepHook;
  Systems().push_back(this);
}

// Copies the settings only. The copy starts stopped, with no particles, at time 0 and with no
// emission carry. A new setting must be added to this list, or clones silently get its default.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      m_StartColor(other.m_StartColor),
      m_StartLifetime(other.m_StartLifetime),
      m_StartSpeed(other.m_StartSpeed),
      m_MaxParticles(other.m_MaxParticles),
      m_Rate(other.m_Rate),
      m_EmissionEnabled(other.m_EmissionEnabled),
      m_Duration(other.m_Duration),
      m_Loop(other.m_Loop),
      m_PlayOnAwake(other.m_PlayOnAwake) {
  Systems().push_back(this);
}

ParticleSystem::~ParticleSystem() {
  auto& all = Systems();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// The object stays in the list until its destructor runs; StepAll skips it in the meantime.
void ParticleSystem::OnDestroy() { m_Playing = false; }

void ParticleSystem::Awake() {
  // The setter and ApplyFields keep the maximum at 0 or more; a negative value would turn into a
  // huge size in this cast.
  m_Particles.reserve(static_cast<std::size_t>(m_MaxParticles));
  if (m_PlayOnAwake) Play();
}

bool ParticleSystem::Accept(const char* what, float value) const {
  if (std::isfinite(value) && value >= 0.0f) return true;
  Console::Error(std::string("ParticleSystem.") + what + " must be a finite number, 0 or more.");
  return false;
}

void ParticleSystem::set_startLifetime(float seconds) {
  if (Accept("startLifetime", seconds)) m_StartLifetime = seconds;
}

void ParticleSystem::set_startSpeed(float speed) {
  if (std::isfinite(speed)) {
    m_StartSpeed = speed;
  } else {
    Console::Error("ParticleSystem.startSpeed must be a finite number.");
  }
}

void ParticleSystem::set_maxParticles(int count) {
  m_MaxParticles = std::max(0, count);
  // Cutting the tail removes the newest particles, because emission appends and Step keeps the
  // order.
  if (particleCount() > m_MaxParticles) m_Particles.resize(static_cast<std::size_t>(m_MaxParticles));
  m_Particles.reserve(static_cast<std::size_t>(m_MaxParticles));
}

void ParticleSystem::set_rateOverTime(float rate) {
  if (Accept("rateOverTime", rate)) m_Rate = rate;
}

void ParticleSystem::set_duration(float seconds) {
  // Zero is refused because a looping system with an empty cycle would never use up the time in
  // Step's loop.
  if (std::isfinite(seconds) && seconds > 0.0f) {
    m_Duration = seconds;
  } else {
    Console::Error("ParticleSystem.duration must be a finite number above 0.");
  }
}

void ParticleSystem::Play() {
  // Calling this on a playing system changes nothing, so the cycle does not restart. After a stop
  // or a finished cycle it begins again at 0, without any leftover fraction.
  if (!m_Playing) {
    m_Playing = true;
    m_Time = 0.0f;
    m_EmitCarry = 0.0f;
  }
}

void ParticleSystem::Stop(bool clear) {
  m_Playing = false;
  if (clear) m_Particles.clear();
}

// Does not check the cap; Emit does that before each call. Position and up axis are read at this
// moment, so moving the object later does not move particles already out. A system without an
// object emits from the origin, upwards.
void ParticleSystem::EmitOne() {
  Particle p;
  p.position = attached() ? transform().position() : Vector3::zero();
  p.velocity = (attached() ? transform().up() : Vector3::up()) * m_StartSpeed;
  p.startColor = m_StartColor;
  p.startLifetime = m_StartLifetime;
  p.remainingLifetime = m_StartLifetime;
  m_Particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
  // Whatever exceeds the cap is dropped, not saved for later: with 998 alive and a maximum of
  // 1000, Emit(5) adds 2. A negative count adds none.
  for (int i = 0; i < count && particleCount() < m_MaxParticles; ++i) EmitOne();
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  out.assign(m_Particles.begin(), m_Particles.end());
  return particleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int size) {
  // A size of 10 with a buffer of 4 and a maximum of 3 keeps 3; a negative size empties the
  // system.
  const int n = std::clamp(size, 0, std::min(static_cast<int>(particles.size()), m_MaxParticles));
  m_Particles.assign(particles.begin(), particles.begin() + n);
}

void ParticleSystem::Step(float seconds) {
  if (seconds < 0.0f || !std::isfinite(seconds)) return;
  // Age and move; the dead go, keeping the order of the living.
  std::size_t kept = 0;
  // A particle is copied down only when one before it died, and before its fields are
  // written: copying a record just written field by field stalls on every particle.
  for (std::size_t i = 0; i < m_Particles.size(); ++i) {
    const float remaining = m_Particles[i].remainingLifetime - seconds;
    // A particle whose time runs out exactly at the end of this step dies too.
    if (remaining <= 0.0f) continue;
    if (kept != i) m_Particles[kept] = m_Particles[i];
    Particle& p = m_Particles[kept++];
    p.remainingLifetime = remaining;
    p.position = p.position + p.velocity * seconds;
  }
  m_Particles.resize(kept);
  // Ageing above runs even when stopped, which lets the last particles finish after Stop.
  if (!m_Playing) return;
  float left = seconds;
  while (m_Playing && left > 0.0f) {
    // Emission runs to the end of the cycle at most, then the next cycle starts (or stops).
    const float step = std::min(left, m_Duration - m_Time);
    if (m_EmissionEnabled) {
      m_EmitCarry += m_Rate * step;
      // Only whole particles are emitted and the fraction waits. At rate 10 and steps of 0.25, the
      // carry reaches 2.5, emits 2 and keeps 0.5; the next step reaches 3 and emits 3. The small
      // addition lets a sum such as 0.99999 count as 1, and the clamp below removes the tiny
      // negative rest this leaves.
      const int due = static_cast<int>(std::floor(m_EmitCarry + 1e-4f));
      m_EmitCarry -= static_cast<float>(due);
      if (m_EmitCarry < 0.0f) m_EmitCarry = 0.0f;
      Emit(due);
    }
    m_Time += step;
    left -= step;
    if (m_Time >= m_Duration) {
      if (m_Loop) {
        // The carry is not reset here, so fractions survive from one cycle to the next.
        m_Time = 0.0f;
      } else {
        m_Time = m_Duration;
        m_Playing = false;
      }
    }
  }
}

void ParticleSystem::StepAll(float seconds) {
  auto& all = Systems();
  for (std::size_t i = 0; i < all.size(); ++i) {
    ParticleSystem* s = all[i];
    // Being attached is tested first, since the last test needs the scene object. Systems on
    // inactive objects are frozen: their particles neither move nor age.
    if (s->attached() && !s->IsDestroyed() && s->sceneObject().activeInHierarchy()) s->Step(seconds);
  }
}

bool ParticleSystem::ApplyFields(const nlohmann::json& f, std::string& error) {
  constexpr std::string_view T = "ParticleSystem";
  if (!fields::CheckNames(f,
                          {"startColor", "startLifetime", "startSpeed", "maxParticles", "rateOverTime", "duration",
                           "loop", "playOnAwake"},
                          T, error)) {
    return false;
  }
  // The values with a limited range go into locals first, so a number out of range never reaches
  // the members. The limits match the setters, but a failure is reported through `error` instead
  // of the console.
  float lifetime = m_StartLifetime;
  float rate = m_Rate;
  float duration = m_Duration;
  int max = m_MaxParticles;
  if (!fields::Read(f, T, "startColor", m_StartColor, error) || !fields::Read(f, T, "startLifetime", lifetime, error) ||
      !fields::Read(f, T, "startSpeed", m_StartSpeed, error) || !fields::Read(f, T, "maxParticles", max, error) ||
      !fields::Read(f, T, "rateOverTime", rate, error) || !fields::Read(f, T, "duration", duration, error) ||
      !fields::Read(f, T, "loop", m_Loop, error) || !fields::Read(f, T, "playOnAwake", m_PlayOnAwake, error)) {
    return false;
  }
  if (lifetime < 0.0f || rate < 0.0f || duration <= 0.0f || max < 0) {
    error = "ParticleSystem: startLifetime, rateOverTime and maxParticles must be 0 or more, duration above 0";
    return false;
  }
  m_StartLifetime = lifetime;
  m_Rate = rate;
  m_Duration = duration;
  m_MaxParticles = max;
  return true;
}

}  // namespace fv::platform
