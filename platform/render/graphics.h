#pragma once
// Immediate drawing (`Graphics.Blit`, `GL.Clear`), command buffers, and the draw log they
// write.
//
// Nothing reaches a device. Every blit, clear and command-buffer draw enters the draw log
// with what was drawn: source, destination, material with a copy of its values at that
// moment, pass, clear settings, the camera whose pass ran it (null outside a pass) and the
// frame. The log keeps the last `DrawLog::kCapacity` entries; older ones go first.
// A blit or clear into a render texture counts as a write of it (`writeCount`).
// Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"

namespace fv::platform {

class Camera;
class Renderer;

struct DrawLogEntry {
  enum class Kind : int { Blit = 0, Clear = 1, DrawRenderer = 2 };
  Kind kind = Kind::Blit;
  int frame = 0;
  Camera* camera = nullptr;       // the camera whose pass ran it, or null
  Texture* source = nullptr;      // blits
  RenderTexture* destination = nullptr;  // null: the screen
  Renderer* renderer = nullptr;   // buffer draws
  std::shared_ptr<Material> material;
  std::map<std::string, Material::Value, std::less<>> values;  // the material's, at the draw
  int pass = -1;                  // -1: every pass
  bool clearDepth = false;
  bool clearColor = false;
  Color backgroundColor;

  // The logged value of a property (the type's default when it was not set).
  Vector4 GetVector(std::string_view name) const;
  float GetFloat(std::string_view name) const;
};

class DrawLog {
 public:
  static constexpr std::size_t kCapacity = 1024;
  // Oldest first.
  static std::vector<DrawLogEntry> entries();
  static std::size_t size();
  // Every entry ever logged, including those that fell out.
  static std::size_t totalCount();
  static void Clear();
  static void Add(DrawLogEntry entry);
  // The camera whose pass is running (set by the pass).
  static Camera* currentCamera();
  static void set_currentCamera(Camera* camera);
};

class Graphics {
 public:
  // Copies `source` into `dest` (null: the screen) through `material`'s `pass` (-1: all
  // passes; no material: a plain copy). `dest` becomes the active render texture.
  static void Blit(Texture* source, RenderTexture* dest, const std::shared_ptr<Material>& material = nullptr,
                   int pass = -1);
};

class GL {
 public:
  // Clears the active render texture (or the screen).
  static void Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth = 1.0f);
  // The projection matrix as the device wants it. This platform's device, like the mobile
  // ones the game ships on, puts texture coordinates' origin at the top and clip depth in
  // 0..1: drawing into a render texture flips y, and depth is always remapped from -1..1.
  static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);
  static bool uvStartsAtTop() { return true; }
};

// Where a camera runs a command buffer in its pass (the renderer's numbering).
enum class CameraEvent : int {
  BeforeDepthTexture = 0, AfterDepthTexture = 1, BeforeDepthNormalsTexture = 2, AfterDepthNormalsTexture = 3,
  BeforeGBuffer = 4, AfterGBuffer = 5, BeforeLighting = 6, AfterLighting = 7, BeforeFinalPass = 8,
  AfterFinalPass = 9, BeforeForwardOpaque = 10, AfterForwardOpaque = 11, BeforeImageEffectsOpaque = 12,
  AfterImageEffectsOpaque = 13, BeforeSkybox = 14, AfterSkybox = 15, BeforeForwardAlpha = 16,
  AfterForwardAlpha = 17, BeforeImageEffects = 18, AfterImageEffects = 19, AfterEverything = 20,
  BeforeReflections = 21, AfterReflections = 22, BeforeHaloAndLensFlares = 23, AfterHaloAndLensFlares = 24
};

// A recorded list of clears, blits and renderer draws, run by a camera at its event.
class CommandBuffer {
 public:
  struct Command {
    DrawLogEntry::Kind kind = DrawLogEntry::Kind::Blit;
    Texture* source = nullptr;
    RenderTexture* destination = nullptr;
    Renderer* renderer = nullptr;
    std::shared_ptr<Material> material;
    int pass = -1;
    bool clearDepth = false;
    bool clearColor = false;
    Color backgroundColor;
  };

  const std::string& name() const { return m_Name; }
  void set_name(std::string name) { m_Name = std::move(name); }
  void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& backgroundColor);
  // Draws `renderer` with `material` (null: the renderer's shared material of that index).
  void DrawRenderer(Renderer* renderer, const std::shared_ptr<Material>& material, int submeshIndex = 0,
                    int shaderPass = -1);
  void Blit(Texture* source, RenderTexture* dest, const std::shared_ptr<Material>& material = nullptr,
            int pass = -1);
  void Clear() {
    m_Commands.clear();
    m_Renderers.clear();
  }
  int commandCount() const { return static_cast<int>(m_Commands.size()); }
  const std::vector<Command>& commands() const { return m_Commands; }
  // Runs the commands now (what a camera does at its event); a renderer destroyed since it
  // was recorded is skipped.
  void Execute() const;

 private:
  std::string m_Name;
  std::vector<Command> m_Commands;
  std::vector<Ref<Renderer>> m_Renderers;  // to see destroyed renderers
};

}  // namespace fv::platform
