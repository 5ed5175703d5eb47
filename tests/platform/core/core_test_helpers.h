#pragma once
// Shared pieces of the engine-core tests: a fixture with a fresh runtime and a component that
// records its callbacks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"

namespace fv::platform::test {

using Log = std::vector<std::string>;

// Writes "<label>.<Callback>" for each callback; OnDisable also says what `enabled()` read.
// `hook` runs after each entry, to act from inside a callback.
class Recorder : public Component {
 public:
  Recorder(Log* log, std::string label) : m_Log(log), m_Label(std::move(label)) {}
  std::function<void(Recorder&, std::string_view callback)> hook;

  bool OnMessage(std::string_view method, std::string_view text) override {
    Record(std::string("OnMessage(") + std::string(method) + "," + std::string(text) + ")");
    return method == "Ping";
  }
  std::unique_ptr<Component> Clone() const override { return CloneAs<Recorder>(); }

 protected:
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override { Record("Update"); }
  void LateUpdate() override { Record("LateUpdate"); }
  void FixedUpdate() override { Record("FixedUpdate"); }
  void OnApplicationPause(bool paused) override { Record(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationFocus(bool focused) override { Record(focused ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationQuit() override { Record("Quit"); }
  void OnDisable() override { Record(enabled() ? "OnDisable(enabled)" : "OnDisable(disabled)"); }
  void OnDestroy() override { Record("OnDestroy"); }

 private:
  void Record(const std::string& callback) {
    m_Log->push_back(m_Label + "." + callback);
    if (hook) hook(*this, callback);
  }
  Log* m_Log;
  std::string m_Label;
};

// A fresh engine world per test, console lines captured and not echoed.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() { Console::SetEcho(false); }
  // Frames of 0.02 s, so that each frame takes exactly one fixed step.
  void Frame() { runtime.Step(0.02); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  Log TakeLog() { return std::exchange(log, {}); }

  ConsoleCapture capture;
  Log log;  // before the runtime: its end runs destroy callbacks that still write here
  Runtime runtime;
};

}  // namespace fv::platform::test
