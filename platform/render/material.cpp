/*
 * Keeps the table of shaders by name, the property name to id mapping, the typed property values
 * of materials and property blocks, and the shared stencil variants. Materials hold their shader
 * by shared pointer and their values in a map by name; setters replace the stored type, and
 * getters look for the type they return. Calls by id are turned back into names first, so both
 * forms reach the same value. Stencil variants are copies of a base material, kept in a
 * process-wide list with a use count, so each Add that made or reused one needs a matching Remove.
 */
#include "platform/render/material.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace fv::platform {

namespace {
constexpr std::string_view kDefaultShader = "Interface/Default";

constexpr std::string_view kSpriteShader = "Sprites/Default";

// The ids and names are two directions of one mapping and grow together in PropertyToID; nothing
// here removes from them, which keeps handed-out ids stable even across a registry Reset.
struct Shaders {
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{std::string()};  // by id; 0 is never handed out
};

bool IsBuiltIn(std::string_view name) { return name == kDefaultShader || name == kSpriteShader; }

// Takes the table as a parameter because it runs inside the initialiser of the static in S();
// calling S() from here would enter that initialiser again.
void AddBuiltIns(Shaders& s) {
  s.byName[std::string(kDefaultShader)] =
      std::make_shared<Shader>(std::string(kDefaultShader), std::vector<std::string>{"_MainTex", "_Color"});
  auto sprite = std::make_shared<Shader>(std::string(kSpriteShader), std::vector<std::string>{"_MainTex", "_Color"});
  sprite->set_renderQueue(RenderQueue::Transparent);
  s.byName[std::string(kSpriteShader)] = sprite;
}

Shaders& S() {
  static Shaders* s = [] {
    auto* made = new Shaders;
    AddBuiltIns(*made);
    return made;
  }();
  return *s;
}

// HasProperty says yes to these names even when no value was set and the shader does not declare
// them.
bool IsStencilProperty(std::string_view name) {
  return name == "_Stencil" || name == "_StencilComp" || name == "_StencilOp" || name == "_StencilReadMask" ||
         name == "_StencilWriteMask" || name == "_ColorMask";
}

// A missing name and a value of another type give the same result, T{}. Getters that convert
// between float and int do so before they come here.
template <class T>
T Read(const std::map<std::string, Material::Value, std::less<>>& values, std::string_view name) {
  auto it = values.find(name);
  if (it == values.end()) return T{};
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};
}

// One shared variant with the values it was made for. The base is held weakly, so the list does
// not keep it alive; baseKey is only compared, never dereferenced.
struct Variant {
  std::weak_ptr<Material> base;
  const Material* baseKey;
  int id, op, compare, colorMask, readMask, writeMask;
  std::shared_ptr<Material> material;
  // Add calls not yet given back; the entry is erased when this reaches zero.
  int uses;
};
std::vector<Variant>& Variants() {
  static auto* v = new std::vector<Variant>;
  return *v;
}
}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  auto& s = S();
  auto it = s.byName.find(name);
  return it == s.byName.end() ? nullptr : it->second;
}

int Shader::s_GlobalMaximumLOD = 2147483647;

int Shader::PropertyToID(std::string_view name) {
  auto& s = S();
  // The candidate id is the current size of names, which is the index the new name is then given:
  // the first name gets 1, the second 2. For a known name nothing is inserted and the old id comes
  // back.
  auto [it, added] = s.ids.try_emplace(std::string(name), static_cast<int>(s.names.size()));
  if (added) s.names.emplace_back(name);
  return it->second;
}

const std::string& Shader::PropertyName(int id) {
  const auto& names = S().names;
  // The id > 0 test comes before the cast, since a negative id would turn into a huge unsigned
  // number. Every id outside the range falls back to slot 0.
  return id > 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : names[0];
}

// Replacing a name affects later Find calls only; materials made earlier go on holding the
// previous Shader object.
std::shared_ptr<Shader> ShaderRegistry::Register(std::string name, std::vector<std::string> properties) {
  auto shader = std::make_shared<Shader>(name, std::move(properties));
  S().byName[std::move(name)] = shader;
  return shader;
}

bool ShaderRegistry::Unregister(std::string_view name) {
  if (IsBuiltIn(name)) return false;
  auto& m = S().byName;
  auto it = m.find(name);
  if (it == m.end()) return false;
  m.erase(it);
  return true;
}

void ShaderRegistry::Reset() {
  auto& m = S().byName;
  for (auto it = m.begin(); it != m.end();) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    it = IsBuiltIn(it->first) ? std::next(it) : m.erase(it);
  }
  if (m.size() < 2) AddBuiltIns(S());
}

Material::Material(std::shared_ptr<Shader> shader) : m_Shader(std::move(shader)) {
  if (m_Shader) m_Name = m_Shader->name();
  // White is stored explicitly because an unset colour reads as the type's default. It also makes
  // HasProperty("_Color") true for every material built from a shader, whether or not the shader
  // declares it.
  SetColor("_Color", Color(1, 1, 1, 1));
}

// The shader is shared and texture values are copied as pointers, so neither is duplicated.
// Keywords and an explicit render queue come along too.
Material::Material(const Material& source)
    : m_Name(source.m_Name),
      m_Shader(source.m_Shader),
      m_Values(source.m_Values),
      m_Keywords(source.m_Keywords),
      m_RenderQueue(source.m_RenderQueue) {}


namespace {
// Overwrites in place when an array of the same element type exists: {1, 2, 3} given {9} becomes
// {9, 2, 3}, and given {4, 5, 6, 7} becomes {4, 5, 6}. Otherwise the given array is stored and
// fixes the length. An empty first array is ignored, as it would fix the length at 0.
template <class T>
void SetArray(std::map<std::string, Material::Value, std::less<>>& values, std::string_view name,
              const std::vector<T>& given) {
  auto it = values.find(name);
  if (it != values.end()) {
    if (auto* kept = std::get_if<std::vector<T>>(&it->second)) {
      const std::size_t n = std::min(kept->size(), given.size());
      std::copy(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(n), kept->begin());
      return;
    }
  }
  if (!given.empty()) values[std::string(name)] = given;
}
}  // namespace

void Material::SetFloatArray(std::string_view name, const std::vector<float>& values) {
  SetArray(m_Values, name, values);
}
void Material::SetVectorArray(std::string_view name, const std::vector<Vector4>& values) {
  SetArray(m_Values, name, values);
}
std::vector<float> Material::GetFloatArray(std::string_view name) const {
  return Read<std::vector<float>>(m_Values, name);
}
std::vector<Vector4> Material::GetVectorArray(std::string_view name) const {
  return Read<std::vector<Vector4>>(m_Values, name);
}

Matrix4x4 Material::GetMatrix(std::string_view name) const {
  auto it = m_Values.find(name);
  if (it != m_Values.end()) {
    if (const auto* m = std::get_if<Matrix4x4>(&it->second)) return *m;
  }
  return Matrix4x4::identity();
}

namespace {
// The default is scale 1, 1 and offset 0, 0, which leaves texture coordinates unchanged. A value
// of another type under the name counts as unset.
Vector4 ScaleOffset(const std::map<std::string, Material::Value, std::less<>>& values, std::string_view name) {
  auto it = values.find(std::string(name) + "_ST");
  if (it != values.end()) {
    if (const auto* v = std::get_if<Vector4>(&it->second)) return *v;
  }
  return {1.0f, 1.0f, 0.0f, 0.0f};
}
}  // namespace

Vector2 Material::GetTextureOffset(std::string_view name) const {
  const Vector4 st = ScaleOffset(m_Values, name);
  return {st.z, st.w};
}
// Scale and offset share one vector, so the scale is read first and written back. Setting offset
// (0.5, 0) on an untouched texture stores (1, 1, 0.5, 0). This also makes HasProperty true for the
// "_ST" name.
void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
  const Vector4 st = ScaleOffset(m_Values, name);
  m_Values[std::string(name) + "_ST"] = Vector4(st.x, st.y, offset.x, offset.y);
}
Vector2 Material::GetTextureScale(std::string_view name) const {
  const Vector4 st = ScaleOffset(m_Values, name);
  return {st.x, st.y};
}
void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
  const Vector4 st = ScaleOffset(m_Values, name);
  m_Values[std::string(name) + "_ST"] = Vector4(scale.x, scale.y, st.z, st.w);
}

// The list is taken by value, so passing the material's own shaderKeywords() survives the clear.
// Going through EnableKeyword drops duplicates: A, B, A becomes A, B.
void Material::set_shaderKeywords(std::vector<std::string> keywords) {
  m_Keywords.clear();
  for (auto& k : keywords) EnableKeyword(k);
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
  auto it = m_Values.find(name);
  if (it != m_Values.end()) {
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  }
  return Read<float>(m_Values, name);
}
// A stored float is cut towards zero: 2.7 reads as 2 and -2.7 as -2.
int MaterialPropertyBlock::GetInt(std::string_view name) const {
  auto it = m_Values.find(name);
  if (it != m_Values.end()) {
    if (const float* f = std::get_if<float>(&it->second)) return static_cast<int>(*f);
  }
  return Read<int>(m_Values, name);
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const { return Read<Color>(m_Values, name); }
Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const { return Read<Vector4>(m_Values, name); }
Texture* MaterialPropertyBlock::GetTexture(std::string_view name) const { return Read<Texture*>(m_Values, name); }

// A texture set to null still counts as set, because only the presence of the name is checked.
bool Material::HasProperty(std::string_view name) const {
  if (m_Values.find(name) != m_Values.end() || IsStencilProperty(name)) return true;
  if (!m_Shader) return false;
  const auto& p = m_Shader->properties();
  return std::find(p.begin(), p.end(), name) != p.end();
}

// Float and int read as each other, as in MaterialPropertyBlock; the other getters need the exact
// type, so a colour read with GetVector gives the default vector.
float Material::GetFloat(std::string_view name) const {
  auto it = m_Values.find(name);
  if (it != m_Values.end()) {
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  }
  return Read<float>(m_Values, name);
}
int Material::GetInt(std::string_view name) const {
  auto it = m_Values.find(name);
  if (it != m_Values.end()) {
    if (const float* f = std::get_if<float>(&it->second)) return static_cast<int>(*f);
  }
  return Read<int>(m_Values, name);
}
Color Material::GetColor(std::string_view name) const { return Read<Color>(m_Values, name); }
Vector4 Material::GetVector(std::string_view name) const { return Read<Vector4>(m_Values, name); }
Texture* Material::GetTexture(std::string_view name) const { return Read<Texture*>(m_Values, name); }

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) m_Keywords.emplace_back(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
  m_Keywords.erase(std::remove(m_Keywords.begin(), m_Keywords.end(), keyword), m_Keywords.end());
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(m_Keywords.begin(), m_Keywords.end(), keyword) != m_Keywords.end();
}

// Every caller gets the same object, so setting a value on it changes it for all users; copy it
// first to vary it.
const std::shared_ptr<Material>& Material::defaultInterfaceMaterial() {
  static auto* m = new std::shared_ptr<Material>(std::make_shared<Material>(Shader::Find(kDefaultShader)));
  return *m;
}

// Returns the base itself when nothing varies, a matching variant with one more use, or a new one
// with one use. Asking twice for id 1 with equal settings gives the same pointer and a count of 2,
// so two Remove calls are needed. Id 0 with a colour mask other than All still makes a variant.
std::shared_ptr<Material> StencilMaterial::Add(const std::shared_ptr<Material>& base, int stencilId, StencilOp op,
                                               CompareFunction compare, ColorWriteMask colorWriteMask,
                                               int readMask, int writeMask) {
  if (!base) return nullptr;
  // Without a stencil test or write there is nothing to vary.
  if ((stencilId <= 0 && colorWriteMask == ColorWriteMask::All) || !base->HasProperty("_Stencil")) return base;
  auto& vs = Variants();
  for (Variant& v : vs) {
    // The address alone is not enough, since a new material could sit where a destroyed base was;
    // the expired test rules that out.
    if (v.baseKey == base.get() && !v.base.expired() && v.id == stencilId && v.op == static_cast<int>(op) &&
        v.compare == static_cast<int>(compare) && v.colorMask == static_cast<int>(colorWriteMask) &&
        v.readMask == readMask && v.writeMask == writeMask) {
      ++v.uses;
      return v.material;
    }
  }
  // The copy is taken once, so values set on the base afterwards do not reach the variant.
  auto m = std::make_shared<Material>(*base);
  m->set_name("Stencil Id:" + std::to_string(stencilId) + ", Op:" + std::to_string(static_cast<int>(op)) +
              ", Comp:" + std::to_string(static_cast<int>(compare)) + ", WriteMask:" + std::to_string(writeMask) +
              ", ReadMask:" + std::to_string(readMask) + ", ColorMask:" +
              std::to_string(static_cast<int>(colorWriteMask)) + " (" + base->name() + ")");
  m->SetInt("_Stencil", stencilId);
  m->SetInt("_StencilOp", static_cast<int>(op));
  m->SetInt("_StencilComp", static_cast<int>(compare));
  m->SetInt("_StencilReadMask", readMask);
  m->SetInt("_StencilWriteMask", writeMask);
  m->SetInt("_ColorMask", static_cast<int>(colorWriteMask));
  vs.push_back(Variant{base, base.get(), stencilId, static_cast<int>(op), static_cast<int>(compare),
                       static_cast<int>(colorWriteMask), readMask, writeMask, m, 1});
  return m;
}

// Finds the entry by pointer, so passing a base that Add returned unchanged does nothing. Erasing
// drops only the list's reference; whoever still holds the variant keeps it alive.
void StencilMaterial::Remove(const std::shared_ptr<Material>& variant) {
  if (!variant) return;
  auto& vs = Variants();
  for (auto it = vs.begin(); it != vs.end(); ++it) {
    if (it->material != variant) continue;
    if (--it->uses <= 0) vs.erase(it);
    // Leaving at once matters, because the erase above makes the iterator invalid.
    return;
  }
}

int StencilMaterial::count() { return static_cast<int>(Variants().size()); }
// Drops the entries whatever their counts. Variants still held elsewhere stay valid, a later
// Remove of them does nothing, and the next Add makes a new one.
void StencilMaterial::ClearAll() { Variants().clear(); }

}  // namespace fv::platform
