#pragma once
// Shaders by name and the materials made from them.
//
// Nothing is drawn: a shader is a name with the properties it declares, a material keeps
// typed property values (floats, integers, colours, vectors, textures) as a renderer would
// hand them over, so code that sets up effects runs and tests read back what was set.
// `ShaderRegistry` holds the shaders the program knows; `Shader::Find` of an unknown name
// gives null, as on a device where the shader was not shipped. The stencil properties the
// interface masks write ("_Stencil", "_StencilComp", "_StencilOp", "_StencilReadMask",
// "_StencilWriteMask", "_ColorMask") are plain integer properties of every material.
// `StencilMaterial` shares one stencil variant per (base, values) between graphics.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/vector2.h"
#include "platform/math/vector4.h"

namespace fv::platform {

class Texture;

// Render queues: up to `kTransparentQueueStart` a material draws with the opaque geometry
// (front to back), above it with the transparent geometry (back to front).
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int kTransparentQueueStart = 2500;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Shader {
 public:
  explicit Shader(std::string name, std::vector<std::string> properties = {})
      : m_Name(std::move(name)), m_Properties(std::move(properties)) {}
  const std::string& name() const { return m_Name; }
  // Properties the shader declares (empty: it declares nothing special).
  const std::vector<std::string>& properties() const { return m_Properties; }
  // False for a shader the device cannot run (content says so with "supported": false), or
  // one whose level of detail is above `globalMaximumLOD`.
  bool isSupported() const { return m_Supported && m_LOD <= s_GlobalMaximumLOD; }
  void set_supported(bool supported) { m_Supported = supported; }
  int passCount() const { return m_PassCount; }
  void set_passCount(int count) { m_PassCount = count < 1 ? 1 : count; }
  // The queue a material of this shader draws in unless it sets its own (2000).
  int renderQueue() const { return m_RenderQueue; }
  void set_renderQueue(int queue) { m_RenderQueue = queue; }
  int LOD() const { return m_LOD; }
  void set_LOD(int lod) { m_LOD = lod; }
  // The highest level of detail any shader may have to be supported; no limit by default.
  static int globalMaximumLOD() { return s_GlobalMaximumLOD; }
  static void set_globalMaximumLOD(int lod) { s_GlobalMaximumLOD = lod; }
  // The shader registered under `name`, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Maps a property name to a stable integer id (same name, same id, for the process).
  static int PropertyToID(std::string_view name);
  // The name behind an id (empty for an id never handed out).
  static const std::string& PropertyName(int id);

 private:
  std::string m_Name;
  std::vector<std::string> m_Properties;
  bool m_Supported = true;
  int m_PassCount = 1;
  int m_RenderQueue = RenderQueue::Geometry;
  int m_LOD = 0;
  static int s_GlobalMaximumLOD;
};

class ShaderRegistry {
 public:
  // Adds or replaces a shader. Built in and always there: "Interface/Default" (the interface
  // toolkit's) and "Sprites/Default" (sprite renderers', transparent queue).
  static std::shared_ptr<Shader> Register(std::string name, std::vector<std::string> properties = {});
  static bool Unregister(std::string_view name);
  // Back to the built-in shaders only.
  static void Reset();
};

// Stencil comparisons and operations, with the renderer's numbering.
enum class CompareFunction : int { Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5,
                                   NotEqual = 6, GreaterEqual = 7, Always = 8 };
enum class StencilOp : int { Keep = 0, Zero = 1, Replace = 2, IncrementSaturate = 3, DecrementSaturate = 4,
                             Invert = 5, IncrementWrap = 6, DecrementWrap = 7 };
// Colour channels written: bit set of A 1, B 2, G 4, R 8; All 15.
enum class ColorWriteMask : int { None = 0, Alpha = 1, Blue = 2, Green = 4, Red = 8, All = 15 };

class Material {
 public:
  using Value = std::variant<float, int, Color, Vector4, Texture*, Matrix4x4, std::vector<float>, std::vector<Vector4>>;

  explicit Material(std::shared_ptr<Shader> shader);
  // A copy of `source`'s shader and values (the engine's `new Material(material)`).
  explicit Material(const Material& source);
  Material& operator=(const Material&) = delete;

  const std::string& name() const { return m_Name; }
  void set_name(std::string name) { m_Name = std::move(name); }
  const std::shared_ptr<Shader>& shader() const { return m_Shader; }
  void set_shader(std::shared_ptr<Shader> shader) { m_Shader = std::move(shader); }

  // Whether a value of that name was set, or the shader declares it, or it is a stencil value.
  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float value) { m_Values[std::string(name)] = value; }
  void SetInt(std::string_view name, int value) { m_Values[std::string(name)] = value; }
  void SetColor(std::string_view name, const Color& value) { m_Values[std::string(name)] = value; }
  void SetVector(std::string_view name, const Vector4& value) { m_Values[std::string(name)] = value; }
  void SetTexture(std::string_view name, Texture* value) { m_Values[std::string(name)] = value; }
  void SetMatrix(std::string_view name, const Matrix4x4& value) { m_Values[std::string(name)] = value; }
  // Arrays keep the length of their first assignment, as the engine does: a later, longer
  // array is cut to it and a shorter one leaves the tail as it was.
  void SetFloatArray(std::string_view name, const std::vector<float>& values);
  void SetVectorArray(std::string_view name, const std::vector<Vector4>& values);
  // The same by id (`Shader::PropertyToID`).
  void SetFloat(int id, float value) { SetFloat(Shader::PropertyName(id), value); }
  void SetInt(int id, int value) { SetInt(Shader::PropertyName(id), value); }
  void SetColor(int id, const Color& value) { SetColor(Shader::PropertyName(id), value); }
  void SetVector(int id, const Vector4& value) { SetVector(Shader::PropertyName(id), value); }
  void SetTexture(int id, Texture* value) { SetTexture(Shader::PropertyName(id), value); }
  float GetFloat(int id) const { return GetFloat(Shader::PropertyName(id)); }
  Vector4 GetVector(int id) const { return GetVector(Shader::PropertyName(id)); }
  bool HasProperty(int id) const { return HasProperty(Shader::PropertyName(id)); }
  // A value of another type reads as the type's default (0, clear black, null), like a
  // property the material does not have.
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const;
  Matrix4x4 GetMatrix(std::string_view name) const;  // identity when unset
  std::vector<float> GetFloatArray(std::string_view name) const;
  std::vector<Vector4> GetVectorArray(std::string_view name) const;
  // Tiling and offset of a texture property, kept as "<name>_ST" (scale x, y, offset x, y).
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vector2& offset);
  Vector2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vector2& scale);
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void set_mainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }
  // The shader's queue unless set (-1 gives it back to the shader).
  int renderQueue() const {
    if (m_RenderQueue >= 0) return m_RenderQueue;
    return m_Shader ? m_Shader->renderQueue() : RenderQueue::Geometry;
  }
  void set_renderQueue(int queue) { m_RenderQueue = queue; }
  int passCount() const { return m_Shader ? m_Shader->passCount() : 0; }
  // "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void set_color(const Color& c) { SetColor("_Color", c); }
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void set_mainTexture(Texture* t) { SetTexture("_MainTex", t); }
  void CopyPropertiesFromMaterial(const Material& other) { m_Values = other.m_Values; }
  // Keywords the shader variants are picked by.
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return m_Keywords; }
  void set_shaderKeywords(std::vector<std::string> keywords);
  const std::map<std::string, Value, std::less<>>& values() const { return m_Values; }

  // The default interface material (shader "Interface/Default"), one for the process.
  static const std::shared_ptr<Material>& defaultInterfaceMaterial();

 private:
  std::string m_Name;
  std::shared_ptr<Shader> m_Shader;
  std::map<std::string, Value, std::less<>> m_Values;
  std::vector<std::string> m_Keywords;
  int m_RenderQueue = -1;
};

// Values a renderer applies over its materials' without copying them (one block per
// renderer, read back by `Renderer::GetPropertyBlock`).
class MaterialPropertyBlock {
 public:
  using Value = Material::Value;
  bool isEmpty() const { return m_Values.empty(); }
  void Clear() { m_Values.clear(); }
  void SetFloat(std::string_view name, float value) { m_Values[std::string(name)] = value; }
  void SetInt(std::string_view name, int value) { m_Values[std::string(name)] = value; }
  void SetColor(std::string_view name, const Color& value) { m_Values[std::string(name)] = value; }
  void SetVector(std::string_view name, const Vector4& value) { m_Values[std::string(name)] = value; }
  void SetTexture(std::string_view name, Texture* value) { m_Values[std::string(name)] = value; }
  void SetMatrix(std::string_view name, const Matrix4x4& value) { m_Values[std::string(name)] = value; }
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const { return m_Values.find(name) != m_Values.end(); }
  const std::map<std::string, Value, std::less<>>& values() const { return m_Values; }

 private:
  std::map<std::string, Value, std::less<>> m_Values;
};

// One stencil variant of a base material per set of stencil values, shared by reference
// count: `Add` hands out the variant (making it on first use), `Remove` gives one use back
// and forgets the variant when none is left.
class StencilMaterial {
 public:
  static std::shared_ptr<Material> Add(const std::shared_ptr<Material>& base, int stencilId, StencilOp op,
                                       CompareFunction compare, ColorWriteMask colorWriteMask, int readMask = 255,
                                       int writeMask = 255);
  static void Remove(const std::shared_ptr<Material>& variant);
  // Variants alive (tests).
  static int count();
  static void ClearAll();
};

}  // namespace fv::platform
