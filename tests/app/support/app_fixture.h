#pragma once
// The least engine the shell's components need: a runtime on the virtual clock, an engine
// root object kept across scenes, and a clean slate of the process-wide facts and
// preferences for each test (a preference file in a fresh folder).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/player_prefs.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "tests/support/temp_dir.h"

namespace fv::test {

class AppFixture : public ::testing::Test {
 protected:
  explicit AppFixture(double frameSeconds = 0.25) : m_FrameSeconds(frameSeconds) {}

  void SetUp() override {
    platform::Console::SetEcho(false);
    platform::Application::ResetToDefaults();
    platform::Application::set_preferencesFile((temp.path() / "prefs.bin").string());
    platform::PlayerPrefs::Reload();
    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = m_FrameSeconds});
    root = platform::SceneObject::Create("__EngineRoot__");
    platform::SceneObject::DontDestroyOnLoad(root);
  }

  void TearDown() override {
    runtime.reset();
    platform::PlayerPrefs::Reload();
    platform::Application::ResetToDefaults();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime->Step();
  }
  void StepSeconds(double seconds) { runtime->Step(seconds); }

  TempDir temp;
  platform::ConsoleCapture console;
  std::unique_ptr<platform::Runtime> runtime;
  platform::SceneObject* root = nullptr;

 private:
  double m_FrameSeconds;
};

}  // namespace fv::test
