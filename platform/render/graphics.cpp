/*
 * Turns blits, clears and renderer draws into entries of one process-wide ring buffer. Immediate
 * calls build an entry through Entry and add it at once, while a CommandBuffer stores commands and
 * logs them when Execute replays them in order. The active render texture links the steps: a blit
 * sets it, and later clears and draws take it as their target. The camera stamped on an entry is
 * whichever one was set last.
 */
#include "platform/render/graphics.h"

#include <array>

#include "platform/core/time.h"
#include "platform/render/renderer.h"

namespace fv::platform {

namespace {

struct Log {
  std::array<DrawLogEntry, DrawLog::kCapacity> ring;
  std::size_t next = 0;   // slot the next entry goes to
  // Together with next this gives the fill level and the oldest slot, so both must be changed
  // together, as Add and Clear do.
  std::size_t total = 0;  // entries ever added
  Camera* camera = nullptr;
};

// Allocated once and never destroyed, so the log can still be used from destructors that run at
// program exit.
Log& L() {
  static auto* log = new Log;
  return *log;
}

// The stored type must match T exactly: an integer value asked for as float gives 0, with no
// conversion.
template <class T>
T ValueOf(const std::map<std::string, Material::Value, std::less<>>& values, std::string_view name) {
  auto it = values.find(name);
  if (it == values.end()) return T{};
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};
}

// The shared pointer keeps the material alive while the entry is in the ring, but source and
// destination are plain pointers that own nothing. The values are copied, so a later change to the
// material leaves the entry as it was.
DrawLogEntry Entry(DrawLogEntry::Kind kind, Texture* source, RenderTexture* dest,
                   const std::shared_ptr<Material>& material, int pass) {
  DrawLogEntry e;
  e.kind = kind;
  e.frame = Time::frameCount();
  e.camera = DrawLog::currentCamera();
  e.source = source;
  e.destination = dest;
  e.material = material;
  if (material) e.values = material->values();
  e.pass = pass;
  return e;
}

}  // namespace

Vector4 DrawLogEntry::GetVector(std::string_view name) const { return ValueOf<Vector4>(values, name); }
float DrawLogEntry::GetFloat(std::string_view name) const { return ValueOf<float>(values, name); }

std::vector<DrawLogEntry> DrawLog::entries() {
  const Log& log = L();
  const std::size_t n = size();
  std::vector<DrawLogEntry> out;
  out.reserve(n);
  // Adding kCapacity first keeps the unsigned subtraction from going below zero. After 3 entries
  // next is 3 and n is 3, so first is 0; after 1030 entries next is 6 and n is 1024, so first is
  // 6, the oldest one left.
  const std::size_t first = (log.next + kCapacity - n) % kCapacity;
  for (std::size_t i = 0; i < n; ++i) out.push_back(log.ring[(first + i) % kCapacity]);
  return out;
}

std::size_t DrawLog::size() { return L().total < kCapacity ? L().total : kCapacity; }
std::size_t DrawLog::totalCount() { return L().total; }

void DrawLog::Clear() {
  Log& log = L();
  // Overwriting the slots releases the materials they held. The current camera is left alone,
  // since a pass may be running.
  for (auto& e : log.ring) e = DrawLogEntry();
  log.next = 0;
  log.total = 0;
}

void DrawLog::Add(DrawLogEntry entry) {
  Log& log = L();
  log.ring[log.next] = std::move(entry);
  log.next = (log.next + 1) % kCapacity;
  ++log.total;
}

Camera* DrawLog::currentCamera() { return L().camera; }
void DrawLog::set_currentCamera(Camera* camera) { L().camera = camera; }

void Graphics::Blit(Texture* source, RenderTexture* dest, const std::shared_ptr<Material>& material, int pass) {
  // The target stays active after the blit, so a following clear or buffer draw goes to it; null
  // makes that the screen, for which no write is counted.
  RenderTexture::set_active(dest);
  if (dest) dest->MarkWritten();
  DrawLog::Add(Entry(DrawLogEntry::Kind::Blit, source, dest, material, pass));
}

void GL::Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth) {
  (void)depth;
  RenderTexture* target = RenderTexture::active();
  if (target) target->MarkWritten();
  DrawLogEntry e = Entry(DrawLogEntry::Kind::Clear, nullptr, target, nullptr, -1);
  e.clearDepth = clearDepth;
  e.clearColor = clearColor;
  e.backgroundColor = backgroundColor;
  DrawLog::Add(std::move(e));
}

// Only rows 1 and 2 change. A point on the near plane with z = -w gets depth 0, and one on the far
// plane with z = w gets depth w, which is 1 after the divide.
Matrix4x4 GL::GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) {
  Matrix4x4 m = projection;
  // Clip depth -1..1 to 0..1: z' = (z + w) / 2.
  for (int c = 0; c < 4; ++c) m(2, c) = 0.5f * projection(2, c) + 0.5f * projection(3, c);
  if (renderIntoTexture && uvStartsAtTop()) {
    for (int c = 0; c < 4; ++c) m(1, c) = -m(1, c);
  }
  return m;
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const Color& backgroundColor) {
  Command c;
  c.kind = DrawLogEntry::Kind::Clear;
  c.clearDepth = clearDepth;
  c.clearColor = clearColor;
  c.backgroundColor = backgroundColor;
  m_Commands.push_back(std::move(c));
  // An empty reference keeps m_Renderers the same length as m_Commands, because Execute looks up
  // both with one index.
  m_Renderers.emplace_back();
}

void CommandBuffer::DrawRenderer(Renderer* renderer, const std::shared_ptr<Material>& material, int submeshIndex,
                                 int shaderPass) {
  if (!renderer) return;
  Command c;
  c.kind = DrawLogEntry::Kind::DrawRenderer;
  c.renderer = renderer;
  c.material = material;
  // The fallback is chosen at recording time, so a later swap of the renderer's shared materials
  // does not affect this command. An index out of range leaves the material null, and the draw is
  // then logged without values.
  if (!c.material) {
    const auto& shared = renderer->sharedMaterials();
    if (submeshIndex >= 0 && static_cast<std::size_t>(submeshIndex) < shared.size()) {
      c.material = shared[static_cast<std::size_t>(submeshIndex)];
    }
  }
  c.pass = shaderPass;
  m_Commands.push_back(std::move(c));
  m_Renderers.emplace_back(renderer);
}

void CommandBuffer::Blit(Texture* source, RenderTexture* dest, const std::shared_ptr<Material>& material, int pass) {
  Command c;
  c.kind = DrawLogEntry::Kind::Blit;
  c.source = source;
  c.destination = dest;
  c.material = material;
  c.pass = pass;
  m_Commands.push_back(std::move(c));
  m_Renderers.emplace_back();
}

// Running does not consume the list, so the same buffer can run again each frame. Material values
// are read here and not when the command was recorded, so changes made in between show up in the
// log.
void CommandBuffer::Execute() const {
  for (std::size_t i = 0; i < m_Commands.size(); ++i) {
    const Command& c = m_Commands[i];
    switch (c.kind) {
      case DrawLogEntry::Kind::Clear:
        GL::Clear(c.clearDepth, c.clearColor, c.backgroundColor);
        break;
      case DrawLogEntry::Kind::Blit:
        Graphics::Blit(c.source, c.destination, c.material, c.pass);
        break;
      case DrawLogEntry::Kind::DrawRenderer: {
        // The tracked reference is asked instead of c.renderer, which would dangle once the
        // renderer is destroyed. A skipped draw leaves no log entry.
        Renderer* r = m_Renderers[i].Get();
        if (!r) break;
        r->MarkDrawn(Time::frameCount());
        DrawLogEntry e = Entry(DrawLogEntry::Kind::DrawRenderer, nullptr, RenderTexture::active(), c.material, c.pass);
        e.renderer = r;
        DrawLog::Add(std::move(e));
        break;
      }
    }
  }
}

}  // namespace fv::platform
