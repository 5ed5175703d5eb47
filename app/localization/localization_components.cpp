/*
 * Ties labels, images and groups of objects to the current language. ApplyFields stores what
 * content gives, Awake works from those stored fields, so they must be in place before it runs,
 * and OnEnable applies the choice for the language; LocalizationText has no enable step and shows
 * its text in Awake. Texts come from the shared Localization table, while images and object groups
 * test the language through IsChinese. Only AutoLocalizeUIText reacts to a language change while
 * enabled.
 */
#include "app/localization/localization_components.h"

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/localization/localization.h"
#include "app/hub/logic_context.h"
#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {

namespace {
// Asked anew on each call, so a changed language takes effect at a component's next enable.
bool IsChinese() { return LogicContext::Instance()->Language() == "zh"; }

// An absent field counts as success and leaves `out` as it was, so a default or copied value
// survives. Only a value of the wrong type fails, with a message such as
// "LocalizationText.keyString must be a text".
bool ReadText(const nlohmann::json& fields, const char* name, std::string_view type, std::string& out,
              std::string& error) {
  auto it = fields.find(name);
  if (it == fields.end()) return true;
  if (!it->is_string()) {
    error = std::string(type) + "." + name + " must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// A list that is present replaces the old one, while an absent field keeps it. The paths are
// stored as they are read, so after a failure `out` holds those before the bad item: ["A", 3]
// leaves just "A".
bool ReadPaths(const nlohmann::json& fields, const char* name, std::vector<std::string>& out, std::string& error) {
  auto it = fields.find(name);
  if (it == fields.end()) return true;
  const auto bad = [&] {
    error = std::string("AutoLocalizeSceneObjects.") + name + " must be a list of object paths";
    return false;
  };
  if (!it->is_array()) return bad();
  out.clear();
  for (const auto& p : *it) {
    if (!p.is_string()) return bad();
    out.push_back(p.get<std::string>());
  }
  return true;
}

// Below `from`, or from the top of its hierarchy with a leading "/".
platform::SceneObject* Resolve(platform::SceneObject& from, std::string_view path) {
  // The empty test comes first because front() on an empty view is undefined. The slash is cut off
  // before the search: "/Title/Zh" looks for "Title/Zh" from the root.
  if (!path.empty() && path.front() == '/') return from.root()->FindChild(path.substr(1));
  return from.FindChild(path);
}

// Appends the objects found. A path without an object adds no entry, so positions in `out` need
// not match positions in `paths`.
void ResolveInto(platform::SceneObject& from, const std::vector<std::string>& paths,
                 std::vector<platform::Ref<platform::SceneObject>>& out) {
  for (const std::string& path : paths) {
    if (platform::SceneObject* found = Resolve(from, path)) {
      out.emplace_back(found);
    } else {
      platform::Console::Warning("AutoLocalizeSceneObjects on '" + from.GetPath() + "': no object at '" + path + "'");
    }
  }
}

void SetAllActive(const std::vector<platform::Ref<platform::SceneObject>>& objects, bool active) {
  for (const auto& o : objects) {
    // The handles were filled at wake and an object may be gone since, so each one is tested
    // before use.
    if (o) o->SetActive(active);
  }
}
}  // namespace

// ---- LocalizationText ------------------------------------------------------------------------

void LocalizationText::SetText(const std::string& key) {
  if (key.empty()) {
    keyString.clear();
    return;
  }
  // Awake passes `keyString` itself, so `key` may be this very member; assigning a std::string to
  // itself is harmless and `key` still reads correctly below.
  keyString = key;
  set_text(Localization::Instance()->GetText(key));
}

bool LocalizationText::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // The chain stops at the first check that fails, so a later one cannot overwrite its message in
  // `error`.
  return platform::CheckFieldNames(fields, {"text", "keyString"}, "LocalizationText", error) &&
         ApplyTextFields(fields, error) && ReadText(fields, "keyString", "LocalizationText", keyString, error);
}

void LocalizationText::Awake() {
  Text::Awake();
  // Without a key the label keeps the text it has; with one, the table's text replaces it.
  SetText(keyString);
}

// ---- AutoLocalizeUIText ----------------------------------------------------------------------

void AutoLocalizeUIText::SetText() {
  if (platform::Text* label = text.Get()) label->set_text(Localization::Instance()->GetText(key));
}

bool AutoLocalizeUIText::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"key"}, "AutoLocalizeUIText", error) &&
         ReadText(fields, "key", "AutoLocalizeUIText", key, error);
}

void AutoLocalizeUIText::Awake() {
  text = platform::Ref<platform::Text>(GetComponent<platform::Text>());
  // A weak handle: a handler left behind by a table that was replaced does nothing.
  platform::Ref<AutoLocalizeUIText> self(this);
  // Built at wake and left out of the copy constructor, because a handler taken over from the
  // source would refresh the source's label.
  m_Refresh = [self] {
    if (self) self->SetText();
  };
}

void AutoLocalizeUIText::OnEnable() {
  // Returning here also skips the subscription, so a key that a script assigns while the component
  // is enabled shows only after SetText() or the next enable.
  if (!text || key.empty()) return;
  // Fetched on each enable because a language change raised while the component was disabled did
  // not reach it.
  SetText();
  const std::shared_ptr<Localization>& table = Localization::Instance();
  table->onLanguageChanged.Add(m_Refresh);
  // Kept so that OnDisable unsubscribes from this same table even if Instance() returns another by
  // then. The pointer is weak, so a label does not keep a replaced table alive.
  m_SubscribedTo = table;
  ++m_Subscriptions;
}

void AutoLocalizeUIText::OnDisable() {
  // Zero means OnEnable returned early and there is nothing to remove, even if the key has been
  // set since.
  if (m_Subscriptions == 0) return;
  // When the table is gone its subscriber list went with it, so only the count has to come down.
  if (auto table = m_SubscribedTo.lock()) table->onLanguageChanged.Remove(m_Refresh);
  --m_Subscriptions;
}

// ---- AutoLocalizeUIImage ---------------------------------------------------------------------

bool AutoLocalizeUIImage::ApplyFields(const nlohmann::json& fields, std::string& error) {
  if (!platform::CheckFieldNames(fields, {"zhSprite", "otherSprite", "setNativeSize"}, "AutoLocalizeUIImage", error)) {
    return false;
  }
  // Fields are applied one after another, so a bad `otherSprite` fails the call after `zhSprite`
  // has already been taken.
  if (auto it = fields.find("zhSprite"); it != fields.end()) {
    if (!platform::SpriteRef::FromJson(*it, "AutoLocalizeUIImage.zhSprite", zhSprite, error)) return false;
  }
  if (auto it = fields.find("otherSprite"); it != fields.end()) {
    if (!platform::SpriteRef::FromJson(*it, "AutoLocalizeUIImage.otherSprite", otherSprite, error)) return false;
  }
  if (auto it = fields.find("setNativeSize"); it != fields.end()) {
    if (!it->is_boolean()) {
      error = "AutoLocalizeUIImage.setNativeSize must be true or false";
      return false;
    }
    setNativeSize = it->get<bool>();
  }
  return true;
}

void AutoLocalizeUIImage::Awake() { image = platform::Ref<platform::Image>(GetComponent<platform::Image>()); }

void AutoLocalizeUIImage::OnEnable() {
  platform::Image* target = image.Get();
  // Both sprites are required: with only one set, the image keeps its own picture in every
  // language.
  if (!target || zhSprite.empty() || otherSprite.empty()) return;
  target->set_sprite(IsChinese() ? zhSprite : otherSprite);
  if (setNativeSize) target->SetNativeSize();
}

// ---- AutoLocalizeSceneObjects ----------------------------------------------------------------

bool AutoLocalizeSceneObjects::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"zhs", "others"}, "AutoLocalizeSceneObjects", error) &&
         ReadPaths(fields, "zhs", m_ZhPaths, error) && ReadPaths(fields, "others", m_OtherPaths, error);
}

void AutoLocalizeSceneObjects::Awake() {
  ResolveInto(sceneObject(), m_ZhPaths, zhs);
  ResolveInto(sceneObject(), m_OtherPaths, others);
}

void AutoLocalizeSceneObjects::OnEnable() {
  const bool chinese = IsChinese();
  // The order matters for an object listed in both groups, since the second call wins: under "zh"
  // it is switched on and then off, otherwise off and then on, so it behaves as a member of
  // `others`.
  SetAllActive(zhs, chinese);
  SetAllActive(others, !chinese);
}

// ---- registration ----------------------------------------------------------------------------

void RegisterLocalizationComponentTypes() {
  platform::ComponentFactory::Register<LocalizationText>("LocalizationText");
  platform::ComponentFactory::Register<AutoLocalizeUIText>("AutoLocalizeUIText");
  platform::ComponentFactory::Register<AutoLocalizeUIImage>("AutoLocalizeUIImage");
  platform::ComponentFactory::Register<AutoLocalizeSceneObjects>("AutoLocalizeSceneObjects");
}

void BindLocalizationComponents(platform::LuaEnv& env) {
  // Writing the `keyString` field from a script does not redraw the label; SetText does. A call
  // without a key is treated as an empty one.
  platform::LuaClass<LocalizationText>(env, "LocalizationText")
      .Base<platform::Text>()
      .Field("keyString", &LocalizationText::keyString)
      .Method("SetText", [](LocalizationText& t, std::optional<std::string> key) { t.SetText(key.value_or("")); });
  platform::LuaClass<AutoLocalizeUIText>(env, "AutoLocalizeUIText")
      .Base<platform::Component>()
      .Field("key", &AutoLocalizeUIText::key)
      .Method("SetText", &AutoLocalizeUIText::SetText);
  platform::LuaClass<AutoLocalizeUIImage>(env, "AutoLocalizeUIImage").Base<platform::Component>();
  platform::LuaClass<AutoLocalizeSceneObjects>(env, "AutoLocalizeSceneObjects").Base<platform::Component>();
}

}  // namespace fv
