// Screen-plane transform operations and the clean-up before pooling: one row per operation
// on an object under a moved, turned and scaled parent, the child clean-up by prefix within
// one frame, layers, and the binding.

#include "app/scenes/go_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/layer_mask.h"
#include "platform/lua/lua_env.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::GOUtil;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

// Compares component by component within 1e-3, because world positions are computed through a
// parent's scale and rotation and pick up float rounding. The checks are EXPECT, so a wrong x does
// not hide a wrong y or z.
void Near(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}
// World z angle folded into one positive turn, so that an angle stored as -90 and one stored as
// 270 compare alike: -90 + 360 = 270, and 270 + 360 = 630 folds back to 270.
float ZAngle(const Transform& t) { return std::fmod(t.eulerAngles().z + 360.0f, 360.0f); }

// Adds nothing to the base fixture, which supplies Step() for advancing frames and the captured
// console.
class GOUtilTest : public AppFixture {};

TEST_F(GOUtilTest, Rows) {
  struct Row {
    const char* what;
    // Receives the object under test and a second object to copy from. Rows that need no target
    // leave that parameter unnamed.
    std::function<void(SceneObject* go, SceneObject* target)> act;
    std::function<void(const Transform& t)> check;
  };
  // The expected numbers rest on the start state built in the loop below: world position (0, 0, 7)
  // and local z angle 10 under a parent scaled by 2. RotateAngle by 20 therefore ends at 30, and
  // SetPos ends with z 7. Changing the setup means recomputing these rows.
  const std::vector<Row> rows = {
      {"SetPos keeps the world z", [](SceneObject* g, SceneObject*) { GOUtil::SetPos(g, 4, 5); },
       [](const Transform& t) { Near(t.position(), {4, 5, 7}); }},
      {"SetLocalPostion", [](SceneObject* g, SceneObject*) { GOUtil::SetLocalPostion(g, 1, 2, 3); },
       [](const Transform& t) { Near(t.localPosition(), {1, 2, 3}); }},
      {"SetPosWithTarget", [](SceneObject* g, SceneObject* o) { GOUtil::SetPosWithTarget(g, o); },
       [](const Transform& t) { Near(t.position(), {-3, -4, -5}); }},
      {"SetRotationWithTarget", [](SceneObject* g, SceneObject* o) { GOUtil::SetRotationWithTarget(g, o); },
       [](const Transform& t) { EXPECT_NEAR(ZAngle(t), 75, 1e-2f); }},
      {"SetRotate(90) leaves it unrotated", [](SceneObject* g, SceneObject*) { GOUtil::SetRotate(g, 90); },
       [](const Transform& t) { EXPECT_NEAR(ZAngle(t), 0, 1e-2f); }},
      {"SetRotate(0) turns to -90", [](SceneObject* g, SceneObject*) { GOUtil::SetRotate(g, 0); },
       [](const Transform& t) { EXPECT_NEAR(ZAngle(t), 270, 1e-2f); }},
      {"SetLocalRotation2D", [](SceneObject* g, SceneObject*) { GOUtil::SetLocalRotation2D(g, 15); },
       [](const Transform& t) { EXPECT_NEAR(t.localEulerAngles().z, 15, 1e-2f); }},
      {"RotateAngle adds about its own z", [](SceneObject* g, SceneObject*) { GOUtil::RotateAngle(g, 20); },
       [](const Transform& t) { EXPECT_NEAR(t.localEulerAngles().z, 30, 1e-2f); }},
      {"RotateToDirection", [](SceneObject* g, SceneObject*) {
         GOUtil::SetRotate(g, 90);  // world up is +y
         // The object's up axis has to end on the given direction, here world left, rather than
         // its x axis.
         GOUtil::RotateToDirection(g, -1, 0);
       },
       [](const Transform& t) { Near(t.up(), {-1, 0, 0}); }},
      {"Translate moves along its own axes", [](SceneObject* g, SceneObject*) {
         GOUtil::SetRotate(g, 180);  // own x is world +y
         // The last argument multiplies the direction: one unit along own x, times 3, is 3 units
         // of world +y. Had the parent's scale of 2 counted, y would end at 6.
         GOUtil::Translate(g, 1, 0, 3);
       },
       [](const Transform& t) { Near(t.position(), {0, 3, 7}); }},  // the parent's scale does not apply
      {"TranslateTo on an object turned 90 towards a point to its right moves it up",
       [](SceneObject* g, SceneObject*) {
         GOUtil::SetRotate(g, 180);
         // The direction to (10, 0) is world +x, but the step of length 1 is taken along the
         // object's own axes. Own x points up after the turn, so it ends at y = 1 instead of x =
         // 1.
         GOUtil::TranslateTo(g, 10, 0, 1);
       },
       [](const Transform& t) { Near(t.position(), {0, 1, 7}); }},
      {"TranslateTo its own position does not move it", [](SceneObject* g, SceneObject*) { GOUtil::TranslateTo(g, 0, 0, 5); },
       [](const Transform& t) { Near(t.position(), {0, 0, 7}); }},
      {"ResetLocalTransform", [](SceneObject* g, SceneObject*) { GOUtil::ResetLocalTransform(g); },
       [](const Transform& t) {
         // World z 7 under a scale of 2 is local z 3.5, so position, scale and angle are checked
         // in local terms; the parent's own scale stays as it was.
         Near(t.localPosition(), {0, 0, 0});
         Near(t.localScale(), {1, 1, 1});
         Near(t.localEulerAngles(), {0, 0, 0});
       }},
      {"a null object does nothing", [](SceneObject*, SceneObject* o) {
         // Both calls must return quietly. The row's check then looks at the untouched object,
         // which still stands at its start position.
         GOUtil::SetPos(nullptr, 1, 1);
         GOUtil::SetPosWithTarget(nullptr, o);
       },
       [](const Transform& t) { Near(t.position(), {0, 0, 7}); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new hierarchy per row keeps one operation's result from becoming the next one's start
    // state.
    SceneObject* parent = SceneObject::Create("parent");
    parent->transform().set_localScale({2, 2, 2});
    SceneObject* go = SceneObject::Create("go");
    go->SetParent(parent);
    // Set after parenting, as a world position, so it holds whatever the parent's scale does to
    // local coordinates.
    go->transform().set_position({0, 0, 7});
    go->transform().set_localEulerAngles({0, 0, 10});
    SceneObject* target = SceneObject::Create("target");
    // The z of -5 differs from the object's 7, so the SetPosWithTarget row also shows that z is
    // copied, unlike with SetPos.
    target->transform().set_position({-3, -4, -5});
    target->transform().set_eulerAngles({0, 0, 75});
    row.act(go, target);
    row.check(go->transform());
    platform::Object::DestroyImmediate(parent);
    platform::Object::DestroyImmediate(target);
  }
}

TEST_F(GOUtilTest, PointConversions) {
  SceneObject* go = SceneObject::Create("go");
  go->transform().set_position({10, 0, 0});
  go->transform().set_localScale({2, 2, 2});
  // The inverse-transformed point (1, 0, 0), multiplied by the local scale.
  Near(GOUtil::WorldPositionToLocal(go, {12, 0, 0}), {2, 0, 0});
  // The local point is scaled and then moved: 10 + 1 * 2 = 12 and 0 + 1 * 2 = 2.
  Near(GOUtil::LocalPositionToWorld(go, {1, 1, 0}), {12, 2, 0});
  // Without an object there is no frame of reference, and both conversions hand the point back
  // unchanged.
  Near(GOUtil::WorldPositionToLocal(nullptr, {3, 4, 5}), {3, 4, 5});
  Near(GOUtil::LocalPositionToWorld(nullptr, {3, 4, 5}), {3, 4, 5});
}

TEST_F(GOUtilTest, ClearChildrenByPrefixWithinTheFrame) {
  struct Row {
    const char* what;
    // No value and an empty string are different requests: the first clears all children, the
    // second matches every name and so keeps all of them.
    std::optional<std::string> prefix;
    std::vector<std::string> left;
  };
  const std::vector<Row> rows = {
      {"prefix keep", std::string("keep"), {"keep_1"}},
      {"the empty prefix keeps everything", std::string(""), {"a", "b", "keep_1", "Keep_2"}},
      {"no prefix at all clears everything", std::nullopt, {}},
      {"the test is ordinal (case matters)", std::string("Keep"), {"Keep_2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SceneObject* go = SceneObject::Create("go");
    // The comparison at the end is between ordered lists, so the survivors must also keep the
    // order in which they were attached here.
    for (const char* n : {"a", "b", "keep_1", "Keep_2"}) SceneObject::Create(n)->SetParent(go);
    GOUtil::ClearChildren(go, row.prefix);
    EXPECT_EQ(go->childCount(), 4u);  // destroyed at the end of the frame
    // Finishes the frame, which is when the marked children really leave. Reading the names before
    // this would still list all four.
    Step();
    std::vector<std::string> left;
    for (std::size_t i = 0; i < go->childCount(); ++i) left.push_back(go->GetChild(i)->name());
    EXPECT_EQ(left, row.left);
    platform::Object::DestroyImmediate(go);
  }
}

// The reset, the new name and the marking of children take effect inside the call; only the
// removal of the children waits for the frame to end.
TEST_F(GOUtilTest, BeforeRecyleRenamesInTheFrameItsChildrenAreMarked) {
  SceneObject* go = SceneObject::Create("bubble(Clone)");
  go->transform().set_localPosition({1, 2, 3});
  go->transform().set_localScale({3, 3, 3});
  SceneObject* child = SceneObject::Create("label");
  child->SetParent(go);
  // The child "label" does not start with "keep", so it is among those marked for destruction.
  GOUtil::BeforeRecyle(go, "bubble", std::string("keep"));
  EXPECT_EQ(go->name(), "bubble");
  EXPECT_TRUE(child->IsDestroyPending());
  Near(go->transform().localPosition(), {0, 0, 0});
  Near(go->transform().localScale(), {1, 1, 1});
  Step();
  EXPECT_EQ(go->childCount(), 0u);
}

TEST_F(GOUtilTest, SetLayerReachesInactiveObjectsAndRefusesUnknownNames) {
  SceneObject* go = SceneObject::Create("go");
  SceneObject* child = SceneObject::Create("child");
  child->SetParent(go);
  SceneObject* grand = SceneObject::Create("grand");
  grand->SetParent(child);
  // Switching off the middle object also makes the grandchild inactive in the hierarchy, so the
  // layer walk is tested on both kinds of inactive object.
  child->SetActive(false);
  GOUtil::SetLayer(go, "UI");
  EXPECT_EQ(go->layer(), 5);
  EXPECT_EQ(child->layer(), 5);
  EXPECT_EQ(grand->layer(), 5);
  // An unknown name changes nothing: the layers stay at 5 from the call before, and one error line
  // names the refused layer.
  GOUtil::SetLayer(go, "Nope");
  EXPECT_EQ(grand->layer(), 5);
  EXPECT_EQ(console.Messages(platform::LogType::Error), (std::vector<std::string>{"GOUtil.SetLayer: no layer named 'Nope'"}));
}

TEST_F(GOUtilTest, ScriptsUseTheFacade) {
  platform::LuaEnv env;
  GOUtil::Bind(env);
  SceneObject* go = SceneObject::Create("go");
  SceneObject::Create("a")->SetParent(go);
  SceneObject::Create("keep")->SetParent(go);
  env.SetGlobal("go", go);
  // px is assigned without "local" so that the test can read it back as a global. SetRotate(go, 0)
  // gives -90, read below as 270, and the nil object returns the point itself, so px is 1.
  ASSERT_TRUE(env.DoString(R"(
    local U = CorvinaGame.GOUtil
    U.SetPos(go, 3, 4)
    U.SetRotate(go, 0)
    U.ClearChildren(go, "keep")
    local p = U.WorldPositionToLocal(nil, Vector3(1, 2, 3))
    px = p.x
  )").ok);
  Step();
  Near(go->transform().position(), {3, 4, 0});
  EXPECT_NEAR(ZAngle(go->transform()), 270, 1e-2f);
  // An ASSERT, because the next line takes child 0 and needs one to exist.
  ASSERT_EQ(go->childCount(), 1u);
  EXPECT_EQ(go->GetChild(0)->name(), "keep");
  EXPECT_EQ(env.GetGlobal<float>("px"), std::optional<float>(1.0f));
  ASSERT_TRUE(env.DoString("CorvinaGame.GOUtil.ClearChildren(go)").ok);  // no prefix: all
  Step();
  EXPECT_EQ(go->childCount(), 0u);
  // A nil object is accepted by WorldPositionToLocal in the script above, but here it is an
  // argument error that fails the script, with arguments counted from 1.
  const platform::LuaStatus st = env.DoString("CorvinaGame.GOUtil.SetRotate(nil, 0)");
  ASSERT_FALSE(st.ok);
  EXPECT_NE(st.message.find("bad argument #1 to 'CorvinaGame.GOUtil.SetRotate' (SceneObject expected, got nil)"),
            std::string::npos)
      << st.message;
}

}  // namespace
}  // namespace fv::test
