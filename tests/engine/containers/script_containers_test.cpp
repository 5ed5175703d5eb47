/*
 * Pins down the native behaviour of the script lists and maps: index bases and range errors,
 * defaults for missing keys, insertion order, shallow copies and weak references to engine
 * objects. The map tests fill a map, have it write its keys or values into lists, and compare
 * those lists as plain vectors. Tests that create scene objects first declare a Runtime, which
 * therefore outlives the containers declared after it.
 */
#include "engine/containers/script_containers.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace fv::test {
namespace {

// Copies the list into a vector so that a whole key sequence, order included, is compared in one
// expectation.
std::vector<std::string> Keys(const StringList& list) { return {list.begin(), list.end()}; }

// 0-based GetItem and 1-based GetItemEx reach the same elements; both refuse a position
// outside their range with the list's range error.
TEST(StringList, GetItemIsZeroBasedAndGetItemExOneBased) {
  StringList list{"a", "b", "c"};
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItem(0), "a");
  EXPECT_EQ(list.GetItemEx(1), "a");
  EXPECT_EQ(list.GetItemEx(3), "c");
  EXPECT_EQ(list.GetItem(2), "c");
  struct Row {
    const char* what;
    // Picks the accessor: true calls GetItemEx, false GetItem.
    bool ex;
    int index;
  };
  for (const Row& row : {Row{"GetItemEx(0)", true, 0}, Row{"GetItemEx(4)", true, 4}, Row{"GetItemEx(-1)", true, -1},
                         Row{"GetItem(3)", false, 3}, Row{"GetItem(-1)", false, -1}}) {
    SCOPED_TRACE(row.what);
    // The cast to void discards the value, as only the throw matters.
    EXPECT_THROW((void)(row.ex ? list.GetItemEx(row.index) : list.GetItem(row.index)), std::out_of_range);
  }
  // Index 0 is the first valid position of any filled list but is already out of range when there
  // are no items.
  StringList empty;
  EXPECT_THROW((void)empty.GetItem(0), std::out_of_range);
}

TEST(ScriptLists, AddItemAppendsInOrder) {
  Vector3List points;
  points.AddItem(1, 2, 3);
  points.AddItem(platform::Vector3(4, 5, 6));
  ASSERT_EQ(points.GetItemCount(), 2);
  EXPECT_EQ(points.GetItem(1).y, 5.0f);
  Vector2List flat;
  flat.AddItem(7, 8);
  EXPECT_EQ(flat.GetItem(0).x, 7.0f);
  ObjectList any;
  any.AddItem(3);
  any.AddItem(std::string("x"));
  // any_cast needs the exact stored type, so the literal 3 must come back as int, and the text is
  // added as a std::string to be read as one.
  EXPECT_EQ(std::any_cast<int>(any.GetItem(0)), 3);
  EXPECT_EQ(std::any_cast<std::string>(any.GetItem(1)), "x");
}

// Engine objects are held weakly: a destroyed one reads as null and keeps its place.
TEST(ScriptLists, EngineObjectsReadAsNullOnceDestroyed) {
  platform::Runtime runtime;
  auto* a = platform::SceneObject::Create("a");
  auto* b = platform::SceneObject::Create("b");
  USceneObjectList list;
  list.AddItem(a);
  list.AddItem(b);
  UObjectList objects;
  objects.AddItem(a);
  // Destroys `a` while both lists still refer to it. `b` must stay at index 1, so the dead entry
  // may not be removed or the rest shifted down.
  platform::Object::DestroyImmediate(a);
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.GetItem(1), b);
  EXPECT_EQ(objects.GetItem(0), nullptr);
  list.ClearAll();
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(StringIntDictionary, MissingKeyAndStoredMinusOneReadAlike) {
  StringIntDictionary map;
  EXPECT_EQ(map.GetValue("k"), -1);
  EXPECT_FALSE(map.HasHey("k"));
  map.SetValue("k", -1);
  EXPECT_EQ(map.GetValue("k"), -1);
  EXPECT_TRUE(map.HasHey("k"));
  // Setting an existing key replaces its value, so the count stays 1.
  map.SetValue("k", 4);
  EXPECT_EQ(map.GetValue("k"), 4);
  EXPECT_EQ(map.GetCount(), 1);
  StringFloatDictionary floats;
  EXPECT_EQ(floats.GetValue("none"), -1.0f);
  StringStringDictionary texts;
  EXPECT_EQ(texts.GetValue("none"), std::nullopt);
  ObjectDictionary objects;
  EXPECT_FALSE(objects.GetValue("none").has_value());
}

// Keys come out in insertion order, whatever their hashes; replacing a value keeps the
// key's place and removing one keeps the order of the rest.
TEST(ScriptMaps, EnumerateInInsertionOrder) {
  StringIntDictionary map;
  const std::vector<std::string> names{"zeta", "alpha", "mid", "b", "a", "omega", "k1", "k0"};
  // Each value is its name's position, so k0 gets 7 and alpha gets 1 until the next line replaces
  // it with 100.
  for (int i = 0; i < static_cast<int>(names.size()); ++i) map.SetValue(names[static_cast<std::size_t>(i)], i);
  map.SetValue("alpha", 100);
  StringList keys;
  map.GetKeys(keys);
  EXPECT_EQ(Keys(keys), names);
  // Erasing and setting again differs from replacing: "mid" loses its third place and returns at
  // the end.
  ASSERT_TRUE(map.erase("mid"));
  map.SetValue("mid", 5);
  map.GetKeys(keys);
  EXPECT_EQ(Keys(keys), (std::vector<std::string>{"zeta", "alpha", "b", "a", "omega", "k1", "k0", "mid"}));
  // k0 stood behind the erased key, so this shows that lookups still reach the right value after a
  // removal.
  EXPECT_EQ(map.GetValue("k0"), 7);
  EXPECT_EQ(map.GetValue("alpha"), 100);
}

// GetKeys replaces what the list held; GetKeyValues appends after it, pairing positions.
TEST(ScriptMaps, GetKeysReplacesAndGetKeyValuesAppends) {
  StringIntDictionary map;
  map.SetValue("x", 1);
  map.SetValue("y", 2);
  StringList keys{"old"};
  map.GetKeys(keys);
  EXPECT_EQ(Keys(keys), (std::vector<std::string>{"x", "y"}));
  StringList k{"k0"};
  // The lists start with different lengths on purpose. Each is appended to on its own, so "x"
  // lands at index 1 of k while its value 1 lands at index 2 of v; positions match only if both
  // lists start equally long.
  IntList v{9, 8};
  map.GetKeyValues(k, v);
  EXPECT_EQ(Keys(k), (std::vector<std::string>{"k0", "x", "y"}));
  EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{9, 8, 1, 2}));
}

TEST(ObjectDictionary, CopySharesValuesButNotTheMap) {
  ObjectDictionary map;
  map.name = "progress";
  auto shared = std::make_shared<StringList>(StringList{"a"});
  // Stored as a shared_ptr, so the copy can be checked for holding the very same list and not an
  // equal one.
  map.SetValue("list", shared);
  map.SetValue("n", 1);
  auto copy = map.Copy();
  copy->SetValue("n", 2);
  EXPECT_EQ(std::any_cast<int>(map.GetValue("n")), 1);
  EXPECT_EQ(std::any_cast<std::shared_ptr<StringList>>(copy->GetValue("list")), shared);
  StringList keys;
  copy->GetKeys(keys);
  EXPECT_EQ(Keys(keys), (std::vector<std::string>{"list", "n"}));
}

// The empty key is absent for the engine-object maps: SetValue leaves the map alone.
TEST(UObjectDictionary, EmptyKeyIsAbsent) {
  platform::Runtime runtime;
  auto* a = platform::SceneObject::Create("a");
  UObjectDictionary map;
  map.SetValue("", a);
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetValue(""), nullptr);
  EXPECT_FALSE(map.HasHey(""));
  map.SetValue("b", a);
  // Only the empty key is refused. A null value under a real key is stored and counted, so two
  // entries are expected below.
  map.SetValue("a", nullptr);
  EXPECT_EQ(Keys(*map.GetAllKeys()), (std::vector<std::string>{"b", "a"}));
  auto values = map.GetAllValues();
  ASSERT_EQ(values->GetItemCount(), 2);
  EXPECT_EQ(values->GetItem(0), a);
  EXPECT_EQ(values->GetItem(1), nullptr);
  // The map holds the object weakly as well: the value turns null but the key remains, so HasHey
  // does not promise a non-null value.
  platform::Object::DestroyImmediate(a);
  EXPECT_EQ(map.GetValue("b"), nullptr);
  EXPECT_TRUE(map.HasHey("b"));
  map.Clearup();
  EXPECT_EQ(map.GetCount(), 0);

  UTransformDictionary transforms;
  auto* c = platform::SceneObject::Create("c");
  transforms.SetValue("", &c->transform());
  EXPECT_EQ(transforms.GetCount(), 0);
  transforms.SetValue("c", &c->transform());
  EXPECT_EQ(transforms.GetValue("c"), &c->transform());
  transforms.ClearAll();
  EXPECT_FALSE(transforms.HasHey("c"));
}

}  // namespace
}  // namespace fv::test
