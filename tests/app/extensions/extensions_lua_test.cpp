// The extension functions as scripts call them: methods of the engine types, overloads by
// argument count and class beside the types' own members, neutral results for missing
// objects, and the failures raised as script errors.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/extensions/extensions.h"
#include "app/hub/app_bindings.h"
#include "app/timers/scheduler.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using platform::SceneObject;

// One script snippet and the text it must leave in `r`. Rows of a table share one Lua state and
// one scene, so a later row may build on what an earlier row left behind, and reordering them can
// change results.
struct Row {
  const char* code;    // sets `r`
  const char* expect;  // tostring(r)
};

// Builds a small hierarchy in C++, publishes a, b and c as Lua globals, and compares results as
// text. Scripts reach the inactive branch through the search functions, since hidden and deep get
// no global of their own.
class ExtensionsLuaTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    platform::RegisterUiComponentTypes();
    env = std::make_unique<platform::LuaEnv>(platform::LuaEnvOptions{.checkStack = true});
    BindApp(*env);
    // a / b / c, with an inactive "hidden" / "deep" beside b.
    a = SceneObject::Create("a");
    b = SceneObject::Create("b");
    c = SceneObject::Create("c");
    // The capital H matters: it lets the case-blind searches for 'HIDDEN' and 'IDD' prove that
    // they ignore case.
    hidden = SceneObject::Create("Hidden");
    SceneObject* deep = SceneObject::Create("deep");
    // The order of attachment fixes the child indexes: b becomes child 0 of a and Hidden child 1,
    // which the GetChild(0) and GetAllChild()[2] rows depend on.
    b->SetParent(a);
    c->SetParent(b);
    hidden->SetParent(a);
    deep->SetParent(hidden);
    // Only the upper object is switched off; deep is inactive through its parent. That is the case
    // the searches without the extra `true` must leave out.
    hidden->SetActive(false);
    env->SetGlobal("a", a);
    env->SetGlobal("b", b);
    env->SetGlobal("c", c);
    // V prints with %g, so 1.0 reads as "1" in the expected text. N turns nil into the word 'nil',
    // where indexing it for a name would raise an error.
    Run("function V(v) return string.format('%g,%g,%g', v.x, v.y, v.z) end "
        "function N(o) if o == nil then return 'nil' end return o.name end");
  }
  void TearDown() override {
    // The Lua state goes before the base fixture is torn down, so nothing held by scripts outlives
    // the application around it.
    env.reset();
    AppFixture::TearDown();
  }
  void Run(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    // A fatal assertion in a helper leaves just this helper; the calling test carries on after the
    // failure is recorded.
    ASSERT_TRUE(s.ok) << code << "\n" << s.ToString();
  }
  std::string Eval(const std::string& code) {
    // Clearing `r` first keeps a snippet that sets nothing from passing on the previous row's
    // value. tostring makes the number type visible: a float shows as "3.0", an integer as "5".
    Run("r = nil " + code + " r = tostring(r)");
    return env->GetGlobal<std::string>("r").value_or("?");
  }
  std::string Error(const std::string& code) {
    platform::LuaStatus s = env->DoString(code, "=test");
    // Success yields a text that contains none of the expected messages, so a call that wrongly
    // succeeds fails the caller's find check.
    return s.ok ? "no error" : s.ToString();
  }
  void RunRows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.code);
      EXPECT_EQ(Eval(row.code), row.expect);
    }
  }

  std::unique_ptr<platform::LuaEnv> env;
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
  SceneObject* c = nullptr;
  SceneObject* hidden = nullptr;
};

// Two-number and Vector2 forms keep the old z: after (4, 5, 6), setting (7, 8) reads back as
// 7,8,6. Moving a to x = 10 before c is put at 11 separates world from local position, as c's
// local x would be 1. The row that deactivates b switches it on again for the rows after it.
TEST_F(ExtensionsLuaTest, ObjectExtensionsResolveSceneObjectsTransformsAndComponents) {
  RunRows({
      {"c:SetLocalPosition(1, 2, 3) r = V(c.transform.localPosition)", "1,2,3"},
      {"c.transform:SetLocalPosition(Vector3(4, 5, 6)) r = V(c:GetLocalPosition())", "4,5,6"},
      {"c:SetLocalPosition(7, 8) r = V(c:GetLocalPosition())", "7,8,6"},
      {"c:SetLocalPosition(Vector2(1, 2)) r = V(c:GetLocalPosition())", "1,2,6"},
      {"c:SetLocalScale(2, 3, 4) c:SetLocalScale(5, 6) r = V(c:GetLocalScale())", "5,6,4"},
      {"c:SetLocalScale(Vector3(1, 1, 1)) r = V(c.transform:GetLocalScale())", "1,1,1"},
      {"a:SetPosition(10, 0, 0) c:SetPosition(Vector3(11, 0, 0)) r = V(c:GetPosition())", "11,0,0"},
      {"c:SetLocalEulerAngle(0, 0, 30) c:SetLocalEulerAngleZ(45) r = string.format('%.0f', c.transform.localEulerAngles.z)",
       "45"},
      {"r = c:GetHierachyPath()", "a/b/c"},
      {"r = c.transform:GetHierachyPath()", "a/b/c"},
      {"r = N(a:FindSceneObject('b/c'))", "c"},
      {"r = N(a.transform:FindSceneObject('b/nope'))", "nil"},
      {"r = N(c:GetParent())", "b"},
      {"r = N(c.transform:GetSceneObject())", "c"},
      {"r = N(c:GetTransform():GetSceneObject())", "c"},
      {"b:SetActive(false) r = tostring(c.activeInHierarchy) b:SetActive(true)", "false"},
      {"r = c:GetVisible()", "false"},
  });
}

// The Lua variable still holds the destroyed object, yet calls through it raise nothing: scale
// reads as ones, positions as zeros, searches as nil, and a setter has no effect that a script
// must handle.
TEST_F(ExtensionsLuaTest, DestroyedObjectsGiveTheNeutralResults) {
  Run("dead = SceneObject.Create('dead')");
  Run("Object.Destroy(dead)");
  // A frame passes between Destroy and the checks, so the rows see an object that is already gone.
  Step();
  RunRows({
      {"r = V(dead:GetLocalScale())", "1,1,1"},
      {"r = V(dead:GetLocalPosition())", "0,0,0"},
      {"r = V(dead:GetPosition())", "0,0,0"},
      {"dead:SetLocalPosition(1, 2, 3) r = 'ok'", "ok"},
      {"r = N(dead:FindDeep('x'))", "nil"},
      {"r = dead:GetVisible()", "false"},
  });
}

// Unlike the neutral getters, the path functions raise an error when they have no meaningful
// answer to give.
TEST_F(ExtensionsLuaTest, TheFailuresOfThePartAreScriptErrors) {
  Run("dead = SceneObject.Create('dead') Object.Destroy(dead)");
  Step();
  EXPECT_NE(Error("dead:GetHierachyPath()").find("Can't Convert param To SceneObject Or Component!!"),
            std::string::npos);
  // b is a child of a, so walking up from a never meets it.
  EXPECT_NE(Error("a.transform:GetHierachyPathIn(b.transform)").find("It's Not A Child Of The Parent You Pass In!!!"),
            std::string::npos);
}

// The argument types choose the overload: GetChild(0) takes an index, GetChild('b/c') a path. With
// a at x = 5, SetParent(a, false) keeps c's local zeros; keeping the world position would have
// given -5. Rows that move or deactivate c put it back under b or switch it on again where a later
// row needs that.
TEST_F(ExtensionsLuaTest, OwnMembersAndExtensionsOfOneNameAreOverloadsTheOwnMemberFirst) {
  RunRows({
      // SceneObject's own GetChild(index) and the path lookup.
      {"r = N(a:GetChild(0))", "b"},
      {"r = N(a:GetChild('b/c'))", "c"},
      // SceneObject's own SetParent(parent) and the extension (parent, worldPositionStays).
      {"a:SetPosition(5, 0, 0) c:SetParent(a, false) r = V(c:GetLocalPosition()) .. ' ' .. N(c.parent)",
       "0,0,0 a"},
      {"c:SetParent(b) r = N(c.parent)", "b"},
      // Transform's own SetParent(Transform, bool) does not take a scene object: the class
      // picks the extension.
      {"c.transform:SetParent(a, true) r = N(c.parent)", "a"},
      {"c.transform:SetParent(b.transform, true) r = N(c.parent)", "b"},
      // SceneObject:SetActive is its own member; a component reaches the extension.
      {"c:SetActive(false) r = tostring(c.activeSelf) c:SetActive(true)", "false"},
      {"c.transform:SetActive(false) r = tostring(c.activeSelf) c.transform:SetActive(true)", "false"},
  });
  // A boolean is neither an index nor a path, so no candidate accepts it.
  EXPECT_NE(Error("a:GetChild(true)").find("no overload"), std::string::npos);
  // Where both fit the type's own member is tried first: the overload list says the order.
  const std::string list = Error("c.transform:SetParent(1, 2)");
  // Numbers fit neither signature, so the error lists the candidates, and their positions in the
  // text show the order in which they are tried.
  ASSERT_NE(list.find("(Transform, boolean)"), std::string::npos) << list;
  EXPECT_LT(list.find("(Transform, boolean)"), list.find("(Object, Object, boolean)")) << list;
}

// Rows that disturb the tree matter to their successors. The second 'b' makes a's child names
// ambiguous, so it is detached and destroyed at once. The object 'y' stays at index 0, pushing b
// to index 1, so a row added after it cannot expect b from GetChild(0).
TEST_F(ExtensionsLuaTest, SceneObjectExtensions) {
  RunRows({
      {"r = N(a:FindDeep('c'))", "c"},
      {"r = N(a:FindDeep('deep'))", "nil"},
      {"r = N(a:FindDeep('deep', true))", "deep"},
      {"r = N(a:FindDeepNoCase('HIDDEN', true))", "Hidden"},
      {"r = N(a:FindDeepNoCaseContain('IDD', true))", "Hidden"},
      {"r = N(a:FindDeepWithLog('b'))", "b"},
      {"r = N(a:FindInDeep('deep'):GetSceneObject())", "deep"},
      {"r = tostring(a:HasChild()) .. tostring(c:HasChild())", "truefalse"},
      {"r = a:IsChildNameUnique()", "true"},
      {"x = SceneObject.Create('b') x:AttachToParent(a) r = a:IsChildNameUnique() x:SetParent(nil) Object.Destroy(x)",
       "false"},
      {"c:SetLocalPosition(1, 1, 1) r = tostring(c:IsIdentity()) c:ResetLocal() r = r .. tostring(c:IsIdentity())",
       "falsetrue"},
      {"r = N(a:GetOrCreateChild('c'))", "c"},
      {"n = a:GetOrCreateChild('made') r = N(n.parent) .. ' ' .. tostring(n:IsIdentity())", "a true"},
      {"a:SetLayerRecursively(5) r = tostring(c.layer) .. tostring(b.layer)", "55"},
      {"y = SceneObject.Create('y') y:AttachToParentAt(a, 0) r = N(a:GetChild(0))", "y"},
      {"c:SetEulerAngleY(90) r = string.format('%.0f', c.transform.rotation.eulerAngles.y)", "90"},
  });
}

TEST_F(ExtensionsLuaTest, RemoveAllChildrenLeavesNoneOnBothClasses) {
  for (const char* call : {"p:RemoveAllChildren()", "p.transform:RemoveAllChildren()", "p.transform:ClearAllChildren()"}) {
    SCOPED_TRACE(call);
    // Several children are needed to expose a removal that walks upward while the list shrinks:
    // taking indexes 0, 1, 2 of five would leave k2 and k4.
    Run("p = SceneObject.Create('p') for i = 1, 5 do SceneObject.Create('k' .. i):AttachToParent(p) end");
    Run(call);
    // The count is read a frame later, when the removed children have been dealt with.
    Step();
    EXPECT_EQ(Eval("r = p.childCount"), "0");
  }
}

// GetAllChild returns a Lua table counted from 1 and includes inactive children unless given
// false, hence Hidden at 2 and a length of 1. GetHierachyPathIn leaves out the ancestor's own
// name, so an object within itself gives an empty path, made visible by the brackets. For the
// parent search, 2 climbs from c through b to a, 3 runs past the root to nil, and 0 still gives
// the direct parent.
TEST_F(ExtensionsLuaTest, TransformExtensions) {
  RunRows({
      {"r = a.transform:GetAllChild()[2].sceneObject.name", "Hidden"},
      {"r = #a.transform:GetAllChild(false)", "1"},
      {"r = c.transform:GetFullPath()", "a/b/c"},
      {"r = c.transform:GetHierachyPathIn(a.transform)", "b/c"},
      {"r = '[' .. a.transform:GetHierachyPathIn(a.transform) .. ']'", "[]"},
      {"r = N(c.transform:FindComponentInParentRecursion(2):GetSceneObject())", "a"},
      {"r = N(c.transform:FindComponentInParentRecursion(0):GetSceneObject())", "b"},
      {"r = tostring(c.transform:FindComponentInParentRecursion(3))", "nil"},
  });
}

// A type may be given as its class table or its name, and both must reach the same component: the
// equality rows fail if a second Text is added.
TEST_F(ExtensionsLuaTest, ComponentsByClassTableOrClassName) {
  RunRows({
      {"t = c:GetOrAddComponent(Text) r = tostring(t == c:GetOrAddComponent('Text'))", "true"},
      {"c:GetOrAddComponent('Text') r = a:FindComponentInChildren('b/c', Text) ~= nil", "true"},
      {"r = a:FindComponentInChildren('b/c', 'Image') == nil", "true"},
      {"r = c.transform:GetOrAddComponent(Text) == c:GetOrAddComponent(Text)", "true"},
      {"c:GetOrAddComponent(Text) c:SetCaption('x') b:SetCaption('hello') r = 'ok'", "ok"},
  });
  // The caption is expected in the child named 'Text', even though c carries a Text component
  // itself from the rows above.
  Run("label = SceneObject.Create('Text') label:AttachToParent(c) label:GetOrAddComponent(Text) c:SetCaption('hello')");
  EXPECT_EQ(Eval("r = label:GetOrAddComponent(Text).text"), "hello");
  EXPECT_NE(Error("c:GetOrAddComponent('NoSuchType')").find("NoSuchType"), std::string::npos);
}

TEST_F(ExtensionsLuaTest, RectTransformPlacementOnlyWhereThereIsOne) {
  // Gives c the rectangle that its rows read back through c.transform. b keeps a plain transform,
  // so the same setters must leave it at 0,0,0 without an error.
  platform::RectTransform::Of(*c);
  RunRows({
      {"c:SetAnchoredPosition(3, 4) r = tostring(c.transform.anchoredPosition.x)", "3.0"},
      {"c:SetAnchoredPosition(Vector2(5, 6)) r = tostring(c.transform.anchoredPosition.y)", "6.0"},
      {"c.transform:SetSizeDelta(10, 20) c.transform:SetSizeDeltaWith(30) r = tostring(c.transform.sizeDelta.x)", "30.0"},
      {"b:SetAnchoredPosition(3, 4) b.transform:SetSizeDelta(1, 1) r = V(b:GetLocalPosition())", "0,0,0"},
  });
}

// Flat(0) on (1, 2, 3) drops the height by 2 and pays for it with x - 2 and z + 2. So (0, 5, 0)
// lands on (-5, 0, 5), and their flat distance is 0. InRange takes the value last, with inclusive
// bounds in either order: 1 lies within 5 and 1, while 6 is outside 1 to 5.
TEST_F(ExtensionsLuaTest, VectorAndRangeHelpers) {
  RunRows({
      {"r = V(Vector3(1, 2, 3):Flat(0))", "-1,0,5"},
      {"v = Vector3(1, 2, 3):XZ() r = v.x .. ',' .. v.y", "1.0,3.0"},
      {"r = V(Vector3(1, 2, 3):AppendAdd(1, 1, 1))", "2,3,4"},
      {"r = V(Vector3(1, 2, 3):AppendAdd(Vector3(1, 0, 0)))", "2,2,3"},
      {"r = V(Vector3(1, 2, 3):AppendScale(2, 2, 2))", "2,4,6"},
      {"r = Vector3(0, 5, 0):FlatDistance(Vector3(-5, 0, 5))", "0.0"},
      {"r = string.format('%.3f', Vector3(0, 0, 0):FlatDistance(Vector3(1, 0, 0)))", "1.000"},
      {"r = tostring(MathUtil.InRange(5, 1, 1)) .. tostring(MathUtil.InRange(1, 5, 5))", "truetrue"},
      {"r = MathUtil.InRange(1, 5, 6)", "false"},
  });
}

TEST_F(ExtensionsLuaTest, TimersRunThroughTheObjectsLuaMono) {
  Scheduler* scheduler = root->AddComponent<Scheduler>();
  // The shared scheduler has to be in place before the script asks for timers, and it is cleared
  // at the end so that no later test finds this scene's component.
  Scheduler::SetShared(scheduler);
  Run("fired = {} once = c:SetTimeOut(function(o) fired[#fired + 1] = 'once:' .. o.name end, 0.5) "
      "rep = c:InvokeRepeating(function(o) fired[#fired + 1] = 'rep' end, 0.25, 0.25)");
  EXPECT_EQ(Eval("r = c:GetComponent('LuaMono') ~= nil"), "true");
  Step(4);  // 1 s at 0.25 s a frame
  Run("c:CancelRepeating(rep) n = #fired");
  Step(4);
  EXPECT_EQ(Eval("r = (#fired == n) and table.concat(fired, ','):find('once:c') ~= nil"), "true");
  // The count mixes both timers. Ideal timing would give one single shot and four repeats; the
  // lower bound leaves room for a frame's delay in starting.
  EXPECT_EQ(Eval("r = n >= 3"), "true");
  Scheduler::SetShared(nullptr);
}

}  // namespace
}  // namespace fv::test
