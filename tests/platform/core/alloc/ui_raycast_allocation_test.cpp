// The event system's raycast into a kept list allocates nothing once the list has grown: the
// per-canvas order of the hits is a plain sort (a stable sort takes a heap buffer each call).
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "tests/platform/core/alloc/counting_allocator.h"

namespace fv::platform {
namespace {

TEST(UiRaycastAllocation, RaycastIntoAKeptListAllocatesNothingAndKeepsDrawOrder) {
  Console::SetEcho(false);
  Runtime runtime;
  Screen::SetResolution(1920, 1080);
  EventSystem* system = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
  SceneObject* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  std::vector<SceneObject*> tiles;
  for (int i = 0; i < 64; ++i) {  // all over the centre, later ones drawn on top
    SceneObject* o = SceneObject::Create("Tile");
    o->SetParent(canvas);
    RectTransform& rt = RectTransform::Of(*o);
    rt.set_localScale(Vector3::one());
    rt.set_sizeDelta({200, 200});
    rt.set_anchoredPosition({static_cast<float>(i % 8), static_cast<float>(i / 8)});
    o->AddComponent<Image>();
    tiles.push_back(o);
  }
  runtime.Step();
  PointerEventData data(system);
  data.position = {960, 540};
  std::vector<RaycastResult> results;
  system->RaycastAll(data, results);
  ASSERT_EQ(results.size(), tiles.size());
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].sceneObject.Get(), tiles[tiles.size() - 1 - i]);
  const long before = test::AllocationCount();
  for (int i = 0; i < 100; ++i) system->RaycastAll(data, results);
  EXPECT_EQ(test::AllocationCount() - before, 0);
  Screen::ResetToDefaults();
}

}  // namespace
}  // namespace fv::platform
