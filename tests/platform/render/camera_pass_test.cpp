// The camera pass: camera order, culling, draw order, command buffers and image hooks with
// their temporaries, visibility and its messages, renderer material copies.

#include "platform/render/camera_pass.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/visibility.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"

namespace fv::platform {
namespace {

using Log = std::vector<std::string>;

// Records the camera callbacks it hears, and optionally blurs like the game's effects: two
// half-size temporaries, `_offsets` set between blits, copy out, give both back.
class Recorder final : public Component, public RenderEvents {
 public:
  // Not owned. Every callback writes through it without a check, so a test must set it before the
  // first `Step`.
  Log* log = nullptr;
  std::string tag;
  // Reported through `hasImageHook`. Recorders that leave it false also leave `material` empty,
  // since only `OnRenderImage` uses it.
  bool hook = false;
  std::shared_ptr<Material> material;
  float radius = 1.0f;
  int iterations = 2;
  int sourceSeen = 0;

  bool hasImageHook() const override { return hook; }
  void OnPreRender() override { log->push_back("pre " + tag); }
  void OnPostRender() override { log->push_back("post " + tag); }
  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
    log->push_back("hook " + tag + " -> " + (destination ? destination->name() : std::string("screen")));
    sourceSeen = source ? source->width() : 0;
    // An 800x600 source gives 400x300. Both temporaries are held at once because each blur step
    // reads one and writes the other.
    RenderTexture* e = RenderTexture::GetTemporary(source->width() >> 1, source->height() >> 1, 0, source->format());
    RenderTexture* f = RenderTexture::GetTemporary(source->width() >> 1, source->height() >> 1, 0, source->format());
    Graphics::Blit(source, e);
    for (int i = 0; i < iterations; ++i) {
      // The one material serves both blits, so the vector has to be set again before each. The
      // vertical step goes from `e` to `f`, the horizontal one back from `f` to `e`.
      material->SetVector("_offsets", Vector4(0, radius, 0, 0));
      Graphics::Blit(e, f, material);
      material->SetVector("_offsets", Vector4(radius, 0, 0, 0));
      Graphics::Blit(f, e, material);
    }
    // Each loop turn ends with a write to `e`, so the result is there for any iteration count.
    // With none it is just the half-size copy. A null destination means the screen.
    Graphics::Blit(e, destination);
    RenderTexture::ReleaseTemporary(e);
    RenderTexture::ReleaseTemporary(f);
  }
  void OnBecameVisible() override { log->push_back("visible " + tag); }
  void OnBecameInvisible() override { log->push_back("invisible " + tag); }
};

// Screen size, draw log, temporary pool and shader registry are static state that outlives a test,
// so the constructor sets what the tests rely on and the destructor puts back the pool, shaders
// and screen. Sizes such as 800 and 400 in the tests come from the resolution set here.
class CameraPassTest : public ::testing::Test {
 protected:
  CameraPassTest() {
    Console::SetEcho(false);
    Screen::SetResolution(800, 600);
    DrawLog::Clear();
    RenderTexture::ResetPool();
    // `Adopt` takes the mesh over, so `cube` is a plain pointer that the fixture does not delete.
    // All boxes share this one mesh.
    cube = Asset::Adopt(std::make_unique<Mesh>("cube"));
    // Two opposite corners are enough to span a unit box centred on the origin, so a box's bounds
    // centre equals its object's position.
    cube->set_vertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
    opaque = std::make_shared<Material>(ShaderRegistry::Register("Test/Opaque"));
    auto t = ShaderRegistry::Register("Test/Transparent");
    // The queue is set on the shader, and the material made from it takes that queue as long as it
    // has none of its own.
    t->set_renderQueue(RenderQueue::Transparent);
    transparent = std::make_shared<Material>(t);
  }
  ~CameraPassTest() override {
    RenderTexture::ResetPool();
    ShaderRegistry::Reset();
    Screen::ResetToDefaults();
  }

  // A camera at `position` looking along +z.
  Camera* MakeCamera(const char* name, const Vector3& position = {0, 0, -10}) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position(position);
    return o->AddComponent<Camera>();
  }
  // Builds a complete drawable: object, position, mesh and shared material. Tests change layer,
  // enabled state or parent on the result before the first `Step`.
  MeshRenderer* MakeBox(const char* name, const Vector3& position, const std::shared_ptr<Material>& m) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position(position);
    o->AddComponent<MeshFilter>()->set_sharedMesh(cube);
    auto* r = o->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(m);
    return r;
  }
  // Comparing names instead of pointers makes a failed order readable in the output. The list
  // order is kept, and every renderer in it must still be alive.
  static std::vector<std::string> Names(const std::vector<Renderer*>& list) {
    std::vector<std::string> out;
    for (Renderer* r : list) out.push_back(r->sceneObject().name());
    return out;
  }

  // Declared first, so it exists before the constructor body creates the mesh, and it is destroyed
  // last, after the destructor body and the materials.
  Runtime runtime;
  Mesh* cube = nullptr;
  std::shared_ptr<Material> opaque;
  std::shared_ptr<Material> transparent;
};

// Two image hooks after a command buffer: the pass's order, the hooks' source and
// destination, `_offsets` as it was at each blit, and every temporary given back.
TEST_F(CameraPassTest, TwoImageHooksAndACommandBuffer) {
  Log log;
  Camera* cam = MakeCamera("Main");
  MakeBox("wall", {0, 0, 0}, opaque);
  MeshRenderer* player = MakeBox("player", {1, 0, 0}, opaque);
  // Both hooks share this material, so its final `_offsets` is hook B's last value. The checks on
  // hook A's blits pass only because the log keeps the values as they were at each blit.
  auto blur = std::make_shared<Material>(ShaderRegistry::Register("Hidden/Blur"));
  auto* first = cam->sceneObject().AddComponent<Recorder>();
  first->log = &log;
  first->tag = "A";
  first->hook = true;
  first->material = blur;
  first->radius = 1.5f;
  auto* second = cam->sceneObject().AddComponent<Recorder>();
  second->log = &log;
  second->tag = "B";
  second->hook = true;
  second->material = blur;
  second->radius = 3.0f;
  // One iteration against A's default two makes the hooks' blit counts differ: 1 + 4 + 1 = 6 for A
  // and 1 + 2 + 1 = 4 for B.
  second->iterations = 1;

  auto redraw = std::make_shared<CommandBuffer>();
  // Clears depth and keeps colour, so the player drawn next is not hidden by the depth of what was
  // drawn before, while the picture stays.
  redraw->ClearRenderTarget(true, false, Color::black());
  redraw->DrawRenderer(player, player->material());
  cam->AddCommandBuffer(CameraEvent::AfterImageEffectsOpaque, redraw);

  // Emptied right before the frame so that the indices used below count from this frame's first
  // entry.
  DrawLog::Clear();
  runtime.Step();

  // Both recorders hear the pre-render before either hook runs, and the post-render after both. A
  // writes into a full-size temporary that becomes B's source; only the last hook gets the screen.
  EXPECT_EQ((Log{"pre A", "pre B", "hook A -> TempBuffer 2 800x600", "hook B -> screen", "post A", "post B"}), log);
  EXPECT_EQ(800, first->sourceSeen);
  // Covers the hooks' own temporaries and also the one the pass made to link A to B.
  EXPECT_EQ(0, RenderTexture::temporaryCount());

  const auto entries = DrawLog::entries();
  // The command buffer's clear and draw are entries 0 and 1, A's blits are 2 to 7 and B's are 8 to
  // 11. The ordinary drawing of the wall and the player adds no entries.
  ASSERT_EQ(2u + 6u + 4u, entries.size());
  EXPECT_EQ(DrawLogEntry::Kind::Clear, entries[0].kind);
  EXPECT_TRUE(entries[0].clearDepth);
  EXPECT_FALSE(entries[0].clearColor);
  EXPECT_EQ(DrawLogEntry::Kind::DrawRenderer, entries[1].kind);
  EXPECT_EQ(player, entries[1].renderer);
  EXPECT_EQ(cam, entries[1].camera);
  // Hook A: copy in, 2 × (vertical, horizontal), copy out; hook B: in, 1 × 2, out.
  const struct {
    // Index into the log. Entries 2, 7, 8 and 11 are the copies in and out, so the table skips
    // them.
    std::size_t at;
    Vector4 offsets;
  } blits[] = {{3, {0, 1.5f, 0, 0}}, {4, {1.5f, 0, 0, 0}}, {5, {0, 1.5f, 0, 0}}, {6, {1.5f, 0, 0, 0}},
               {9, {0, 3, 0, 0}},    {10, {3, 0, 0, 0}}};
  for (const auto& b : blits) {
    SCOPED_TRACE(b.at);
    EXPECT_EQ(DrawLogEntry::Kind::Blit, entries[b.at].kind);
    EXPECT_EQ(blur, entries[b.at].material);
    // Read from the log entry, not from the material, which by now holds only the last vector set.
    EXPECT_EQ(b.offsets, entries[b.at].GetVector("_offsets"));
    EXPECT_EQ(400, entries[b.at].destination->width());
  }
  EXPECT_EQ(nullptr, entries[2].material);       // the plain copy in
  EXPECT_EQ(nullptr, entries[11].destination);   // the last hook writes the screen
  // The temporaries stay pooled for reuse: the next frame makes none.
  const int pooled = RenderTexture::pooledCount();
  runtime.Step();
  EXPECT_EQ(pooled, RenderTexture::pooledCount());
  EXPECT_EQ(0, RenderTexture::temporaryCount());
}

// Creation order differs from the expected order, so only sorting by depth can pass: -1, then the
// two zeros as created, then 1.
TEST_F(CameraPassTest, CamerasRunByDepthThenCreation) {
  Log log;
  const struct {
    const char* name;
    float depth;
  } cams[] = {{"late", 1}, {"first", -1}, {"tieA", 0}, {"tieB", 0}};
  for (const auto& c : cams) {
    Camera* cam = MakeCamera(c.name);
    cam->set_depth(c.depth);
    auto* r = cam->sceneObject().AddComponent<Recorder>();
    r->log = &log;
    r->tag = c.name;
  }
  MakeCamera("off")->set_enabled(false);
  runtime.Step();
  // The pairs do not interleave: one camera finishes, post-render included, before the next one
  // starts.
  EXPECT_EQ((Log{"pre first", "post first", "pre tieA", "post tieA", "pre tieB", "post tieB", "pre late",
                 "post late"}),
            log);
}

TEST_F(CameraPassTest, CullingAndDrawOrder) {
  Camera* cam = MakeCamera("Main");
  // Clears bit 8 and keeps all other layers, so only the box moved to layer 8 is dropped by the
  // mask.
  cam->set_cullingMask(~(1 << 8));
  MakeBox("far", {0, 0, 10}, opaque);
  MakeBox("near", {0, 0, 0}, opaque);
  // The camera stands at z = -10 and looks along +z, so z = -20 is behind it.
  MakeBox("behind", {0, 0, -20}, opaque);
  MakeBox("masked", {0, 0, 0}, opaque)->sceneObject().set_layer(8);
  MakeBox("disabled", {0, 0, 0}, opaque)->set_enabled(false);
  MakeBox("inactive", {0, 0, 0}, opaque)->sceneObject().SetActive(false);
  MakeBox("glassFar", {0, 0, 10}, transparent);
  MakeBox("glassNear", {0, 0, 0}, transparent);
  MeshRenderer* overlay = MakeBox("overlayFar", {0, 0, 20}, transparent);
  // Without it this box, the farthest transparent one, would be drawn first among them. The
  // sorting order outranks distance and puts it last.
  overlay->set_sortingOrder(5);
  // A copy, because changing the queue on the shared material would move every opaque box.
  auto late = std::make_shared<Material>(*opaque);
  late->set_renderQueue(RenderQueue::AlphaTest);
  MakeBox("alphaTestNear", {0, 0, -1}, late);
  runtime.Step();
  // Queue comes first, so `alphaTestNear` follows `far` although it is closest to the camera.
  // Opaque boxes go front to back (10, then 20 away), transparent ones back to front (20, then
  // 10).
  EXPECT_EQ((std::vector<std::string>{"near", "far", "alphaTestNear", "glassFar", "glassNear", "overlayFar"}),
            Names(cam->drawnRenderers()));
  // `near`, `far` and `alphaTestNear`: the alpha-test queue counts as opaque.
  EXPECT_EQ(3, cam->opaqueDrawnCount());
}

// Frame after frame the order follows what moved, what turned off and what was destroyed.
TEST_F(CameraPassTest, DrawOrderKeepsUpAcrossFrames) {
  Camera* cam = MakeCamera("Main");
  MeshRenderer* a = MakeBox("a", {0, 0, 0}, opaque);
  MakeBox("b", {0, 0, 5}, opaque);
  MeshRenderer* c = MakeBox("c", {0, 0, 10}, opaque);
  // The rows build on each other: each change acts on the scene the earlier rows left, so they
  // cannot be reordered or run alone.
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> order;
  } steps[] = {
      {"first", [] {}, {"a", "b", "c"}},
      {"unchanged", [] {}, {"a", "b", "c"}},
      {"a moves behind c", [&] { a->transform().set_position({0, 0, 20}); }, {"b", "c", "a"}},
      {"camera turns round", [&] {
         // From z = 40 looking back along -z, `a` at 20 is 20 away, `c` at 10 is 30 away and `b`
         // at 5 is 35 away.
         cam->transform().set_position({0, 0, 40});
         cam->transform().set_eulerAngles({0, 180, 0});
       }, {"a", "c", "b"}},
      {"c turns off", [&] { c->set_enabled(false); }, {"a", "b"}},
      {"a is destroyed", [&] { Object::DestroyImmediate(&a->sceneObject()); }, {"b"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    runtime.Step();
    EXPECT_EQ(step.order, Names(cam->drawnRenderers()));
  }
}

// Kept world boxes follow their own transform (a parent's move included) while others stay
// as they were; a view turned round, which breaks last frame's order everywhere, still
// draws front to back.
TEST_F(CameraPassTest, BoxesFollowTheirOwnTransformAndATurnedViewStillSorts) {
  Camera* cam = MakeCamera("Main", {0, 0, -10});
  SceneObject* carrier = SceneObject::Create("carrier");
  MeshRenderer* carried = MakeBox("carried", {0, 0, 0}, opaque);
  carried->sceneObject().SetParent(carrier);
  std::vector<std::string> along;
  for (int i = 0; i < 12; ++i) {
    along.push_back("box" + std::to_string(i));
    // Depths run 2, 5, 8 up to 35, so creation order is also front-to-back order for the first
    // view, with `carried` at z = 0 ahead of them all.
    MakeBox(along.back().c_str(), {0.5f, 0.5f, 2.0f + 3.0f * static_cast<float>(i)}, opaque);
  }
  // Any box outside `carrier` would do here; it stands for the ones whose kept bounds must not
  // change.
  MeshRenderer* still = static_cast<MeshRenderer*>(Renderer::all().back());
  runtime.Step();
  // Kept by value, so the later comparison is against the centre from before the carrier moved.
  const Vector3 stillCenter = still->cachedBounds().center;
  carrier->transform().set_position({1, 0, 0});
  // No `Step` lies between the move and this read: the kept box is brought up to date on reading,
  // not once a frame.
  EXPECT_EQ(carried->cachedBounds().center, Vector3(1, 0, 0));
  EXPECT_EQ(still->cachedBounds().center, stillCenter);
  carrier->transform().set_position({2, 0, 0});  // a second move before the next read
  (void)carrier->transform().position();
  // The transform was read between the two moves. That read must not make the kept box miss this
  // later move.
  carrier->transform().set_position({3, 0, 0});
  EXPECT_EQ(carried->cachedBounds().center, Vector3(3, 0, 0));

  runtime.Step();
  std::vector<std::string> front = {"carried"};
  front.insert(front.end(), along.begin(), along.end());
  EXPECT_EQ(front, Names(cam->drawnRenderers()));
  // Beyond the farthest box at z = 35 and facing back, so every distance order flips: `box11` is
  // now 25 away and `carried` 60.
  cam->transform().set_position({0, 0, 60});
  cam->transform().set_eulerAngles({0, 180, 0});
  runtime.Step();
  std::vector<std::string> back(front.rbegin(), front.rend());
  EXPECT_EQ(back, Names(cam->drawnRenderers()));
}

// Runs four frames (seen, seen, not seen, seen) and expects three messages, one for each change of
// state.
TEST_F(CameraPassTest, VisibilityFollowsTheCameraWithMessagesOnChange) {
  Log log;
  Camera* cam = MakeCamera("Main");
  SceneObject* house = SceneObject::Create("house");
  MeshRenderer* box = MakeBox("roof", {0, 0, 0}, opaque);
  box->sceneObject().SetParent(house);
  // Sits on the renderer's own object, which is where the visibility messages arrive.
  auto* listener = box->sceneObject().AddComponent<Recorder>();
  listener->log = &log;
  listener->tag = "roof";

  // Before the first frame no camera has drawn the box, so it counts as not visible.
  EXPECT_FALSE(box->isVisible());
  runtime.Step();
  EXPECT_TRUE(box->isVisible());
  // `house` has no renderer itself; the answer comes from the roof parented under it.
  EXPECT_TRUE(Visibility::AnyRendererVisible(*house));
  runtime.Step();  // still seen: no second message
  // The box is now 100 units to the side at a depth of 10, far outside the view.
  cam->transform().set_position({100, 0, -10});
  runtime.Step();
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(Visibility::AnyRendererVisible(*house));
  cam->transform().set_position({0, 0, -10});
  runtime.Step();
  // Pre and post of the roof's own recorder are not heard: it is not on a camera.
  EXPECT_EQ((Log{"visible roof", "invisible roof", "visible roof"}), log);
}

TEST_F(CameraPassTest, RenderByHandIntoATargetCountsAsDrawn) {
  Log log;
  Camera* main = MakeCamera("Main");
  // 500 units off to the side, so the main camera cannot see the text and only the label camera
  // can make it visible.
  Camera* label = MakeCamera("Label", {500, 0, -10});
  // Disabled cameras take no part in the frame by themselves, but `Render` called by hand still
  // works.
  label->set_enabled(false);
  MeshRenderer* text = MakeBox("text", {500, 0, 0}, opaque);
  RenderTexture* target = RenderTexture::GetTemporary(620, 64);
  // The main camera's pre-render renders the label camera once, as a wipe's label does.
  struct RenderLabel final : Component, RenderEvents {
    Camera* label = nullptr;
    RenderTexture* target = nullptr;
    void OnPreRender() override {
      // Set before `Render`, so the picture goes to the target, and pixel size and aspect follow
      // its 620x64 instead of the 800x600 screen.
      label->set_targetTexture(target);
      label->Render();
    }
  };
  auto* hook = main->sceneObject().AddComponent<RenderLabel>();
  hook->label = label;
  hook->target = target;
  runtime.Step();
  // A hand-made render inside another camera's pre-render still marks what it drew as visible for
  // the frame.
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(620, label->pixelWidth());
  EXPECT_NEAR(620.0f / 64.0f, label->aspect(), 1e-4f);
  EXPECT_EQ((std::vector<std::string>{"text"}), Names(label->drawnRenderers()));
  EXPECT_TRUE(main->drawnRenderers().empty());
  EXPECT_GE(target->writeCount(), 1u);
  RenderTexture::ReleaseTemporary(target);
}

TEST_F(CameraPassTest, MaterialsBecomeTheRenderersOwnCopiesAtFirstRead) {
  MeshRenderer* r = MakeBox("box", {0, 0, 0}, opaque);
  opaque->set_name("Stone");
  EXPECT_EQ(opaque, r->sharedMaterial());
  // The first read of `material` makes the copy. Later reads return the same one, and
  // `sharedMaterial` then returns it too, so the renderer no longer refers to `opaque`.
  std::shared_ptr<Material> own = r->material();
  ASSERT_NE(opaque, own);
  EXPECT_EQ("Stone (Instance)", own->name());
  EXPECT_EQ(own, r->material());
  EXPECT_EQ(own, r->sharedMaterial());
  own->SetFloat("_Cutoff", 0.25f);
  EXPECT_FALSE(opaque->HasProperty("_Cutoff"));

  // A copy of the object gets its own copies, not the original's.
  SceneObject* copy = SceneObject::Instantiate(r->sceneObject());
  auto* copied = copy->GetComponent<MeshRenderer>();
  ASSERT_NE(nullptr, copied);
  EXPECT_NE(own, copied->material());
  EXPECT_FLOAT_EQ(0.25f, copied->material()->GetFloat("_Cutoff"));

  // The copies go with their renderer.
  std::weak_ptr<Material> gone = own;
  // The test's own share has to go first, otherwise it would keep the material alive and `gone`
  // could not expire.
  own.reset();
  Object::DestroyImmediate(&r->sceneObject());
  EXPECT_TRUE(gone.expired());

  // `materials` copies every slot at once.
  MeshRenderer* two = MakeBox("two", {0, 0, 0}, opaque);
  two->set_sharedMaterials({opaque, transparent});
  const auto mats = two->materials();
  ASSERT_EQ(2u, mats.size());
  EXPECT_NE(opaque, mats[0]);
  EXPECT_NE(transparent, mats[1]);
  EXPECT_EQ(RenderQueue::Transparent, mats[1]->renderQueue());
}

TEST_F(CameraPassTest, PropertyBlockIsKeptPerRenderer) {
  MeshRenderer* r = MakeBox("box", {0, 0, 0}, opaque);
  EXPECT_FALSE(r->HasPropertyBlock());
  MaterialPropertyBlock block;
  block.SetColor("_Color", Color::red());
  r->SetPropertyBlock(block);
  // Emptying the caller's block after handing it over shows that the renderer keeps its own
  // values; `GetPropertyBlock` then fills the block again.
  block.Clear();
  r->GetPropertyBlock(block);
  EXPECT_EQ(Color::red(), block.GetColor("_Color"));
  EXPECT_TRUE(r->HasPropertyBlock());
  EXPECT_EQ(Color::white(), opaque->GetColor("_Color"));  // the material is untouched
}

TEST_F(CameraPassTest, SkinnedBoundsFollowTheRootBoneSpaceAndBonesMayBeNull) {
  Camera* cam = MakeCamera("Main");
  SceneObject* body = SceneObject::Create("body");
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  skin->set_sharedMaterial(opaque);
  skin->set_localBounds(Bounds({0, 0, 0}, {2, 2, 2}));
  SceneObject* bone = SceneObject::Create("bone");
  // The second bone is an empty reference, which the frame below has to get through.
  skin->set_bones({Ref<Transform>(&bone->transform()), Ref<Transform>()});
  body->transform().set_position({0, 0, 300});
  // The bone stays at the origin while the body moves, so the bounds here follow the body, not the
  // bone list.
  EXPECT_EQ(Vector3(0, 0, 300), skin->bounds().center);
  runtime.Step();
  // The skin has no mesh assigned and is still listed as drawn: local bounds and a material are
  // enough.
  EXPECT_EQ(1u, cam->drawnRenderers().size());
  // The renderer's reference to the destroyed bone reads as null afterwards instead of dangling,
  // and the list keeps its slot.
  Object::DestroyImmediate(bone);
  EXPECT_EQ(nullptr, skin->bones()[0].Get());
}

}  // namespace
}  // namespace fv::platform
