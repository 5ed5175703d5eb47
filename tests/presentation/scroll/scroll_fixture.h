#pragma once
// The least world the list and paging components need: a runtime on the virtual clock with
// quarter-second frames (so the move sequence's 1 s, 0.5 s and 0.25 s steps land on known
// frames), an engine context whose host runs the scroll routines, a 1920 × 1080 screen, an
// overlay canvas with an event system, and builders for a list view with native callbacks
// that record what the list asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_system.h"
#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/widgets.h"
#include "presentation/scroll/scroll_list_renderer.h"

namespace fv::test {

class ScrollHost : public platform::Component {};

struct ListShape {
  bool vertical = true;
  platform::Vector2 view{300, 600};
  platform::Vector2 cell{300, 60};
  platform::Vector2 spacing{0, 0};
  int columns = 1;
};

class ScrollFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.25;
  using Vector2 = platform::Vector2;
  using Vector3 = platform::Vector3;

  void SetUp() override {
    platform::Console::SetEcho(false);
    platform::Screen::ResetToDefaults();
    platform::Screen::SetResolution(1920, 1080);
    platform::Input::Reset();
    runtime = std::make_unique<platform::Runtime>(platform::RuntimeOptions{.frameSeconds = kFrame});
    hostObject = platform::SceneObject::Create("__EngineRoot__");
    platform::SceneObject::DontDestroyOnLoad(hostObject);
    host = hostObject->AddComponent<ScrollHost>();
    engine = std::make_unique<EngineSystem>();
    engine->Init(host, false, nullptr);
    canvas = platform::SceneObject::Create("Canvas");
    canvas->AddComponent<platform::Canvas>();
    canvas->AddComponent<platform::GraphicRaycaster>();
    platform::SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    Step();
    console.Clear();
  }
  void TearDown() override {
    engine.reset();
    runtime.reset();
    platform::Input::Reset();
    platform::Screen::ResetToDefaults();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime->Step();
  }

  // The list object "Scroll" centred on the canvas: rectangle, a background image (so drags
  // land on it), a scroll view without inertia or elasticity, and the list.
  CorvinaGame::UI::ScrollListRenderer* MakeList(const ListShape& shape) {
    this->shape = shape;
    listObject = platform::SceneObject::Create("Scroll");
    listObject->SetParent(canvas);
    platform::RectTransform& rt = platform::RectTransform::Of(*listObject);
    rt.set_localScale(Vector3::one());
    rt.set_sizeDelta(shape.view);
    rt.set_anchoredPosition({0, 0});
    listObject->AddComponent<platform::Image>();
    scroll = listObject->AddComponent<platform::ScrollRect>();
    scroll->set_vertical(shape.vertical);
    scroll->set_horizontal(!shape.vertical);
    scroll->set_movementType(platform::ScrollRect::MovementType::Unrestricted);
    scroll->set_inertia(false);
    list = listObject->AddComponent<CorvinaGame::UI::ScrollListRenderer>();
    list->spacingSize = shape.spacing;
    list->multipleCount = shape.columns;
    return list;
  }

  // A cell of the shape's size for `key`, counted in `created`.
  CorvinaGame::UI::ListReturnDelegate Create() {
    return [this](int key) -> platform::SceneObject* {
      platform::SceneObject* cell = platform::SceneObject::Create("cell" + std::to_string(key));
      platform::RectTransform::Of(*cell).set_sizeDelta(shape.cell);
      cell->AddComponent<CorvinaGame::UI::ScrollListItem>();
      created.push_back(key);
      return cell;
    };
  }
  CorvinaGame::UI::ListTwoDelegate Fill() {
    return [this](int cellKey, int key) { fills.emplace_back(cellKey, key); };
  }
  CorvinaGame::UI::ListTwoDelegate Show() {
    return [this](int cellKey, int key) { shows.emplace_back(cellKey, key); };
  }
  CorvinaGame::UI::ListOneDelegate Removed() {
    return [this](int key) { removed.push_back(key); };
  }
  void Init(int count, int target = 0, float duration = 0.0f) {
    list->InitList(count, Create(), Fill(), Removed(), target, duration, Show());
  }

  // Keys shown by bound cells, ascending.
  std::vector<int> BoundKeys() const {
    std::vector<int> keys;
    for (const auto& ref : list->itemList) {
      if (auto* cell = ref.Get(); cell && cell->ItemRect()) keys.push_back(cell->ItemRect()->index);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  // The keys of fills since the last call, in order.
  std::vector<int> TakeFilledKeys() {
    std::vector<int> keys;
    for (const auto& f : fills) keys.push_back(f.second);
    fills.clear();
    return keys;
  }
  CorvinaGame::UI::ScrollListItem* CellShowing(int key) const {
    for (const auto& ref : list->itemList) {
      if (auto* cell = ref.Get(); cell && cell->ItemRect() && cell->ItemRect()->index == key) return cell;
    }
    return nullptr;
  }
  platform::RectTransform& Content() const { return *list->rectTransformContainer; }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int k = first; k <= last; ++k) v.push_back(k);
    return v;
  }
  static int Frame() { return platform::Time::frameCount(); }

  platform::ConsoleCapture console;
  std::unique_ptr<platform::Runtime> runtime;
  platform::SceneObject* hostObject = nullptr;
  ScrollHost* host = nullptr;
  std::unique_ptr<EngineSystem> engine;
  platform::SceneObject* canvas = nullptr;
  platform::SceneObject* listObject = nullptr;
  platform::ScrollRect* scroll = nullptr;
  CorvinaGame::UI::ScrollListRenderer* list = nullptr;
  ListShape shape;
  std::vector<int> created;
  std::vector<std::pair<int, int>> fills;
  std::vector<std::pair<int, int>> shows;
  std::vector<int> removed;
};

}  // namespace fv::test
