#pragma once
// The least engine for frame-stepped work in a bench: a runtime (virtual clock unless told
// otherwise), the kept engine root object with a host component, and an engine context
// initialised over it. Console echo is off so logging does not weigh on the figures.

#include <memory>

#include "engine/core/engine_system.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace fv::bench {

class BenchHost : public platform::Component {};

struct BenchEngine {
  explicit BenchEngine(platform::RuntimeOptions options = {}) {
    platform::Console::SetEcho(false);
    runtime = std::make_unique<platform::Runtime>(options);
    auto* object = platform::SceneObject::Create("__EngineRoot__");
    platform::SceneObject::DontDestroyOnLoad(object);
    host = object->AddComponent<BenchHost>();
    engine = std::make_unique<EngineSystem>();
    engine->Init(host, false, nullptr);
  }
  ~BenchEngine() {
    engine.reset();
    runtime.reset();
  }
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;

  std::unique_ptr<platform::Runtime> runtime;
  BenchHost* host = nullptr;
  std::unique_ptr<EngineSystem> engine;
};

}  // namespace fv::bench
