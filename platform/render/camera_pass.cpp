#include "platform/render/camera_pass.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/visibility.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"

namespace fv::platform {

namespace {

struct Candidate {
  Renderer* renderer;
  int queue;
  int layer;
  int order;
  float distance;
  std::size_t index;   // in the renderer list (creation order)
  std::uint32_t at;    // in this frame's cull order
};

// Scratch lists, one set per nesting level, kept between frames so a steady frame allocates
// nothing.
struct Scratch {
  std::vector<Candidate> opaque;
  std::vector<Candidate> transparent;
  std::vector<Candidate> merged;
  // With a handle each: a callback may destroy a later listener.
  std::vector<std::pair<Ref<Component>, RenderEvents*>> listeners;
  std::vector<std::pair<Ref<Component>, RenderEvents*>> hooks;
};

// What every camera of a frame culls from, in creation order: built once and shared by the
// frame's cameras while no callback has run since (one could turn a renderer off).
struct ViewEntry {
  Renderer* renderer;
  Bounds bounds;
  int layerBit;
  int queue;
  std::size_t index;
};

struct PassState {
  std::vector<ViewEntry> view;
  bool viewValid = false;
  bool inFrame = false;
  std::deque<Scratch> levels;  // a deque: a nested pass adding a level moves no other
  int depth = 0;
  int passes = 0;
  std::vector<Camera*> cameras;
};

PassState& State() {
  static auto* s = new PassState;
  return *s;
}

// Sorts `list` by insertion while at most `budget` moves do it; false (the list a
// permutation of what it was) when they do not.
template <class Less>
bool InsertionSortWithin(std::vector<Candidate>& list, Less less, std::size_t budget) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (!less(list[i], list[i - 1])) continue;
    const Candidate v = list[i];
    std::size_t j = i;
    do {
      list[j] = list[j - 1];
      --j;
      if (budget-- == 0) {
        list[j] = v;
        return false;
      }
    } while (j > 0 && less(v, list[j - 1]));
    list[j] = v;
  }
  return true;
}

bool VisibleUnder(const Transform& t) {
  const SceneObject& o = t.sceneObject();
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    if (const auto* r = dynamic_cast<const Renderer*>(o.GetComponentAt(i)); r && r->isVisible()) return true;
  }
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    if (VisibleUnder(*t.GetChild(i))) return true;
  }
  return false;
}

bool AnyVisible(const SceneObject& root) { return VisibleUnder(root.transform()); }

const int g_RenderHook = FrameHooks::Add(FramePhase::Render, [] { CameraPass::RunFrame(); });

}  // namespace

int CameraPass::passCount() { return State().passes; }

void CameraPass::RunFrame() {
  (void)g_RenderHook;
  Visibility::SetQuery(&AnyVisible);
  PassState& s = State();
  // A camera's callbacks may add or destroy cameras: the list is taken first, and each is
  // checked again before its pass.
  std::vector<Camera*>& cameras = s.cameras;
  cameras.clear();
  for (Camera* c : Camera::registry()) {
    if (!c->IsDestroyed() && c->isActiveAndEnabled()) cameras.push_back(c);
  }
  s.inFrame = true;
  s.viewValid = false;
  std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    if (a->depth() != b->depth()) return a->depth() < b->depth();
    return a->creationIndex() < b->creationIndex();
  });
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    Camera* c = cameras[i];
    const Ref<Camera> alive(c);
    if (!alive || !c->isActiveAndEnabled()) continue;
    Render(*c);
  }
  s.inFrame = false;
  s.viewValid = false;
  Renderer::UpdateVisibility(Time::frameCount());
}

void CameraPass::Render(Camera& camera) {
  PassState& s = State();
  Visibility::SetQuery(&AnyVisible);
  if (static_cast<int>(s.levels.size()) <= s.depth) s.levels.emplace_back();
  Scratch& scratch = s.levels[static_cast<std::size_t>(s.depth)];
  ++s.depth;
  ++s.passes;
  const Ref<Camera> self(&camera);
  Camera* previousCamera = DrawLog::currentCamera();
  const Ref<RenderTexture> previousActive(RenderTexture::active());
  DrawLog::set_currentCamera(&camera);
  const int frame = Time::frameCount();

  // The camera object's listeners, in component order.
  auto collect = [&] {
    scratch.listeners.clear();
    scratch.hooks.clear();
    const SceneObject& o = camera.sceneObject();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
      Component* c = o.GetComponentAt(i);
      auto* events = dynamic_cast<RenderEvents*>(c);
      if (!events || !c->isActiveAndEnabled()) continue;
      scratch.listeners.emplace_back(c, events);
      if (events->hasImageHook()) scratch.hooks.emplace_back(c, events);
    }
  };
  collect();
  if (!scratch.listeners.empty() || s.depth > 1 || !s.inFrame) s.viewValid = false;
  for (std::size_t i = 0; i < scratch.listeners.size(); ++i) {
    if (scratch.listeners[i].first) scratch.listeners[i].second->OnPreRender();
  }
  if (!self) {
    --s.depth;
    RenderTexture::set_active(previousActive.Get());
    DrawLog::set_currentCamera(previousCamera);
    return;
  }
  // OnPreRender may have changed the target or the hooks.
  collect();
  RenderTexture* target = camera.targetTexture();
  const int width = target ? target->width() : camera.pixelWidth();
  const int height = target ? target->height() : camera.pixelHeight();
  RenderTexture* source = nullptr;
  if (!scratch.hooks.empty() && width > 0 && height > 0) {
    source = RenderTexture::GetTemporary(width, height, 24, target ? target->format() : RenderTextureFormat::Default);
  }
  RenderTexture* drawTarget = source ? source : target;
  if (drawTarget) drawTarget->MarkWritten();
  RenderTexture::set_active(drawTarget);

  // Cull, in creation order.
  scratch.opaque.clear();
  scratch.transparent.clear();
  const auto planes = GeometryUtility::CalculateFrustumPlanes(camera);
  const Vector3 eye = camera.transform().position();
  const int mask = camera.cullingMask();
  if (!s.viewValid) {
    s.view.clear();
    const auto& all = Renderer::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
      Renderer* r = all[i];
      if (!r->drawable()) continue;
      const int layer = r->sceneObject().layer();
      if (layer < 0 || layer > 31) continue;
      s.view.push_back(ViewEntry{r, r->cachedBounds(), 1 << layer, r->renderQueue(), i});
    }
    s.viewValid = s.inFrame && s.depth == 1;
  }
  for (const ViewEntry& v : s.view) {
    if ((mask & v.layerBit) == 0 || !GeometryUtility::TestPlanesAABB(planes, v.bounds)) continue;
    Renderer* r = v.renderer;
    const Vector3 d = v.bounds.center - eye;
    if (v.queue <= RenderQueue::kTransparentQueueStart) {
      scratch.opaque.push_back(
          Candidate{r, v.queue, 0, 0, Vector3::Dot(d, d), v.index, static_cast<std::uint32_t>(scratch.opaque.size())});
    } else {
      scratch.transparent.push_back(Candidate{r, v.queue, r->sortingLayerID(), r->sortingOrder(), Vector3::Dot(d, d),
                                              v.index, static_cast<std::uint32_t>(scratch.transparent.size())});
    }
  }
  // Draw order. Most frames cull in the same renderers as the last one: then last frame's
  // sorted order is applied first (a permutation of the cull order, kept per camera), and the
  // sort runs only when that is not in order any more (something moved).
  auto ordered = [&](std::vector<Candidate>& list, Camera::DrawOrder& cache, auto less) {
    bool same = cache.culled.size() == list.size() && cache.order.size() == list.size();
    for (std::size_t i = 0; same && i < list.size(); ++i) same = cache.culled[i] == list[i].renderer;
    if (!same) {
      cache.culled.clear();
      for (const Candidate& c : list) cache.culled.push_back(c.renderer);
    }
    if (same) {
      scratch.merged.clear();
      for (std::uint32_t at : cache.order) scratch.merged.push_back(list[at]);
      list.swap(scratch.merged);
      // Last frame's order with a few things moved: a bounded insertion sort, falling back
      // to the full sort when too much moved.
      if (!InsertionSortWithin(list, less, list.size())) std::sort(list.begin(), list.end(), less);
    } else if (!std::is_sorted(list.begin(), list.end(), less)) {
      std::sort(list.begin(), list.end(), less);
    }
    cache.order.clear();
    for (const Candidate& c : list) cache.order.push_back(c.at);
  };
  ordered(scratch.opaque, camera.m_Order[0], [](const Candidate& a, const Candidate& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
  ordered(scratch.transparent, camera.m_Order[1], [](const Candidate& a, const Candidate& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.index < b.index;
  });

  camera.m_Drawn.clear();
  auto run = [&](CameraEvent evt) {
    for (const auto& [at, buffer] : camera.m_Buffers) {
      if (at == evt && buffer) {
        s.viewValid = false;
        RenderTexture::set_active(drawTarget);
        buffer->Execute();
      }
    }
  };
  run(CameraEvent::BeforeForwardOpaque);
  for (const Candidate& c : scratch.opaque) {
    c.renderer->MarkDrawn(frame);
    camera.m_Drawn.push_back(c.renderer);
  }
  camera.m_OpaqueDrawn = static_cast<int>(scratch.opaque.size());
  run(CameraEvent::AfterForwardOpaque);
  run(CameraEvent::BeforeImageEffectsOpaque);
  run(CameraEvent::AfterImageEffectsOpaque);
  run(CameraEvent::BeforeForwardAlpha);
  for (const Candidate& c : scratch.transparent) {
    c.renderer->MarkDrawn(frame);
    camera.m_Drawn.push_back(c.renderer);
  }
  run(CameraEvent::AfterForwardAlpha);
  run(CameraEvent::BeforeImageEffects);

  // Image hooks: each writes a fresh temporary from the previous one; the last writes the target.
  if (source) {
    RenderTexture* current = source;
    for (std::size_t i = 0; i < scratch.hooks.size(); ++i) {
      const bool last = i + 1 == scratch.hooks.size();
      RenderTexture* destination =
          last ? target : RenderTexture::GetTemporary(width, height, 24, current->format());
      RenderTexture::set_active(destination);
      s.viewValid = false;
      if (scratch.hooks[i].first) {
        scratch.hooks[i].second->OnRenderImage(current, destination);
      } else if (last) {
        Graphics::Blit(current, destination);  // a hook gone mid-pass: the picture still arrives
      }
      RenderTexture::ReleaseTemporary(current);
      current = destination;
      if (!self) break;
    }
    if (current != target) RenderTexture::ReleaseTemporary(current);
  }
  if (self) {
    RenderTexture::set_active(target);
    run(CameraEvent::AfterImageEffects);
    run(CameraEvent::AfterEverything);
    collect();
    if (!scratch.listeners.empty()) s.viewValid = false;
    for (std::size_t i = 0; i < scratch.listeners.size(); ++i) {
      if (scratch.listeners[i].first) scratch.listeners[i].second->OnPostRender();
    }
  }
  RenderTexture::set_active(previousActive.Get());
  DrawLog::set_currentCamera(previousCamera);
  --s.depth;
}

}  // namespace fv::platform
