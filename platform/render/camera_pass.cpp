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
  std::size_t index;
};

// Scratch lists, one set per nesting level, kept between frames so a steady frame allocates
// nothing.
struct Scratch {
  std::vector<Candidate> opaque;
  std::vector<Candidate> transparent;
  // With a handle each: a callback may destroy a later listener.
  std::vector<std::pair<Ref<Component>, RenderEvents*>> listeners;
  std::vector<std::pair<Ref<Component>, RenderEvents*>> hooks;
};

struct PassState {
  std::deque<Scratch> levels;  // a deque: a nested pass adding a level moves no other
  int depth = 0;
  int passes = 0;
  std::vector<Camera*> cameras;
};

PassState& State() {
  static auto* s = new PassState;
  return *s;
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

  // Cull.
  scratch.opaque.clear();
  scratch.transparent.clear();
  const auto planes = GeometryUtility::CalculateFrustumPlanes(camera);
  const Vector3 eye = camera.transform().position();
  const int mask = camera.cullingMask();
  const auto& all = Renderer::all();
  for (std::size_t i = 0; i < all.size(); ++i) {
    Renderer* r = all[i];
    if (!r->isActiveAndEnabled()) continue;
    const int layer = r->sceneObject().layer();
    if (layer < 0 || layer > 31 || (mask & (1 << layer)) == 0) continue;
    const Bounds b = r->bounds();
    if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
    const Vector3 d = b.center - eye;
    Candidate cand{r, r->renderQueue(), r->sortingLayerID(), r->sortingOrder(), Vector3::Dot(d, d), i};
    (cand.queue <= RenderQueue::kTransparentQueueStart ? scratch.opaque : scratch.transparent).push_back(cand);
  }
  std::sort(scratch.opaque.begin(), scratch.opaque.end(), [](const Candidate& a, const Candidate& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
  std::sort(scratch.transparent.begin(), scratch.transparent.end(), [](const Candidate& a, const Candidate& b) {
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
    for (std::size_t i = 0; i < scratch.listeners.size(); ++i) {
      if (scratch.listeners[i].first) scratch.listeners[i].second->OnPostRender();
    }
  }
  RenderTexture::set_active(previousActive.Get());
  DrawLog::set_currentCamera(previousCamera);
  --s.depth;
}

}  // namespace fv::platform
