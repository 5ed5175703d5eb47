/*
 * Parses scene object templates from JSON, builds live hierarchies from them and compares these
 * with the text. Content can name the Probe component because the fixture registers it for the
 * length of a test, and Probe records in Awake what it could see at that moment. Malformed
 * templates are refused through the parser's error string, while components that cannot be made
 * show up later as console errors during Instantiate. The last test takes a template and a scene
 * through an asset bundle, where runtime steps finish the scene load.
 */
#include "platform/assets/scene_object_template.h"

#include <gtest/gtest.h>

#include "platform/assets/asset_bundle.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/scene_asset.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "tests/platform/assets/bundle_helpers.h"

namespace fv::platform {
namespace {

// A component that content can name: it reads its fields and notes what it saw in Awake.
class Probe : public Component {
 public:
  bool ApplyFields(const nlohmann::json& fields, std::string& error) {
    // The type is checked before value() reads it, because value() throws when the key holds a
    // string instead of a number. A missing "speed" is fine and gives 1.0.
    if (fields.contains("speed") && !fields["speed"].is_number()) {
      error = "\"speed\" is not a number";
      return false;
    }
    speed = fields.value("speed", 1.0f);
    label = fields.value("label", std::string());
    return true;
  }
  float speed = 1.0f;
  std::string label;
  int awakeCalls = 0;
  // This and speedAtAwake are snapshots taken in Awake. They keep that moment even if children or
  // fields change afterwards, which is what lets a test see the order of building and waking.
  std::size_t childrenAtAwake = 0;
  float speedAtAwake = 0.0f;

 protected:
  void Awake() override {
    ++awakeCalls;
    childrenAtAwake = sceneObject().childCount();
    speedAtAwake = speed;
  }
};

// The two probes on the root differ in their enabled flag, and Hidden is inactive so that its
// probe should never wake. Euler angles are in degrees.
constexpr const char* kButton = R"({
  "root": {
    "name": "Button", "tag": "UI", "layer": 5,
    "transform": { "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2] },
    "components": [ { "type": "Probe", "fields": { "speed": 2.5, "label": "root" } },
                    { "type": "Probe", "enabled": false } ],
    "children": [
      { "name": "Label", "components": [ { "type": "Probe", "fields": { "label": "child" } } ] },
      { "name": "Hidden", "active": false, "components": [ { "type": "Probe" } ] }
    ]
  }
})";

class TemplateTest : public test::AssetTest {
 protected:
  TemplateTest() { ComponentFactory::Register<Probe>("Probe"); }
  // The registry is reached through static calls and is not part of the fixture, so the type has
  // to be taken out again or it would still be there for the next test.
  ~TemplateTest() override { ComponentFactory::Unregister("Probe"); }

  // A failed parse is recorded together with its reason, but null is still returned, so callers
  // assert on the result before they use it.
  std::unique_ptr<SceneObjectTemplate> Parse(std::string_view json) {
    std::string error;
    auto t = SceneObjectTemplate::Parse("Button", json, error);
    EXPECT_TRUE(t) << error;
    return t;
  }

  // Declared before the runtime, so it is constructed first and destroyed last, and the runtime's
  // whole life falls within the capture.
  ConsoleCapture capture;
  Runtime runtime;
};

// Every part of the JSON form reaches the built objects, and components wake only once the
// whole hierarchy exists, with their fields already set.
TEST_F(TemplateTest, InstantiateBuildsTheWholeHierarchyBeforeWaking) {
  auto button = Parse(kButton);
  ASSERT_TRUE(button);
  SceneObject* root = button->Instantiate();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "Button");
  EXPECT_EQ(root->tag(), "UI");
  EXPECT_EQ(root->layer(), 5);
  EXPECT_TRUE(root->activeInHierarchy());
  EXPECT_EQ(root->transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(root->transform().localScale(), Vector3(2, 2, 2));
  // A turn of 90 degrees about y has the quaternion part y = sin(45°) = sqrt(0.5), about 0.707.
  // The sign is dropped because q and -q are the same rotation.
  EXPECT_NEAR(std::abs(root->transform().localRotation().y), std::sqrt(0.5f), 1e-5f);

  const std::vector<Probe*> probes = root->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->label, "root");
  EXPECT_EQ(probes[0]->awakeCalls, 1);
  // Waking a component as soon as it was added would give 0 children here, and setting fields
  // after waking would give a speed of 1.0 below.
  EXPECT_EQ(probes[0]->childrenAtAwake, 2u);
  EXPECT_EQ(probes[0]->speedAtAwake, 2.5f);
  EXPECT_TRUE(probes[0]->enabled());
  EXPECT_FALSE(probes[1]->enabled());

  ASSERT_EQ(root->childCount(), 2u);
  SceneObject* label = root->GetChild(0);
  SceneObject* hidden = root->GetChild(1);
  EXPECT_EQ(label->name(), "Label");
  EXPECT_EQ(label->GetComponent<Probe>()->label, "child");
  EXPECT_EQ(label->GetComponent<Probe>()->awakeCalls, 1);
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(hidden->GetComponent<Probe>()->awakeCalls, 0);  // inactive: not woken
  EXPECT_EQ(root->FindChild("Label"), label);

  // A second instance is a new hierarchy.
  SceneObject* again = button->Instantiate(label);
  // The second instance is placed under a child of the first, which shows that a template can be
  // built more than once and that the parent argument is used.
  EXPECT_NE(again, root);
  EXPECT_EQ(again->parent(), label);
  EXPECT_TRUE(capture.Messages(LogType::Error).empty());
}

// In world space the template's root pose is its world pose; otherwise it is local to the parent.
TEST_F(TemplateTest, InstantiateInWorldOrParentSpace) {
  auto t = Parse(R"({"root":{"name":"R","transform":{"position":[1,2,3]}}})");
  ASSERT_TRUE(t);
  SceneObject* parent = SceneObject::Create("Parent");
  parent->transform().set_localPosition(Vector3(10, 0, 0));
  SceneObject* local = t->Instantiate(parent, false);
  SceneObject* world = t->Instantiate(parent, true);
  EXPECT_EQ(local->parent(), parent);
  EXPECT_EQ(world->parent(), parent);
  // The parent sits at x = 10 without rotation or scale, so the local pose lands at 10 + 1 = 11.
  // The world-space instance stays at x = 1 and therefore needs a local x of 1 - 10 = -9.
  EXPECT_EQ(local->transform().position(), Vector3(11, 2, 3));
  EXPECT_EQ(world->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(world->transform().localPosition(), Vector3(-9, 2, 3));
}

// A component type nobody registered, or fields its factory refuses, leave that component
// out with an error line naming the object; the rest is built.
TEST_F(TemplateTest, UnknownComponentsAreLeftOutWithAnError) {
  // The first component has no factory, the second is turned down by Probe::ApplyFields because
  // "fast" is not a number, and the third is good. One probe and the child must survive.
  auto t = Parse(R"({"root":{"name":"R","components":[{"type":"Missing"},{"type":"Probe","fields":{"speed":"fast"}},
                    {"type":"Probe"}],"children":[{"name":"C"}]}})");
  ASSERT_TRUE(t);
  SceneObject* root = t->Instantiate();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetComponents<Probe>().size(), 1u);
  EXPECT_EQ(root->childCount(), 1u);
  const auto errors = capture.Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("/R"), std::string::npos);
  EXPECT_NE(errors[0].find("Missing"), std::string::npos);
  // The text that ApplyFields wrote into its error string has to reach the console line.
  EXPECT_NE(errors[1].find("speed"), std::string::npos);
}

// Malformed templates are refused when they load, with the path of the offending object.
TEST_F(TemplateTest, MalformedTemplatesAreRefused) {
  std::string deep = R"({"name":"x"})";
  // Every pass wraps the text in one more parent, so the result is 71 objects deep.
  for (int i = 0; i < 70; ++i) deep = R"({"name":"x","children":[)" + deep + "]}";
  struct Row {
    std::string json;
    const char* errorHas;
  };
  // Each row looks for a fragment of the message. Paths are spelled from the root down, so a bad
  // tag on child b of a is reported at /a/b.
  const std::vector<Row> rows = {
      {R"([])", "\"root\""},
      {R"({"root":{"name":"a"},"extra":1})", "unknown field \"extra\""},
      {R"({"root":{}})", "\"name\""},
      {R"({"root":{"name":"a","layer":32}})", "/a: \"layer\""},
      {R"({"root":{"name":"a","active":"yes"}})", "\"active\""},
      {R"({"root":{"name":"a","transform":{"position":[1,2]}}})", "\"position\""},
      {R"({"root":{"name":"a","transform":{"rotation":[0,0,0]}}})", "\"rotation\""},
      {R"({"root":{"name":"a","transform":{"skew":[0,0,0]}}})", "skew"},
      {R"({"root":{"name":"a","components":[{"fields":{}}]}})", "\"type\""},
      {R"({"root":{"name":"a","components":[{"type":"Probe","fields":[]}]}})", "\"fields\""},
      {R"({"root":{"name":"a","children":[{"name":"b","tag":7}]}})", "/a/b: \"tag\""},
      {R"({"root":)" + deep + "}", "deeper"},
  };
  for (const Row& row : rows) {
    // The nested row is over 1800 characters long, so the trace shows just its start.
    SCOPED_TRACE(row.json.substr(0, 80));
    std::string error;
    EXPECT_FALSE(SceneObjectTemplate::Parse("t", row.json, error));
    EXPECT_NE(error.find(row.errorHas), std::string::npos) << error;
  }
}

// A template in a bundle loads as a template asset; a scene in a bundle can be loaded by
// name while the bundle is open, and no longer once it is unloaded.
TEST_F(TemplateTest, BundledTemplatesAndScenes) {
  Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(test::MakeBundle(
      {{"Prefab/UI/Button.prefab", "template", kButton},
       {"Scenes/TownTest.scene", "scene",
        R"({"roots":[{"name":"Main Camera","tag":"MainCamera"},{"name":"Town","components":[{"type":"Probe"}]}]})"}}));
  ASSERT_TRUE(bundle);
  // The lookup is in lower case although the bundle stores mixed case, so asset paths in a bundle
  // ignore case.
  Ref<SceneObjectTemplate> button = bundle->LoadAsset<SceneObjectTemplate>("prefab/ui/button.prefab");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->root().children.size(), 2u);

  // The scene is registered under its bare file name, without folder or extension, as soon as the
  // bundle is open.
  ASSERT_TRUE(SceneManager::IsSceneRegistered("TownTest"));
  auto load = SceneManager::LoadSceneAsync("TownTest");
  ASSERT_TRUE(load);
  // The load needs frames to finish. The limit of five makes a stuck load fail the next assertion
  // instead of looping forever.
  for (int i = 0; i < 5 && !load->isDone(); ++i) runtime.Step(0.02);
  ASSERT_TRUE(load->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TownTest");
  SceneObject* town = SceneObject::Find("Town");
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->GetComponent<Probe>()->awakeCalls, 1);
  EXPECT_NE(SceneObject::FindWithTag("MainCamera"), nullptr);

  bundle->Unload(false);
  EXPECT_FALSE(SceneManager::IsSceneRegistered("TownTest"));
}

}  // namespace
}  // namespace fv::platform
