// Particle systems and trails on the virtual clock: deterministic emission on scaled time,
// the particle cap, Get/SetParticles clamping, Play and Stop, non-looping cycles, trail Clear.

#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/renderer.h"

namespace fv::platform {
namespace {

// The tests drive a ParticleSystem or a TrailRenderer on a Runtime whose frame is fixed at 0.1 s,
// so the expected counts follow from rate times scaled time. Make puts a system with a given rate
// and lifetime on a new scene object; a test then changes the remaining settings, steps the
// runtime and compares. The time scale is static state that outlives a test, so the destructor
// puts it back to 1.
class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() { Console::SetEcho(false); }
  ~ParticleSystemTest() override { Time::set_timeScale(1.0f); }
  ParticleSystem* Make(float rate, float lifetime) {
    auto* ps = SceneObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->set_rateOverTime(rate);
    ps->set_startLifetime(lifetime);
    return ps;
  }
  Runtime runtime{RuntimeOptions{.frameSeconds = 0.1}};
};

TEST_F(ParticleSystemTest, EmitsDeterministicallyOnScaledTime) {
  ParticleSystem* ps = Make(10, 100);
  EXPECT_TRUE(ps->isPlaying());  // plays on awake
  for (int i = 0; i < 10; ++i) runtime.Step();
  EXPECT_EQ(10, ps->particleCount());
  // At half scale a frame advances 0.05 s, so ten frames at 10 per second add 5 particles to the
  // 10 already there.
  Time::set_timeScale(0.5f);
  for (int i = 0; i < 10; ++i) runtime.Step();
  EXPECT_EQ(15, ps->particleCount());
  Time::set_timeScale(0.0f);
  runtime.Step();
  EXPECT_EQ(15, ps->particleCount());

  // The same frames give the same particles.
  std::vector<Particle> a;
  ps->GetParticles(a);
  EXPECT_EQ(15u, a.size());
  // Scaled time so far is 10 x 0.1 + 10 x 0.05 = 1.5 s, of which this particle missed the first
  // 0.1 s, so 98.6 s remain.
  EXPECT_NEAR(100.0f - 1.5f + 0.1f, a[0].remainingLifetime, 1e-3f);  // emitted at the end of the first frame
}

TEST_F(ParticleSystemTest, LifetimeCapStopAndPlay) {
  ParticleSystem* ps = Make(10, 0.5f);
  ps->set_startColor(Color::red());
  // Without the cap about five particles would be alive at once (10 per second for 0.5 s), so it
  // is the cap that holds the count at 3.
  ps->set_maxParticles(3);
  for (int i = 0; i < 10; ++i) runtime.Step();
  EXPECT_EQ(3, ps->particleCount());
  std::vector<Particle> out;
  ps->GetParticles(out);
  EXPECT_EQ(Color::red(), out[0].startColor);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  // Six frames are 0.6 s, longer than the 0.5 s lifetime, so everything alive at Stop has expired
  // by the end.
  for (int i = 0; i < 6; ++i) runtime.Step();
  EXPECT_EQ(0, ps->particleCount());
  EXPECT_TRUE(ps->isStopped());
  ps->Play();
  runtime.Step();
  EXPECT_EQ(1, ps->particleCount());
  // With true the particles go at once; no frame is needed before the count is 0.
  ps->Stop(true);
  EXPECT_EQ(0, ps->particleCount());
}

TEST_F(ParticleSystemTest, SetParticlesIsClampedToTheBufferAndTheCap) {
  ParticleSystem* ps = Make(0, 1);
  ps->set_maxParticles(4);
  std::vector<Particle> six(6);
  const struct {
    int size;
    int expected;
  } rows[] = {{2, 2}, {5, 4}, {-3, 0}, {100, 4}};
  // The buffer holds six, so here the cap of 4 is the tighter limit: 5 and 100 both give 4, and a
  // negative size counts as 0.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    ps->SetParticles(six, r.size);
    EXPECT_EQ(r.expected, ps->particleCount());
  }
  std::vector<Particle> two(2);
  ps->set_maxParticles(10);
  // Now the buffer is the tighter limit: 9 are asked for and 10 allowed, but only two exist.
  ps->SetParticles(two, 9);
  EXPECT_EQ(2, ps->particleCount());
}

TEST_F(ParticleSystemTest, NonLoopingStopsEmittingAtTheEndOfItsDuration) {
  ParticleSystem* ps = Make(10, 100);
  ps->set_loop(false);
  ps->set_duration(0.5f);
  // Emission covers the first 0.5 s, which gives 5 particles; the other five frames add none, and
  // the lifetime of 100 s keeps the count from falling.
  for (int i = 0; i < 10; ++i) runtime.Step();
  EXPECT_EQ(5, ps->particleCount());
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, BadValuesAreRefused) {
  ConsoleCapture console;
  ParticleSystem* ps = Make(10, 2);
  ps->set_rateOverTime(std::numeric_limits<float>::quiet_NaN());
  ps->set_startLifetime(-1);
  // A refused setter keeps the previous value and writes one error line.
  EXPECT_FLOAT_EQ(10, ps->rateOverTime());
  EXPECT_FLOAT_EQ(2, ps->startLifetime());
  EXPECT_EQ(2u, console.Messages(LogType::Error).size());
}

TEST_F(ParticleSystemTest, TrailKeepsRecentPointsAndClearForgetsThem) {
  SceneObject* o = SceneObject::Create("comet");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->set_time(0.35f);
  for (int i = 0; i < 3; ++i) {
    o->transform().set_position({static_cast<float>(i), 0, 0});
    runtime.Step();
  }
  EXPECT_EQ(3, trail->positionCount());
  // The last step leaves the points at x = 4 to 7, since older ones have passed 0.35 s. Index 0 is
  // the oldest, so index 3 is the newest, at x = 7.
  for (int i = 3; i < 8; ++i) {
    o->transform().set_position({static_cast<float>(i), 0, 0});
    runtime.Step();
  }
  EXPECT_EQ(4, trail->positionCount());  // ages 0.0 .. 0.3
  EXPECT_EQ(Vector3(7, 0, 0), trail->GetPosition(3));
  trail->Clear();
  EXPECT_EQ(0, trail->positionCount());
}

}  // namespace
}  // namespace fv::platform
