// Which object the extension functions resolve, which children the deep search visits, and
// what re-parenting keeps.

#include "app/extensions/extensions.h"

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::ObjectExtensions;
using CorvinaGame::SceneObjectExtensions;
using CorvinaGame::Vector3Extensions;
using platform::SceneObject;
using platform::Vector3;

class ExtensionsTest : public AppFixture {};

TEST_F(ExtensionsTest, ResolvesTransformAndSceneObjectFromEachKindOfObject) {
  SceneObject* go = SceneObject::Create("a");
  platform::Transform* t = &go->transform();
  EXPECT_EQ(ObjectExtensions::GetTransform(go), t);
  EXPECT_EQ(ObjectExtensions::GetTransform(t), t);
  EXPECT_EQ(ObjectExtensions::GetSceneObject(t), go);
  EXPECT_EQ(ObjectExtensions::GetSceneObject(go), go);
  EXPECT_EQ(ObjectExtensions::GetTransform(nullptr), nullptr);
  EXPECT_EQ(ObjectExtensions::GetSceneObject(nullptr), nullptr);
}

TEST_F(ExtensionsTest, FindDeepVisitsTheObjectFirstThenDepthFirstAndSkipsInactiveOnlyWhenAsked) {
  SceneObject* root = SceneObject::Create("x");
  SceneObject* a = SceneObject::Create("a");
  SceneObject* hidden = SceneObject::Create("hidden");
  SceneObject* deepX = SceneObject::Create("x");
  SceneObject* target = SceneObject::Create("t");
  a->SetParent(root);
  deepX->SetParent(a);
  hidden->SetParent(root);
  target->SetParent(hidden);
  hidden->SetActive(false);

  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "x"), root);
  EXPECT_EQ(SceneObjectExtensions::FindDeep(a, "x"), deepX);
  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "t"), nullptr);
  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "t", true), target);
  EXPECT_EQ(SceneObjectExtensions::FindDeep(root, "X"), nullptr);
}

TEST_F(ExtensionsTest, AttachToParentResetsTheLocalPoseAndTakesTheParentsLayerForTheObjectOnly) {
  SceneObject* parent = SceneObject::Create("p");
  parent->set_layer(5);
  parent->transform().set_position(Vector3(3, 4, 5));
  SceneObject* child = SceneObject::Create("c");
  SceneObject* grandchild = SceneObject::Create("g");
  grandchild->SetParent(child);
  child->transform().set_localPosition(Vector3(9, 9, 9));
  child->transform().set_localScale(Vector3(2, 2, 2));

  SceneObjectExtensions::AttachToParent(child, parent);
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(child->transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(child->transform().localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(child->layer(), 5);
  EXPECT_EQ(grandchild->layer(), 0);
}

TEST_F(ExtensionsTest, SetParentMovesOnlyWhenTheParentDiffers) {
  SceneObject* parent = SceneObject::Create("p");
  parent->transform().set_position(Vector3(10, 0, 0));
  SceneObject* child = SceneObject::Create("c");
  ObjectExtensions::SetParent(child, &parent->transform(), true);
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(child->transform().localPosition(), Vector3(-10, 0, 0));
  ObjectExtensions::SetParent(&child->transform(), nullptr, false);
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->transform().position(), Vector3(-10, 0, 0));
}

TEST_F(ExtensionsTest, FlatSlidesAlongTheViewDiagonal) {
  EXPECT_EQ(Vector3Extensions::Flat(Vector3(1, 2, 3), 0), Vector3(-1, 0, 5));
  EXPECT_EQ(Vector3Extensions::Flat(Vector3(1, 2, 3), 2), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace fv::test
