#pragma once
// Base of the engine context's managers (tasks, resources, files): each knows the context
// that owns it. Main thread only.

namespace fv {

class EngineSystem;

class BaseManager {
 public:
  virtual ~BaseManager() = default;

  EngineSystem* Engine() const { return m_EngineSystem; }
  // Remembers the owning context.
  virtual void Init(EngineSystem* engine) { m_EngineSystem = engine; }

 protected:
  BaseManager() = default;

 private:
  EngineSystem* m_EngineSystem = nullptr;
};

}  // namespace fv
