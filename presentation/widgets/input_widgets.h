#pragma once
// Components around text input and taps:
// - `InputCharacterLimit` cuts an input field's text to a byte budget under one of four
//   counting rules when editing ends;
// - `ExInputField` is an input field that also reports selection and deselection;
// - `UIInputChecker` is the process-wide service that calls back when a press lands inside
//   registered screen rectangles;
// - `UITipChecker` closes a tip panel (or calls a handler) when a touch begins outside it.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector3.h"
#include "platform/ui/event_system.h"
#include "platform/ui/widgets.h"

namespace fv::platform {
class Camera;
class LuaEnv;
class RectTransform;
}  // namespace fv::platform

namespace fv {

class InputCharacterLimit : public platform::Component {
 public:
  enum class CodingType : int { UTF8 = 1, ASCII = 2, Unicode = 3, GB = 4 };

  InputCharacterLimit() = default;
  InputCharacterLimit(const InputCharacterLimit& other)
      : Component(other), BYTE_LIMIT(other.BYTE_LIMIT), codingType(other.codingType), inputField(other.inputField) {}

  platform::MulticastAction<std::string> onChangeValueCallBack;  // nothing raises it
  platform::MulticastAction<std::string> onEndEditCallBack;      // the cut text at the end of an edit
  int BYTE_LIMIT = 10;  // below 0 counts as 0
  CodingType codingType = CodingType::UTF8;
  platform::Ref<platform::InputField> inputField;

  // The field's text cut to the budget. Characters are code points: one costs 1 or 2 by the
  // rule (a code point above U+FFFF costs 4 under every rule and is kept or dropped whole);
  // the first that would bring the sum above the budget and everything after it go. An
  // unknown rule gives "" with an error line.
  std::string GetCodingResult(CodingType checkType) const;

  // Fields: "BYTE_LIMIT", "codingType" (1 UTF8, 2 ASCII, 3 Unicode, 4 GB).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<InputCharacterLimit>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  static void Bind(platform::LuaEnv& env);

 protected:
  void Awake() override;

 private:
  void OnEndEdit();
};

}  // namespace fv

namespace fv::CorvinaGame {

class ExInputField : public platform::InputField {
 public:
  platform::ACTION onSelect;
  platform::ACTION onDeSelect;

  void OnSelect(platform::BaseEventData& eventData) override;
  void OnDeselect(platform::BaseEventData& eventData) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ExInputField>(); }

  static void Bind(platform::LuaEnv& env);
};

}  // namespace fv::CorvinaGame

namespace fv {

class UIInputChecker : public platform::Component {
 public:
  struct Item {
    int id = 0;
    platform::Ref<platform::RectTransform> tran;
    platform::Ref<platform::RectTransform> ignore;
    platform::Ref<platform::Camera> camera;  // none for an overlay canvas
    platform::ACTION callback;
  };

  int maxId = 0;
  static platform::Ref<UIInputChecker> instance;
  std::vector<Item> list_rect;

  // The live instance, made on a new object "UIInputChecker" kept across scenes when none.
  static UIInputChecker* Instance();
  int RegisterCheck(platform::RectTransform* rect, platform::Camera* camera, platform::ACTION callback,
                    platform::RectTransform* ignore);
  void UnregisterCheck(int id);

  static void Bind(platform::LuaEnv& env);

 protected:
  void Awake() override;
  // In a frame in which the primary button went down: each item in registration order
  // (as the items stood when the pass began; one unregistered during it is skipped) calls
  // back when the pointer lies inside `tran` and not inside `ignore`.
  void Update() override;
};

class UITipChecker : public platform::Component {
 public:
  bool isRaycast = false;
  platform::Vector3 touchPosition;
  std::unique_ptr<platform::PointerEventData> eventData;
  std::vector<platform::RaycastResult> listResult;
  platform::ACTION handler;
  bool canRaycast = true;

  UITipChecker() = default;
  UITipChecker(const UITipChecker& other) : Component(other), canRaycast(other.canRaycast) {}

  void SetCallback(platform::ACTION cbk) { handler = std::move(cbk); }
  void SetRaycastEnable(bool val) { canRaycast = val; }

  // Fields: "canRaycast".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<UITipChecker>(); }

  static void Bind(platform::LuaEnv& env);

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace fv
