// Copies made by `SceneObject::Instantiate` point their listed handles at their own objects.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assets/component_factory.h"
#include "platform/assets/scene_object_template.h"
#include "platform/core/reference_fields.h"
#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

class Marker : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs<Marker>(); }
};

class Uncopyable : public Component {};

// An entry that holds more than one handle.
struct Entry {
  Ref<SceneObject> icon;
  Ref<Marker> label;
  void VisitReferences(ReferenceVisitor& fields) { fields(icon, label); }
};

class Pointer : public Component {
 public:
  Ref<SceneObject> object;
  Ref<SceneObject> outside;
  Ref<Pointer> self;
  Ref<Marker> sibling;
  Ref<Transform> childTransform;
  Ref<Uncopyable> leftOut;
  std::vector<Ref<SceneObject>> items;
  std::vector<Entry> entries;
  Ref<SceneObject> unlisted;  // not in the list: copied as it is
  SceneObject* objectAtAwake = nullptr;

  std::unique_ptr<Component> Clone() const override { return CloneAs<Pointer>(); }
  void VisitReferences(ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(object, outside, self, sibling, childTransform, leftOut, items, entries);
  }

 protected:
  void Awake() override { objectAtAwake = object.Get(); }
};

// A subclass chains its base's list.
class DerivedPointer : public Pointer {
 public:
  Ref<SceneObject> extra;
  std::unique_ptr<Component> Clone() const override { return CloneAs<DerivedPointer>(); }
  void VisitReferences(ReferenceVisitor& fields) override {
    Pointer::VisitReferences(fields);
    fields(extra);
  }
};

struct Check {
  const char* field;
  const Object* got;
  const Object* want;
};

void ExpectAll(const std::vector<Check>& checks) {
  for (const Check& c : checks) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.got, c.want);
  }
}

class InstantiateReferencesTest : public CoreTest {
 protected:
  // Template "T" with children "A" (with grandchild "G") and "B"; "Outside" is another root.
  InstantiateReferencesTest() {
    outside = SceneObject::Create("Outside");
    t = SceneObject::Create("T");
    a = SceneObject::Create("A");
    a->SetParent(t);
    g = SceneObject::Create("G");
    g->SetParent(a);
    b = SceneObject::Create("B");
    b->SetParent(t);
  }

  SceneObject* outside;
  SceneObject* t;
  SceneObject* a;
  SceneObject* g;
  SceneObject* b;
};

TEST_F(InstantiateReferencesTest, HandlesInsideTheCopyPointAtTheCopy) {
  auto* p = t->AddComponent<DerivedPointer>();
  Marker* sibling = t->AddComponent<Marker>();
  Marker* onG = g->AddComponent<Marker>();
  p->object = g;
  p->outside = outside;
  p->self = p;
  p->sibling = sibling;
  p->childTransform = &a->transform();
  p->leftOut = b->AddComponent<Uncopyable>();
  p->items = {a, outside, g, nullptr};
  p->entries = {Entry{g, onG}, Entry{outside, sibling}};
  p->unlisted = g;
  p->extra = b;

  SceneObject* copy = SceneObject::Instantiate(*t);
  ASSERT_NE(copy, nullptr);
  SceneObject* copyA = copy->FindChild("A");
  SceneObject* copyG = copy->FindChild("A/G");
  SceneObject* copyB = copy->FindChild("B");
  ASSERT_TRUE(copyA && copyG && copyB);
  auto* q = copy->GetComponent<DerivedPointer>();
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->items.size(), 4u);
  ASSERT_EQ(q->entries.size(), 2u);
  ExpectAll({
      {"grandchild", q->object.Get(), copyG},
      {"grandchild, as Awake saw it", q->objectAtAwake, copyG},
      {"outside object", q->outside.Get(), outside},
      {"itself", q->self.Get(), q},
      {"sibling component", q->sibling.Get(), copy->GetComponent<Marker>()},
      {"child's transform", q->childTransform.Get(), &copyA->transform()},
      {"component left out of the copy", q->leftOut.Get(), nullptr},
      {"items[0] child", q->items[0].Get(), copyA},
      {"items[1] outside", q->items[1].Get(), outside},
      {"items[2] grandchild", q->items[2].Get(), copyG},
      {"items[3] empty", q->items[3].Get(), nullptr},
      {"entries[0].icon", q->entries[0].icon.Get(), copyG},
      {"entries[0].label", q->entries[0].label.Get(), copyG->GetComponent<Marker>()},
      {"entries[1].icon outside", q->entries[1].icon.Get(), outside},
      {"entries[1].label", q->entries[1].label.Get(), copy->GetComponent<Marker>()},
      {"base class chained: extra", q->extra.Get(), copyB},
      {"not listed", q->unlisted.Get(), g},
  });
  // The original keeps its own.
  ExpectAll({{"original grandchild", p->object.Get(), g},
             {"original self", p->self.Get(), p},
             {"original items[2]", p->items[2].Get(), g}});
}

// A handle to an object destroyed before the copy reads null in the copy, inside the
// hierarchy or outside it, alone or in a list (which keeps its length).
TEST_F(InstantiateReferencesTest, DestroyedTargetsStayNull) {
  auto* p = t->AddComponent<Pointer>();
  p->object = g;
  p->outside = outside;
  p->items = {g, a, outside};
  Object::DestroyImmediate(g);
  Object::DestroyImmediate(outside);

  SceneObject* copy = SceneObject::Instantiate(*t);
  auto* q = copy->GetComponent<Pointer>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(copy->FindChild("A/G"), nullptr);
  ASSERT_EQ(q->items.size(), 3u);
  ExpectAll({{"grandchild", q->object.Get(), nullptr},
             {"outside", q->outside.Get(), nullptr},
             {"items[0]", q->items[0].Get(), nullptr},
             {"items[1]", q->items[1].Get(), copy->FindChild("A")},
             {"items[2]", q->items[2].Get(), nullptr}});
}

// Copying a sub-tree remaps only what is inside that sub-tree: its parent, the parent's
// components and its siblings stay the original's.
TEST_F(InstantiateReferencesTest, SubTreeCopyRemapsOnlyInsideTheSubTree) {
  Marker* onRoot = t->AddComponent<Marker>();
  Marker* onG = g->AddComponent<Marker>();
  auto* p = a->AddComponent<Pointer>();
  p->object = g;
  p->outside = t;
  p->sibling = onRoot;
  p->self = p;
  p->items = {b, a, g};
  p->entries = {Entry{t, onG}};

  SceneObject* copy = SceneObject::Instantiate(*a, t);
  ASSERT_NE(copy, nullptr);
  SceneObject* copyG = copy->FindChild("G");
  ASSERT_NE(copyG, nullptr);
  auto* q = copy->GetComponent<Pointer>();
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->items.size(), 3u);
  ExpectAll(
      {{"child of the copied object", q->object.Get(), copyG},
       {"parent", q->outside.Get(), t},
       {"parent's component", q->sibling.Get(), onRoot},
       {"itself", q->self.Get(), q},
       {"items[0] sibling of the copied object", q->items[0].Get(), b},
       {"items[1] the copied object", q->items[1].Get(), copy},
       {"items[2] its child", q->items[2].Get(), copyG},
       {"entries[0].icon parent", q->entries[0].icon.Get(), t},
       {"entries[0].label inside", q->entries[0].label.Get(), copyG->GetComponent<Marker>()}});
}

// A component content points at objects by path: it resolves the path in Awake while the
// handle is unset, so a copy of a woken one keeps its remapped handle.
class PathPointer : public Component {
 public:
  std::string path;
  Ref<SceneObject> target;
  int resolves = 0;

  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    if (!fields.contains("target") || !fields["target"].is_string()) {
      error = "\"target\" is not a path";
      return false;
    }
    path = fields["target"].get<std::string>();
    return true;
  }
  std::unique_ptr<Component> Clone() const override { return CloneAs<PathPointer>(); }
  void VisitReferences(ReferenceVisitor& fields) override {
    Component::VisitReferences(fields);
    fields(target);
  }

 protected:
  void Awake() override {
    if (target) return;
    target = sceneObject().FindChild(path);
    ++resolves;
  }
};

class TemplateReferencesTest : public CoreTest {
 protected:
  TemplateReferencesTest() { ComponentFactory::Register<PathPointer>("PathPointer"); }
  ~TemplateReferencesTest() override { ComponentFactory::Unregister("PathPointer"); }
};

TEST_F(TemplateReferencesTest, EachInstanceOfAContentTemplatePointsIntoItself) {
  std::string error;
  auto eye = SceneObjectTemplate::Parse("Eye", R"({"root": {"name": "Face",
      "components": [{"type": "PathPointer", "fields": {"target": "Head/Eye"}}],
      "children": [{"name": "Head", "children": [{"name": "Eye"}]}]}})",
                                        error);
  ASSERT_TRUE(eye) << error;
  SceneObject* first = eye->Instantiate();
  SceneObject* second = eye->Instantiate();
  // A copy of a live instance (its handle already resolved) is remapped, not resolved again.
  SceneObject* third = SceneObject::Instantiate(*first);
  // A copy of an instance that never woke resolves the path in its own hierarchy.
  SceneObject* asleep = SceneObject::Create("Asleep");
  asleep->SetActive(false);
  SceneObject* fourth = SceneObject::Instantiate(*eye->Instantiate(asleep));
  const std::vector<SceneObject*> instances{first, second, third, fourth};
  for (std::size_t i = 0; i < instances.size(); ++i) {
    SCOPED_TRACE(i);
    SceneObject* o = instances[i];
    ASSERT_NE(o, nullptr);
    auto* pointer = o->GetComponent<PathPointer>();
    ASSERT_NE(pointer, nullptr);
    EXPECT_NE(o->FindChild("Head/Eye"), nullptr);
    EXPECT_EQ(pointer->target.Get(), o->FindChild("Head/Eye"));
  }
  EXPECT_EQ(third->GetComponent<PathPointer>()->resolves, 1);  // the count it copied
  EXPECT_EQ(fourth->GetComponent<PathPointer>()->resolves, 1);
  EXPECT_TRUE(capture.Messages(LogType::Error).empty());
}

}  // namespace
}  // namespace fv::platform::test
