// Playing skeleton animations from the scripts' facade: which component is chosen, the
// language variant, the completion reports (once per loop, at once for a zero-length
// animation), the culling flag around a play, the invalid interface skeleton, failures and
// the script binding; and the two first-scene components built on it, the logo and the
// splash unloader.

#include "app/scenes/game_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/hub/logic_context.h"
#include "app/boot/logos_controller.h"
#include "app/boot/unload_splash.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"
#include "platform/lua/lua_env.h"
#include "platform/ui/skeleton.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::GameUtil;
using platform::LogType;
using platform::SceneObject;
using platform::SkeletonAnimation;
using platform::SkeletonData;
using platform::SkeletonGraphic;

template <class T>
T* AddSkeleton(SceneObject* go, SkeletonData data) {
  // The data is set after the component already exists, so Initialize(true) is needed to build the
  // state from it. Without that call an interface skeleton would still be invalid.
  T* c = go->AddComponent<T>();
  c->set_skeletonData(std::move(data));
  c->Initialize(true);
  return c;
}

// Quarter-second frames: an animation of 1 s completes on the fourth frame.
class PlaySpineAnimationTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // A fixed language other than "zh" keeps the Chinese variant out of tests that do not ask for
    // it.
    LogicContext::Instance()->set_Language("en");
  }
  void TearDown() override {
    // Drops the shared context, so a language set by one test does not carry over into the next.
    LogicContext::Instance()->Destroy();
    AppFixture::TearDown();
  }
  static SkeletonData Data(std::vector<platform::SkeletonAnimationClip> clips) { return SkeletonData(std::move(clips)); }
  platform::ACTION_BOOL Record() {
    return platform::ACTION_BOOL([this](bool v) { calls.push_back(v); });
  }
  std::vector<std::string> Errors() const { return console.Messages(LogType::Error); }
  std::vector<std::string> Warnings() const { return console.Messages(LogType::Warning); }

  std::vector<bool> calls;
};

// Describes track 0 as "name:loop" or "name:once", or as an empty string when nothing is playing,
// so that one comparison covers both the animation and its loop flag.
std::string Current(platform::SkeletonComponent* c) {
  auto entry = c->AnimationState()->GetCurrent(0);
  return entry ? entry->animation().name + (entry->loop() ? ":loop" : ":once") : "";
}

// The steps, by what `go` holds. Each row: what is under `go`, the expected result, the
// callback's calls right away and after 1 s of frames, and the animation playing after.
TEST_F(PlaySpineAnimationTest, StepsByWhatTheObjectHolds) {
  struct Row {
    const char* what;
    // Returns the component that is expected to play, or null when none should be found; the loop
    // inspects only that one.
    std::function<platform::SkeletonComponent*(SceneObject*)> build;
    const char* anim;
    bool expected;
    std::vector<bool> atOnce;
    std::vector<bool> afterOneSecond;
    std::string playing;
  };
  // "pop" has length zero, so its completion has to come from the call itself and not from a later
  // frame.
  const SkeletonData data = Data({{"idle", 1.0f}, {"pop", 0.0f}});
  const std::vector<Row> rows = {
      {"skeleton animation on a child", [&](SceneObject* go) -> platform::SkeletonComponent* {
         SceneObject* child = SceneObject::Create("child");
         child->SetParent(go);
         return AddSkeleton<SkeletonAnimation>(child, data);
       }, "idle", true, {}, {true}, "idle:once"},
      {"zero-length animation reports at once", [&](SceneObject* go) -> platform::SkeletonComponent* {
         return AddSkeleton<SkeletonAnimation>(go, data);
       }, "pop", true, {true}, {true}, "pop:once"},
      {"interface skeleton only", [&](SceneObject* go) -> platform::SkeletonComponent* {
         return AddSkeleton<SkeletonGraphic>(go, data);
       }, "idle", true, {}, {true}, "idle:once"},
      {"skeleton animation wins over the interface one", [&](SceneObject* go) -> platform::SkeletonComponent* {
         AddSkeleton<SkeletonGraphic>(go, data);
         // Both kinds sit on the same object. Returning this one makes the checks below fail if
         // the interface skeleton were chosen.
         return AddSkeleton<SkeletonAnimation>(go, data);
       }, "idle", true, {}, {true}, "idle:once"},
      {"skeleton on an inactive child is not seen", [&](SceneObject* go) -> platform::SkeletonComponent* {
         SceneObject* child = SceneObject::Create("off");
         child->SetParent(go);
         AddSkeleton<SkeletonAnimation>(child, data);
         // Switched off only after it was fully set up, so being inactive is the one reason it is
         // passed over.
         child->SetActive(false);
         return nullptr;
       }, "idle", false, {false}, {false}, ""},
      {"neither skeleton", [](SceneObject*) -> platform::SkeletonComponent* { return nullptr; }, "idle", false,
       {false}, {false}, ""},
      {"unknown animation is a caught failure", [&](SceneObject* go) -> platform::SkeletonComponent* {
         // The result is false but the callback gets true, because a skeleton was found and its
         // play failed. With no skeleton at all the callback gets false.
         return AddSkeleton<SkeletonAnimation>(go, data);
       }, "nope", false, {true}, {true}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    calls.clear();
    SceneObject* go = SceneObject::Create("hero");
    platform::SkeletonComponent* used = row.build(go);
    if (used) used->set_enabled(false);  // the play switches it on
    EXPECT_EQ(GameUtil::PlaySpineAnimation(go, row.anim, false, Record()), row.expected);
    // Taken before any frame passes, so it shows only what was reported inside the call.
    EXPECT_EQ(calls, row.atOnce);
    if (used && row.expected) {
      EXPECT_TRUE(used->enabled());
      EXPECT_EQ(Current(used), row.playing);
    }
    Step(4);
    // The list is cumulative. For the zero-length animation it still holds a single entry, so
    // completion is not reported a second time later.
    EXPECT_EQ(calls, row.afterOneSecond);
    platform::Object::DestroyImmediate(go);
  }
}

TEST_F(PlaySpineAnimationTest, ALoopingAnimationReportsAfterEveryLoopAndCullingReturnsOnFirstCompletion) {
  // A frame is a quarter second, so the 0.5 s loop completes on every second frame: no report
  // after one frame, one after two, and three after six.
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = AddSkeleton<SkeletonAnimation>(go, Data({{"walk", 0.5f}}));
  spine->set_culling(true);
  ASSERT_TRUE(GameUtil::PlaySpineAnimation(go, "walk", true, Record()));
  EXPECT_FALSE(spine->culling());  // off while it plays
  Step(1);
  EXPECT_TRUE(calls.empty());
  Step(1);
  EXPECT_EQ(calls, (std::vector<bool>{true}));
  // Culling comes back with the first completed loop, although the animation goes on looping.
  EXPECT_TRUE(spine->culling());
  Step(4);
  EXPECT_EQ(calls, (std::vector<bool>{true, true, true}));
}

TEST_F(PlaySpineAnimationTest, ANewPlayReplacesTheTrackAndTheOldEntryNeverReports) {
  SceneObject* go = SceneObject::Create("hero");
  AddSkeleton<SkeletonAnimation>(go, Data({{"a", 1.0f}, {"b", 1.0f}}));
  std::vector<std::string> seen;
  GameUtil::PlaySpineAnimation(go, "a", false, platform::ACTION_BOOL([&](bool) { seen.push_back("a"); }));
  Step(2);
  // The first animation is halfway through its second when it is replaced. It would have completed
  // two frames later, well inside the four stepped below, yet only "b" may report.
  GameUtil::PlaySpineAnimation(go, "b", false, platform::ACTION_BOOL([&](bool) { seen.push_back("b"); }));
  Step(4);
  EXPECT_EQ(seen, (std::vector<std::string>{"b"}));
}

TEST_F(PlaySpineAnimationTest, WithoutACallbackNothingIsCalledAndThePlayStillRuns) {
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = AddSkeleton<SkeletonAnimation>(go, Data({{"idle", 1.0f}}));
  // The callback is left out in this call and the two after it, which cover success, no skeleton
  // and an unknown animation. None of these paths may try to call it.
  EXPECT_TRUE(GameUtil::PlaySpineAnimation(go, "idle", false));
  EXPECT_FALSE(GameUtil::PlaySpineAnimation(SceneObject::Create("empty"), "idle", false));
  EXPECT_FALSE(GameUtil::PlaySpineAnimation(go, "nope", false));
  // A null object is answered like an object without a skeleton: the result is false and the
  // callback gets false.
  EXPECT_FALSE(GameUtil::PlaySpineAnimation(nullptr, "idle", false, Record()));
  EXPECT_EQ(calls, (std::vector<bool>{false}));
  Step(4);
  // The animation has had its full second by now, and culling is on even though no callback was
  // given.
  EXPECT_TRUE(spine->culling());
}

// The "_zh" variant: only for the language "zh", only when the skeleton has it, and only on
// the world skeleton (the interface one plays the name as given).
TEST_F(PlaySpineAnimationTest, TheChineseVariantIsChosenOnlyWhereItApplies) {
  struct Row {
    const char* language;
    bool hasZh;
    bool graphic;
    std::string expected;
  };
  // "zh-tw" plays the plain name although the variant exists, so the language is compared as a
  // whole and not by its first letters.
  const std::vector<Row> rows = {
      {"zh", true, false, "intro_zh:once"},  {"zh", false, false, "intro:once"},
      {"en", true, false, "intro:once"},     {"zh-tw", true, false, "intro:once"},
      {"zh", true, true, "intro:once"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.language) + (row.hasZh ? " with _zh" : " without _zh") + (row.graphic ? " graphic" : ""));
    LogicContext::Instance()->set_Language(row.language);
    std::vector<platform::SkeletonAnimationClip> clips = {{"intro", 1.0f}};
    if (row.hasZh) clips.push_back({"intro_zh", 2.0f});
    SceneObject* go = SceneObject::Create("hero");
    // The cast gives both branches of the conditional a common type, since the two components are
    // different classes.
    platform::SkeletonComponent* c = row.graphic
                                         ? static_cast<platform::SkeletonComponent*>(AddSkeleton<SkeletonGraphic>(go, Data(clips)))
                                         : AddSkeleton<SkeletonAnimation>(go, Data(clips));
    ASSERT_TRUE(GameUtil::PlaySpineAnimation(go, "intro", false));
    EXPECT_EQ(Current(c), row.expected);
  }
}

TEST_F(PlaySpineAnimationTest, WithZhReturnsTheNewEntryOnTrackZeroForBothComponents) {
  LogicContext::Instance()->set_Language("zh");
  SceneObject* go = SceneObject::Create("hero");
  auto* spine = AddSkeleton<SkeletonAnimation>(go, Data({{"a", 1.0f}, {"a_zh", 1.0f}}));
  auto* graphic = AddSkeleton<SkeletonGraphic>(go, Data({{"a", 1.0f}}));
  // Called directly with a component, this returns the track entry instead of a bool, and the
  // entry is the very one that track 0 now holds.
  auto entry = GameUtil::PlaySpineAnimationWithZh(spine, "a", true);
  EXPECT_EQ(entry->animation().name, "a_zh");
  EXPECT_TRUE(entry->loop());
  EXPECT_EQ(spine->AnimationState()->GetCurrent(0), entry);
  EXPECT_EQ(GameUtil::PlaySpineAnimationWithZh(graphic, "a", false)->animation().name, "a");
  // The direct call lets the exception for an unknown animation out, where PlaySpineAnimation
  // catches it, logs it and returns false.
  EXPECT_THROW(GameUtil::PlaySpineAnimationWithZh(spine, "b", false), std::invalid_argument);
}

// An interface skeleton that is not valid is initialised once more (with a warning); one
// that stays invalid is an error line, false, and no callback.
TEST_F(PlaySpineAnimationTest, AnInvalidInterfaceSkeletonIsInitialisedAgainOrReported) {
  SceneObject* go = SceneObject::Create("logo");
  auto* graphic = go->AddComponent<SkeletonGraphic>();  // no data at Awake: invalid
  ASSERT_FALSE(graphic->IsValid());
  EXPECT_FALSE(GameUtil::PlaySpineAnimation(go, "fall_en", false, Record()));
  // Here the callback stays silent, unlike the failures where it gets true or false. A caller
  // waiting on it has to look at the returned false.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "PlaySpineAnimation On:[logo] With AnimName:fall_en graphic.IsValid == false! trying Initialize(true)"}));
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "After Initialize(true) => PlaySpineAnimation On:[logo] With AnimName:fall_en graphic.IsValid == false"}));

  // Setting data does not build the state, so the next play finds the skeleton invalid again,
  // warns a second time, initialises it and goes on.
  graphic->set_skeletonData(Data({{"fall_en", 1.0f}}));  // data arrives, state not yet built
  EXPECT_TRUE(GameUtil::PlaySpineAnimation(go, "fall_en", false, Record()));
  EXPECT_TRUE(graphic->IsValid());
  EXPECT_EQ(Warnings().size(), 2u);
  Step(4);
  EXPECT_EQ(calls, (std::vector<bool>{true}));
}

TEST_F(PlaySpineAnimationTest, AFailureIsOneErrorLineWithTheMessageAndReportsDone) {
  SceneObject* go = SceneObject::Create("hero");
  AddSkeleton<SkeletonAnimation>(go, Data({{"idle", 1.0f}}));
  EXPECT_FALSE(GameUtil::PlaySpineAnimation(go, "run", true, Record()));
  // A failed play still calls back with true, so a script that waits for the end of the animation
  // is not left waiting; the failure shows in the return value and the log.
  EXPECT_EQ(calls, (std::vector<bool>{true}));
  // Object and animation name come first, then the exception's own text after a line break, all in
  // one error message.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"PlaySpineAnimation On:[hero] With AnimName:run\nAnimation not found: run"}));

  // A skeleton animation with no data has no state: the same caught failure.
  SceneObject* bare = SceneObject::Create("bare");
  bare->AddComponent<SkeletonAnimation>();
  EXPECT_FALSE(GameUtil::PlaySpineAnimation(bare, "idle", false, Record()));
  EXPECT_EQ(calls, (std::vector<bool>{true, true}));
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(PlaySpineAnimationTest, ScriptsPlayThroughTheBinding) {
  platform::LuaEnv env;
  GameUtil::Bind(env);
  SceneObject* go = SceneObject::Create("hero");
  AddSkeleton<SkeletonAnimation>(go, Data({{"idle", 0.5f}}));
  env.SetGlobal("hero", go);
  // The second call fails and must leave the running loop alone: "done" still reaches 2 below. It
  // also passes no callback, which the binding has to allow.
  ASSERT_TRUE(env.DoString(R"(
    done = 0
    started = CorvinaGame.GameUtil.PlaySpineAnimation(hero, "idle", true, function(ok) if ok then done = done + 1 end end)
    missing = CorvinaGame.GameUtil.PlaySpineAnimation(hero, "nope", false)
  )").ok);
  Step(4);
  EXPECT_EQ(env.GetGlobal<bool>("started"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<bool>("missing"), std::optional<bool>(false));
  EXPECT_EQ(env.GetGlobal<int>("done"), std::optional<int>(2));  // two loops of 0.5 s

  // The overloads by component type, each giving the track entry.
  LogicContext::Instance()->set_Language("zh");
  SceneObject* ui = SceneObject::Create("ui");
  env.SetGlobal("ui", ui);
  env.SetGlobal("spine", AddSkeleton<SkeletonAnimation>(SceneObject::Create("w"), Data({{"a", 1.0f}, {"a_zh", 1.0f}})));
  // This graphic has the variant, and the WithZh call does choose it. That differs from
  // PlaySpineAnimation, which plays the plain name on an interface skeleton.
  env.SetGlobal("graphic", AddSkeleton<SkeletonGraphic>(ui, Data({{"a", 1.0f}, {"a_zh", 1.0f}})));
  ASSERT_TRUE(env.DoString(R"(
    local GameUtil = CorvinaGame.GameUtil
    world = GameUtil.PlaySpineAnimationWithZh(spine, "a", true).AnimationName
    face = GameUtil.PlaySpineAnimationWithZh(graphic, "a", false)
    faceName, faceLoop, faceTrack = face.AnimationName, face.Loop, face.TrackIndex
    graphic.enabled = false
    found = ui:GetComponent("Skeletal.SkeletonGraphic") == graphic
  )").ok);
  // The component looked up by its type name must compare equal in the script to the one passed in
  // as a global.
  EXPECT_EQ(env.GetGlobal<bool>("found"), std::optional<bool>(true));
  EXPECT_FALSE(ui->GetComponent<SkeletonGraphic>()->enabled());
  EXPECT_EQ(env.GetGlobal<std::string>("world"), std::optional<std::string>("a_zh"));
  EXPECT_EQ(env.GetGlobal<std::string>("faceName"), std::optional<std::string>("a_zh"));
  EXPECT_EQ(env.GetGlobal<bool>("faceLoop"), std::optional<bool>(false));
  EXPECT_EQ(env.GetGlobal<int>("faceTrack"), std::optional<int>(0));
}

// ---- the logo ------------------------------------------------------------------------------

class LogosContorllerTest : public PlaySpineAnimationTest {
 protected:
  // "LoadingCanvas/logos/logo" with an interface skeleton of `animations`.
  SkeletonGraphic* MakeLogo(std::vector<platform::SkeletonAnimationClip> animations) {
    SceneObject* canvas = SceneObject::Create("LoadingCanvas");
    SceneObject* logos = SceneObject::Create("logos");
    logos->SetParent(canvas);
    SceneObject* logo = SceneObject::Create("logo");
    logo->SetParent(logos);
    return AddSkeleton<SkeletonGraphic>(logo, Data(std::move(animations)));
  }
};

// The name is "fall_" plus the language, as the "fr" row shows, and "fall_en" is played when the
// skeleton lacks that animation.
TEST_F(LogosContorllerTest, PlaysTheLanguagesFallOnceOrFallsBackToEnglish) {
  struct Row {
    const char* language;
    std::vector<platform::SkeletonAnimationClip> animations;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"zh", {{"fall_en", 1.0f}, {"fall_zh", 1.0f}}, "fall_zh:once"},
      {"zh", {{"fall_en", 1.0f}}, "fall_en:once"},
      {"en", {{"fall_en", 1.0f}, {"fall_zh", 1.0f}}, "fall_en:once"},
      {"fr", {{"fall_en", 1.0f}, {"fall_fr", 1.0f}}, "fall_fr:once"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    LogicContext::Instance()->set_Language(row.language);
    SkeletonGraphic* logo = MakeLogo(row.animations);
    SceneObject* holder = SceneObject::Create("logos controller");
    holder->AddComponent<LogosContorller>();
    EXPECT_EQ(logo->AnimationState()->GetCurrent(0), nullptr);  // not before its first frame
    Step(1);
    EXPECT_EQ(Current(logo), row.expected);
    platform::Object::DestroyImmediate(holder);
    // Removes the whole canvas by its root, since the next row builds another under the same names
    // and the controller has to find the new one.
    platform::Object::DestroyImmediate(logo->sceneObject().root());
  }
  // Falling back is decided before playing. Trying the missing animation first would have left an
  // error line here.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LogosContorllerTest, ASetLogoIsUsedInsteadOfTheSceneOne) {
  SkeletonGraphic* sceneLogo = MakeLogo({{"fall_en", 1.0f}});
  SceneObject* own = SceneObject::Create("own");
  SkeletonGraphic* ownLogo = AddSkeleton<SkeletonGraphic>(own, Data({{"fall_en", 1.0f}}));
  SceneObject* holder = SceneObject::Create("controller");
  // The field is assigned after the component is added. That is early enough, because the
  // controller does not act until its first frame.
  holder->AddComponent<LogosContorller>()->logo = own;
  Step(1);
  EXPECT_EQ(Current(ownLogo), "fall_en:once");
  EXPECT_EQ(sceneLogo->AnimationState()->GetCurrent(0), nullptr);
}

// The animation is checked on the skeleton that plays it: with the skeleton on a child of the
// logo (and a decoy graphic without the language's animation on the logo itself), the child
// plays the language's fall.
TEST_F(LogosContorllerTest, ChecksTheAnimationOnTheSkeletonThatPlays) {
  LogicContext::Instance()->set_Language("zh");
  // The decoy lacks "fall_zh". If the controller checked here instead of on the child, it would
  // fall back to "fall_en".
  SkeletonGraphic* decoy = MakeLogo({{"fall_en", 1.0f}});
  SceneObject* child = SceneObject::Create("skeleton");
  child->SetParent(&decoy->sceneObject());
  auto* played = AddSkeleton<SkeletonAnimation>(child, Data({{"fall_en", 1.0f}, {"fall_zh", 1.0f}}));
  SceneObject* holder = SceneObject::Create("controller");
  holder->AddComponent<LogosContorller>();
  Step(1);
  EXPECT_EQ(Current(played), "fall_zh:once");
  EXPECT_EQ(decoy->AnimationState()->GetCurrent(0), nullptr);
}

// ---- the splash ----------------------------------------------------------------------------

// A texture that notes, when it goes, which splash sprites are still alive.
class WatchedTexture : public platform::Texture2D {
 public:
  // Keeps plain pointers to the test's log and sprite list, so both must outlive the texture.
  WatchedTexture(std::string name, std::vector<std::string>* log, std::vector<platform::Ref<platform::Sprite>>* sprites)
      : Texture2D(std::move(name), 4, 4), m_Log(log), m_Sprites(sprites) {}

 protected:
  // Writes one digit per sprite, 1 for alive and 0 for gone, before handing over to the base
  // class, so the entry shows the state at the moment the texture goes.
  void DestroyNow() override {
    std::string alive;
    for (const auto& s : *m_Sprites) alive += s ? "1" : "0";
    m_Log->push_back(name() + " (sprites alive " + alive + ")");
    Texture2D::DestroyNow();
  }

 private:
  std::vector<std::string>* m_Log;
  std::vector<platform::Ref<platform::Sprite>>* m_Sprites;
};

TEST_F(PlaySpineAnimationTest, UnloadSplashFreesEachTextureThenItsSpriteInOrder) {
  std::vector<std::string> log;
  std::vector<platform::Ref<platform::Sprite>> sprites;
  // Adopt takes over ownership and returns a plain pointer, which is then used only to build the
  // sprites.
  auto* t1 = platform::Asset::Adopt(std::make_unique<WatchedTexture>("t1", &log, &sprites));
  auto* t2 = platform::Asset::Adopt(std::make_unique<WatchedTexture>("t2", &log, &sprites));
  sprites.push_back(platform::Sprite::Create(t1, platform::Rect(0, 0, 4, 4), "s1"));
  sprites.push_back(nullptr);  // already gone: skipped
  sprites.push_back(platform::Sprite::Create(t2, platform::Rect(0, 0, 4, 4), "s2"));
  sprites.push_back(platform::Sprite::Create(nullptr, platform::Rect(), "s3"));  // no texture

  SceneObject* splash = SceneObject::Create("splash");
  // The component gets its own copy of the list; the one kept here is what the textures and the
  // final loop look at.
  splash->AddComponent<UnloadSplash>()->splashs = sprites;
  EXPECT_TRUE(log.empty());
  // Destroy only marks the object, so the release is expected in the frame stepped next.
  platform::Object::Destroy(splash);
  Step(1);
  // The digits stand for s1, the empty entry, s2 and s3. When t1 goes s1 is still alive, giving
  // 1011; when t2 goes s1 has gone, giving 0011. A texture is thus freed before its own sprite,
  // and each pair before the next.
  EXPECT_EQ(log, (std::vector<std::string>{"t1 (sprites alive 1011)", "t2 (sprites alive 0011)"}));
  // Includes s3, which has no texture to free but must be destroyed all the same.
  for (const auto& s : sprites) EXPECT_FALSE(s);
}

TEST_F(PlaySpineAnimationTest, UnloadSplashReadsItsSpritesFromResources) {
  platform::Resources::SetRoot(temp / "resources");
  // A PNG header of 2 x 3 pixels is all a texture needs.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03\x08\x06\0\0\0", 29);
  // The header contains zero bytes, which is why its string is built with an explicit length of
  // 29; without it the text would end at the first zero.
  temp.Write("resources/Splash/logo.png", png);
  temp.Write("resources/Splash/logo.sprite", R"({"texture": "Splash/logo.png", "rect": {"width": 2, "height": 3}})");
  std::string error;
  // The factory creates components by name, so the type has to be registered before Create; the
  // last line takes it out again.
  UnloadSplash::RegisterComponentType();
  auto component = platform::ComponentFactory::Create("UnloadSplash", {{"splashs", {"Splash/logo.sprite"}}}, error);
  ASSERT_NE(component, nullptr) << error;
  // The factory's result still owns the component; this pointer only gives access to its fields.
  auto* unload = static_cast<UnloadSplash*>(component.get());
  ASSERT_EQ(unload->splashs.size(), 1u);
  platform::Sprite* sprite = unload->splashs[0].Get();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->texture(), nullptr);
  EXPECT_EQ(sprite->texture()->width(), 2);
  EXPECT_EQ(sprite->texture()->height(), 3);
  // A path without a sprite makes the whole creation fail and return null, with the field and the
  // path named in the error, instead of leaving an empty entry in the list.
  EXPECT_EQ(platform::ComponentFactory::Create("UnloadSplash", {{"splashs", {"Splash/none"}}}, error), nullptr);
  EXPECT_EQ(error, "UnloadSplash.splashs: no sprite at Splash/none");
  platform::ComponentFactory::Unregister("UnloadSplash");
}

}  // namespace
}  // namespace fv::test
