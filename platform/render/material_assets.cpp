/*
 * Turns the JSON text of shader and material content into assets, and ties file endings to the
 * parser that reads them. Both parsers check the document piece by piece, fill `error` and return
 * null at the first bad piece, and build the asset once nothing is left to refuse. A shader also
 * goes into ShaderRegistry, and a material looks its shader up by name, so the shader must be
 * registered before the material is parsed. The registration function at the end also adds
 * textures that are made in code.
 */
#include "platform/render/material_assets.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/asset_types.h"
#include "platform/assets/json_util.h"
#include "platform/assets/resources.h"
#include "platform/assets/sprite_assets.h"

namespace fv::platform {

namespace {

// The type test has to come first: get<double> throws on a JSON value that is not a number, such
// as a string.
bool Finite(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// The length must match exactly, so a colour given as [1, 0, 0] is refused and no alpha is
// assumed. On failure `out` may already hold the leading numbers, so callers use it only after a
// true result.
bool Numbers(const nlohmann::json& v, std::size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!Finite(v[i])) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

// A missing key counts as success and leaves `out` alone, so the caller's initial value serves as
// the default. A number written as 2.0 is a float to the JSON library and is refused.
bool ReadInt(const nlohmann::json& doc, const char* key, int& out, std::string& error, const char* type) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_number_integer()) {
    error = std::string(type) + "." + key + " must be a whole number";
    return false;
  }
  out = it->get<int>();
  return true;
}

// Each entry of the object `doc[key]` through `apply`; false with `error` on a bad one.
template <class F>
bool EachOf(const nlohmann::json& doc, const char* key, std::string& error, const char* what, F apply) {
  // A missing group is fine, since every group of a material is optional. Entries come in key
  // order, not file order, because the JSON library sorts object keys. With bad "_B" and "_A"
  // under "floats", the error names material.floats._A, and "_B" is not reached.
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_object()) {
    error = std::string("material.") + key + " must be an object";
    return false;
  }
  for (auto e = it->begin(); e != it->end(); ++e) {
    if (!apply(e.key(), e.value())) {
      error = std::string("material.") + key + "." + e.key() + " must be " + what;
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<ShaderAsset> ShaderAsset::Parse(std::string name, std::string_view json, std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!doc.is_object()) {
    error = "a shader must be a JSON object";
    return nullptr;
  }
  // Two names are in play: the asset keeps `name`, while the registry gets the JSON "name" if
  // there is one. An asset called "glow" whose text says "FernVale/Glow" is found by Shader::Find
  // under the second. This is a copy because `name` itself is moved into the asset at the end.
  std::string shaderName = name;
  if (auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) {
      error = "shader.name must be a text";
      return nullptr;
    }
    shaderName = it->get<std::string>();
  }
  std::vector<std::string> properties;
  if (auto it = doc.find("properties"); it != doc.end()) {
    if (!it->is_array()) {
      error = "shader.properties must be a list of names";
      return nullptr;
    }
    for (const auto& p : *it) {
      if (!p.is_string()) {
        error = "shader.properties must be a list of names";
        return nullptr;
      }
      properties.push_back(p.get<std::string>());
    }
  }
  // These values stand for each key the document leaves out.
  int passes = 1;
  int queue = RenderQueue::Geometry;
  int lod = 0;
  bool supported = true;
  // The chain stops at the first bad field, so `error` describes that one and is not overwritten
  // by a later read.
  if (!ReadInt(doc, "passCount", passes, error, "shader") || !ReadInt(doc, "renderQueue", queue, error, "shader") ||
      !ReadInt(doc, "LOD", lod, error, "shader")) {
    return nullptr;
  }
  if (auto it = doc.find("supported"); it != doc.end()) {
    if (!it->is_boolean()) {
      error = "shader.supported must be true or false";
      return nullptr;
    }
    supported = it->get<bool>();
  }
  if (passes < 1) {
    error = "shader.passCount must be 1 or more";
    return nullptr;
  }
  // Registering changes state shared with the rest of the program and replaces a shader of the
  // same name. It therefore comes after the last check that can refuse the document; done earlier,
  // a bad file could displace a working shader.
  auto shader = ShaderRegistry::Register(shaderName, std::move(properties));
  shader->set_passCount(passes);
  shader->set_renderQueue(queue);
  shader->set_LOD(lod);
  shader->set_supported(supported);
  return std::make_unique<ShaderAsset>(std::move(name), std::move(shader));
}

std::unique_ptr<MaterialAsset> MaterialAsset::Parse(std::string name, std::string_view json, std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(json, doc, error)) return nullptr;
  if (!doc.is_object()) {
    error = "a material must be a JSON object";
    return nullptr;
  }
  auto it = doc.find("shader");
  if (it == doc.end() || !it->is_string()) {
    error = "material.shader must name a shader";
    return nullptr;
  }
  // The lookup happens once, here. The material is built on the shader found now, so a shader
  // registered later under that name does not reach it through this code.
  auto shader = Shader::Find(it->get<std::string>());
  if (!shader) {
    error = "material.shader: no shader \"" + it->get<std::string>() + "\" is registered";
    return nullptr;
  }
  // The material is filled in step by step but stays local until the return, so any failure below
  // discards it whole and no half-filled material gets out.
  auto m = std::make_shared<Material>(shader);
  m->set_name(name);
  int queue = -1;
  if (!ReadInt(doc, "renderQueue", queue, error, "material")) return nullptr;
  m->set_renderQueue(queue);
  // The groups run in this order and && stops at the first failure, which keeps that group's
  // message in `error`. Each lambda only answers yes or no; EachOf adds the key and the expected
  // form, for example "material.ints._Count must be a whole number".
  const bool ok =
      EachOf(doc, "floats", error, "a finite number",
             [&](const std::string& k, const nlohmann::json& v) {
               if (!Finite(v)) return false;
               m->SetFloat(k, v.get<float>());
               return true;
             }) &&
      EachOf(doc, "ints", error, "a whole number",
             [&](const std::string& k, const nlohmann::json& v) {
               if (!v.is_number_integer()) return false;
               m->SetInt(k, v.get<int>());
               return true;
             }) &&
      EachOf(doc, "colors", error, "a colour [r, g, b, a]",
             [&](const std::string& k, const nlohmann::json& v) {
               float c[4];
               if (!Numbers(v, 4, c)) return false;
               m->SetColor(k, Color(c[0], c[1], c[2], c[3]));
               return true;
             }) &&
      EachOf(doc, "vectors", error, "four finite numbers",
             [&](const std::string& k, const nlohmann::json& v) {
               float c[4];
               if (!Numbers(v, 4, c)) return false;
               m->SetVector(k, Vector4(c[0], c[1], c[2], c[3]));
               return true;
             }) &&
      EachOf(doc, "textures", error, "the resource path of a texture",
             [&](const std::string& k, const nlohmann::json& v) {
               if (!v.is_string()) return false;
               // Parsing a material can load other content: each texture path goes through
               // Resources while the material is being built. A path that gives no texture fails
               // the entry, so the material is refused rather than left with an empty slot.
               Ref<Texture2D> t = Resources::Load<Texture2D>(v.get<std::string>());
               if (!t) return false;
               m->SetTexture(k, t.Get());
               return true;
             });
  if (!ok) return nullptr;
  if (auto k = doc.find("keywords"); k != doc.end()) {
    if (!k->is_array()) {
      error = "material.keywords must be a list of texts";
      return nullptr;
    }
    for (const auto& w : *k) {
      if (!w.is_string()) {
        error = "material.keywords must be a list of texts";
        return nullptr;
      }
      m->EnableKeyword(w.get<std::string>());
    }
  }
  return std::make_unique<MaterialAsset>(std::move(name), std::move(m));
}

void RegisterRenderAssetTypes() {
  // The parser returns a pointer to the concrete asset; the written return type makes the lambda
  // convert it to the base Asset pointer.
  AssetTypes::Register({std::string(ShaderAsset::kTypeName), {".shader"},
                        [](const std::string& name, std::string_view, std::string_view bytes, std::string& error)
                            -> std::unique_ptr<Asset> { return ShaderAsset::Parse(name, bytes, error); }});
  AssetTypes::Register({std::string(MaterialAsset::kTypeName), {".mat"},
                        [](const std::string& name, std::string_view, std::string_view bytes, std::string& error)
                            -> std::unique_ptr<Asset> { return MaterialAsset::Parse(name, bytes, error); }});
  for (const char* path : {"Core/Effect/dissolve", "Core/Effect/dream_mask", "Core/Effect/Distort",
                           "Core/Effect/screen_mask"}) {
    const std::string name = AssetNameForPath(path);
    // The lambda keeps its own copy of the name, since the loop's string is gone after each round.
    // The texture is created when the lambda runs, not during registration.
    Resources::AddBuiltIn(path, [name] { return std::make_unique<Texture2D>(name, 256, 256); });
  }
}

}  // namespace fv::platform
