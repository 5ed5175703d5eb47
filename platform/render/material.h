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
#include "platform/math/vector4.h"

namespace fv::platform {

class Texture;

class Shader {
 public:
  explicit Shader(std::string name, std::vector<std::string> properties = {})
      : m_Name(std::move(name)), m_Properties(std::move(properties)) {}
  const std::string& name() const { return m_Name; }
  // Properties the shader declares (empty: it declares nothing special).
  const std::vector<std::string>& properties() const { return m_Properties; }
  // The shader registered under `name`, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Maps a property name to a stable integer id (same name, same id, for the process).
  static int PropertyToID(std::string_view name);

 private:
  std::string m_Name;
  std::vector<std::string> m_Properties;
};

class ShaderRegistry {
 public:
  // Adds or replaces a shader. The built-in interface shader "Interface/Default" is always there.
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
  using Value = std::variant<float, int, Color, Vector4, Texture*>;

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
  // A value of another type reads as the type's default (0, clear black, null), like a
  // property the material does not have.
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const;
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
  const std::map<std::string, Value, std::less<>>& values() const { return m_Values; }

  // The default interface material (shader "Interface/Default"), one for the process.
  static const std::shared_ptr<Material>& defaultInterfaceMaterial();

 private:
  std::string m_Name;
  std::shared_ptr<Shader> m_Shader;
  std::map<std::string, Value, std::less<>> m_Values;
  std::vector<std::string> m_Keywords;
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
