// A steady-state drag frame of the map's input manager allocates nothing: the record, its
// hit buffer and the listeners' calls are all kept (counted by counting_allocator.h).
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/layer_mask.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"
#include "tests/platform/core/alloc/counting_allocator.h"
#include "world/input/input_manager.h"

namespace fv::CorvinaGame {
namespace {

using platform::Input;
using platform::SceneObject;
using platform::TouchPhase;

// Feeds touches through Input and a stepped runtime, then calls the manager's Update by hand and
// counts allocations around that call alone. Warm-up frames bring the manager into the drag state
// first, so whatever it allocates while a drag begins is not counted. Twenty more drag frames must
// then add nothing, while the listener calls, the last world delta and the hit count show that
// those frames did real work.
TEST(InputAllocation, DragFrameAllocatesNothing) {
  platform::Console::SetEcho(false);
  Input::Reset();
  platform::Physics::ResetToDefaults();
  platform::Screen::SetResolution(100, 100);
  platform::LayerMask::SetLayerName(8, "ground");
  platform::Runtime runtime(platform::RuntimeOptions{.frameSeconds = 1.0 / 60.0});
  SceneObject* cam = SceneObject::Create("TopCamera");
  cam->set_tag("MainCamera");
  cam->transform().set_position({0, 50, 0});
  cam->transform().set_eulerAngles({90, 0, 0});
  cam->AddComponent<platform::Camera>()->set_orthographic(true);
  for (int i = 0; i < 100; ++i) {
    SceneObject* o = SceneObject::Create("ground");
    o->set_layer(i == 0 ? 8 : 0);
    // Integer division stacks the boxes in ten layers, from y -0.5 down to -9.5. Their centres run
    // from x -15 to 12, and with a width of 40 every box still covers x -8 to 5, so a ray straight
    // down near the centre crosses all 100.
    o->transform().set_position({static_cast<float>(i % 10) * 3 - 15, -0.5f - static_cast<float>(i / 10), 0});
    o->AddComponent<platform::BoxCollider>()->set_size({40, 0.5f, 40});
  }
  SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
  std::shared_ptr<InputManager> mgr = InputManager::Instance();
  mgr->Awake();
  int dragged = 0;
  float lastDx = 0;
  mgr->AddDragListener([&](CustomInput* in) { ++dragged; lastDx = in->worldDelta().x; }, [](CustomInput*) {},
                       [](CustomInput*) {});
  auto frame = [&](TouchPhase phase, float x) {
    Input::QueueTouch(0, phase, {x, 50});
    runtime.Step();
    // Sampled after the touch is queued and the runtime stepped, so their own allocations stay out
    // of the difference.
    const long before = platform::test::AllocationCount();
    mgr->Update();
    return platform::test::AllocationCount() - before;
  };
  frame(TouchPhase::Began, 30);
  for (int i = 0; i < 5; ++i) frame(TouchPhase::Moved, 32.0f + 2.0f * static_cast<float>(i));
  ASSERT_EQ(mgr->state, InputManager::InputState::drag);
  long allocations = 0;
  for (int i = 0; i < 20; ++i) allocations += frame(TouchPhase::Moved, 40.0f + static_cast<float>(i));
  EXPECT_EQ(allocations, 0);
  EXPECT_GE(dragged, 20);
  EXPECT_NE(lastDx, 0.0f);
  // Ten of the 100 boxes under the pointer are reported, so the frames ran with a full hit buffer.
  EXPECT_EQ(mgr->input->GetHitCount(), 10);
  frame(TouchPhase::Ended, 60);
  mgr->Destroy();
  Input::Reset();
  platform::Screen::ResetToDefaults();
  platform::LayerMask::SetLayerName(8, "");
}

}  // namespace
}  // namespace fv::CorvinaGame
