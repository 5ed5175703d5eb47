/*
 * Cuts typed text to a budget, passes selection changes to callbacks and watches for presses and
 * touches by polling. The end of an edit reaches the limiter through a listener set in its Awake;
 * the text is then measured code point by code point, written back to the field and handed to
 * subscribers. The press service creates itself on first use and tests the mouse against a list of
 * rectangles kept under ids. The tip closer takes the first touch and raycasts it through the
 * event system. The Bind functions open these types to Lua and adapt arguments such as a rule
 * number or absent event data.
 */
#include "presentation/widgets/input_widgets.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/console.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/utf8_walk.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace fv {

// ---- InputCharacterLimit ---------------------------------------------------------------------

namespace {
// The cost of one code point under a rule; 0 for an unknown rule.
int Cost(InputCharacterLimit::CodingType rule, const platform::Utf8Unit& unit) {
  // A pair is two units of 2 under every rule that counts units.
  if (platform::Utf16Length(unit) == 2) return 4;
  // An ill-formed byte stands for U+FFFD, as the text shows it.
  const char32_t cp = unit.valid ? unit.codePoint : U'\uFFFD';
  // The rules differ in where the cost of 2 begins: U+00E9 costs 2 under UTF8 but 1 under Unicode.
  // A literal '?' costs 2 under ASCII alone, so "a?" costs 3 there and 2 under the others.
  switch (rule) {
    case InputCharacterLimit::CodingType::UTF8:
    case InputCharacterLimit::CodingType::GB:  // the platform's default encoding is UTF-8
      return cp > 0x7F ? 2 : 1;
    case InputCharacterLimit::CodingType::ASCII:
      return cp > 0x7F || cp == U'?' ? 2 : 1;
    case InputCharacterLimit::CodingType::Unicode:
      return cp > 0xFF ? 2 : 1;
  }
  return 0;
}

bool IsSecret(platform::InputField::ContentType type) {
  return type == platform::InputField::ContentType::Password || type == platform::InputField::ContentType::Pin;
}
}  // namespace

bool InputCharacterLimit::ApplyFields(const nlohmann::json& fields, std::string& error) {
  constexpr const char* kType = "InputCharacterLimit";
  // Starts from the current rule, so an absent field keeps it. The number is not range-checked
  // here; GetCodingResult rejects an unknown one when it is used.
  int coding = static_cast<int>(codingType);
  if (!platform::CheckFieldNames(fields, {"BYTE_LIMIT", "codingType"}, kType, error) ||
      !platform::ReadOptional(fields, "BYTE_LIMIT", kType, BYTE_LIMIT, platform::ReadInt, error) ||
      !platform::ReadOptional(fields, "codingType", kType, coding, platform::ReadInt, error)) {
    return false;
  }
  codingType = static_cast<CodingType>(coding);
  return true;
}

void InputCharacterLimit::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(inputField);
}

void InputCharacterLimit::Awake() {
  // A field that is already set wins over the one on this object.
  if (!inputField) inputField = platform::Ref<platform::InputField>(GetComponent<platform::InputField>());
  if (!inputField) {
    platform::Console::Error("input field is null!!!");
  } else {
    // The listener belongs to the field, which may outlive this component, so it holds a checked
    // reference instead of a bare `this` and does nothing once the component is gone.
    platform::Ref<InputCharacterLimit> self(this);
    inputField->onEndEdit()->AddListener([self](std::string) {
      if (self) self->OnEndEdit();
    });
  }
  platform::Console::Info("BYTE_LIMIT:" + std::to_string(BYTE_LIMIT));
}

void InputCharacterLimit::OnEndEdit() {
  // The cut text goes into the field before the callbacks run, so a subscriber that reads the
  // field finds the same text it was passed.
  const std::string result = GetCodingResult(codingType);
  if (inputField) inputField->set_text(result);
  if (onEndEditCallBack.Count() > 0) onEndEditCallBack.Raise(result);
}

std::string InputCharacterLimit::GetCodingResult(CodingType checkType) const {
  // Scripts pass the rule as a plain int. The enum has a fixed underlying type, so it can hold any
  // such number and this comparison is well defined.
  if (checkType < CodingType::UTF8 || checkType > CodingType::GB) {
    platform::Console::Error("InputCharacterLimit: unknown counting rule " + std::to_string(static_cast<int>(checkType)));
    return "";
  }
  // The conditional yields a temporary whose life this reference extends to the end of the
  // function; the view taken below points into it.
  const std::string& text = inputField ? inputField->text() : std::string();
  const int limit = std::max(BYTE_LIMIT, 0);
  // A UTF-16 unit costs at least 1, so no more than `limit` units can fit and one unit beyond is
  // enough to walk, however long the text is. The addition is done in size_t, so the largest int
  // does not overflow.
  const std::string_view temp = platform::Utf16Prefix(text, static_cast<std::size_t>(limit) + 1);
  int sum = 0;
  std::size_t at = 0;
  while (at < temp.size()) {
    const platform::Utf8Unit unit = platform::NextUtf8Unit(temp, at);
    const int cost = Cost(checkType, unit);
    // With a limit of 10, "abc" followed by four Chinese characters under UTF8 sums to 3 + 2 + 2 +
    // 2 = 9; the fourth would make 11, so the walk stops with three of them kept. A cheaper
    // character further on is not tried. `at` counts bytes and moves by whole code points, so the
    // cut never splits one.
    if (sum + cost > limit) break;
    sum += cost;
    at += unit.size;
  }
  std::string result(temp.substr(0, at));
  if (checkType == CodingType::UTF8) {
    if (inputField && IsSecret(inputField->contentType())) {
      // A password or PIN is never written to the log.
      platform::Console::Info("CodingByUTF8:(" + std::to_string(platform::CountUtf16Units(result)) +
                              " characters hidden)");
    } else {
      platform::Console::Info("CodingByUTF8:" + result);
    }
  }
  return result;
}

void InputCharacterLimit::Bind(platform::LuaEnv& env) {
  platform::LuaClass<InputCharacterLimit>(env, "InputCharacterLimit")
      .Base<platform::Component>()
      .Method("GetCodingResult", [](const InputCharacterLimit& l, int rule) {
        return l.GetCodingResult(static_cast<CodingType>(rule));
      })
      .Field("BYTE_LIMIT", &InputCharacterLimit::BYTE_LIMIT)
      .Event("onChangeValueCallBack", &InputCharacterLimit::onChangeValueCallBack)
      .Event("onEndEditCallBack", &InputCharacterLimit::onEndEditCallBack);
}

}  // namespace fv

namespace fv::CorvinaGame {

// ---- ExInputField ----------------------------------------------------------------------------

void ExInputField::OnSelect(platform::BaseEventData& eventData) {
  // The base class goes first, so its own handling of the selection is done before the callback
  // runs.
  InputField::OnSelect(eventData);
  if (onSelect) onSelect();
}

void ExInputField::OnDeselect(platform::BaseEventData& eventData) {
  InputField::OnDeselect(eventData);
  if (onDeSelect) onDeSelect();
}

void ExInputField::Bind(platform::LuaEnv& env) {
  platform::LuaClass<ExInputField>(env, "CorvinaGame.ExInputField")
      .Base<platform::InputField>()
      .Method("OnSelect", [](ExInputField& f, platform::BaseEventData* e) {
        // OnSelect takes a reference, so a call without event data gets a local one for the
        // current event system, valid only during the call.
        platform::BaseEventData none(platform::EventSystem::current());
        f.OnSelect(e ? *e : none);
      })
      .Method("OnDeselect", [](ExInputField& f, platform::BaseEventData* e) {
        platform::BaseEventData none(platform::EventSystem::current());
        f.OnDeselect(e ? *e : none);
      })
      .Field("onSelect", &ExInputField::onSelect)
      .Field("onDeSelect", &ExInputField::onDeSelect);
}

}  // namespace fv::CorvinaGame

namespace fv {

// ---- UIInputChecker --------------------------------------------------------------------------

platform::Ref<UIInputChecker> UIInputChecker::instance;

// The instance is assigned in Awake and not here, so AddComponent has to run Awake before the
// return.
UIInputChecker* UIInputChecker::Instance() {
  if (!instance) {
    platform::SceneObject* holder = platform::SceneObject::Create("UIInputChecker");
    holder->AddComponent<UIInputChecker>();
  }
  return instance.Get();
}

void UIInputChecker::Awake() {
  instance = platform::Ref<UIInputChecker>(this);
  platform::SceneObject::DontDestroyOnLoad(&sceneObject());
}

int UIInputChecker::RegisterCheck(platform::RectTransform* rect, platform::Camera* camera, platform::ACTION callback,
                                  platform::RectTransform* ignore) {
  Item item;
  // Removal does not give ids back: register twice, unregister 0 and register again, and the ids
  // are 0, 1 and 2.
  item.id = maxId++;
  item.tran = platform::Ref<platform::RectTransform>(rect);
  item.ignore = platform::Ref<platform::RectTransform>(ignore);
  item.camera = platform::Ref<platform::Camera>(camera);
  item.callback = std::move(callback);
  list_rect.push_back(std::move(item));
  platform::Console::Warning("+++add input checker , cur count = " + std::to_string(list_rect.size()));
  return list_rect.back().id;
}

void UIInputChecker::UnregisterCheck(int id) {
  // An id that is not in the list removes nothing. The call may come from inside a check's
  // callback, because Update walks a copy.
  std::erase_if(list_rect, [id](const Item& item) { return item.id == id; });
  platform::Console::Warning("---remote input checker , cur count = " + std::to_string(list_rect.size()));
}

void UIInputChecker::Update() {
  if (!platform::Input::GetMouseButtonDown(0)) return;
  const platform::Vector3 mouse = platform::Input::mousePosition();
  const platform::Vector2 point(mouse.x, mouse.y);
  // A callback may register or unregister checks: walk the items as they were.
  const std::vector<Item> snapshot = list_rect;
  for (const Item& item : snapshot) {
    // Looked up afresh for each item, since an earlier callback in the same pass may have removed
    // it. Items added during the pass are not in the copy and wait for the next press.
    const bool stillRegistered =
        std::any_of(list_rect.begin(), list_rect.end(), [&item](const Item& i) { return i.id == item.id; });
    // An item whose rectangle is gone is passed over but stays in the list until it is
    // unregistered.
    if (!stillRegistered || !item.tran) continue;
    const platform::Camera* camera = item.camera.Get();
    if (item.ignore && platform::RectTransformUtility::RectangleContainsScreenPoint(*item.ignore, point, camera)) {
      continue;
    }
    if (platform::RectTransformUtility::RectangleContainsScreenPoint(*item.tran, point, camera) && item.callback) {
      item.callback();
    }
  }
}

void UIInputChecker::Bind(platform::LuaEnv& env) {
  platform::LuaClass<UIInputChecker>(env, "UIInputChecker")
      .Base<platform::Component>()
      .StaticProperty("Instance", &UIInputChecker::Instance)
      .Method("RegisterCheck",
              [](UIInputChecker& c, platform::RectTransform* rect, platform::Camera* camera, platform::ACTION callback,
                 platform::RectTransform* ignore) { return c.RegisterCheck(rect, camera, std::move(callback), ignore); })
      .Method("UnregisterCheck", &UIInputChecker::UnregisterCheck)
      .Field("maxId", &UIInputChecker::maxId);
}

// ---- UITipChecker ----------------------------------------------------------------------------

bool UITipChecker::ApplyFields(const nlohmann::json& fields, std::string& error) {
  return platform::CheckFieldNames(fields, {"canRaycast"}, "UITipChecker", error) &&
         platform::ReadOptional(fields, "canRaycast", "UITipChecker", canRaycast, platform::ReadBool, error);
}

void UITipChecker::Start() {
  // The event data is made once, here. Without an event system at this moment it stays null and
  // Update never raycasts.
  if (platform::EventSystem* system = platform::EventSystem::current()) {
    eventData = std::make_unique<platform::PointerEventData>(system);
  }
}

void UITipChecker::Update() {
  // While this is off, touches are not even recorded, so a touch that began before it is switched
  // on does not close the panel afterwards.
  if (!canRaycast) return;
  if (platform::Input::touchCount() > 0) {
    const platform::Touch touch = platform::Input::GetTouch(0);
    if (touch.phase == platform::TouchPhase::Began) isRaycast = true;
    touchPosition = {touch.position.x, touch.position.y, 0};
  }
  if (!isRaycast) return;
  platform::EventSystem* system = platform::EventSystem::current();
  if (eventData && system) {
    eventData->position = {touchPosition.x, touchPosition.y};
    eventData->delta = {0, 0};
    eventData->button = platform::PointerEventData::InputButton::Left;
    system->RaycastAll(*eventData, listResult);
    // A touch that hits nothing the event system can raycast leaves the panel as it is.
    if (!listResult.empty()) {
      platform::SceneObject* hit = listResult.front().sceneObject.Get();
      bool inside = false;
      // Climbs from the first hit through its parents, so a touch on a descendant of the panel
      // counts as inside. An object drawn over the panel but outside its hierarchy counts as
      // outside.
      for (platform::SceneObject* o = hit; o && !inside; o = o->parent()) inside = o == &sceneObject();
      if (!inside) {
        // A handler replaces the deactivation: the panel then stays active unless the handler
        // closes it.
        if (handler) {
          handler();
        } else {
          sceneObject().SetActive(false);
        }
      }
    }
    listResult.clear();
  }
  // Cleared even when no event system was there to ask, so a touch is tested once or dropped, not
  // kept for a later frame.
  isRaycast = false;
}

void UITipChecker::Bind(platform::LuaEnv& env) {
  platform::LuaClass<UITipChecker>(env, "UITipChecker")
      .Base<platform::Component>()
      .Method("SetCallback", &UITipChecker::SetCallback)
      .Method("SetRaycastEnable", &UITipChecker::SetRaycastEnable);
}

}  // namespace fv
