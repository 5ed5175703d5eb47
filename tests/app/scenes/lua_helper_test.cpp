// The scripts' utility facade: the UTC+8 day start over the whole 64-bit range, MD5, folder
// copies in the persistent data, the 2D turn, root objects of loaded scenes, the number
// tween, components and resources, IsNull, and the same through the binding.

#include "app/scenes/lua_helper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_object_template.h"
#include "platform/core/scene_manager.h"
#include "platform/lua/lua_env.h"
#include "platform/physics/collider_2d.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_lua.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "tests/app/support/app_fixture.h"

namespace fv::test {
namespace {

using CorvinaGame::LuaHelper;
using platform::LogType;
using platform::SceneObject;
using platform::Vector3;

class LuaHelperTest : public AppFixture {
 protected:
  void TearDown() override {
    // Tweens are stopped through a static call and can hold callbacks that capture a test's local
    // variables, so they are killed here before the base fixture is taken down.
    platform::Tweens::KillAll();
    AppFixture::TearDown();
  }
};

TEST_F(LuaHelperTest, BeijingDayStartOverTheWholeRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Row {
    std::int64_t ts;
    std::int64_t expected;
  };
  // Midnight at UTC+8 falls at 16:00 UTC, second 57600 of the UTC day. Timestamp 0 is 08:00 there,
  // so its day began 8 hours earlier, at -28800. One second before that belongs to the previous
  // day, at -28800 - 86400 = -115200. The two extreme rows take the remainder before subtracting,
  // which keeps the arithmetic in range.
  const std::vector<Row> rows = {
      {0, -28800},
      {57599, -28800},  // 15:59:59 UTC on the first day
      {57600, 57600},   // Beijing's midnight
      {57601, 57600},
      {-1, -28800},
      {-28800, -28800},
      {-28801, -115200},
      {1700000000, 1699977600},
      // The largest values: no overflow on the way.
      {kMax, kMax - ((kMax % 86400 - 57600) % 86400 + 86400) % 86400},
      // The smallest whose day start still fits, and the bottom day itself.
      {kMin + 86400, kMin + 86400 - ((((kMin + 86400) % 86400) - 57600) % 86400 + 86400) % 86400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ts);
    const std::int64_t t = LuaHelper::GetBeijingDayStartTsFromUnixTimeSeconds(row.ts);
    EXPECT_EQ(t, row.expected);
    // The defining property: the largest t <= ts with t + 28800 divisible by 86400.
    EXPECT_LE(t, row.ts);
    // For the last row the right side is exactly the smallest 64-bit value, so the subtraction
    // does not wrap.
    EXPECT_GT(t, row.ts - 86400);
    // The C++ remainder takes the sign of t, so a whole day is added before the offset. For t =
    // -115200 the remainder is -28800, and -28800 + 86400 + 28800 = 86400, which leaves 0.
    EXPECT_EQ(((t % 86400) + 86400 + 28800) % 86400, 0);
  }
  // The day of the smallest value starts below the range.
  EXPECT_THROW(LuaHelper::GetBeijingDayStartTsFromUnixTimeSeconds(kMin), std::out_of_range);

  platform::LuaEnv env;
  LuaHelper::Bind(env);
  // math.maxinteger and math.mininteger pass the full 64-bit range through the binding. pcall
  // catches the range failure, so the script goes on and leaves false and the message in globals.
  ASSERT_TRUE(env.DoString(R"(
    local H = CorvinaGame.LuaHelper
    a = H.GetBeijingDayStartTsFromUnixTimeSeconds(57599)
    b = H.GetBeijingDayStartTsFromUnixTimeSeconds(math.maxinteger)
    ok, err = pcall(H.GetBeijingDayStartTsFromUnixTimeSeconds, math.mininteger)
  )").ok);
  EXPECT_EQ(env.GetGlobal<std::int64_t>("a"), std::optional<std::int64_t>(-28800));
  // Index 8 is the row of the largest value; adding a row above it would shift this.
  EXPECT_EQ(env.GetGlobal<std::int64_t>("b"), std::optional<std::int64_t>(rows[8].expected));
  EXPECT_EQ(env.GetGlobal<bool>("ok"), std::optional<bool>(false));
  EXPECT_NE(env.GetGlobal<std::string>("err").value_or("").find("below the 64-bit range"), std::string::npos);
  EXPECT_EQ(LuaHelper::BeijingTimeZone.baseUtcOffsetSeconds, 8 * 3600);
  EXPECT_EQ(LuaHelper::BeijingTimeZone.id, "tarnwick_beijing_timezone");
}

// An empty text still has a digest of 32 digits, while no text at all gives an empty string.
// Callers can tell the two apart.
TEST_F(LuaHelperTest, Md5IsUpperCaseHexAndEmptyForNoText) {
  EXPECT_EQ(LuaHelper::MD5(std::string("")), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(LuaHelper::MD5(std::string("abc")), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(LuaHelper::MD5(std::nullopt), "");
  platform::LuaEnv env;
  LuaHelper::Bind(env);
  // The doubled backslash leaves the escape for Lua to expand, so the digest is taken over the
  // UTF-8 bytes of one non-ASCII character. nil arrives as the missing text.
  ASSERT_TRUE(env.DoString("a = CorvinaGame.LuaHelper.MD5('\\u{4e2d}')  b = CorvinaGame.LuaHelper.MD5(nil)").ok);
  EXPECT_EQ(env.GetGlobal<std::string>("a"), std::optional<std::string>("AED1DFBC31703955E64806B799B67645"));
  EXPECT_EQ(env.GetGlobal<std::string>("b"), std::optional<std::string>(""));
}

// Moves the persistent data path into the temporary folder, so that the relative names given to
// CopyFolder resolve under "data" and the tests touch nothing else.
class CopyFolderTest : public LuaHelperTest {
 protected:
  void SetUp() override {
    LuaHelperTest::SetUp();
    // The base SetUp has to run first, since the path is built from the fixture's temporary
    // folder.
    platform::Application::set_persistentDataPath((temp.path() / "data").string());
    std::filesystem::create_directories(temp.path() / "data");
  }
  std::filesystem::path Data(const std::string& rel) const { return temp.path() / "data" / rel; }
};

TEST_F(CopyFolderTest, CopiesTheFilesOfTheFolderOnly) {
  temp.Write("data/src/a.txt", "A");
  temp.Write("data/src/b.txt", "B");
  temp.Write("data/src/sub/c.txt", "C");
  // An older file of the same name in the destination, there to show that copying replaces it.
  temp.Write("data/dst/a.txt", "old");
  LuaHelper::CopyFolder("src", "dst");
  EXPECT_EQ(TempDir::Read(Data("dst/a.txt")), "A");  // overwritten
  EXPECT_EQ(TempDir::Read(Data("dst/b.txt")), "B");
  // Only the files directly in the source are copied; the subfolder is neither copied nor created
  // empty.
  EXPECT_FALSE(std::filesystem::exists(Data("dst/sub")));
  EXPECT_TRUE(std::filesystem::exists(Data("src/a.txt")));
  // The call logs two lines, source first and then destination, both as full paths although
  // relative names were passed.
  EXPECT_EQ(console.Messages(LogType::Log), (std::vector<std::string>{Data("src").string(), Data("dst").string()}));
}

TEST_F(CopyFolderTest, CutEmptiesTheSourceOfFilesAndAMissingSourceStillMakesTheDestination) {
  temp.Write("data/src/a.txt", "A");
  temp.Write("data/src/sub/c.txt", "C");
  // With the last argument true the copied files are removed from the source. Neither "out" nor
  // "out/deep" exists beforehand, so the missing parent folder has to be created as well.
  LuaHelper::CopyFolder("src", "out/deep", true);
  EXPECT_EQ(TempDir::Read(Data("out/deep/a.txt")), "A");
  EXPECT_FALSE(std::filesystem::exists(Data("src/a.txt")));
  EXPECT_TRUE(std::filesystem::is_directory(Data("src")));
  // Cutting does not descend either: a file that was not copied must stay where it is.
  EXPECT_TRUE(std::filesystem::exists(Data("src/sub/c.txt")));

  // A missing source is not an error. The call creates the destination folder and has nothing to
  // put in it.
  LuaHelper::CopyFolder("missing", "made");
  EXPECT_TRUE(std::filesystem::is_directory(Data("made")));

  // An absolute path stands for itself.
  LuaHelper::CopyFolder((temp.path() / "data" / "out" / "deep").string(), "abs");
  // The file read here is the one the cut at the top of this test left in "out/deep", so the steps
  // depend on their order.
  EXPECT_EQ(TempDir::Read(Data("abs/a.txt")), "A");
}

TEST_F(CopyFolderTest, AFileSystemFailureIsAScriptErrorWithTheSystemsText) {
  // A plain file sits where a folder is needed, so "blocker/inside" cannot be created. The source
  // does not exist either, but a missing source alone raises nothing.
  temp.Write("data/blocker", "a file where a folder should go");
  EXPECT_THROW(LuaHelper::CopyFolder("src", "blocker/inside"), std::filesystem::filesystem_error);
  platform::LuaEnv env;
  LuaHelper::Bind(env);
  const platform::LuaStatus st = env.DoString("CorvinaGame.LuaHelper.CopyFolder('src', 'blocker/inside')");
  ASSERT_FALSE(st.ok);
  // Looks only for the path in the message, because the system's wording of the error varies
  // between platforms.
  EXPECT_NE(st.message.find("blocker"), std::string::npos) << st.message;
}

TEST_F(LuaHelperTest, LookAt2DTurnsTheUpDirectionOntoThePoint) {
  struct Row {
    const char* what;
    Vector3 target;
    float expectedZ;  // local z angle after, from 0
  };
  // Turning up (0, 1) by an angle a gives (-sin a, cos a). At 90 that is (-1, 0), left, and at 270
  // it is (1, 0), right, so a positive angle turns anticlockwise.
  const std::vector<Row> rows = {
      {"straight below: half a turn", {0, -5, 0}, 180},
      {"to the right: a quarter clockwise", {3, 0, 0}, 270},
      {"to the left: a quarter anticlockwise", {-3, 0, 0}, 90},
      {"already up: no turn", {0, 2, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SceneObject* go = SceneObject::Create("arrow");
    LuaHelper::LookAt2D(&go->transform(), row.target);
    EXPECT_NEAR(std::fmod(go->transform().localEulerAngles().z + 360.0f, 360.0f), row.expectedZ, 1e-2f);
    // The object stands at the origin, so the target point is also the direction to it and can be
    // compared with the up axis directly.
    EXPECT_NEAR(Vector3::Angle(go->transform().up(), row.target), 0.0f, 1e-2f);
  }
  // From C++ a null transform is ignored; a nil from a script is refused by the binding, as the
  // last test of this group shows.
  LuaHelper::LookAt2D(nullptr, {1, 1, 1});
}

TEST_F(LuaHelperTest, RootObjectsOfLoadedScenesByNameOrTag) {
  // The callback builds the scene's contents when it loads: two roots, one of them tagged, and an
  // object that stops being a root once it is parented.
  platform::SceneManager::RegisterScene("town", [](platform::Scene&) {
    SceneObject::Create("Roads");
    SceneObject* b = SceneObject::Create("Buildings");
    b->set_tag("Map");
    SceneObject* deep = SceneObject::Create("Hidden");
    deep->SetParent(b);
  });
  platform::SceneManager::LoadSceneAsync("town", platform::LoadSceneMode::Additive);
  // The load is asynchronous, so the scene's objects can be looked up only after some frames have
  // passed.
  Step(2);
  EXPECT_NE(LuaHelper::GetSceneRootObjectByName("town", "Roads"), nullptr);
  EXPECT_EQ(LuaHelper::GetSceneRootObjectByName("town", "roads"), nullptr);   // ordinal
  EXPECT_EQ(LuaHelper::GetSceneRootObjectByName("town", "Hidden"), nullptr);  // roots only
  EXPECT_EQ(LuaHelper::GetSceneRootObjectByTag("town", "Map")->name(), "Buildings");
  // A scene that is not loaded gives null just like an unknown object, and none of these misses
  // writes to the console.
  EXPECT_EQ(LuaHelper::GetSceneRootObjectByName("elsewhere", "Roads"), nullptr);
  EXPECT_TRUE(console.Messages().empty());
  // Registrations are held by the scene manager rather than by this fixture, so the name is taken
  // back here.
  platform::SceneManager::UnregisterScene("town");
}

TEST_F(LuaHelperTest, FloatSmoothRunsWithAndWithoutCallbacks) {
  std::vector<float> seen;
  int finished = 0;
  // Arguments are start, end, seconds, a callback for the running value and one for the end. The
  // lambdas capture locals by reference, so the tween must finish or be killed before those go
  // away.
  platform::Tween t = LuaHelper::FloatSmooth(0, 10, 1, platform::ACTION_FLOAT([&](float v) { seen.push_back(v); }),
                                             platform::ACTION([&] { ++finished; }));
  EXPECT_TRUE(t.IsActive());
  Step(4);
  ASSERT_FALSE(seen.empty());
  // The last report has to be the end value itself, not the last step short of it; the loop below
  // checks that the values never run backwards.
  EXPECT_FLOAT_EQ(seen.back(), 10.0f);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_EQ(finished, 1);

  // Both callbacks are empty and the range runs downwards. The tween must still run to its end
  // without calling anything.
  platform::Tween bare = LuaHelper::FloatSmooth(5, 0, 0.5f, {}, {});
  Step(3);
  EXPECT_FALSE(bare.IsActive());  // ran to its end

  platform::LuaEnv env;
  LuaHelper::Bind(env);
  // FloatSmooth returns a tween, so the tween binding is set up beside the helper's own before a
  // script calls it.
  platform::BindTween(env);
  // The second call passes nil for the value callback and leaves out the last argument. Either way
  // of giving no callback has to be accepted.
  ASSERT_TRUE(env.DoString(R"(
    last, done = nil, false
    CorvinaGame.LuaHelper.FloatSmooth(1, 3, 0.5, function(v) last = v end, function() done = true end)
    CorvinaGame.LuaHelper.FloatSmooth(1, 3, 0.5, nil)
  )").ok);
  Step(3);
  EXPECT_EQ(env.GetGlobal<float>("last"), std::optional<float>(3.0f));
  EXPECT_EQ(env.GetGlobal<bool>("done"), std::optional<bool>(true));
}

TEST_F(LuaHelperTest, ComponentsOfTheObjectItself) {
  SceneObject* go = SceneObject::Create("go");
  SceneObject* child = SceneObject::Create("child");
  child->SetParent(go);
  // The child has a renderer before the object does, so a lookup that searched downwards would
  // return something here instead of null.
  child->AddComponent<platform::SpriteRenderer>();
  EXPECT_EQ(LuaHelper::GetSpriteRenderer(go), nullptr);  // not its children's
  platform::SpriteRenderer* r = LuaHelper::AddSpriteRenderer(go);
  EXPECT_EQ(LuaHelper::GetSpriteRenderer(go), r);
  EXPECT_NE(LuaHelper::AddBoxCollider2D(go), nullptr);
  EXPECT_NE(go->GetComponent<platform::BoxCollider2D>(), nullptr);
  EXPECT_EQ(LuaHelper::GetRectTransform(go), nullptr);
  // Gives the child a rect transform, while the plain object above has none and reports null.
  platform::RectTransform& rt = platform::RectTransform::Of(*child);
  EXPECT_EQ(LuaHelper::GetRectTransform(child), &rt);
  EXPECT_EQ(LuaHelper::GetCanvas(go), nullptr);
  auto* canvas = go->AddComponent<platform::Canvas>();
  EXPECT_EQ(LuaHelper::GetCanvas(go), canvas);
  EXPECT_EQ(LuaHelper::AddSpriteRenderer(nullptr), nullptr);

  // The clone stands at the root with the original's world pose.
  SceneObject* original = SceneObject::Create("original");
  original->SetParent(go);
  go->transform().set_localScale({2, 2, 2});
  original->transform().set_position({3, 4, 5});
  original->transform().set_eulerAngles({0, 0, 30});
  // Were the local pose copied instead, the clone would stand at x = 1.5, since the parent is
  // scaled by 2.
  SceneObject* clone = LuaHelper::InstantiateSceneObj(original);
  EXPECT_EQ(clone->parent(), nullptr);
  EXPECT_NEAR(clone->transform().position().x, 3, 1e-4f);
  EXPECT_NEAR(clone->transform().eulerAngles().z, 30, 1e-3f);

  // Particles: every active system below, rate and play.
  auto* p1 = go->AddComponent<platform::ParticleSystem>();
  auto* p2 = child->AddComponent<platform::ParticleSystem>();
  SceneObject* off = SceneObject::Create("off");
  off->SetParent(go);
  auto* p3 = off->AddComponent<platform::ParticleSystem>();
  off->SetActive(false);
  // Reaches the object's own system and the active child's, but passes over the one on the
  // inactive object.
  LuaHelper::ModifyParticleRate(go, 42);
  EXPECT_EQ(p1->rateOverTime(), 42);
  EXPECT_EQ(p2->rateOverTime(), 42);
  EXPECT_NE(p3->rateOverTime(), 42);
  // All three are stopped first, so that a system found playing afterwards was started by the next
  // call.
  for (auto* p : {p1, p2, p3}) p->Stop(true);
  LuaHelper::PlayParitcleInChildren(go);
  EXPECT_TRUE(p1->isPlaying());
  EXPECT_FALSE(p3->isPlaying());
  LuaHelper::SetParticleStartColor(p1, platform::Color(1, 0, 0, 1));
  EXPECT_EQ(p1->startColor(), platform::Color(1, 0, 0, 1));

  auto mat = std::make_shared<platform::Material>(platform::Shader::Find("Interface/Default"));
  LuaHelper::SetMaterialFloat(mat, "_Cutoff", 0.25f);
  LuaHelper::SetMaterialColor(mat, "_Tint", platform::Color(0, 1, 0, 1));
  EXPECT_EQ(mat->GetFloat("_Cutoff"), 0.25f);
  EXPECT_EQ(mat->GetColor("_Tint"), platform::Color(0, 1, 0, 1));
  // A null material is ignored without an error line; the complete list of errors compared below
  // would show one.
  LuaHelper::SetMaterialFloat(nullptr, "_Cutoff", 1);

  // The object has no trail, which is reported by name in one error line and does not throw.
  LuaHelper::ClearTrailRenderer(go);
  EXPECT_EQ(console.Messages(LogType::Error),
            (std::vector<std::string>{"The obj does not have TrailRenderer component:go"}));
  EXPECT_TRUE(LuaHelper::IsNull(nullptr));
  EXPECT_FALSE(LuaHelper::IsNull(go));
}

TEST_F(LuaHelperTest, BuiltInResourcesByPath) {
  // The prefab below names an Animator component, so the animation types are registered before it
  // is loaded.
  platform::RegisterAnimationComponentTypes();
  platform::Resources::SetRoot(temp / "resources");
  // Resources are asked for by path without extension: "Prefabs/Bird" finds this file. Its
  // position and speed are the values checked further down.
  temp.Write("resources/Prefabs/Bird.prefab", R"({"root": {"name": "Bird", "transform": {"position": [1, 2, 3]},
      "components": [{"type": "Animator", "fields": {"speed": 2}}]}})");
  std::filesystem::create_directories(temp.path() / "resources" / "Fonts");
  // A real font file is needed, because the test measures the width of a glyph.
  std::filesystem::copy_file(platform::Font::kDefaultPath, temp.path() / "resources" / "Fonts" / "Main.ttf");

  platform::SceneObjectTemplate* tmpl = LuaHelper::LoadSceneObj("Prefabs/Bird");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(LuaHelper::LoadSceneObj("Prefabs/None"), nullptr);
  // This overload takes a loaded template instead of a live object, and the new object gets the
  // position written in the prefab.
  SceneObject* bird = LuaHelper::InstantiateSceneObj(tmpl);
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(bird->transform().position(), Vector3(1, 2, 3));

  platform::Animator* animator = LuaHelper::LoadAnimator("Prefabs/Bird");
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->speed(), 2.0f);
  EXPECT_EQ(LuaHelper::LoadAnimator("Prefabs/Bird"), animator);  // one copy per path
  // The animator sits on an object that is kept inactive, so loading one does not make a bird
  // appear in the scene.
  EXPECT_FALSE(animator->sceneObject().activeInHierarchy());
  EXPECT_EQ(LuaHelper::LoadAnimator("Prefabs/None"), nullptr);

  auto font = LuaHelper::LoadFont("Fonts/Main");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->name(), "Main");
  EXPECT_GT(font->Advance(U'W', 20), 0);
  EXPECT_EQ(LuaHelper::LoadFont("Fonts/Main"), font);
  EXPECT_EQ(LuaHelper::LoadFont("Fonts/None"), nullptr);
  // A path that climbs out of the resources root gives null like any other miss.
  EXPECT_EQ(LuaHelper::LoadFont("../outside"), nullptr);
  EXPECT_EQ(LuaHelper::LoadSprite("Sprites/None"), nullptr);
  // Missing resources are answered with null only; none of the lookups above may write an error.
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
}

TEST_F(LuaHelperTest, ScriptsReachTheHelpers) {
  platform::LuaEnv env;
  LuaHelper::Bind(env);
  SceneObject* go = SceneObject::Create("go");
  SceneObject* gone = SceneObject::Create("gone");
  env.SetGlobal("go", go);
  env.SetGlobal("gone", gone);
  // Destroyed after it was handed to the script side, so the global "gone" still refers to an
  // object that no longer exists.
  platform::Object::DestroyImmediate(gone);
  // IsNull is true for nil and for the destroyed object, and false for a live object or a plain
  // number. GetCanvas on the destroyed object gives nil and does not raise an error.
  ASSERT_TRUE(env.DoString(R"(
    local H = CorvinaGame.LuaHelper
    local r = H.AddSpriteRenderer(go)
    same = H.GetSpriteRenderer(go) == r
    H.LookAt2D(go.transform, Vector3(0, -1, 0))
    nullNil, nullGone, nullLive, nullNumber = H.IsNull(nil), H.IsNull(gone), H.IsNull(go), H.IsNull(3)
    noCanvas = H.GetCanvas(gone) == nil
  )").ok);
  EXPECT_EQ(env.GetGlobal<bool>("same"), std::optional<bool>(true));
  EXPECT_NEAR(go->transform().localEulerAngles().z, 180.0f, 1e-2f);
  EXPECT_EQ(env.GetGlobal<bool>("nullNil"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<bool>("nullGone"), std::optional<bool>(true));
  EXPECT_EQ(env.GetGlobal<bool>("nullLive"), std::optional<bool>(false));
  EXPECT_EQ(env.GetGlobal<bool>("nullNumber"), std::optional<bool>(false));
  EXPECT_EQ(env.GetGlobal<bool>("noCanvas"), std::optional<bool>(true));
  const platform::LuaStatus st = env.DoString("CorvinaGame.LuaHelper.LookAt2D(nil, Vector3(0, 1, 0))");
  ASSERT_FALSE(st.ok);
  EXPECT_NE(st.message.find("bad argument #1"), std::string::npos) << st.message;
}

}  // namespace
}  // namespace fv::test
