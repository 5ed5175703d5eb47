#pragma once
// The speech bubble over a speaking character: an interface object on a screen canvas that
// follows a world object (the one carrying a `TalkMsgLocator`), stays inside its root
// canvas, can be mirrored to open towards the left, points its arrow at the speaker and can
// switch to a small "dots" mode. Works in the late phase of every frame while
// `enableUpdate` is set; it measures and follows only with a root rectangle and a world
// camera (`GameUtil::WorldCamera`). Main thread only.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {
class LuaEnv;
class RectTransform;
class Text;
}  // namespace fv::platform

namespace fv {

// Marks a speaker: the world-space offset of the bubble's anchor from its object.
class TalkMsgLocator : public platform::Component {
 public:
  float OffsetX = 0;
  float OffsetY = 0;

  // Fields: "OffsetX", "OffsetY".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<TalkMsgLocator>(); }
};

}  // namespace fv

namespace fv::CorvinaGame {

class BubbleText : public platform::Component {
 public:
  static constexpr float kDotsScale = 0.7f;
  static constexpr float kArrowNearInset = 23;  // from the body's near edge
  static constexpr float kArrowFarInset = 10;   // plus half the arrow's width, from the far edge
  static constexpr float kBodyRaise = 9;
  static constexpr float kArrowAboveY = 7.5f;

  platform::Ref<platform::RectTransform> itemTrans;   // the body
  platform::Ref<platform::RectTransform> textTrans;   // the text inside the body
  platform::Ref<platform::RectTransform> arrowTrnas;  // the tail
  platform::Ref<platform::SceneObject> dotsImage;
  platform::Ref<platform::Text> textComp;
  platform::Ref<TalkMsgLocator> talkMsgLocator;
  platform::Ref<platform::RectTransform> rootTrans;
  platform::Ref<platform::RectTransform> rectTrans;
  platform::Vector2 minPos, maxPos;
  float arrowPosY = 0;
  bool enableUpdate = false;
  bool enableRefresh = false;
  platform::Ref<platform::SceneObject> targetRender;
  bool reverse = false;
  float offsetX = 0, offsetY = 0;
  platform::Vector3 tempVector;
  std::string renderName;

  void EnableDotsMode(bool isDots);
  // Binds the bubble to a speaker (a missing or destroyed object is ignored).
  void SetRenderTarget(platform::SceneObject* render);
  // Shows `text`; the bubble is mirrored when `reverse` is false. Without a locator: the
  // error line "{name}不能说话，因为预制体里面缺TalkMsgLocator" and nothing shown.
  void ShowText(const std::string& text, bool reverse);
  // Stops following; the bubble object stays active.
  void Hide() {
    enableUpdate = false;
    enableRefresh = false;
  }

  // Fields: "itemTrans", "textTrans", "arrowTrnas", "dotsImage" (paths below the object).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BubbleText>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  static void Bind(platform::LuaEnv& env);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void CalculateRectangle();
  void OnFollowTarget();
  void OnAdjustmentPos();
  std::string m_ItemPath, m_TextPath, m_ArrowPath, m_DotsPath;
};

}  // namespace fv::CorvinaGame
