/*
 * Builds small object trees and checks how scene objects are found, parented, switched on and off,
 * tagged, copied, messaged and kept across a scene load. Tests that need a hierarchy call
 * BuildTree before anything else. Those that check callbacks attach Recorder components, which
 * write to the fixture's shared log; TakeLog empties it after setup, so the next TakeLog holds
 * just what the step under test caused. Several refused operations are recognised by the text they
 * leave in the console capture.
 */
#include <gtest/gtest.h>

#include "platform/core/layer_mask.h"
#include "platform/core/scene_manager.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

// The members are public because the lookup table forms pointers such as &SceneObjectTest::root,
// which would not compile on protected members from the class TEST_F derives.
class SceneObjectTest : public CoreTest {
 public:
  // root/{a/{deep}, b}, with b inactive.
  void BuildTree() {
    root = SceneObject::Create("root");
    a = SceneObject::Create("a");
    a->SetParent(root);
    deep = SceneObject::Create("deep");
    deep->SetParent(a);
    b = SceneObject::Create("b");
    b->SetParent(root);
    // Parenting a before b fixes the sibling order, a at 0 and b at 1, which later tests rely on.
    b->SetActive(false);
  }
  // Null until BuildTree runs.
  SceneObject* root = nullptr;
  SceneObject* a = nullptr;
  SceneObject* deep = nullptr;
  SceneObject* b = nullptr;
};

// Find sees active objects only, by name or by a path from a root; FindChild sees inactive
// ones below an object.
TEST_F(SceneObjectTest, FindsByNameAndPath) {
  BuildTree();
  struct Row {
    const char* query;
    // Names the fixture field that holds the expected object; null means the query must find
    // nothing.
    SceneObject* SceneObjectTest::*expected;
  };
  // A leading slash is accepted, but "a/deep" fails because a is not a root, and "root//a" fails
  // on its empty middle name.
  const Row rows[] = {
      {"root", &SceneObjectTest::root}, {"deep", &SceneObjectTest::deep},   {"root/a/deep", &SceneObjectTest::deep},
      {"/root/a", &SceneObjectTest::a}, {"b", nullptr},                     {"root/b", nullptr},
      {"a/deep", nullptr},              {"root//a", nullptr},               {"missing", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.query);
    EXPECT_EQ(SceneObject::Find(row.query), row.expected ? this->*row.expected : nullptr);
  }
  EXPECT_EQ(root->FindChild("b"), b);
  EXPECT_EQ(root->FindChild("a/deep"), deep);
  // A trailing slash leaves an empty last name, which matches nothing rather than meaning a
  // itself.
  EXPECT_EQ(root->FindChild("a/"), nullptr);
  EXPECT_EQ(root->FindChild(""), nullptr);
  EXPECT_EQ(deep->GetPath(), "/root/a/deep");
  EXPECT_EQ(root->transform().Find("a/deep"), &deep->transform());
}

// Children keep their order; reparenting under one's own child is refused.
TEST_F(SceneObjectTest, HierarchyKeepsOrderAndRefusesCycles) {
  BuildTree();
  EXPECT_EQ(root->childCount(), 2u);
  EXPECT_EQ(root->GetChild(0), a);
  EXPECT_EQ(b->GetSiblingIndex(), 1);
  b->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), b);
  // deep is a grandchild of root, so the cycle check has to look further than direct children. A
  // refusal returns false and leaves deep under root.
  EXPECT_FALSE(root->SetParent(deep));
  EXPECT_TRUE(capture.Contains("child of itself"));
  EXPECT_EQ(deep->root(), root);
  EXPECT_EQ(deep->transform().parent(), &a->transform());
  // A null parent makes deep a root of the active scene, placed after the existing one: root is at
  // 0, deep at 1.
  EXPECT_TRUE(deep->SetParent(nullptr));
  EXPECT_EQ(deep->parent(), nullptr);
  EXPECT_EQ(deep->scene(), SceneManager::GetActiveScene());
  EXPECT_EQ(SceneManager::GetActiveScene()->GetRootAt(1), deep);
}

// Moving an object under an inactive parent deactivates it, with its callbacks.
TEST_F(SceneObjectTest, ReparentingChangesActiveInHierarchy) {
  BuildTree();
  deep->AddComponent<Recorder>(&log, "d");
  TakeLog();
  // deep's own flag stays true throughout; only the inactive parent b holds it down. That is why
  // moving it back under root enables it again without a SetActive call, and without a second
  // Awake.
  deep->SetParent(b);
  EXPECT_TRUE(deep->activeSelf());
  EXPECT_FALSE(deep->activeInHierarchy());
  deep->SetParent(root);
  EXPECT_EQ(TakeLog(), (Log{"d.OnDisable(enabled)", "d.OnEnable"}));
}

// Layers are 0..31 and have names; tags are found among active objects.
TEST_F(SceneObjectTest, LayersAndTags) {
  BuildTree();
  a->set_layer(31);
  // An out-of-range layer is refused, not clamped or wrapped, so the 31 set before it stays.
  a->set_layer(32);
  EXPECT_EQ(a->layer(), 31);
  EXPECT_TRUE(capture.Contains("range [0...31]"));
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::LayerToName(0), "Default");
  LayerMask::SetLayerName(8, "Ground");
  EXPECT_EQ(LayerMask::NameToLayer("Ground"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  // Each name contributes the bit of its layer number: Default is 0 and Ground is 8, giving 1 +
  // 256 = 257.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Ground"}), (1 << 0) | (1 << 8));
  a->set_tag("Player");
  b->set_tag("Player");
  // b carries the same tag but is inactive, so a is the only match.
  EXPECT_EQ(SceneObject::FindWithTag("Player"), a);
  EXPECT_EQ(SceneObject::FindObjectsWithTag("Player"), (std::vector<SceneObject*>{a}));
  EXPECT_TRUE(a->CompareTag("Player"));
}

// Overriding Clone is what lets Instantiate carry this component, with its value, into the copy.
class Counter : public Component {
 public:
  int value = 0;
  std::unique_ptr<Component> Clone() const override { return CloneAs<Counter>(); }
};

// Has no Clone override, so Instantiate leaves it out of the copy and logs a message while the
// rest is still copied.
class Uncopyable : public Component {};

// Instantiate copies the hierarchy, settings and copyable components; the copy wakes once
// built, and the original is untouched.
TEST_F(SceneObjectTest, InstantiateCopiesTheHierarchy) {
  BuildTree();
  a->AddComponent<Counter>()->value = 7;
  a->AddComponent<Uncopyable>();
  deep->AddComponent<Recorder>(&log, "d");
  a->set_layer(3);
  a->transform().set_localPosition(Vector3(1, 2, 3));
  TakeLog();
  SceneObject* copy = SceneObject::Instantiate(*a, root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "a(Clone)");
  EXPECT_EQ(copy->parent(), root);
  EXPECT_EQ(copy->layer(), 3);
  EXPECT_EQ(copy->transform().localPosition(), Vector3(1, 2, 3));
  ASSERT_NE(copy->GetComponent<Counter>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Counter>()->value, 7);
  EXPECT_NE(copy->GetComponent<Counter>(), a->GetComponent<Counter>());
  EXPECT_EQ(copy->GetComponent<Uncopyable>(), nullptr);
  EXPECT_TRUE(capture.Contains("cannot be copied"));
  SceneObject* deepCopy = copy->FindChild("deep");
  ASSERT_NE(deepCopy, nullptr);
  // The search upwards from the copied child must end at the copy's own Counter, not at the one on
  // the original a.
  EXPECT_EQ(deepCopy->GetComponentInParent<Counter>(), copy->GetComponent<Counter>());
  // The copied Recorder writes to the same log under the same label, so one Awake and one OnEnable
  // mean that only the copy woke.
  EXPECT_EQ(TakeLog(), (Log{"d.Awake", "d.OnEnable"}));
  // The copy was added as root's last child, so the search meets the original deep first.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), deep->GetComponent<Recorder>());
}

// Finding by type follows Find's order and skips inactive objects unless asked.
TEST_F(SceneObjectTest, FindsComponentsByType) {
  BuildTree();
  // b gets its Counter first, yet onDeep leads the results below: order follows the tree, where
  // a's branch precedes b, not the time of adding.
  Counter* onB = b->AddComponent<Counter>();
  Counter* onDeep = deep->AddComponent<Counter>();
  EXPECT_EQ(SceneObject::FindObjectOfType<Counter>(), onDeep);
  EXPECT_EQ(SceneObject::FindObjectsOfType<Counter>(true), (std::vector<Counter*>{onDeep, onB}));
  EXPECT_EQ(root->GetComponentsInChildren<Counter>(), (std::vector<Counter*>{onDeep}));
  EXPECT_EQ(root->GetComponentsInChildren<Counter>(true).size(), 2u);
  EXPECT_EQ(SceneObject::FindObjectOfType<Uncopyable>(true), nullptr);
}

// SendMessage reaches enabled components of an active object and says whether one handled it.
TEST_F(SceneObjectTest, SendMessageReachesEnabledComponents) {
  SceneObject* o = SceneObject::Create("o");
  o->AddComponent<Recorder>(&log, "a");
  o->AddComponent<Recorder>(&log, "b")->set_enabled(false);
  TakeLog();
  EXPECT_TRUE(o->SendMessage("Ping", "x"));
  // The message does reach the enabled Recorder, as the log shows; false means that no component
  // handled it.
  EXPECT_FALSE(o->SendMessage("Other"));
  // Only "a" logs OnDisable here, since "b" was already disabled. The later Ping with "y" reaches
  // neither.
  o->SetActive(false);
  EXPECT_FALSE(o->SendMessage("Ping", "y"));
  EXPECT_EQ(TakeLog(), (Log{"a.OnMessage(Ping,x)", "a.OnMessage(Other,)", "a.OnDisable(enabled)"}));
}

// Kept objects survive a single scene load; a child cannot be kept on its own.
TEST_F(SceneObjectTest, DontDestroyOnLoadKeepsRootsOnly) {
  BuildTree();
  SceneObject::DontDestroyOnLoad(a);
  EXPECT_TRUE(capture.Contains("only works for root objects"));
  SceneObject::DontDestroyOnLoad(&root->transform());
  EXPECT_EQ(root->scene(), SceneManager::GetDontDestroyOnLoadScene());
  EXPECT_EQ(SceneObject::Find("root/a/deep"), deep);
  // A Ref turns false once its object is destroyed, so it can be tested after the load, when a raw
  // pointer would dangle.
  Ref<SceneObject> other(SceneObject::Create("other"));
  SceneManager::RegisterScene("Next", [](Scene&) {});
  auto op = SceneManager::LoadSceneAsync("Next");
  Frames(3);
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(other);
  EXPECT_EQ(SceneObject::Find("root"), root);
}

}  // namespace
}  // namespace fv::platform::test
