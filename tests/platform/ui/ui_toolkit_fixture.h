#pragma once
// A screen, a runtime on the virtual clock and helpers that build interface objects.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"

namespace fv::platform::testing {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Console::SetEcho(false);
    Screen::ResetToDefaults();
    Screen::SetResolution(1920, 1080);
    Input::Reset();
    SortingLayer::Reset();
    Gui::Reset();
  }
  ~UiFixture() override {
    Input::Reset();
    Screen::ResetToDefaults();
    SortingLayer::Reset();
  }

  // An overlay canvas with a raycaster.
  SceneObject* MakeCanvas(const std::string& name = "Canvas", SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name);
    if (parent) o->SetParent(parent);
    o->AddComponent<Canvas>();
    o->AddComponent<GraphicRaycaster>();
    return o;
  }

  // A rectangle under `parent`, anchored and pivoted at its centre.
  SceneObject* MakeRect(SceneObject* parent, const std::string& name, const Vector2& position, const Vector2& size) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent);
    RectTransform& rt = RectTransform::Of(*o);
    rt.set_localScale(Vector3::one());
    rt.set_sizeDelta(size);
    rt.set_anchoredPosition(position);
    return o;
  }

  Image* MakeImage(SceneObject* parent, const std::string& name, const Vector2& position, const Vector2& size) {
    return MakeRect(parent, name, position, size)->AddComponent<Image>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }

  // A finger's path: down at `from`, `steps` moves to `to`, up at `to`; one frame each.
  void Swipe(const Vector2& from, const Vector2& to, int steps) {
    Input::QueueTouch(0, TouchPhase::Began, from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      Input::QueueTouch(0, TouchPhase::Moved, from + (to - from) * t);
      Frames(1);
    }
    Input::QueueTouch(0, TouchPhase::Ended, to);
    Frames(1);
  }

  ConsoleCapture console;
  Runtime runtime;
};

}  // namespace fv::platform::testing
