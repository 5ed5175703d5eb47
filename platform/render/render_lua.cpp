/*
 * Registers the rendering types with a Lua environment, so that scripts can build textures,
 * materials, meshes and command buffers, set up cameras and renderers, and ask what was drawn.
 * BindRender is the way in: it runs the helpers of the anonymous namespace and binds the geometry
 * types, the camera and the mesh itself. A member pointer is bound where the C++ signature fits,
 * and a small lambda where an overload has to be picked, a null argument handled or a type
 * converted. Enum values pass through these properties and functions as plain integers, which the
 * lambdas cast back. No state is kept here; it lives in the LuaEnv and in the bound classes.
 */
#include "platform/render/render_lua.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/sprite_assets.h"
#include "platform/core/console.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/render/camera_pass.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"

namespace fv::platform {

namespace {

// The kept blits through the shader named `shaderName`, oldest first, from log number `since` on.
std::vector<DrawLogEntry> BlitsThrough(std::string_view shaderName, double since) {
  // Works on its own list of the log's entries, which is then walked from the oldest kept entry to
  // the newest.
  std::vector<DrawLogEntry> all = DrawLog::entries();
  // Log number of the oldest entry still kept. Numbers run from 0 over everything ever logged, so
  // with a total of 1000 and 256 entries kept the first one is number 744, and all[i] has number
  // 744 + i. With `since` at 750 the entries i = 0..5 are passed over.
  const double first = static_cast<double>(DrawLog::totalCount() - all.size());
  std::vector<DrawLogEntry> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DrawLogEntry& e = all[i];
    // Numbers are compared as doubles because `since` comes from a script; a double holds whole
    // numbers exactly up to 2^53. The material is tested here because the shader can only be
    // reached through it, so a blit without a material never matches a name.
    if (first + static_cast<double>(i) < since || e.kind != DrawLogEntry::Kind::Blit || !e.material) continue;
    const std::shared_ptr<Shader>& shader = e.material->shader();
    // A material may have no shader, so the pointer is tested before its name is read. The match
    // is on the whole name and is case sensitive.
    if (shader && shader->name() == shaderName) out.push_back(e);
  }
  // The order of the log is kept, so back() is the newest match. LastBlitFloat depends on that.
  return out;
}

// Each row ties a Lua name to a C++ enumerator, so the number a script sees comes from the C++
// enum and not from the row's position. Rows can be reordered freely, but a new enumerator has no
// name in Lua until it gets a row.
void Enums(LuaEnv& env) {
  LuaEnum<FilterMode>(env, "FilterMode")
      .Value("Point", FilterMode::Point)
      .Value("Bilinear", FilterMode::Bilinear)
      .Value("Trilinear", FilterMode::Trilinear);
  LuaEnum<TextureWrapMode>(env, "TextureWrapMode")
      .Value("Repeat", TextureWrapMode::Repeat)
      .Value("Clamp", TextureWrapMode::Clamp)
      .Value("Mirror", TextureWrapMode::Mirror)
      .Value("MirrorOnce", TextureWrapMode::MirrorOnce);
  // These values go in as the fourth argument of the RenderTexture constructor and of
  // GetTemporary, and through the `format` property, which all take an integer and cast it.
  LuaEnum<RenderTextureFormat>(env, "RenderTextureFormat")
      .Value("ARGB32", RenderTextureFormat::ARGB32)
      .Value("Depth", RenderTextureFormat::Depth)
      .Value("ARGBHalf", RenderTextureFormat::ARGBHalf)
      .Value("Shadowmap", RenderTextureFormat::Shadowmap)
      .Value("RGB565", RenderTextureFormat::RGB565)
      .Value("ARGB4444", RenderTextureFormat::ARGB4444)
      .Value("ARGB1555", RenderTextureFormat::ARGB1555)
      .Value("Default", RenderTextureFormat::Default)
      .Value("ARGB2101010", RenderTextureFormat::ARGB2101010)
      .Value("DefaultHDR", RenderTextureFormat::DefaultHDR)
      .Value("ARGB64", RenderTextureFormat::ARGB64)
      .Value("ARGBFloat", RenderTextureFormat::ARGBFloat)
      .Value("RGFloat", RenderTextureFormat::RGFloat)
      .Value("RGHalf", RenderTextureFormat::RGHalf)
      .Value("RFloat", RenderTextureFormat::RFloat)
      .Value("RHalf", RenderTextureFormat::RHalf)
      .Value("R8", RenderTextureFormat::R8)
      .Value("ARGBInt", RenderTextureFormat::ARGBInt)
      .Value("RGInt", RenderTextureFormat::RGInt)
      .Value("RInt", RenderTextureFormat::RInt)
      .Value("BGRA32", RenderTextureFormat::BGRA32);
  // Used by the six-argument form of RenderTexture.GetTemporary, the one place in these bindings
  // that takes this enum.
  LuaEnum<RenderTextureReadWrite>(env, "RenderTextureReadWrite")
      .Value("Default", RenderTextureReadWrite::Default)
      .Value("Linear", RenderTextureReadWrite::Linear)
      .Value("sRGB", RenderTextureReadWrite::sRGB);
  // Camera.clearFlags takes these as integers and ignores a number outside 1..4.
  LuaEnum<CameraClearFlags>(env, "CameraClearFlags")
      .Value("Skybox", CameraClearFlags::Skybox)
      .Value("SolidColor", CameraClearFlags::SolidColor)
      .Value("Depth", CameraClearFlags::Depth)
      .Value("Nothing", CameraClearFlags::Nothing);
  // The `evt` argument of the camera's command buffer methods is one of these values, passed as an
  // integer.
  LuaEnum<CameraEvent>(env, "CameraEvent")
      .Value("BeforeDepthTexture", CameraEvent::BeforeDepthTexture)
      .Value("AfterDepthTexture", CameraEvent::AfterDepthTexture)
      .Value("BeforeForwardOpaque", CameraEvent::BeforeForwardOpaque)
      .Value("AfterForwardOpaque", CameraEvent::AfterForwardOpaque)
      .Value("BeforeImageEffectsOpaque", CameraEvent::BeforeImageEffectsOpaque)
      .Value("AfterImageEffectsOpaque", CameraEvent::AfterImageEffectsOpaque)
      .Value("BeforeSkybox", CameraEvent::BeforeSkybox)
      .Value("AfterSkybox", CameraEvent::AfterSkybox)
      .Value("BeforeForwardAlpha", CameraEvent::BeforeForwardAlpha)
      .Value("AfterForwardAlpha", CameraEvent::AfterForwardAlpha)
      .Value("BeforeImageEffects", CameraEvent::BeforeImageEffects)
      .Value("AfterImageEffects", CameraEvent::AfterImageEffects)
      .Value("AfterEverything", CameraEvent::AfterEverything);
  // SpriteRenderer.maskInteraction takes these as integers and ignores a number outside 0..2.
  LuaEnum<SpriteMaskInteraction>(env, "SpriteMaskInteraction")
      .Value("None", SpriteMaskInteraction::None)
      .Value("VisibleInsideMask", SpriteMaskInteraction::VisibleInsideMask)
      .Value("VisibleOutsideMask", SpriteMaskInteraction::VisibleOutsideMask);
  // Serves for comparing with Sprite.packingMode, which gives an integer and has no setter in Lua.
  LuaEnum<SpritePackingMode>(env, "SpritePackingMode")
      .Value("Tight", SpritePackingMode::Tight)
      .Value("Rectangle", SpritePackingMode::Rectangle);
  // A plain table of constants, bound with LuaNamespace and not LuaEnum, to go with the
  // renderQueue properties of Shader and Material.
  LuaNamespace rq(env, "RenderQueue");
  rq.Constant("Background", RenderQueue::Background);
  rq.Constant("Geometry", RenderQueue::Geometry);
  rq.Constant("AlphaTest", RenderQueue::AlphaTest);
  rq.Constant("Transparent", RenderQueue::Transparent);
  rq.Constant("Overlay", RenderQueue::Overlay);
}

// The shader-facing value types: four-vectors and matrices.
void ShaderValues(LuaEnv& env) {
  // The constructor is chosen by the number of arguments: none, three or four. With three, w is
  // whatever the C++ three-float constructor gives it. `zero` and `one` build a new vector in each
  // call of their lambda, so no shared constant is exposed to change.
  LuaClass<Vector4>(env, "Vector4", LuaKind::Value)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Constructor<float, float, float>()
      .Field("x", &Vector4::x)
      .Field("y", &Vector4::y)
      .Field("z", &Vector4::z)
      .Field("w", &Vector4::w)
      .StaticProperty("zero", [] { return Vector4(); })
      .StaticProperty("one", [] { return Vector4(1, 1, 1, 1); })
      .Operator("__eq", [](const Vector4& a, const Vector4& b) { return a == b; })
      .Operator("__add", [](const Vector4& a, const Vector4& b) { return a + b; })
      .Operator("__sub", [](const Vector4& a, const Vector4& b) { return a - b; });
  // `inverse` and `transpose` are properties, so a script reads m.inverse without a call, and
  // neither has a setter. Get and Set wrap the C++ call operator, which Lua cannot name; Set takes
  // the matrix by reference and so changes it in place. The product keeps the operand order, a *
  // b, which matters because matrix multiplication does not commute.
  LuaClass<Matrix4x4>(env, "Matrix4x4", LuaKind::Value)
      .Constructor<>()
      .StaticProperty("identity", [] { return Matrix4x4::identity(); })
      .StaticProperty("zero", [] { return Matrix4x4::zero(); })
      .Function("Translate", &Matrix4x4::Translate)
      .Function("Scale", &Matrix4x4::Scale)
      .Function("TRS", &Matrix4x4::TRS)
      .Function("Ortho", &Matrix4x4::Ortho)
      .Function("Perspective", &Matrix4x4::Perspective)
      .Property("inverse", &Matrix4x4::inverse)
      .Property("transpose", &Matrix4x4::transpose)
      // m:Get(row, column), m:Set(row, column, value); rows and columns 0..3.
      .Method("Get", [](const Matrix4x4& m, int r, int c) { return m(r, c); })
      .Method("Set", [](Matrix4x4& m, int r, int c, float v) { m(r, c) = v; })
      .Method("GetRow", &Matrix4x4::GetRow)
      .Method("GetColumn", &Matrix4x4::GetColumn)
      .Method("SetRow", &Matrix4x4::SetRow)
      .Method("SetColumn", &Matrix4x4::SetColumn)
      .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint)
      .Method("MultiplyPoint3x4", [](const Matrix4x4& m, const Vector3& p) { return m.MultiplyPoint3x4(p); })
      .Operator("__mul", [](const Matrix4x4& a, const Matrix4x4& b) { return a * b; })
      .Operator("__eq", [](const Matrix4x4& a, const Matrix4x4& b) { return a == b; });
}

// Binds the shader, the material and the property block, the three types that carry values to a
// draw.
void Materials(LuaEnv& env) {
  // Scripts get a mostly read-only view of a shader: its properties have no setters, and no
  // constructor is bound here. globalMaximumLOD is the exception; it goes through static
  // accessors, so it belongs to the class and not to one shader.
  LuaClass<Shader>(env, "Shader")
      .Property("isSupported", &Shader::isSupported)
      .Property("passCount", &Shader::passCount)
      .Property("renderQueue", &Shader::renderQueue)
      .Property("properties", [](const Shader& s) { return s.properties(); })
      .StaticProperty("globalMaximumLOD", &Shader::globalMaximumLOD, &Shader::set_globalMaximumLOD);
  // Shader properties are addressed by name or by integer id, and the type of the first argument
  // picks the overload. SetVector, GetVector and SetTexture accept both. SetFloat, GetFloat,
  // SetColor and HasProperty take an id only, while GetTexture and the matrix, array, offset and
  // scale methods take a name only. A script written for one form needs a new overload here before
  // it can use the other.
  LuaClass<Material>(env, "Material")
      .Constructor([](const std::shared_ptr<Material>& source) {
        // Copy-constructs a new material from the source, so the script gets an object of its own
        // and not a second handle to the same one. A null source gives null back, because
        // dereferencing it for the copy would be undefined.
        return source ? std::make_shared<Material>(*source) : nullptr;
      })
      .Property("renderQueue", &Material::renderQueue, &Material::set_renderQueue)
      .Property("passCount", &Material::passCount)
      .Property("mainTexture", &Material::mainTexture, [](Material& m, Texture* t) { m.set_mainTexture(t); })
      .Property("mainTextureOffset", &Material::mainTextureOffset,
                [](Material& m, const Vector2& v) { m.set_mainTextureOffset(v); })
      .Property("shaderKeywords", [](const Material& m) { return m.shaderKeywords(); },
                [](Material& m, std::vector<std::string> k) { m.set_shaderKeywords(std::move(k)); })
      .Method("SetFloat", [](Material& m, int id, float v) { m.SetFloat(id, v); })
      .Method("GetFloat", [](const Material& m, int id) { return m.GetFloat(id); })
      .Method("SetVector", [](Material& m, const std::string& n, const Vector4& v) { m.SetVector(n, v); })
      .Method("SetVector", [](Material& m, int id, const Vector4& v) { m.SetVector(id, v); })
      .Method("GetVector", [](const Material& m, const std::string& n) { return m.GetVector(n); })
      .Method("GetVector", [](const Material& m, int id) { return m.GetVector(id); })
      .Method("SetColor", [](Material& m, int id, const Color& v) { m.SetColor(id, v); })
      .Method("SetTexture", [](Material& m, const std::string& n, Texture* t) { m.SetTexture(n, t); })
      .Method("SetTexture", [](Material& m, int id, Texture* t) { m.SetTexture(id, t); })
      .Method("GetTexture", [](const Material& m, const std::string& n) { return m.GetTexture(n); })
      .Method("SetMatrix", [](Material& m, const std::string& n, const Matrix4x4& v) { m.SetMatrix(n, v); })
      .Method("GetMatrix", [](const Material& m, const std::string& n) { return m.GetMatrix(n); })
      .Method("SetFloatArray",
              [](Material& m, const std::string& n, const std::vector<float>& v) { m.SetFloatArray(n, v); })
      .Method("GetFloatArray", [](const Material& m, const std::string& n) { return m.GetFloatArray(n); })
      .Method("SetVectorArray",
              [](Material& m, const std::string& n, const std::vector<Vector4>& v) { m.SetVectorArray(n, v); })
      .Method("GetVectorArray", [](const Material& m, const std::string& n) { return m.GetVectorArray(n); })
      .Method("SetTextureOffset",
              [](Material& m, const std::string& n, const Vector2& v) { m.SetTextureOffset(n, v); })
      .Method("GetTextureOffset", [](const Material& m, const std::string& n) { return m.GetTextureOffset(n); })
      .Method("SetTextureScale", [](Material& m, const std::string& n, const Vector2& v) { m.SetTextureScale(n, v); })
      .Method("GetTextureScale", [](const Material& m, const std::string& n) { return m.GetTextureScale(n); })
      .Method("HasProperty", [](const Material& m, int id) { return m.HasProperty(id); })
      .Method("CopyPropertiesFromMaterial", [](Material& m, const std::shared_ptr<Material>& other) {
        // The C++ method takes a reference, so a null source must be stopped here; the call then
        // leaves the target as it was.
        if (other) m.CopyPropertiesFromMaterial(*other);
      });
  // Held by shared_ptr, as the constructor shows, so the script's handle and C++ can refer to the
  // same block. Every value is addressed by name here; there are no id overloads as on Material. A
  // script fills a block and then gives it to Renderer's SetPropertyBlock.
  LuaClass<MaterialPropertyBlock>(env, "MaterialPropertyBlock")
      .Constructor([] { return std::make_shared<MaterialPropertyBlock>(); })
      .Property("isEmpty", &MaterialPropertyBlock::isEmpty)
      .Method("Clear", &MaterialPropertyBlock::Clear)
      .Method("SetFloat", [](MaterialPropertyBlock& b, const std::string& n, float v) { b.SetFloat(n, v); })
      .Method("GetFloat", [](const MaterialPropertyBlock& b, const std::string& n) { return b.GetFloat(n); })
      .Method("SetInt", [](MaterialPropertyBlock& b, const std::string& n, int v) { b.SetInt(n, v); })
      .Method("GetInt", [](const MaterialPropertyBlock& b, const std::string& n) { return b.GetInt(n); })
      .Method("SetColor", [](MaterialPropertyBlock& b, const std::string& n, const Color& v) { b.SetColor(n, v); })
      .Method("GetColor", [](const MaterialPropertyBlock& b, const std::string& n) { return b.GetColor(n); })
      .Method("SetVector", [](MaterialPropertyBlock& b, const std::string& n, const Vector4& v) { b.SetVector(n, v); })
      .Method("GetVector", [](const MaterialPropertyBlock& b, const std::string& n) { return b.GetVector(n); })
      .Method("SetTexture", [](MaterialPropertyBlock& b, const std::string& n, Texture* t) { b.SetTexture(n, t); })
      .Method("GetTexture", [](const MaterialPropertyBlock& b, const std::string& n) { return b.GetTexture(n); })
      .Method("SetMatrix",
              [](MaterialPropertyBlock& b, const std::string& n, const Matrix4x4& v) { b.SetMatrix(n, v); });
}

// Covers more than textures: sprites, render textures, the Graphics and GL calls, the draw log
// queries and command buffers are bound here too.
void Textures(LuaEnv& env) {
  // Base of Texture2D and RenderTexture, bound before both. The mode setters cast the integer
  // straight to the enum, so the value should come from the FilterMode or TextureWrapMode table.
  LuaClass<Texture>(env, "Texture")
      .Property("filterMode", [](const Texture& t) { return static_cast<int>(t.filterMode()); },
                [](Texture& t, int v) { t.set_filterMode(static_cast<FilterMode>(v)); })
      .Property("wrapMode", [](const Texture& t) { return static_cast<int>(t.wrapMode()); },
                [](Texture& t, int v) { t.set_wrapMode(static_cast<TextureWrapMode>(v)); })
      .Property("anisoLevel", &Texture::anisoLevel, &Texture::set_anisoLevel);
  LuaClass<Texture2D>(env, "Texture2D")
      .Base<Texture>()
      .Constructor([](int w, int h) {
        // The size is checked before anything is allocated. 16384x1 passes, while 0x64 and 16385x1
        // are refused with an error on the console, and the script receives a null texture in
        // place of a Lua error.
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
          Console::Error("Texture2D: size " + std::to_string(w) + "x" + std::to_string(h) +
                         " is not valid (each side must be 1..16384).");
          // The cast is needed because a lambda without a declared return type must return the
          // same type everywhere; a bare nullptr would not match the Texture2D pointer returned
          // below.
          return static_cast<Texture2D*>(nullptr);
        }
        // The new texture is made in a unique_ptr and handed over to Asset::Adopt, which gives
        // back a plain pointer. The lambda therefore passes on a pointer and not the ownership.
        return Asset::Adopt(std::make_unique<Texture2D>(std::string(), w, h));
      })
      .StaticProperty("blackTexture", &Texture2D::blackTexture)
      .StaticProperty("whiteTexture", &Texture2D::whiteTexture)
      .Method("SetPixel", &Texture2D::SetPixel)
      .Method("GetPixel", &Texture2D::GetPixel)
      .Method("Apply", &Texture2D::Apply)
      // PNG or JPEG bytes (a Lua string); the texture takes the picture's size.
      .Method("LoadImage", [](Texture2D& t, const std::string& bytes) { return t.LoadImage(bytes); })
      // The PNG file's bytes as a Lua string.
      .Method("EncodeToPNG", [](const Texture2D& t) {
        // The string is built from the iterator range, not from a C string, so zero bytes inside
        // the PNG data are kept and the length is exact.
        const std::vector<unsigned char> png = t.EncodeToPNG();
        return std::string(png.begin(), png.end());
      });
  // With three arguments the type of the last one decides: a number is pixels per unit, a Vector2
  // is the pivot. Create(t, r, 50) uses 50 pixels per unit, while Create(t, r, pivot) uses the
  // fixed 100. The forms with a pivot go through CreateWithPivot, the others through
  // Sprite::Create. All the sprite's properties are read-only in Lua, so a different rect or pivot
  // means a new sprite.
  LuaClass<Sprite>(env, "Sprite")
      .Function("Create", [](Texture2D* t, const Rect& r) { return Sprite::Create(t, r); })
      .Function("Create", [](Texture2D* t, const Rect& r, float ppu) { return Sprite::Create(t, r, {}, ppu); })
      .Function("Create", [](Texture2D* t, const Rect& r, const Vector2& pivot) { return Sprite::CreateWithPivot(t, r, pivot, 100.0f); })
      .Function("Create",
                [](Texture2D* t, const Rect& r, const Vector2& pivot, float ppu) { return Sprite::CreateWithPivot(t, r, pivot, ppu); })
      .Property("pivot", [](const Sprite& s) { return s.pivot(); })
      .Property("texture", [](Sprite& s) { return s.texture(); })
      .Property("rect", [](const Sprite& s) { return s.rect(); })
      .Property("textureRect", [](const Sprite& s) { return s.textureRect(); })
      .Property("packed", &Sprite::packed)
      .Property("packingMode", [](const Sprite& s) { return static_cast<int>(s.packingMode()); })
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
  // The constructors go through RenderTexture::Make, not through make_unique and Adopt as
  // Texture2D does. Width, height, depth and format can be assigned after construction as well.
  // `active` is static, one current target for the class. temporaryCount lets a script compare the
  // number before and after its own GetTemporary and ReleaseTemporary calls.
  LuaClass<RenderTexture>(env, "RenderTexture")
      .Base<Texture>()
      .Constructor([](int w, int h, int d) { return RenderTexture::Make(w, h, d); })
      .Constructor([](int w, int h, int d, int format) {
        return RenderTexture::Make(w, h, d, static_cast<RenderTextureFormat>(format));
      })
      .Property("width", [](const RenderTexture& t) { return t.width(); },
                [](RenderTexture& t, int w) { t.set_width(w); })
      .Property("height", [](const RenderTexture& t) { return t.height(); },
                [](RenderTexture& t, int h) { t.set_height(h); })
      .Property("depth", &RenderTexture::depth, &RenderTexture::set_depth)
      .Property("format", [](const RenderTexture& t) { return static_cast<int>(t.format()); },
                [](RenderTexture& t, int f) { t.set_format(static_cast<RenderTextureFormat>(f)); })
      .Property("useMipMap", &RenderTexture::useMipMap, &RenderTexture::set_useMipMap)
      .Property("autoGenerateMips", &RenderTexture::autoGenerateMips, &RenderTexture::set_autoGenerateMips)
      .Property("antiAliasing", &RenderTexture::antiAliasing, &RenderTexture::set_antiAliasing)
      .Method("Create", &RenderTexture::Create)
      .Method("IsCreated", &RenderTexture::IsCreated)
      .Method("Release", &RenderTexture::Release)
      .Method("DiscardContents", &RenderTexture::DiscardContents)
      .StaticProperty("active", &RenderTexture::active, &RenderTexture::set_active)
      .Function("GetTemporary", [](int w, int h) { return RenderTexture::GetTemporary(w, h); })
      .Function("GetTemporary", [](int w, int h, int d) { return RenderTexture::GetTemporary(w, h, d); })
      .Function("GetTemporary",
                [](int w, int h, int d, int f) {
                  return RenderTexture::GetTemporary(w, h, d, static_cast<RenderTextureFormat>(f));
                })
      .Function("GetTemporary",
                [](int w, int h, int d, int f, int rw, int aa) {
                  // GetTemporary takes two, three, four or six arguments; there is no form with
                  // five. A script that wants to set the anti-aliasing must therefore also pass a
                  // read/write mode, for which RenderTextureReadWrite.Default can serve.
                  return RenderTexture::GetTemporary(w, h, d, static_cast<RenderTextureFormat>(f),
                                                     static_cast<RenderTextureReadWrite>(rw), aa);
                })
      .Function("ReleaseTemporary", &RenderTexture::ReleaseTemporary)
      .StaticProperty("temporaryCount", &RenderTexture::temporaryCount);
  // Each form is a lambda because Graphics::Blit is overloaded and a bare member pointer would be
  // ambiguous. The number of arguments chooses: source and destination, then the material, then
  // the pass.
  LuaNamespace(env, "Graphics")
      .Function("Blit", [](Texture* s, RenderTexture* d) { Graphics::Blit(s, d); })
      .Function("Blit", [](Texture* s, RenderTexture* d, const std::shared_ptr<Material>& m) { Graphics::Blit(s, d, m); })
      .Function("Blit", [](Texture* s, RenderTexture* d, const std::shared_ptr<Material>& m, int pass) {
        Graphics::Blit(s, d, m, pass);
      });
  // Clear takes the depth flag first and the color flag second, so GL.Clear(true, false, c) asks
  // for depth only. Swapping the two still runs, since both are booleans.
  LuaNamespace(env, "GL")
      .Function("Clear", [](bool depth, bool color, const Color& c) { GL::Clear(depth, color, c); })
      .Function("GetGPUProjectionMatrix", &GL::GetGPUProjectionMatrix);
  // What reached the picture: a script sees an effect's blits through its shader, counted
  // from a `TotalCount` it read earlier (entries that fell out of the log are not counted).
  LuaNamespace(env, "DrawLog")
      .Function("TotalCount", [] { return static_cast<double>(DrawLog::totalCount()); })
      .Function("CountBlits", [](const std::string& shaderName, double since) {
        // Meant to be used in pairs: read TotalCount, let the frame draw, then pass the number
        // back as `since`. If the total was 40 and three entries follow, they have numbers 40, 41
        // and 42; should two of them be blits through this shader, the result is 2. The old total
        // is the number of the first new entry, so the comparison in BlitsThrough includes it.
        return static_cast<int>(BlitsThrough(shaderName, since).size());
      })
      .Function("LastBlitFloat", [](const std::string& shaderName, const std::string& property) {
        // A `since` of 0 lets every kept entry through, as no log number is below 0.
        const std::vector<DrawLogEntry> blits = BlitsThrough(shaderName, 0);
        // An empty optional tells "no such blit in the log" apart from a property whose value is
        // 0. Both branches spell out the optional type so that the conditional has one type. With
        // several matches the newest one answers.
        return blits.empty() ? std::optional<float>() : std::optional<float>(blits.back().GetFloat(property));
      });
  // Made as a shared_ptr because Camera's AddCommandBuffer takes one too; script and camera can
  // then hold the same buffer. The shorter DrawRenderer and Blit forms leave the remaining
  // arguments to the C++ defaults or overloads.
  LuaClass<CommandBuffer>(env, "CommandBuffer")
      .Constructor([] { return std::make_shared<CommandBuffer>(); })
      .Property("name", [](const CommandBuffer& b) { return b.name(); },
                [](CommandBuffer& b, std::string n) { b.set_name(std::move(n)); })
      .Property("commandCount", &CommandBuffer::commandCount)
      .Method("Clear", &CommandBuffer::Clear)
      .Method("ClearRenderTarget", &CommandBuffer::ClearRenderTarget)
      .Method("DrawRenderer", [](CommandBuffer& b, Renderer* r, const std::shared_ptr<Material>& m) {
        b.DrawRenderer(r, m);
      })
      .Method("DrawRenderer", [](CommandBuffer& b, Renderer* r, const std::shared_ptr<Material>& m, int sub, int pass) {
        // The order is submesh index and then pass, both plain integers, so DrawRenderer(r, m, 1,
        // 0) means index 1 and pass 0.
        b.DrawRenderer(r, m, sub, pass);
      })
      .Method("Blit", [](CommandBuffer& b, Texture* s, RenderTexture* d) { b.Blit(s, d); })
      .Method("Blit", [](CommandBuffer& b, Texture* s, RenderTexture* d, const std::shared_ptr<Material>& m) {
        b.Blit(s, d, m);
      });
}

// Renderer comes first because the mesh, skinned, sprite and trail renderers below name it as
// their base and take its members from it.
void Renderers(LuaEnv& env) {
  // Reading `material` or `materials` goes through a non-const Renderer, so the read itself is
  // allowed to change the renderer; sharedMaterials is read through a const one. Keep the pairs
  // apart when editing. The list setters receive a complete vector and move it in, so a script
  // assigns the whole list and not a single slot.
  LuaClass<Renderer>(env, "Renderer")
      .Base<Component>()
      .Property("isVisible", &Renderer::isVisible)
      .Property("material", [](Renderer& r) { return r.material(); },
                [](Renderer& r, std::shared_ptr<Material> m) { r.set_material(std::move(m)); })
      .Property("materials", [](Renderer& r) { return r.materials(); },
                [](Renderer& r, std::vector<std::shared_ptr<Material>> m) { r.set_materials(std::move(m)); })
      .Property("sharedMaterial", &Renderer::sharedMaterial,
                [](Renderer& r, std::shared_ptr<Material> m) { r.set_sharedMaterial(std::move(m)); })
      .Property("sharedMaterials", [](const Renderer& r) { return r.sharedMaterials(); },
                [](Renderer& r, std::vector<std::shared_ptr<Material>> m) { r.set_sharedMaterials(std::move(m)); })
      .Property("sortingLayerName", [](const Renderer& r) { return r.sortingLayerName(); },
                [](Renderer& r, std::string n) { r.set_sortingLayerName(std::move(n)); })
      .Property("sortingLayerID", &Renderer::sortingLayerID)
      .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::set_sortingOrder)
      .Property("bounds", &Renderer::bounds)
      .Method("SetPropertyBlock",
              [](Renderer& r, const std::shared_ptr<MaterialPropertyBlock>& b) {
                // The C++ method needs an actual block, so null is turned into a newly made empty
                // one. Passing nil from a script thus sets an empty block and is not ignored,
                // unlike in GetPropertyBlock.
                r.SetPropertyBlock(b ? *b : MaterialPropertyBlock());
              })
      .Method("GetPropertyBlock",
              [](const Renderer& r, const std::shared_ptr<MaterialPropertyBlock>& b) {
                // Fills a block the caller already has and returns nothing; with null there is
                // nowhere to write, so nothing happens. To change one value, a script makes a
                // block, calls GetPropertyBlock, sets the value and calls SetPropertyBlock.
                if (b) r.GetPropertyBlock(*b);
              })
      .Method("HasPropertyBlock", &Renderer::HasPropertyBlock);
  // `mesh` is read through a non-const MeshFilter, like `material` on Renderer, so reading it may
  // change the filter.
  LuaClass<MeshFilter>(env, "MeshFilter")
      .Base<Component>()
      .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh)
      .Property("mesh", [](MeshFilter& f) { return f.mesh(); }, &MeshFilter::set_mesh);
  // Adds no members of its own; all it offers in Lua comes from Renderer and Renderer's base.
  LuaClass<MeshRenderer>(env, "MeshRenderer").Base<Renderer>();
  LuaClass<SkinnedMeshRenderer>(env, "SkinnedMeshRenderer")
      .Base<Renderer>()
      .Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::set_sharedMesh)
      .Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::set_rootBone)
      .Property("bones",
                [](const SkinnedMeshRenderer& r) {
                  // Turns the stored references into plain pointers for Lua. A bone whose Get()
                  // yields null is still pushed, so the list keeps its length and bone i stays at
                  // position i. Dropping nulls would shift the later bones.
                  std::vector<Transform*> out;
                  for (const auto& b : r.bones()) out.push_back(b.Get());
                  return out;
                },
                [](SkinnedMeshRenderer& r, std::vector<Transform*> bones) {
                  // Builds one Ref for each pointer, in the same order, and replaces the whole
                  // bone list. Changing a single bone from a script means reading the list,
                  // editing it and assigning it back.
                  std::vector<Ref<Transform>> refs(bones.begin(), bones.end());
                  r.set_bones(std::move(refs));
                })
      .Property("localBounds", &SkinnedMeshRenderer::localBounds, &SkinnedMeshRenderer::set_localBounds)
      .Property("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen,
                &SkinnedMeshRenderer::set_updateWhenOffscreen);
  LuaClass<SpriteRenderer>(env, "SpriteRenderer")
      .Base<Renderer>()
      .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::set_sprite)
      .Property("color", [](const SpriteRenderer& r) { return r.color(); },
                [](SpriteRenderer& r, const Color& c) { r.set_color(c); })
      .Property("flipX", &SpriteRenderer::flipX, &SpriteRenderer::set_flipX)
      .Property("flipY", &SpriteRenderer::flipY, &SpriteRenderer::set_flipY)
      .Property("maskInteraction", [](const SpriteRenderer& r) { return static_cast<int>(r.maskInteraction()); },
                [](SpriteRenderer& r, int m) {
                  // Only 0, 1 and 2 are cast to the enum. A value such as 3 or -1 is dropped
                  // without a message, and the renderer keeps its present setting.
                  if (m >= 0 && m <= 2) r.set_maskInteraction(static_cast<SpriteMaskInteraction>(m));
                });
  // positionCount has no setter, so a script can read the trail's points and clear them but cannot
  // resize the trail.
  LuaClass<TrailRenderer>(env, "TrailRenderer")
      .Base<Renderer>()
      .Property("time", &TrailRenderer::time, &TrailRenderer::set_time)
      .Property("minVertexDistance", &TrailRenderer::minVertexDistance, &TrailRenderer::set_minVertexDistance)
      .Property("emitting", &TrailRenderer::emitting, &TrailRenderer::set_emitting)
      .Property("positionCount", &TrailRenderer::positionCount)
      .Method("GetPosition", &TrailRenderer::GetPosition)
      .Method("Clear", &TrailRenderer::Clear);
  // Bound as a value type, so a particle in Lua is not a live link into the system. Edits take
  // effect only when the list goes back through SetParticles.
  LuaClass<Particle>(env, "Particle", LuaKind::Value)
      .Constructor<>()
      .Field("position", &Particle::position)
      .Field("velocity", &Particle::velocity)
      .Field("startColor", &Particle::startColor)
      .Field("startLifetime", &Particle::startLifetime)
      .Field("remainingLifetime", &Particle::remainingLifetime);
  // isPlaying, isStopped, isEmitting, time and particleCount are read-only; scripts influence them
  // through Play, Stop, Clear, Emit and SetParticles. Stop and SetParticles have two forms each,
  // because a C++ default argument is not visible through a bound function: the shorter form omits
  // the clear flag or the size.
  LuaClass<ParticleSystem>(env, "ParticleSystem")
      .Base<Component>()
      .Property("startColor", [](const ParticleSystem& p) { return p.startColor(); },
                [](ParticleSystem& p, const Color& c) { p.set_startColor(c); })
      .Property("startLifetime", &ParticleSystem::startLifetime, &ParticleSystem::set_startLifetime)
      .Property("startSpeed", &ParticleSystem::startSpeed, &ParticleSystem::set_startSpeed)
      .Property("maxParticles", &ParticleSystem::maxParticles, &ParticleSystem::set_maxParticles)
      .Property("rateOverTime", &ParticleSystem::rateOverTime, &ParticleSystem::set_rateOverTime)
      .Property("emissionEnabled", &ParticleSystem::emissionEnabled, &ParticleSystem::set_emissionEnabled)
      .Property("duration", &ParticleSystem::duration, &ParticleSystem::set_duration)
      .Property("loop", &ParticleSystem::loop, &ParticleSystem::set_loop)
      .Property("playOnAwake", &ParticleSystem::playOnAwake, &ParticleSystem::set_playOnAwake)
      .Property("isPlaying", &ParticleSystem::isPlaying)
      .Property("isStopped", &ParticleSystem::isStopped)
      .Property("isEmitting", &ParticleSystem::isEmitting)
      .Property("time", &ParticleSystem::time)
      .Property("particleCount", &ParticleSystem::particleCount)
      .Method("Play", &ParticleSystem::Play)
      .Method("Stop", [](ParticleSystem& p) { p.Stop(); })
      .Method("Stop", [](ParticleSystem& p, bool clear) { p.Stop(clear); })
      .Method("Clear", &ParticleSystem::Clear)
      .Method("Emit", &ParticleSystem::Emit)
      // list = ps:GetParticles()
      .Method("GetParticles",
              [](const ParticleSystem& p) {
                // The C++ method writes into a vector it is given, which suits Lua badly, so a
                // local one is filled and returned. The script gets copies: after list =
                // ps:GetParticles() and a change to an element, ps:SetParticles(list) is needed to
                // apply it.
                std::vector<Particle> out;
                p.GetParticles(out);
                return out;
              })
      .Method("SetParticles", [](ParticleSystem& p, const std::vector<Particle>& v) { p.SetParticles(v); })
      .Method("SetParticles",
              [](ParticleSystem& p, const std::vector<Particle>& v, int size) { p.SetParticles(v, size); });
}

}  // namespace

// Runs against the environment it is given and adds everything to it. Ray and Plane are bound
// ahead of GeometryUtility and Camera, whose functions take or return them.
void BindRender(LuaEnv& env) {
  Enums(env);
  ShaderValues(env);
  Materials(env);
  Textures(env);
  // `origin` is a plain field, but `direction` is a property so that writing it normalizes the
  // vector: assigning (0, 0, 5) stores (0, 0, 1). A field would let a script store any length. The
  // getter returns a copy, so a new direction has to be assigned as a whole vector, not one
  // component at a time.
  LuaClass<Ray>(env, "Ray", LuaKind::Value)
      .Constructor<>()
      .Constructor<Vector3, Vector3>()
      .Field("origin", &Ray::origin)
      .Property("direction", [](const Ray& r) { return r.direction; },
                [](Ray& r, const Vector3& d) { r.direction = d.normalized(); })
      .Method("GetPoint", &Ray::GetPoint);

  // The second constructor argument is a point on the plane or a distance, told apart by its type.
  // `normal` and `distance` are plain fields, so writing them stores the value as given. In
  // Raycast the `enter` reference is an output, which reaches Lua as a second result after the hit
  // flag.
  LuaClass<Plane>(env, "Plane", LuaKind::Value)
      .Constructor<>()
      .Constructor([](const Vector3& normal, const Vector3& point) { return Plane(normal, point); })
      .Constructor([](const Vector3& normal, float d) { return Plane(normal, d); })
      .Field("normal", &Plane::normal)
      .Field("distance", &Plane::distance)
      .Method("GetDistanceToPoint", &Plane::GetDistanceToPoint)
      .Method("GetSide", &Plane::GetSide)
      // hit, enter = plane:Raycast(ray)
      .Method("Raycast", [](const Plane& p, const Ray& ray, float& enter) { return p.Raycast(ray, enter); });

  LuaClass<GeometryUtility>(env, "GeometryUtility")
      .Function("CalculateFrustumPlanes",
                [](const Camera& c) {
                  // The planes come in a container with its own type, so they are copied in order
                  // to a vector, the list type used for these bindings. TestPlanesAABB accepts
                  // that list as it is.
                  const auto planes = GeometryUtility::CalculateFrustumPlanes(c);
                  return std::vector<Plane>(planes.begin(), planes.end());
                })
      .Function("TestPlanesAABB", [](const std::vector<Plane>& planes, const Bounds& bounds) {
        // The C++ test needs exactly six planes. A list of another length, such as five, gives
        // false, the same answer as a box that fails the test. This check must stay ahead of the
        // loop, which reads planes[0] to planes[5] without looking at the size.
        if (planes.size() != 6) return false;
        std::array<Plane, 6> six;
        // The order is kept, so each plane ends up at the position it had in the list. The casts
        // only convert the int counter to the containers' index type.
        for (int i = 0; i < 6; ++i) six[static_cast<std::size_t>(i)] = planes[static_cast<std::size_t>(i)];
        return GeometryUtility::TestPlanesAABB(six, bounds);
      });

  // Static properties find cameras, and the rest works on one of them. `aspect` can be assigned,
  // with ResetAspect as its counterpart. `rect` and `pixelRect` are both writable, while
  // pixelWidth and pixelHeight can only be read. The conversion methods are bound in both
  // directions between world, screen and viewport.
  LuaClass<Camera>(env, "Camera")
      .Base<Component>()
      .StaticProperty("main", &Camera::main)
      .StaticProperty("allCameras", &Camera::allCameras)
      .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
      .Property("orthographic", &Camera::orthographic, &Camera::set_orthographic)
      .Property("orthographicSize", &Camera::orthographicSize, &Camera::set_orthographicSize)
      .Property("fieldOfView", &Camera::fieldOfView, &Camera::set_fieldOfView)
      .Property("aspect", &Camera::aspect, &Camera::set_aspect)
      .Method("ResetAspect", &Camera::ResetAspect)
      .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::set_nearClipPlane)
      .Property("farClipPlane", &Camera::farClipPlane, &Camera::set_farClipPlane)
      .Property("rect", [](const Camera& c) { return c.rect(); }, [](Camera& c, const Rect& r) { c.set_rect(r); })
      .Property("pixelRect", &Camera::pixelRect, [](Camera& c, const Rect& r) { c.set_pixelRect(r); })
      .Property("pixelWidth", &Camera::pixelWidth)
      .Property("pixelHeight", &Camera::pixelHeight)
      .Property("depth", &Camera::depth, &Camera::set_depth)
      .Property("cullingMask", &Camera::cullingMask, &Camera::set_cullingMask)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
      .Method("ViewportPointToRay", &Camera::ViewportPointToRay)
      .Property("targetTexture", &Camera::targetTexture, &Camera::set_targetTexture)
      .Property("clearFlags", [](const Camera& c) { return static_cast<int>(c.clearFlags()); },
                [](Camera& c, int f) {
                  // Only 1..4 are cast to the enum; 0 or 5 is dropped without a message and the
                  // camera keeps its present flags.
                  if (f >= 1 && f <= 4) c.set_clearFlags(static_cast<CameraClearFlags>(f));
                })
      .Property("backgroundColor", [](const Camera& c) { return c.backgroundColor(); },
                [](Camera& c, const Color& col) { c.set_backgroundColor(col); })
      .Method("AddCommandBuffer", [](Camera& c, int evt, std::shared_ptr<CommandBuffer> b) {
        // The shared_ptr is taken by value and moved on, so the camera gets a share of its own and
        // the script may let go of its handle.
        c.AddCommandBuffer(static_cast<CameraEvent>(evt), std::move(b));
      })
      .Method("RemoveCommandBuffer", [](Camera& c, int evt, const std::shared_ptr<CommandBuffer>& b) {
        // Removal needs the event as well as the buffer, so a script must remember under which
        // event it added it. RemoveCommandBuffers takes the event alone, and
        // RemoveAllCommandBuffers takes neither.
        c.RemoveCommandBuffer(static_cast<CameraEvent>(evt), b);
      })
      .Method("RemoveCommandBuffers", [](Camera& c, int evt) { c.RemoveCommandBuffers(static_cast<CameraEvent>(evt)); })
      .Method("RemoveAllCommandBuffers", &Camera::RemoveAllCommandBuffers)
      .Method("GetCommandBuffers",
              [](const Camera& c, int evt) { return c.GetCommandBuffers(static_cast<CameraEvent>(evt)); })
      .Property("commandBufferCount", &Camera::commandBufferCount)
      .Method("Render", &Camera::Render);
  Renderers(env);

  // A new mesh is handed to Asset::Adopt, like a Texture2D. The vertex and triangle getters return
  // copies, so a script edits the list and assigns it back for the change to count. Triangles are
  // a flat list with three vertex indices each: a quad has 4 vertices and 6 indices. `bounds` has
  // no setter in Lua; RecalculateBounds is the method offered for bringing it up to date.
  LuaClass<Mesh>(env, "Mesh")
      .Constructor([] { return Asset::Adopt(std::make_unique<Mesh>()); })
      .Property("vertices", [](const Mesh& m) { return m.vertices(); },
                [](Mesh& m, std::vector<Vector3> v) { m.set_vertices(std::move(v)); })
      .Property("triangles", [](const Mesh& m) { return m.triangles(); },
                [](Mesh& m, std::vector<int> t) { m.set_triangles(std::move(t)); })
      .Property("vertexCount", &Mesh::vertexCount)
      .Property("bounds", [](const Mesh& m) { return m.bounds(); })
      .Method("RecalculateBounds", &Mesh::RecalculateBounds)
      .Method("Clear", &Mesh::Clear);
}

}  // namespace fv::platform
