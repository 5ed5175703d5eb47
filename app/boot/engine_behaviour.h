#pragma once
// A bare bootstrap, not on the launcher's road: at creation, when it has no engine context
// yet, it makes one with itself as host in player mode and no required version, keeps its
// object across scene changes and sets the relative path to "". Main thread only.

#include <memory>

#include "platform/core/component.h"

namespace fv {

class EngineSystem;

class EngineBehaviour : public platform::Component {
 public:
  ~EngineBehaviour() override;
  EngineSystem* engineSystem() const { return m_system.get(); }

 protected:
  void Awake() override;

 private:
  std::unique_ptr<EngineSystem> m_system;
};

}  // namespace fv
