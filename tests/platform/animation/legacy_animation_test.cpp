// The legacy Animation component: wrap modes, one clip at a time, cross-fades, events, its
// content fields, and a script playing a clip by name.

#include "platform/animation/legacy_animation.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/animation/animator.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform {
namespace {

// "wave": x from 0 to 1 over 1 s, an event at 0.5 s; "jump": y from 0 to 4 over 1 s.
const nlohmann::json kFields = {
    {"clips",
     {{{"name", "wave"},
       {"length", 1},
       {"events", {{{"time", 0.5}, {"function", "OnWave"}, {"text", "hi"}}}},
       {"curves", {{{"path", ""}, {"property", "localPosition.x"}, {"keys", {{0, 0}, {1, 1}}}}}}},
      {{"name", "jump"}, {"length", 1}, {"curves", {{{"path", ""}, {"property", "localPosition.y"}, {"keys", {{0, 0}, {1, 4}}}}}}}}},
    {"clip", "wave"},
    {"playAutomatically", false}};

// Keeps the clip events as "method:text", such as "OnWave:hi", so a test can check which fired and
// how often.
class Ears : public Component {
 public:
  bool OnMessage(std::string_view method, std::string_view text) override {
    heard.push_back(std::string(method) + ":" + std::string(text));
    return true;
  }
  std::vector<std::string> heard;
};

class LegacyAnimationTest : public test::LuaTest {
 protected:
  LegacyAnimationTest() {
    // Must precede Create, which finds "Animation" by its registered name.
    RegisterAnimationComponentTypes();
    std::string error;
    auto made = ComponentFactory::Create("Animation", kFields, error);
    EXPECT_NE(made, nullptr) << error;
    go = SceneObject::Create("flag");
    ears = go->AddComponent<Ears>();
    // The scene object takes over the component; the fixture keeps only a plain pointer to it.
    animation = static_cast<Animation*>(go->AddComponent(std::move(made)));
  }
  // The factory's table outlives the test, so the type is taken out again.
  ~LegacyAnimationTest() override { ComponentFactory::Unregister("Animation"); }
  // Steps of a quarter second, so each 1 s clip lasts four frames.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(0.25);
  }
  Runtime runtime;
  SceneObject* go = nullptr;
  Ears* ears = nullptr;
  Animation* animation = nullptr;
};

TEST_F(LegacyAnimationTest, WrapModesDecideWhatHappensAtTheEnd) {
  struct Row {
    WrapMode mode;
    int frames;
    bool playing;
    float x;
    float time;
  };
  // Once ends at 1 s and rewinds its time to 0, but the object keeps the last pose, x = 1. Loop at
  // 1.25 s shows x = 0.25, ClampForever at 1.5 s holds 1, and PingPong at 1.5 s is halfway back at
  // 0.5. In these three the time runs on past the length.
  const Row rows[] = {{WrapMode::Once, 4, false, 1.0f, 0.0f},
                      {WrapMode::Loop, 5, true, 0.25f, 1.25f},
                      {WrapMode::ClampForever, 6, true, 1.0f, 1.5f},
                      {WrapMode::PingPong, 6, true, 0.5f, 1.5f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    // Three of the modes never end by themselves, so the clip is stopped to let Play start the
    // next row from 0.
    animation->Stop();
    animation->GetState("wave")->set_wrapMode(row.mode);
    ASSERT_TRUE(animation->Play("wave"));
    Frames(row.frames);
    EXPECT_EQ(animation->IsPlaying("wave"), row.playing);
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, row.x);
    EXPECT_FLOAT_EQ(animation->GetState("wave")->time(), row.time);
  }
  EXPECT_FALSE(animation->Play("nope"));
}

// Colour curves reach a sprite renderer: a clip fades a child's sprite out and takes its green away,
// and leaves the other channels as they were.
TEST_F(LegacyAnimationTest, AClipAnimatesASpriteRenderersColour) {
  std::string error;
  const nlohmann::json fields = {
      {"clips",
       {{{"name", "fade"},
         {"length", 1},
         {"curves",
          {{{"path", "glow"}, {"property", "color.a"}, {"keys", {{0, 1}, {1, 0}}}},
           {{"path", "glow"}, {"property", "color.g"}, {"keys", {{0, 1}, {1, 0}}}}}}}}},
      {"clip", "fade"},
      {"playAutomatically", false}};
  SceneObject* lamp = SceneObject::Create("lamp");
  SceneObject* glow = SceneObject::Create("glow");
  // The curves name "glow" by a path relative to the object with the Animation, so it must be a
  // child of the lamp.
  glow->SetParent(lamp);
  auto* sprite = glow->AddComponent<SpriteRenderer>();
  // Red and blue have no curve. Blue starts at 0.5, so a write that reset the whole colour to
  // white or black would show.
  sprite->set_color(Color(1, 1, 0.5f, 1));
  auto* fade = static_cast<Animation*>(lamp->AddComponent(ComponentFactory::Create("Animation", fields, error)));
  ASSERT_NE(fade, nullptr) << error;
  ASSERT_TRUE(fade->Play("fade"));
  // Half of the 1 s clip, so both curves are midway from 1 to 0.
  Frames(2);
  EXPECT_NEAR(sprite->color().a, 0.5f, 1e-5);
  EXPECT_NEAR(sprite->color().g, 0.5f, 1e-5);
  Frames(2);
  EXPECT_EQ(sprite->color(), Color(1, 0, 0.5f, 0));
}

TEST_F(LegacyAnimationTest, OneClipAtATimeCrossFadesAndEvents) {
  EXPECT_FALSE(animation->isPlaying());  // playAutomatically off
  EXPECT_EQ(animation->clip()->name(), "wave");
  // Without a name it plays the default clip, which the "clip" field sets to "wave".
  animation->Play();
  Frames(2);
  EXPECT_EQ(ears->heard, (std::vector<std::string>{"OnWave:hi"}));
  animation->Play("jump");
  // Play switches at once, without a fade: "wave" has stopped before any step.
  EXPECT_FALSE(animation->IsPlaying("wave"));
  animation->CrossFade("wave", 0.5f);
  Frames(1);
  // After 0.25 s of a 0.5 s fade the two clips share the weight equally.
  EXPECT_FLOAT_EQ(animation->GetState("wave")->weight(), 0.5f);
  EXPECT_FLOAT_EQ(animation->GetState("jump")->weight(), 0.5f);
  Frames(1);
  EXPECT_TRUE(animation->IsPlaying("wave"));
  EXPECT_FALSE(animation->IsPlaying("jump"));
  // "wave" started over for the fade, so after two frames it passes 0.5 s again and its event is
  // heard a second time.
  EXPECT_EQ(ears->heard.size(), 2u);

  std::string error;
  // Content fields are checked when the component is made: a default clip that is not there, a
  // wrap mode of 3 and a clip without a name each give null instead of a component.
  for (const nlohmann::json& bad : {nlohmann::json{{"clip", "x"}}, nlohmann::json{{"wrapMode", 3}},
                                    nlohmann::json{{"clips", {{{"length", 1}}}}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(ComponentFactory::Create("Animation", bad, error), nullptr);
  }
}

TEST_F(LegacyAnimationTest, AScriptPlaysAClipByName) {
  Run(R"(
    anim = SceneObject.Find("flag"):GetComponent("Animation")
    ok = anim:Play("jump")
    anim:GetState("jump").speed = 2
  )");
  // Speed 2 makes 0.5 s of the 0.25 s step.
  runtime.Step(0.25);
  // The chain yields the normalized time only if both play checks are true. Otherwise y is false,
  // which lua_tonumber reads as 0, and the comparison with 0.5 fails.
  Run("y = anim.isPlaying and anim:IsPlaying('jump') and anim:GetState('jump').normalizedTime");
  lua_getglobal(env.State(), "y");
  EXPECT_DOUBLE_EQ(lua_tonumber(env.State(), -1), 0.5);
  lua_pop(env.State(), 1);
  // Half of "jump", whose curve takes y from 0 to 4.
  EXPECT_FLOAT_EQ(go->transform().localPosition().y, 2.0f);
}

}  // namespace
}  // namespace fv::platform
