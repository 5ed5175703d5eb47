/*
 * Turns the JSON of a scene object into a SceneObjectDescription tree, then turns such a tree into
 * live objects. Parsing is strict and stops at the first problem, whose message carries a path
 * such as "/Town/House" that grows with the recursion. Building is lenient: a component the
 * factory refuses is logged and skipped, and the rest goes on. The two halves share only the
 * description, which building reads and never changes, so one parse can serve many builds.
 */
#include "platform/assets/scene_object_description.h"

#include <array>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"

namespace fv::platform {

namespace {

// Takes exactly N numbers, integers included, so [1, 2] or [1, 2, 3, 4] is refused where N is 3.
// On failure `out` may be partly filled, which is why callers read into a local array and copy it
// only on success.
template <std::size_t N>
bool ReadFloats(const nlohmann::json& json, std::array<float, N>& out) {
  if (!json.is_array() || json.size() != N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (!json[i].is_number()) return false;
    out[i] = json[i].get<float>();
  }
  return true;
}

// Keys left out keep the values already in `out`. nlohmann::json visits keys in sorted order, so
// when both "euler" and "rotation" are present, "rotation" comes later and wins, whatever their
// order in the text.
bool ParseTransform(const nlohmann::json& json, SceneObjectDescription& out, std::string& error) {
  if (!json.is_object()) {
    error = "\"transform\" is not an object";
    return false;
  }
  for (const auto& [key, value] : json.items()) {
    if (key == "position" || key == "scale") {
      std::array<float, 3> v{};
      if (!ReadFloats(value, v)) {
        error = "\"" + key + "\" is not a list of 3 numbers";
        return false;
      }
      (key == "position" ? out.position : out.scale) = Vector3(v[0], v[1], v[2]);
    } else if (key == "rotation") {
      std::array<float, 4> q{};
      if (!ReadFloats(value, q)) {
        error = "\"rotation\" is not a list of 4 numbers (x, y, z, w)";
        return false;
      }
      out.rotation = Quaternion{q[0], q[1], q[2], q[3]};
    } else if (key == "euler") {
      std::array<float, 3> e{};
      if (!ReadFloats(value, e)) {
        error = "\"euler\" is not a list of 3 numbers (degrees)";
        return false;
      }
      out.rotation = Quaternion::Euler(e[0], e[1], e[2]);
    } else {
      error = "unknown transform field \"" + key + "\"";
      return false;
    }
  }
  return true;
}

// Checks shape only: whether the type is registered and its fields fit is found out by
// ComponentFactory when the object is built. Messages carry no path, as ParseObject puts it in
// front. Keys other than the three read here are ignored.
bool ParseComponent(const nlohmann::json& json, ComponentDescription& out, std::string& error) {
  if (!json.is_object()) {
    error = "a component is not an object";
    return false;
  }
  const auto type = json.find("type");
  if (type == json.end() || !type->is_string() || type->get_ref<const std::string&>().empty()) {
    error = "a component has no text \"type\"";
    return false;
  }
  out.type = type->get<std::string>();
  if (const auto it = json.find("enabled"); it != json.end()) {
    if (!it->is_boolean()) {
      error = "component " + out.type + ": \"enabled\" is not true or false";
      return false;
    }
    out.enabled = it->get<bool>();
  }
  if (const auto it = json.find("fields"); it != json.end()) {
    if (!it->is_object()) {
      error = "component " + out.type + ": \"fields\" is not an object";
      return false;
    }
    out.fields = *it;
  }
  return true;
}

// Recursive step for one object, filling `out` in place. Keys that are absent leave the
// description's defaults, and an unknown key is an error, so a misspelt field can't pass
// unnoticed.
bool ParseObject(const nlohmann::json& json, SceneObjectDescription& out, const std::string& parentPath, int depth,
                 std::string& error) {
  // The root has depth 0, so 64 levels below it are accepted and a 65th is refused. The check
  // comes before any descent, which bounds the recursion here and later in BuildInto.
  if (depth > kMaxSceneObjectDepth) {
    error = parentPath + ": nested deeper than " + std::to_string(kMaxSceneObjectDepth) + " objects";
    return false;
  }
  if (!json.is_object()) {
    error = parentPath + ": an object is not a JSON object";
    return false;
  }
  // Looked up ahead of the loop because each later message needs the name for its path, and the
  // loop meets "children" and "components" before "name".
  const auto name = json.find("name");
  if (name == json.end() || !name->is_string()) {
    error = parentPath + ": an object has no text \"name\"";
    return false;
  }
  out.name = name->get<std::string>();
  const std::string path = parentPath + "/" + out.name;
  auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return false;
  };
  for (const auto& [key, value] : json.items()) {
    if (key == "name") continue;
    if (key == "tag") {
      if (!value.is_string()) return fail("\"tag\" is not text");
      out.tag = value.get<std::string>();
    } else if (key == "layer") {
      // Read as 64 bits before narrowing: 4294967296 is refused here, while a direct conversion to
      // int could turn it into 0. 5.0 is refused too, being stored as a floating-point number.
      if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 31) {
        return fail("\"layer\" is not a whole number from 0 to 31");
      }
      out.layer = value.get<int>();
    } else if (key == "active") {
      if (!value.is_boolean()) return fail("\"active\" is not true or false");
      out.active = value.get<bool>();
    } else if (key == "transform") {
      std::string why;
      if (!ParseTransform(value, out, why)) return fail(why);
    } else if (key == "rect") {
      if (!value.is_object()) return fail("\"rect\" is not an object");
      out.rect = value;
    } else if (key == "components") {
      if (!value.is_array()) return fail("\"components\" is not a list");
      out.components.resize(value.size());
      for (std::size_t i = 0; i < value.size(); ++i) {
        std::string why;
        if (!ParseComponent(value[i], out.components[i], why)) return fail(why);
      }
    } else if (key == "children") {
      if (!value.is_array()) return fail("\"children\" is not a list");
      out.children.resize(value.size());
      for (std::size_t i = 0; i < value.size(); ++i) {
        // `error` goes down unchanged and comes back with the child's full path, so it is returned
        // without `fail`, which would add this object's path a second time.
        if (!ParseObject(value[i], out.children[i], path, depth + 1, error)) return false;
      }
    } else {
      return fail("unknown field \"" + key + "\"");
    }
  }
  return true;
}

// Fills an object that already exists; its name and active flag are the caller's business. Expects
// an inactive ancestor or object, so that components added here don't wake before their siblings
// and children exist.
void BuildInto(const SceneObjectDescription& description, SceneObject* object) {
  object->set_tag(description.tag);
  object->set_layer(description.layer);
  Transform& transform = object->transform();
  transform.set_localPosition(description.position);
  transform.set_localRotation(description.rotation);
  transform.set_localScale(description.scale);
  // Runs before the component loop so that the other components find the RectTransform in place.
  // `transform` must not be used past this point, since adding the RectTransform replaces what it
  // refers to. If the block is refused, the object is still built, with its plain transform.
  if (!description.rect.is_null()) {
    std::string error;
    std::unique_ptr<Component> rect = ComponentFactory::Create("RectTransform", description.rect, error);
    if (rect) {
      object->AddComponent(std::move(rect));
    } else {
      Console::Error("Template: " + object->GetPath() + ": rect left out: " + error);
    }
  }
  for (const ComponentDescription& c : description.components) {
    std::string error;
    std::unique_ptr<Component> component = ComponentFactory::Create(c.type, c.fields, error);
    if (!component) {
      Console::Error("Template: " + object->GetPath() + ": component " + c.type + " left out: " + error);
      continue;
    }
    Component* attached = object->AddComponent(std::move(component));
    // Still ahead of waking, as the top object is inactive, so a component stored as disabled is
    // already disabled when the hierarchy is activated.
    if (attached && !c.enabled) attached->set_enabled(false);
  }
  for (const SceneObjectDescription& childDescription : description.children) {
    SceneObject* child = SceneObject::Create(childDescription.name);
    child->SetActive(childDescription.active);
    // Parented before its components are added: until then the child is a root of its own, and an
    // active one would not be covered by the inactive top object.
    child->SetParent(object);
    BuildInto(childDescription, child);
  }
}

}  // namespace

// Clears `out` first, so a reused description keeps nothing from an earlier parse. After a failure
// it may hold the part read so far and should not be built.
bool ParseSceneObjectDescription(const nlohmann::json& json, SceneObjectDescription& out, std::string& error) {
  out = {};
  return ParseObject(json, out, "", 0, error);
}

SceneObject* BuildSceneObject(const SceneObjectDescription& description, SceneObject* parent, bool inWorldSpace) {
  SceneObject* top = SceneObject::Create(description.name);
  top->SetActive(false);  // nothing wakes until the whole hierarchy is there
  BuildInto(description, top);   // as a root, so its local values are world values
  // The transform is fetched afresh because a rect may have replaced it. With position (1, 0, 0)
  // and an unrotated, unscaled parent at (10, 0, 0), the object ends at world x 11 by default, or
  // stays at world x 1 with `inWorldSpace`, its local x becoming -9.
  if (parent) top->transform().SetParent(&parent->transform(), inWorldSpace);
  top->SetActive(description.active);
  return top;
}

}  // namespace fv::platform
