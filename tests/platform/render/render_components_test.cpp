// Render components from content: each registered type with good fields, and the refusals.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace fv::platform {
namespace {

// Components are built from a type name and a JSON object through ComponentFactory::Create, which
// returns an owning pointer, or null with the reason in error. The fixture registers the render
// types first, because the factory looks them up by name. A created component belongs to no scene
// object until it is added to one, so its fields are read straight from the returned pointer after
// a cast to the concrete type.
class RenderComponentsTest : public ::testing::Test {
 protected:
  RenderComponentsTest() {
    Console::SetEcho(false);
    RegisterRenderComponentTypes();
  }
  Runtime runtime;
};

TEST_F(RenderComponentsTest, FieldsFromContent) {
  std::string error;
  auto sprite = ComponentFactory::Create(
      "SpriteRenderer",
      nlohmann::json::parse(R"({"color": [1, 0, 0, 0.5], "maskInteraction": 2, "sortingOrder": 4,
                               "sortingLayerName": "UI", "flipX": true})"),
      error);
  ASSERT_NE(nullptr, sprite) << error;
  auto* s = dynamic_cast<SpriteRenderer*>(sprite.get());
  EXPECT_EQ(Color(1, 0, 0, 0.5f), s->color());
  EXPECT_EQ(SpriteMaskInteraction::VisibleOutsideMask, s->maskInteraction());
  EXPECT_EQ(4, s->sortingOrder());
  EXPECT_EQ("UI", s->sortingLayerName());
  EXPECT_TRUE(s->flipX());
  // The JSON sets no queue, so this is the sprite renderer's own default.
  EXPECT_EQ(RenderQueue::Transparent, s->renderQueue());

  auto ps = ComponentFactory::Create(
      "ParticleSystem",
      nlohmann::json::parse(R"({"startColor": [0, 1, 0, 1], "startLifetime": 2, "maxParticles": 20,
                               "rateOverTime": 4, "loop": false, "playOnAwake": false})"),
      error);
  ASSERT_NE(nullptr, ps) << error;
  // The plain pointer is taken before ps is moved into the scene object below; it then still
  // reaches the component, while ps is empty.
  auto* p = dynamic_cast<ParticleSystem*>(ps.get());
  EXPECT_EQ(20, p->maxParticles());
  EXPECT_FALSE(p->playOnAwake());
  SceneObject::Create("fx")->AddComponent(std::move(ps));
  // Adding a system normally starts it, so playOnAwake being false is what keeps this one stopped.
  EXPECT_FALSE(p->isPlaying());

  auto skin = ComponentFactory::Create(
      "SkinnedMeshRenderer",
      nlohmann::json::parse(R"({"localBounds": {"center": [0, 1, 0], "size": [2, 2, 2]}, "enabled": false})"), error);
  ASSERT_NE(nullptr, skin) << error;
  // Bounds come as a nested object with center and size; enabled is read through the base pointer,
  // as it is not special to this type.
  EXPECT_EQ(Vector3(0, 1, 0), dynamic_cast<SkinnedMeshRenderer*>(skin.get())->localBounds().center);
  EXPECT_FALSE(skin->enabled());

  // An empty object must be enough for these types: none of them has a required field.
  for (const char* type : {"MeshRenderer", "MeshFilter", "TrailRenderer", "Camera"}) {
    SCOPED_TRACE(type);
    EXPECT_NE(nullptr, ComponentFactory::Create(type, nlohmann::json::object(), error)) << error;
  }
}

TEST_F(RenderComponentsTest, BadFieldsAreRefused) {
  // The last column is only a fragment that the message must contain, so the wording around it may
  // change. Values sit close to the limit where there is one: maskInteraction 2 is accepted in the
  // test above and 3 is refused here, and a duration of exactly 0 is already too small.
  const struct {
    const char* type;
    const char* fields;
    const char* error;
  } rows[] = {
      {"SpriteRenderer", R"({"maskInteraction": 3})", "maskInteraction"},
      {"SpriteRenderer", R"({"sprite": "no/such"})", "no sprite"},
      {"SpriteRenderer", R"({"colour": [1, 1, 1, 1]})", "has no field \"colour\""},
      {"MeshRenderer", R"({"materials": ["no/such"]})", "no material"},
      {"MeshRenderer", R"({"materials": "x"})", "materials must be"},
      {"ParticleSystem", R"({"rateOverTime": -1})", "0 or more"},
      {"ParticleSystem", R"({"duration": 0})", "duration above 0"},
      {"TrailRenderer", R"({"time": "long"})", "TrailRenderer.time"},
      {"Camera", R"({"clearFlags": 7})", "clearFlags"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + r.fields);
    // A fresh string for each row, so that text left by an earlier row cannot satisfy the search.
    std::string error;
    EXPECT_EQ(nullptr, ComponentFactory::Create(r.type, nlohmann::json::parse(r.fields), error));
    EXPECT_NE(std::string::npos, error.find(r.error)) << error;
  }
}

}  // namespace
}  // namespace fv::platform
