#include "sdk_core/util/ui_extension.h"

#include <gtest/gtest.h>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"

namespace fv::QNSDK::Plugin::Utils {
namespace {

using platform::SceneObject;

class UIExtensionTest : public ::testing::Test {
 protected:
  UIExtensionTest() {
    platform::Console::SetEcho(false);
    m_Root = SceneObject::Create("root");
    for (const char* name : {"a", "b", "c"}) {
      SceneObject* child = SceneObject::Create(name);
      static_cast<void>(child->transform().SetParent(&m_Root->transform()));
      m_Children.push_back(child);
    }
  }
  platform::Runtime m_Runtime;
  SceneObject* m_Root = nullptr;
  std::vector<SceneObject*> m_Children;
};

TEST_F(UIExtensionTest, SetActiveReachesTheObjectAndItsParent) {
  UIExtension::SetActive(m_Children[1]->transform(), false);
  EXPECT_FALSE(m_Children[1]->activeSelf());
  UIExtension::SetParentActive(m_Children[0]->transform(), false);
  EXPECT_FALSE(m_Root->activeSelf());
  UIExtension::SetParentActive(m_Root->transform(), true);  // a root has no parent: nothing
  EXPECT_FALSE(m_Root->activeSelf());
}

// A hidden group is transparent, inert and not hit by ray casts; its object stays active.
TEST_F(UIExtensionTest, SetVisibleSwitchesAllThreeTogether) {
  auto* group = m_Root->AddComponent<platform::CanvasGroup>();
  group->set_alpha(0.5f);
  UIExtension::SetVisible(*group, false);
  EXPECT_EQ(group->alpha(), 0.0f);
  EXPECT_FALSE(group->interactable() || group->blocksRaycasts());
  EXPECT_TRUE(m_Root->activeSelf());
  EXPECT_FALSE(platform::CanvasGroup::InteractableAt(*m_Children[0]));
  UIExtension::SetVisible(*group, true);
  EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_TRUE(group->interactable() && group->blocksRaycasts());
  EXPECT_TRUE(platform::CanvasGroup::InteractableAt(*m_Children[0]));
}

// Deferred destruction waits for the end of the frame; immediate destruction empties at once.
TEST_F(UIExtensionTest, DestroyAllRemovesEveryChild) {
  platform::Ref<SceneObject> first = m_Children[0];
  UIExtension::DestroyAll(m_Root->transform());
  EXPECT_EQ(m_Root->transform().childCount(), 3u);
  m_Runtime.Step();
  EXPECT_EQ(m_Root->transform().childCount(), 0u);
  EXPECT_FALSE(first);

  SceneObject* other = SceneObject::Create("other");
  for (int i = 0; i < 4; ++i) static_cast<void>(SceneObject::Create("x")->transform().SetParent(&other->transform()));
  UIExtension::DestroyAllIm(other->transform());
  EXPECT_EQ(other->transform().childCount(), 0u);
}

}  // namespace
}  // namespace fv::QNSDK::Plugin::Utils
