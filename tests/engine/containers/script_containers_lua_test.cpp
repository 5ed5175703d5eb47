/*
 * Checks the script containers as Lua sees them: indexing, number types, missing keys, enumeration
 * order and object identity. Most assertions run inside Lua chunks passed to Run, while Fail hands
 * back the error text of a chunk that must not succeed. Globals in the shared `env` carry
 * containers and engine objects between chunks and native code, so a container changed on one side
 * can be checked on the other.
 */
#include "engine/containers/script_containers_lua.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "engine/containers/script_containers.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/lua/lua_class.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::test {
namespace {

using platform::LuaClass;

class ScriptContainersLua : public platform::test::LuaTest {
 protected:
  // Component is registered before Transform, which names it as its base. The runtime member is
  // already constructed when this body runs, since members are built before the constructor's
  // body.
  ScriptContainersLua() {
    BindScriptContainers(env);
    LuaClass<platform::SceneObject>(env, "SceneObject");
    LuaClass<platform::Component>(env, "Component");
    LuaClass<platform::Transform>(env, "Transform").Base<platform::Component>();
  }
  platform::Runtime runtime;
};

TEST_F(ScriptContainersLua, StringListIndexing) {
  // `list` is left global on purpose: the native lookup and the failing calls below use it after
  // this chunk has ended.
  Run(R"(
    local l = StringList()
    l:AddItem('a'); l:AddItem('b'); l:AddItem('c')
    assert(l:GetItemCount() == 3 and l.Count == 3)
    assert(l:GetItem(0) == 'a' and l:GetItemEx(1) == 'a')
    assert(l:GetItemEx(3) == 'c' and l:GetItem(2) == 'c')
    list = l
  )");
  // The same instance is shared with native code.
  auto list = env.GetGlobal<std::shared_ptr<StringList>>("list");
  // Two checks in one: the global converted to the requested type, and the pointer it gave is not
  // null.
  ASSERT_TRUE(list && *list);
  EXPECT_EQ((*list)->GetItemEx(2), "b");
  // With three items GetItem accepts 0 to 2 and GetItemEx 1 to 3, so these are the positions just
  // outside each end.
  for (const char* call : {"list:GetItemEx(0)", "list:GetItemEx(4)", "list:GetItem(3)", "list:GetItem(-1)"}) {
    SCOPED_TRACE(call);
    const std::string message = Fail(std::string("return ") + call);
    EXPECT_NE(message.find("out of range"), std::string::npos) << message;
  }
}

TEST_F(ScriptContainersLua, TypedLists) {
  // math.type is needed because 7 == 7.0 holds in Lua, so equality alone would not show that the
  // list kept an integer. rawequal likewise proves that ObjectList returns the same object and not
  // an equal copy.
  Run(R"(
    local i = IntList.New(); i:AddItem(7); assert(i:GetItem(0) == 7 and math.type(i:GetItem(0)) == 'integer')
    local f = FloatList(); f:AddItem(0.5); assert(f:GetItem(0) == 0.5)
    local v2 = Vector2List(); v2:AddItem(1, 2); v2:AddItem(Vector2(3, 4))
    assert(v2:GetItemCount() == 2 and v2:GetItem(1).y == 4)
    local v3 = Vector3List(); v3:AddItem(1, 2, 3); v3:AddItem(Vector3.up)
    assert(v3:GetItem(0).z == 3 and v3:GetItem(1) == Vector3.up)
    local o = ObjectList(); o:AddItem('x'); o:AddItem(3); o:AddItem(i)
    assert(o:GetItem(0) == 'x' and o:GetItem(1) == 3 and rawequal(o:GetItem(2), i))
  )");
  // 1.5 has no integer form, so the call must raise an error and not store a truncated 1.
  EXPECT_NE(Fail("IntList():AddItem(1.5)").find("integer"), std::string::npos);
}

TEST_F(ScriptContainersLua, IntAndFloatMapsGiveMinusOneForMissingKeys) {
  // A stored -1 and a missing key read the same, so only HasHey tells them apart. One loop serves
  // both maps because -1 == -1.0 in Lua. The text and object maps give nil for a missing key
  // instead.
  Run(R"(
    for _, M in ipairs({StringIntDictionary, StringFloatDictionary}) do
      local m = M()
      assert(m:GetValue('missing') == -1 and not m:HasHey('missing'))
      m:SetValue('k', -1)
      assert(m:GetValue('k') == -1 and m:HasHey('k') and m:GetCount() == 1)
    end
    local s = StringStringDictionary()
    assert(s:GetValue('missing') == nil)
    local o = ObjectDictionary()
    assert(o:GetValue('missing') == nil)
  )");
}

// Text-keyed maps hand their keys over in insertion order; GetKeys empties the list first,
// GetKeyValues appends to both lists.
TEST_F(ScriptContainersLua, KeysAndKeyValuesInInsertionOrder) {
  // The names are unsorted, so sorted output would fail. After GetKeys the count is 6, which shows
  // 'stale' is gone. GetKeyValues adds six pairs behind one existing entry in each list, giving 7,
  // with 'omega' and its value 6 at index 6.
  Run(R"(
    local m = StringIntDictionary()
    local names = {'zeta', 'alpha', 'mid', 'b', 'a', 'omega'}
    for i, n in ipairs(names) do m:SetValue(n, i) end
    local keys = StringList(); keys:AddItem('stale')
    m:GetKeys(keys)
    assert(keys:GetItemCount() == #names)
    for i, n in ipairs(names) do assert(keys:GetItemEx(i) == n, n) end
    local k, v = StringList(), IntList()
    k:AddItem('first'); v:AddItem(0)
    m:GetKeyValues(k, v)
    assert(k:GetItemCount() == 7 and v:GetItemCount() == 7)
    assert(k:GetItem(0) == 'first' and k:GetItem(1) == 'zeta' and v:GetItem(1) == 1)
    assert(k:GetItem(6) == 'omega' and v:GetItem(6) == 6)

    local s = StringStringDictionary()
    s:SetValue('b', 'B'); s:SetValue('a', 'A')
    local sk, sv = StringList(), StringList()
    s:GetKeyValues(sk, sv)
    assert(sk:GetItem(0) == 'b' and sv:GetItem(0) == 'B' and sv:GetItem(1) == 'A')
    s.name = 'labels'; assert(s.name == 'labels')
  )");
  // A nil target list is an error that names the expected type, not a silent no-op.
  EXPECT_NE(Fail("StringIntDictionary():GetKeys(nil)").find("StringList expected"), std::string::npos);
}

TEST_F(ScriptContainersLua, ObjectDictionaryRecordsAndCopy) {
  // The global and this pointer share one dictionary, which is why the script's last write can be
  // read natively at the end.
  auto progress = std::make_shared<ObjectDictionary>();
  progress->SetValue("curNum", 2);
  progress->SetValue("totalNum", 5);
  env.SetGlobal("progress", progress);
  // Copy is shallow: setting curNum to 3 in the copy leaves the original at 2, yet a table stored
  // as a value stays the same table in a further copy. 'table' is the third key inserted, hence
  // index 2.
  Run(R"(
    assert(progress:GetValue('curNum') == 2 and math.type(progress:GetValue('totalNum')) == 'integer')
    local c = progress:Copy()
    c:SetValue('curNum', 3)
    assert(progress:GetValue('curNum') == 2 and c:GetValue('curNum') == 3)
    local t = {}
    c:SetValue('table', t)
    assert(rawequal(c:Copy():GetValue('table'), t))
    local keys, values = StringList(), ObjectList()
    c:GetKeyValues(keys, values)
    assert(keys:GetItem(0) == 'curNum' and values:GetItem(0) == 3 and keys:GetItem(2) == 'table')
    progress:SetValue('fromScript', 'yes')
  )");
  // any_cast demands the exact type and throws otherwise, so this also pins down that a Lua string
  // arrives as std::string.
  EXPECT_EQ(std::any_cast<std::string>(progress->GetValue("fromScript")), "yes");
}

TEST_F(ScriptContainersLua, EngineObjectMapsTreatEmptyAndNilKeysAsAbsent) {
  auto* a = platform::SceneObject::Create("a");
  env.SetGlobal("a", a);
  // Both '' and nil are ignored as keys when writing and give nil when reading, so the count stays
  // 0 until 'x' is set.
  Run(R"(
    local m = UObjectDictionary()
    m:SetValue('', a); m:SetValue(nil, a)
    assert(m:GetCount() == 0 and m:GetValue('') == nil and m:GetValue(nil) == nil and not m:HasHey(''))
    m:SetValue('x', a)
    assert(rawequal(m:GetValue('x'), a) and m:HasHey('x'))
    local keys, values = m:GetAllKeys(), m:GetAllValues()
    assert(keys:GetItemEx(1) == 'x' and rawequal(values:GetItem(0), a))
    m:Clearup(); assert(m:GetCount() == 0)
    local s = USceneObjectList(); s:AddItem(a); assert(rawequal(s:GetItem(0), a)); s:ClearAll()
    assert(s:GetItemCount() == 0)
  )");
  // The transform is passed by address and belongs to the scene object, so `a` has to stay alive
  // while the script uses `tr`.
  env.SetGlobal("tr", &a->transform());
  Run(R"(
    local t = UTransformDictionary()
    t:SetValue('', tr); t:SetValue(nil, tr)
    assert(t:GetCount() == 0 and t:GetValue('') == nil)
    t:SetValue('a', tr)
    assert(rawequal(t:GetValue('a'), tr) and t:HasHey('a'))
    t:ClearAll(); assert(not t:HasHey('a'))
  )");
}

}  // namespace
}  // namespace fv::test
