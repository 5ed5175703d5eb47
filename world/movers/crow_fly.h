#pragma once
// The bird: a path walker over a `CrowPathConfig` that turns toward its path, takes off with
// its own animation, pitches and banks with a weight that grows in after take-off and fades
// out before landing, lands with an animation and then calls back; the two jump types hop
// point to point instead. A shadow (the child "mask", else the scene object named
// `MaskName`) is detached at the first enable and follows on the ground, shrinking with
// height. Main thread only.
//
// Each start and each `Stop` begins a new flight: pending "Fly" and "CallFinish" calls, the
// turn and hop tweens and the stepped routines of the old one are cancelled, so nothing of
// it runs late.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "world/movers/npc_path_move.h"

namespace fv::CorvinaGame {

class CrowFly : public NpcPathMove {
 public:
  using FlyType = CrowPathConfig::FlyType;
  static constexpr std::size_t kHeadings = 10;

  CrowFly() = default;
  CrowFly(const CrowFly& other) : NpcPathMove(other), MaskName(other.MaskName) {}
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<CrowFly>(); }

  // `config` must be a `CrowPathConfig` (std::invalid_argument before anything changes).
  void StartWithPath(std::shared_ptr<BasicPathConfig> config, platform::ACTION onFinish,
                     platform::ACTION_INT onWayPoint) override;
  void Update() override;
  void UpdateManual(float dt);
  void Stop() override;
  void Finish() override;
  bool OnMessage(std::string_view method, std::string_view text) override;

  // The ramp weight of pitch and bank at fraction u of the flight, in [0, 1].
  static float RampWeight(float u, float takeoff, float landing);

  std::string MaskName;
  platform::Ref<platform::Transform> shadowTransform;
  platform::Vector3 shadowOriginalScale;
  FlyType flyType = FlyType::LongDistance;
  float maxAngle = 45.0f;
  float turningAngleFactor = -50.0f;
  float takeoff = 0.05f;
  float landing = 0.95f;
  bool skipLookAt = false;

  void VisitReferences(platform::ReferenceVisitor& fields) override {
    NpcPathMove::VisitReferences(fields);
    fields(shadowTransform);
  }

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void TakeOff();
  void AfterTurn(unsigned flight);
  void Fly();
  void CallFinish();
  void EndFlight();
  void PushHeading(const platform::Vector3& heading);
  void Play(std::string_view state, float fade = 0.2f, bool force = false);
  platform::Routine LongFlight(unsigned flight);
  platform::Routine Leap(unsigned flight);

  std::array<platform::Vector3, kHeadings> m_Headings{};
  std::size_t m_HeadingStart = 0;
  std::size_t m_HeadingCount = 0;
  unsigned m_Flight = 0;
  bool m_ShadowLooked = false;
  platform::Tween m_Turn;
  platform::Tween m_Hop;
};

}  // namespace fv::CorvinaGame
