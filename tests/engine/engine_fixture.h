#pragma once
// The least engine the framework's frame-stepped pieces need: a runtime on the virtual
// clock with quarter-second frames (exact in binary, so timed waits land on known frames),
// a host object with a host component, and an engine context initialised over it.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine_system.h"
#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace fv::test {

class HostBehaviour : public platform::Component {};

class EngineFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.25;

  void SetUp() override {
    platform::Console::SetEcho(false);
    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = kFrame});
    hostObject = platform::SceneObject::Create("__EngineRoot__");
    platform::SceneObject::DontDestroyOnLoad(hostObject);
    host = hostObject->AddComponent<HostBehaviour>();
    engine = std::make_unique<EngineSystem>();
    engine->Init(host, false, nullptr);
    runtime->Step();  // frame 1: the world is running
  }

  void TearDown() override {
    engine.reset();
    runtime.reset();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime->Step();
  }
  static int Frame() { return platform::Time::frameCount(); }

  std::unique_ptr<platform::Runtime> runtime;
  platform::SceneObject* hostObject = nullptr;
  HostBehaviour* host = nullptr;
  std::unique_ptr<EngineSystem> engine;
};

}  // namespace fv::test
