// The run-time atlases: the packer's placements, shared regions, the store's lifetime
// against its agents, the facade's component changes (also from Lua) and what the agents
// show.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/lua/lua_script_mgr.h"
#include "platform/assets/component_factory.h"
#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_env.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/atlas/dynamic_atlas_util.h"
#include "presentation/atlas/greedy_packer.h"
#include "presentation/atlas/sub_texture_agent.h"
#include "presentation/atlas/texture_atlas.h"
#include "presentation/scene_util/screen_components.h"

namespace fv::RuntimeTextureAtlas {
namespace {

using platform::Asset;
using platform::Console;
using platform::DrawLog;
using platform::DrawLogEntry;
using platform::LogType;
using platform::SceneObject;
using platform::Texture2D;

// Checks the run-time atlases from the bottom up: first the packer on plain rectangles, then
// textures packed through DynamicAtlasUtil onto components, and last the same facade called from
// Lua. A packed texture is drawn once into a named atlas, and an agent on the component's object
// holds the region and makes the component show it. Regions are counted per texture and atlases
// belong to one store, so several tests watch what happens as agents or the store are destroyed.
// The draw log and the shader registry are global, which is why the fixture resets them around a
// test.
TEST(GreedyPackerTest, PlacesRowsAndColumnsAsRequestsArrive) {
  GreedyPacker packer(2048, 2048, 2);
  struct Case {
    int w, h;
    RectInt packed;
  };
  // The margin of 2 lies on both sides, so a request grows by 4 each way: 100x50 takes 104x54. The
  // 104-high request cannot fit the 54-high first row and opens a new one at y 54. A refusal is
  // reported as -1 in all four fields.
  const Case cases[] = {
      {100, 50, {0, 0, 104, 54}},
      {100, 50, {104, 0, 104, 54}},
      {50, 20, {208, 0, 54, 24}},  // the foot of a new 54-pixel-wide column in the first row
      {100, 100, {0, 54, 104, 104}},
      {3000, 10, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(packer.Insert(c.w, c.h), c.packed);
  }
}

// 2048 plus two margins of 2 is 2052 and is refused, while 2044 comes to exactly 2048 and leaves
// no room even for a single pixel.
TEST(GreedyPackerTest, MarginsDecideWhatFillsTheWholeAtlas) {
  GreedyPacker refused(2048, 2048, 2);
  EXPECT_EQ(refused.Insert(2048, 2048), (RectInt{-1, -1, -1, -1}));
  GreedyPacker filled(2048, 2048, 2);
  EXPECT_EQ(filled.Insert(2044, 2044), (RectInt{0, 0, 2048, 2048}));
  EXPECT_EQ(filled.Insert(1, 1), (RectInt{-1, -1, -1, -1}));
}

// A Row works on sizes as given, with no margin added: 160 less 100 leaves 60. A width of 100 is
// then refused although the height would fit, and a width of 60 fits exactly.
TEST(GreedyPackerTest, ARowWithTooLittleFreeWidthRefuses) {
  Row row(RectInt{0, 0, 160, 60});
  ASSERT_NE(row.Insert(100, 60), nullptr);
  EXPECT_EQ(row.widthAvailable(), 60);
  EXPECT_EQ(row.Insert(100, 50), nullptr);
  EXPECT_NE(row.Insert(60, 50), nullptr);
}

// The two neighbours are 104 wide each, and 204 plus margins is 208, exactly their sum. The
// request still goes to a new row at y 54, because freed nodes keep their own sizes.
TEST(GreedyPackerTest, AFreedNodeIsRetakenAndNeverMerged) {
  GreedyPacker packer(256, 256, 2);
  const RectInt a = packer.Insert(100, 50);
  const RectInt b = packer.Insert(100, 50);
  // Remove takes the texture's rectangle (inside the margin).
  packer.Remove(RectInt{a.x + 2, a.y + 2, 100, 50});
  EXPECT_EQ(packer.Insert(100, 50), a);
  packer.Remove(RectInt{a.x + 2, a.y + 2, 100, 50});
  packer.Remove(RectInt{b.x + 2, b.y + 2, 100, 50});
  // Two freed neighbours do not make room for their sum.
  EXPECT_EQ(packer.Insert(204, 50), (RectInt{0, 54, 208, 54}));
}

TEST(GreedyPackerTest, SkippingSubtreesByTheirBoundsPlacesExactlyAsAskingEveryNode) {
  // One seeded stream of inserts and removals around 70 % fill, run with and without the
  // bounds: every answer must match.
  auto run = [](bool exhaustive) {
    // This switch is static and so shared by all packers; run sets it back to false before it
    // returns, or later tests would pack in the other mode.
    GreedyPacker::SetExhaustive(exhaustive);
    GreedyPacker packer(512, 512, 2);
    // The generator is created inside run with a fixed seed, so both runs draw the same numbers as
    // long as their answers agree. One differing answer changes the later requests too.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> side(4, 96);
    std::vector<RectInt> live, answers;
    long area = 0;
    for (int op = 0; op < 20000; ++op) {
      // The limit is 183500 of 262144 pixels, counted with margins. Below it the loop inserts,
      // above it it removes. A refused insert is recorded as an answer as well and then falls
      // through to a removal, which makes room.
      if (area < 512 * 512 * 7 / 10 || live.empty()) {
        const int w = side(rng), h = side(rng);
        const RectInt r = packer.Insert(w, h);
        answers.push_back(r);
        if (r.x >= 0) {
          live.push_back(r);
          area += static_cast<long>(r.width) * r.height;
          continue;
        }
      }
      // With nothing placed, live.size() - 1 would wrap around to a huge index, so the removal is
      // skipped.
      if (live.empty()) continue;
      const std::size_t i = std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(rng);
      // live holds rectangles with their margin, and Remove wants the one inside it: 2 further in
      // and 4 smaller each way.
      packer.Remove(RectInt{live[i].x + 2, live[i].y + 2, live[i].width - 4, live[i].height - 4});
      area -= static_cast<long>(live[i].width) * live[i].height;
      // The last entry fills the gap, which avoids shifting the list; order does not matter as the
      // next pick is random.
      live[i] = live.back();
      live.pop_back();
    }
    GreedyPacker::SetExhaustive(false);
    return answers;
  };
  const std::vector<RectInt> skipping = run(false);
  const std::vector<RectInt> asking = run(true);
  // The sizes are compared first and stop the test on a mismatch, so the loop below never indexes
  // past the shorter list.
  ASSERT_EQ(skipping.size(), asking.size());
  for (std::size_t i = 0; i < asking.size(); ++i) ASSERT_EQ(skipping[i], asking[i]) << "request " << i;
}

class AtlasTest : public ::testing::Test {
 protected:
  // The shader must be registered before a test packs anything, since drawing into an atlas does
  // nothing without it. The draw log is emptied so that BlitsOf counts this test's draws alone.
  AtlasTest() {
    Console::SetEcho(false);
    platform::ShaderRegistry::Register(std::string(TextureUtil::kShaderName));
    DrawLog::Clear();
  }
  ~AtlasTest() override { platform::ShaderRegistry::Unregister(TextureUtil::kShaderName); }

  // Adopt takes over the ownership; the test keeps a plain pointer that it must not delete.
  Texture2D* MakeTexture(const std::string& name, int w, int h) {
    return Asset::Adopt(std::make_unique<Texture2D>(name, w, h));
  }
  platform::RawImage* MakeRaw(const std::string& name) {
    SceneObject* o = SceneObject::Create(name);
    platform::RectTransform::Of(*o).set_sizeDelta({100, 50});
    return o->AddComponent<platform::RawImage>();
  }
  // Adds 1 for each logged blit whose source is this very texture object, so a count of 1 after
  // two packs proves that the region was shared.
  int BlitsOf(const platform::Texture* source) {
    int n = 0;
    for (const DrawLogEntry& e : DrawLog::entries()) n += e.kind == DrawLogEntry::Kind::Blit && e.source == source;
    return n;
  }

  // Members are destroyed in reverse order, so the capture declared first is still there while the
  // runtime shuts down.
  platform::ConsoleCapture console;
  platform::Runtime runtime;
};

TEST_F(AtlasTest, TwoAgentsOfOneTextureShareOneRegionUntilBothRelease) {
  Texture2D* tex = MakeTexture("tex", 100, 50);
  platform::RawImage* first = MakeRaw("First");
  platform::RawImage* second = MakeRaw("Second");
  DynamicAtlasUtil::PackTexture(first, tex, "ui", 2048);
  DynamicAtlasUtil::PackTexture(second, tex, "ui", 2048);
  EXPECT_EQ(BlitsOf(tex), 1);
  // The facade returns nothing used here; the agent it put on the object is fetched by type.
  auto* a = first->sceneObject().GetComponent<RawImageAgent>();
  auto* b = second->sceneObject().GetComponent<RawImageAgent>();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->position(), (RectInt{2, 2, 100, 50}));
  EXPECT_EQ(b->position(), a->position());
  TextureAtlas* atlas = a->textureAtlas();
  ASSERT_NE(atlas, nullptr);
  // The first release keeps the region: a new texture of that size goes beside it.
  platform::Object::DestroyImmediate(a);
  DynamicAtlasUtil::PackTexture(MakeRaw("Third"), MakeTexture("other", 100, 50), "ui", 2048);
  // The shared region occupies x 0 to 104 with its margin, so the neighbour's texture starts at
  // 104 + 2 = 106. Had the first release freed the region, this would be 2.
  EXPECT_EQ(SceneObject::Find("Third")->GetComponent<RawImageAgent>()->position(), (RectInt{106, 2, 100, 50}));
  // The last release frees it, and the next texture of that size retakes it.
  platform::Object::DestroyImmediate(b);
  DynamicAtlasUtil::PackTexture(MakeRaw("Fourth"), MakeTexture("again", 100, 50), "ui", 2048);
  EXPECT_EQ(SceneObject::Find("Fourth")->GetComponent<RawImageAgent>()->position(), (RectInt{2, 2, 100, 50}));
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
}

TEST_F(AtlasTest, AgentsShowTheTextureThenTheirRegion) {
  Texture2D* tex = MakeTexture("tex", 100, 50);
  platform::RawImage* raw = MakeRaw("Raw");
  DynamicAtlasUtil::PackTexture(raw, tex, "ui", 2048);
  auto* agent = raw->sceneObject().GetComponent<RawImageAgent>();
  ASSERT_NE(agent->textureAtlas(), nullptr);
  EXPECT_EQ(raw->texture(), agent->textureAtlas()->RT());
  // The coordinates are the region without its margin divided by the atlas size, so the empty
  // border is not shown.
  const platform::Rect uv = raw->uvRect();
  EXPECT_FLOAT_EQ(uv.x, 2.0f / 2048);
  EXPECT_FLOAT_EQ(uv.y, 2.0f / 2048);
  EXPECT_FLOAT_EQ(uv.width, 100.0f / 2048);
  EXPECT_FLOAT_EQ(uv.height, 50.0f / 2048);
  EXPECT_EQ(agent->GetSize(), (Vector2Int{100, 50}));

  // A sprite renderer becomes a quad of 100 pixels per unit with the region's coordinates.
  SceneObject* sprite = SceneObject::Create("Sprite");
  auto* sr = sprite->AddComponent<platform::SpriteRenderer>();
  // Set before the change, because the sorting order has to be carried from the sprite renderer to
  // the mesh renderer that replaces it.
  sr->set_sortingOrder(7);
  platform::Component* changed = DynamicAtlasUtil::ChangeComponent(sr);
  DynamicAtlasUtil::PackTexture(changed, tex, "ui", 2048);
  // The replaced renderer is not touched again; the new parts are looked up on the object.
  platform::Mesh* mesh = sprite->GetComponent<platform::MeshFilter>()->mesh();
  // 100x50 pixels at 100 per unit give 1 by 0.5 units, centred on the origin, starting at the
  // lower left and going up first.
  const std::vector<platform::Vector3> corners = {{-0.5f, -0.25f, 0}, {-0.5f, 0.25f, 0}, {0.5f, 0.25f, 0},
                                                  {0.5f, -0.25f, 0}};
  EXPECT_EQ(mesh->vertices(), corners);
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(mesh->uv().size(), 4u);
  // Corner 2 is the upper right one, so its coordinates are the region's far edge: 2 + 100 and 2 +
  // 50.
  EXPECT_FLOAT_EQ(mesh->uv()[2].x, 102.0f / 2048);
  EXPECT_FLOAT_EQ(mesh->uv()[2].y, 52.0f / 2048);
  EXPECT_FLOAT_EQ(mesh->normals()[0].z, -1.0f);
  auto* renderer = sprite->GetComponent<platform::MeshRenderer>();
  EXPECT_EQ(renderer->material()->mainTexture(), agent->textureAtlas()->RT());
  EXPECT_EQ(renderer->sortingOrder(), 7);
  EXPECT_EQ(BlitsOf(tex), 1);  // shared with the raw image
  // A mesh agent has no size to report and throws, unlike the raw image's agent above.
  EXPECT_THROW(sprite->GetComponent<MeshRendererAgent>()->GetSize(), std::logic_error);
}

TEST_F(AtlasTest, ChangeComponentGivesAKindThatShowsARegion) {
  struct Row {
    const char* name;
    platform::Component* (*make)(SceneObject*);
    bool sameComponent;
    bool raw;
  };
  // Only the plain image has to be swapped for another component, since it becomes a raw image;
  // the other two kinds come back as the same object.
  const Row rows[] = {
      {"raw image", [](SceneObject* o) -> platform::Component* { return o->AddComponent<platform::RawImage>(); }, true,
       true},
      {"image", [](SceneObject* o) -> platform::Component* { return o->AddComponent<platform::Image>(); }, false, true},
      {"mesh renderer",
       [](SceneObject* o) -> platform::Component* { return o->AddComponent<platform::MeshRenderer>(); }, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SceneObject* o = SceneObject::Create(r.name);
    platform::Component* before = r.make(o);
    platform::Component* after = DynamicAtlasUtil::ChangeComponent(before);
    // The old pointer is compared but not followed, because the image row's component is already
    // gone at this point.
    EXPECT_EQ(after == before, r.sameComponent);
    if (r.raw) {
      auto* raw = dynamic_cast<platform::RawImage*>(after);
      ASSERT_NE(raw, nullptr);
      // A changed component shows the black texture until something is packed for it.
      EXPECT_EQ(raw->texture(), Texture2D::blackTexture());
      EXPECT_EQ(o->GetComponent<platform::Image>(), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<platform::MeshRenderer*>(after), nullptr);
    }
  }
  EXPECT_EQ(DynamicAtlasUtil::RestoreComponent(nullptr), nullptr);
}

TEST_F(AtlasTest, TheDrawMatrixMapsTheUnitSquareOntoTheRectangle) {
  // The target runs from -1 to 1. The left edge is 512 / 2048 = 0.25, which maps to 0.25 * 2 - 1 =
  // -0.5, and the right edge 1024 / 2048 = 0.5 maps to 0. Vertically 0 maps to -1 and 1024 to 0.
  const platform::Matrix4x4 m = TextureUtil::RectMatrix(RectInt{512, 0, 512, 1024}, 2048, 2048);
  const platform::Vector3 lo = m.MultiplyPoint(platform::Vector3(0, 0, 0));
  const platform::Vector3 hi = m.MultiplyPoint(platform::Vector3(1, 1, 0));
  EXPECT_FLOAT_EQ(lo.x, -0.5f);
  EXPECT_FLOAT_EQ(lo.y, -1.0f);
  EXPECT_FLOAT_EQ(lo.z, -1.0f);
  EXPECT_FLOAT_EQ(hi.x, 0.0f);
  EXPECT_FLOAT_EQ(hi.y, 0.0f);
  // A missing shader draws nothing; the next call looks again.
  platform::ShaderRegistry::Unregister(TextureUtil::kShaderName);
  // Without the reset, a material kept from an earlier draw could still be used and hide that the
  // shader is missing.
  TextureUtil::ResetMaterial();
  platform::RenderTexture* target = platform::RenderTexture::Make(64, 64, 0);
  Texture2D* tex = MakeTexture("t", 8, 8);
  TextureUtil::DrawTexture(tex, target, RectInt{0, 0, 8, 8});
  EXPECT_EQ(BlitsOf(tex), 0);
  platform::ShaderRegistry::Register(std::string(TextureUtil::kShaderName));
  TextureUtil::DrawTexture(tex, target, RectInt{0, 0, 8, 8});
  ASSERT_EQ(BlitsOf(tex), 1);
  EXPECT_TRUE(DrawLog::entries().back().values.count("_ImageMVP"));
}

TEST_F(AtlasTest, TheStoreCapsSizesRefusesNonPositiveOnesAndDiesBeforeItsAgents) {
  TextureAtlasManager* store = TextureAtlasManager::Instance();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->sceneObject().name(), "TextureAtlasManager");
  EXPECT_EQ(TextureAtlasManager::Instance(), store);
  // 4096 is cut to 2048. An atlas is found by name alone, so asking for the same name with 512
  // returns the existing one at its old size.
  auto big = store->GetAtlas("big", 4096);
  EXPECT_EQ(big->size(), 2048);
  EXPECT_EQ(big->RT()->width(), 2048);
  EXPECT_EQ(store->GetAtlas("big", 512), big);
  EXPECT_EQ(store->GetAtlas("none", 0), nullptr);
  EXPECT_EQ(store->GetAtlas("none", -5), nullptr);
  // One warning for each of the two refused sizes, 0 and -5; the cut from 4096 is made without
  // one.
  EXPECT_EQ(console.Messages(LogType::Warning).size(), 2u);

  // A refused size leaves the component showing its own texture.
  Texture2D* tex = MakeTexture("tex", 100, 50);
  platform::RawImage* raw = MakeRaw("Raw");
  // The agent is added even though no atlas can be had, so it exists below with a null atlas.
  DynamicAtlasUtil::PackTexture(raw, tex, "zero", 0);
  EXPECT_EQ(raw->texture(), tex);
  EXPECT_EQ(raw->sceneObject().GetComponent<RawImageAgent>()->textureAtlas(), nullptr);

  // A second store destroys itself.
  SceneObject::Create("Second")->AddComponent<TextureAtlasManager>();
  EXPECT_TRUE(console.Contains("TextureAtlasManager已存在，请勿重复创建!"));

  // Agents outlive the store: they release into nothing.
  platform::RawImage* shown = MakeRaw("Shown");
  DynamicAtlasUtil::PackTexture(shown, tex, "ui", 2048);
  ASSERT_NE(shown->sceneObject().GetComponent<RawImageAgent>()->textureAtlas(), nullptr);
  platform::Object::DestroyImmediate(&store->sceneObject());
  // Existing only looks, whereas Instance would create a new store and spoil the check. The null
  // also shows that the refused second store did not take the place of the first.
  EXPECT_EQ(TextureAtlasManager::Existing(), nullptr);
  EXPECT_EQ(shown->sceneObject().GetComponent<RawImageAgent>()->textureAtlas(), nullptr);
  // Earlier messages are dropped so that an error here can only come from destroying the agent
  // without a store.
  console.Clear();
  platform::Object::DestroyImmediate(&shown->sceneObject());
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
  // The next use makes a new store.
  EXPECT_NE(TextureAtlasManager::Instance(), nullptr);
}

TEST_F(AtlasTest, AFullAtlasRefusesSilentlyAndTheComponentKeepsItsTexture) {
  platform::RawImage* whole = MakeRaw("Whole");
  // 60 plus margins is 64, so this one texture fills the whole atlas and even 10x10 finds no room.
  DynamicAtlasUtil::PackTexture(whole, MakeTexture("whole", 60, 60), "small", 64);
  platform::RawImage* late = MakeRaw("Late");
  Texture2D* tex = MakeTexture("late", 10, 10);
  DynamicAtlasUtil::PackTexture(late, tex, "small", 64);
  EXPECT_EQ(late->texture(), tex);
  EXPECT_EQ(late->sceneObject().GetComponent<RawImageAgent>()->textureAtlas(), nullptr);
  EXPECT_TRUE(console.Messages(LogType::Warning).empty());
  EXPECT_TRUE(console.Messages(LogType::Error).empty());
  // A null texture removes the agent.
  late->sceneObject().GetComponent<RawImageAgent>()->PackTexture(nullptr, "small", 64);
  // The agent's removal is deferred, so it has to be carried out here before the lookup can return
  // null.
  platform::Object::RunDeferredDestroys();
  EXPECT_EQ(late->sceneObject().GetComponent<RawImageAgent>(), nullptr);
}

class AtlasLuaTest : public AtlasTest {
 protected:
  // The bindings are added before the manager is fetched, so that they are known by the time its
  // environment runs a script.
  AtlasLuaTest() {
    platform::LuaBindings::Add("screen_components", &BindScreenComponents);
    mgr = LuaScriptMgr::Instance();
  }
  // This body runs before the base class's members go, so the script manager is destroyed while
  // the runtime still exists.
  ~AtlasLuaTest() override { LuaScriptMgr::Instance()->Destroy(); }
  // The assertion ends this helper alone; the calling test goes on and then fails on its own
  // checks.
  void Run(const std::string& code) {
    platform::LuaStatus s = mgr->Env().DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }
  // A missing global reads as "?", which matches none of the expected strings and so fails the
  // check instead of throwing.
  std::string Global(const char* name) { return mgr->Env().GetGlobal<std::string>(name).value_or("?"); }
  std::shared_ptr<LuaScriptMgr> mgr;
};

TEST_F(AtlasLuaTest, ScriptsChangePackAndRestoreComponents) {
  SceneObject* o = SceneObject::Create("Icon");
  auto* image = o->AddComponent<platform::Image>();
  // The half-transparent colour has to survive the change to a raw image. 0.5 is exact in binary,
  // so Lua prints it as "0.5".
  image->set_color(platform::Color(1, 0, 0, 0.5f));
  mgr->Env().SetGlobal("iconTexture", static_cast<platform::Texture*>(MakeTexture("icon", 32, 32)));
  SceneObject::Create("Label")->AddComponent<platform::Text>();
  // The results are left in globals for the checks below. The pcall calls turn a raised error into
  // false plus its message, so one script can go through several failures.
  Run(R"(
    local o = SceneObject.Find("Icon")
    local raw = DynamicAtlasUtil.ChangeComponent(o:GetComponent("Image"))
    kind = (raw == o:GetComponent("RawImage")) and "raw" or "other"
    alpha = tostring(raw.color.a)
    DynamicAtlasUtil.PackTexture(raw, iconTexture, "ui", 2048)
    packed = tostring(o:GetComponent("RuntimeTextureAtlas.RawImageAgent") ~= nil)
    local ok, err = pcall(DynamicAtlasUtil.ChangeComponent, SceneObject.Find("Label"):GetComponent("Text"))
    failure = tostring(ok) .. " " .. tostring(err)
    local ok2, err2 = pcall(DynamicAtlasUtil.PackTexture, SceneObject.Find("Label"):GetComponent("Text"), nil, "ui", 16)
    failure2 = tostring(ok2) .. " " .. tostring(err2)
    restored = tostring(DynamicAtlasUtil.RestoreComponent(raw) == o:GetComponent("Image"))
    local ok3, err3 = pcall(DynamicAtlasUtil.ChangeComponent, nil)
    nothing = tostring(ok3) .. " " .. tostring(err3)
    unrestored = tostring(DynamicAtlasUtil.RestoreComponent(nil))
  )");
  EXPECT_EQ(Global("kind"), "raw");
  EXPECT_EQ(Global("alpha"), "0.5");
  EXPECT_EQ(Global("packed"), "true");
  EXPECT_NE(Global("failure").find("false"), std::string::npos);
  EXPECT_NE(Global("failure").find("PackTexture => Unsupported Component Type:Text"), std::string::npos);
  // Both facade calls report an unsupported component with the same text, also when it was
  // ChangeComponent that failed.
  EXPECT_NE(Global("failure2").find("PackTexture => Unsupported Component Type:Text"), std::string::npos);
  EXPECT_EQ(Global("restored"), "true");
  EXPECT_NE(Global("nothing").find("PackTexture => Unsupported Component Type:null"), std::string::npos);
  // Restoring nil quietly gives nil, while changing nil raises an error that names the type as
  // null.
  EXPECT_EQ(Global("unrestored"), "nil");
}

TEST(AtlasRegistrationTest, ContentNamesTheStoreAndTheAgents) {
  // There is no fixture here, so the test makes the registration itself before asking for the
  // names.
  RegisterScreenComponents();
  for (const char* name : {"TextureAtlasManager", "RawImageAgent", "MeshRendererAgent"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(platform::ComponentFactory::IsRegistered(name));
  }
}

}  // namespace
}  // namespace fv::RuntimeTextureAtlas
