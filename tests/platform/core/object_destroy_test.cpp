#include <gtest/gtest.h>

#include <set>

#include "platform/core/object.h"
#include "platform/core/time.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

class ObjectDestroyTest : public CoreTest {};

// After Destroy the object stays alive and findable for the rest of the frame; its handles
// read null after the end of the frame.
TEST_F(ObjectDestroyTest, HandlesReadNullAfterTheEndOfTheFrame) {
  SceneObject* o = SceneObject::Create("target");
  Component* c = o->AddComponent<Recorder>(&log, "r");
  Ref<SceneObject> object(o);
  Ref<Component> component(c);
  Object::Destroy(o);
  EXPECT_TRUE(o->IsDestroyPending());
  EXPECT_TRUE(object);
  EXPECT_EQ(SceneObject::Find("target"), o);
  Frame();
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_TRUE(object.WasSet());
  EXPECT_EQ(SceneObject::Find("target"), nullptr);
}

// DestroyImmediate clears handles before it returns, children included.
TEST_F(ObjectDestroyTest, DestroyImmediateClearsHandlesAtOnce) {
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c");
  child->SetParent(parent);
  Ref<SceneObject> childRef(child);
  Ref<Transform> transform(&child->transform());
  Object::DestroyImmediate(parent);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(transform);
  EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0u);
}

// A delayed destroy takes effect at the end of the first frame at or after the delay, in
// scaled time; asking again keeps the earlier time.
TEST_F(ObjectDestroyTest, DelayedDestroyUsesScaledTime) {
  Ref<SceneObject> a(SceneObject::Create("a"));
  Ref<SceneObject> b(SceneObject::Create("b"));
  Object::Destroy(a, 0.1f);
  Object::Destroy(b, 1.0f);
  Object::Destroy(b, 0.06f);
  Object::Destroy(b, 5.0f);
  Frames(2);  // t = 0.04
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  Frame();  // t = 0.06
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  Time::set_timeScale(0.0f);
  Frames(5);
  EXPECT_TRUE(a);
  Time::set_timeScale(1.0f);
  Frames(2);  // t = 0.10
  EXPECT_FALSE(a);
}

// Destroying a single component leaves the object and its other components.
TEST_F(ObjectDestroyTest, DestroyingAComponentKeepsTheObject) {
  SceneObject* o = SceneObject::Create("o");
  Component* a = o->AddComponent<Recorder>(&log, "a");
  o->AddComponent<Recorder>(&log, "b");
  Object::Destroy(a);
  Frame();
  EXPECT_EQ(o->componentCount(), 2u);  // the transform and b
  EXPECT_EQ(o->GetComponents<Recorder>().size(), 1u);
  // The transform goes only with its object.
  Object::DestroyImmediate(&o->transform());
  EXPECT_TRUE(capture.Contains("Destroying the transform component is not permitted"));
  EXPECT_EQ(o->componentCount(), 2u);
}

// Instance ids are unique and never reused, even after objects go away.
TEST_F(ObjectDestroyTest, InstanceIdsAreNeverReused) {
  std::set<InstanceId> ids;
  for (int i = 0; i < 50; ++i) {
    SceneObject* o = SceneObject::Create("o");
    EXPECT_TRUE(ids.insert(o->GetInstanceID()).second);
    EXPECT_TRUE(ids.insert(o->transform().GetInstanceID()).second);
    Object::DestroyImmediate(o);
  }
  EXPECT_GT(*ids.begin(), 0);
}

}  // namespace
}  // namespace fv::platform::test
