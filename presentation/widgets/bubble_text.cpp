/*
 * Keeps a speech bubble beside a speaking object and inside the root rectangle, with an arrow
 * pointing at the speaker. `SetRenderTarget` finds the locator and the rectangles, and `ShowText`
 * then sets the text and mirroring and turns updates on. After that each `LateUpdate` measures the
 * allowed range, places the bubble and then aims the arrow, in that order, because each step uses
 * the result of the one before. `enableRefresh` stays set until the bubble has a measurable size,
 * and until then the bubble is placed without limits.
 */
#include "presentation/widgets/bubble_text.h"

#include <nlohmann/json.hpp>

#include "app/scenes/game_util.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_graphics.h"

namespace fv {

bool TalkMsgLocator::ApplyFields(const nlohmann::json& fields, std::string& error) {
  // The chain stops at the first failure, so `error` describes that one and later fields are not
  // read.
  return platform::CheckFieldNames(fields, {"OffsetX", "OffsetY"}, "TalkMsgLocator", error) &&
         platform::ReadOptional(fields, "OffsetX", "TalkMsgLocator", OffsetX, platform::ReadFloat, error) &&
         platform::ReadOptional(fields, "OffsetY", "TalkMsgLocator", OffsetY, platform::ReadFloat, error);
}

}  // namespace fv

namespace fv::CorvinaGame {

using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {
// Null for a missing object and for one whose transform is not a rectangle, so the references
// built from it may be empty and are tested before use.
RectTransform* RectOf(SceneObject* o) { return o ? dynamic_cast<RectTransform*>(&o->transform()) : nullptr; }

// The lower bound is tested first, so a range that closed up keeps its lower end.
float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

bool BubbleText::ApplyFields(const nlohmann::json& fields, std::string& error) {
  constexpr const char* kType = "BubbleText";
  // The spelling "arrowTrnas" is part of the data format and of the script binding; correcting it
  // in one place would break the other users.
  return platform::CheckFieldNames(fields, {"itemTrans", "textTrans", "arrowTrnas", "dotsImage"}, kType, error) &&
         platform::ReadOptional(fields, "itemTrans", kType, m_ItemPath, platform::ReadString, error) &&
         platform::ReadOptional(fields, "textTrans", kType, m_TextPath, platform::ReadString, error) &&
         platform::ReadOptional(fields, "arrowTrnas", kType, m_ArrowPath, platform::ReadString, error) &&
         platform::ReadOptional(fields, "dotsImage", kType, m_DotsPath, platform::ReadString, error);
}

void BubbleText::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(itemTrans, textTrans, arrowTrnas, dotsImage, textComp, talkMsgLocator, rootTrans, rectTrans, targetRender);
}

// Fills only references that are still empty. An empty path is skipped silently, a path without an
// object warns, and an object without a rectangle leaves the reference empty with no warning.
void BubbleText::Awake() {
  const auto find = [this](const std::string& path) -> SceneObject* {
    if (path.empty()) return nullptr;
    SceneObject* o = sceneObject().FindChild(path);
    if (!o) platform::Console::Warning("BubbleText on '" + sceneObject().GetPath() + "': no object at '" + path + "'");
    return o;
  };
  if (!itemTrans) itemTrans = platform::Ref<RectTransform>(RectOf(find(m_ItemPath)));
  if (!textTrans) textTrans = platform::Ref<RectTransform>(RectOf(find(m_TextPath)));
  if (!arrowTrnas) arrowTrnas = platform::Ref<RectTransform>(RectOf(find(m_ArrowPath)));
  if (!dotsImage) dotsImage = platform::Ref<SceneObject>(find(m_DotsPath));
}

void BubbleText::EnableDotsMode(bool isDots) {
  if (textTrans) textTrans->sceneObject().SetActive(!isDots);
  if (dotsImage) dotsImage->SetActive(isDots);
  // Scales the whole bubble, not just the dots, and stays in force until the next call, so the
  // mode must be switched back before normal text is shown.
  const float s = isDots ? kDotsScale : 1.0f;
  transform().set_localScale({s, s, s});
}

void BubbleText::SetRenderTarget(SceneObject* render) {
  if (!render || render->IsDestroyed()) return;
  // Stored before the locator search because the error line in `ShowText` names this object.
  renderName = render->name();
  TalkMsgLocator* locator = render->GetComponent<TalkMsgLocator>();
  if (!locator) locator = render->GetComponentInChildren<TalkMsgLocator>();
  if (locator) {
    talkMsgLocator = platform::Ref<TalkMsgLocator>(locator);
    // The bubble follows the locator's object, which may be a child of `render`, and not `render`
    // itself.
    targetRender = platform::Ref<SceneObject>(&locator->sceneObject());
  }
  // The root is looked up only here, so the bubble should already sit in its final hierarchy.
  // `LateUpdate` does nothing while either rectangle is missing.
  rectTrans = platform::Ref<RectTransform>(RectOf(&sceneObject()));
  rootTrans = platform::Ref<RectTransform>(RectOf(sceneObject().root()));
  textComp = platform::Ref<platform::Text>(textTrans ? textTrans->sceneObject().GetComponent<platform::Text>() : nullptr);
}

void BubbleText::ShowText(const std::string& text, bool reverseArg) {
  if (!talkMsgLocator) {
    platform::Console::Error(renderName + "不能说话，因为预制体里面缺TalkMsgLocator");
    return;
  }
  // Before `SetRenderTarget` the text object's own text is used.
  if (!textComp && textTrans) textComp = platform::Ref<platform::Text>(textTrans->sceneObject().GetComponent<platform::Text>());
  if (textComp) textComp->set_text(text);
  // The argument is inverted: passing false gives the mirrored bubble, whose body extends to the
  // left.
  reverse = !reverseArg;
  minPos = maxPos = Vector2::zero();
  // The limits were just emptied, so this keeps `OnFollowTarget` from clamping to zero until
  // `CalculateRectangle` has measured the new text.
  enableRefresh = static_cast<bool>(targetRender);
  const Vector3 scale = reverse ? Vector3(-1, 1, 1) : Vector3(1, 1, 1);
  if (itemTrans) itemTrans->set_localScale(scale);
  // Where the text lies below the mirrored item, the two negative scales cancel out and the
  // letters read normally.
  if (textTrans) textTrans->set_localScale(scale);
  if (arrowTrnas) arrowTrnas->set_localScale(scale);
  enableUpdate = true;
  Vector3 local = transform().localPosition();
  local.z = 0;
  transform().set_localPosition(local);
}

void BubbleText::LateUpdate() {
  if (!enableUpdate) return;
  if (talkMsgLocator) {
    // Read again every frame, so changes to the locator's offsets show at once.
    offsetX = talkMsgLocator->OffsetX;
    offsetY = talkMsgLocator->OffsetY;
  }
  if (!rootTrans || !rectTrans || !GameUtil::WorldCamera()) return;
  CalculateRectangle();
  OnFollowTarget();
  OnAdjustmentPos();
}

void BubbleText::CalculateRectangle() {
  if (!itemTrans || !arrowTrnas) return;
  const Vector2 body = itemTrans->sizeDelta();
  // A body without a size has not been laid out yet. Returning here leaves `enableRefresh` set, so
  // the next frame tries again.
  if (body.sqrMagnitude() < 1e-10f) return;
  const Vector2 root = rootTrans->sizeDelta();
  const Vector2 arrow = arrowTrnas->sizeDelta();
  // Example with a root of 1920 x 1080, a body of 300 x 120 and an arrow of 40 x 30: x runs from
  // -960 to 660, or from -660 to 960 when mirrored, y ends at 540 - 120 - 30 = 390, and
  // `arrowPosY` is 120 + 15 - 1 = 134.
  maxPos = {root.x / 2, root.y / 2};
  minPos = {-root.x / 2, -root.y / 2};
  if (reverse) {
    minPos.x = body.x - root.x / 2;
  } else {
    maxPos.x = root.x / 2 - body.x;
  }
  maxPos.y = root.y / 2 - body.y - arrow.y;
  arrowPosY = body.y + arrow.y / 2 - 1;
  enableRefresh = false;
}

void BubbleText::OnFollowTarget() {
  SceneObject* target = targetRender.Get();
  if (!target) return;
  platform::Camera* camera = GameUtil::WorldCamera();
  // Mirrored, the sideways offset moves to the z axis with its sign turned. Offsets 0.5 and 2 give
  // (0.5, 2, 0), or (0, 2, -0.5) when mirrored.
  const Vector3 offset = reverse ? Vector3(0, offsetY, -offsetX) : Vector3(offsetX, offsetY, 0);
  const Vector3 p = target->transform().position() + offset;
  tempVector = p;
  const Vector3 screen = GameUtil::WorldToScreenWithCamera(p, camera);
  bool mapped = false;
  const Vector2 local = GameUtil::ScreenToUISpaceInRectangle(rootTrans.Get(), {screen.x, screen.y}, camera, mapped);
  // Without valid limits or a mapped point the clamp would have nothing to work on, so the bubble
  // goes straight to the world position.
  if (enableRefresh || !mapped) {
    transform().set_position(p);
    return;
  }
  rectTrans->set_anchoredPosition({Clamp(local.x, minPos.x, maxPos.x), Clamp(local.y, minPos.y, maxPos.y)});
}

void BubbleText::OnAdjustmentPos() {
  SceneObject* target = targetRender.Get();
  // While the size is unknown `arrowPosY` and the arrow's range would be stale, so the arrow waits
  // as well.
  if (enableRefresh || !target || !itemTrans || !arrowTrnas) return;
  platform::Camera* camera = GameUtil::WorldCamera();
  const Vector3 targetPos = target->transform().position();
  const Vector3 t = GameUtil::WorldToScreenWithCamera(targetPos, camera);
  const Vector3 a = GameUtil::WorldToScreenWithCamera(arrowTrnas->position(), camera);
  const Vector3 b = GameUtil::WorldToScreenWithCamera(rectTrans->position(), camera);
  const float bw = itemTrans->sizeDelta().x;
  const float aw = arrowTrnas->sizeDelta().x;
  const float inBubble = GameUtil::WorldToWorldUISpace(rectTrans.Get(), targetPos, camera).x;
  // Keeps the arrow on the body while it follows the speaker. With a body 300 wide and an arrow 40
  // wide the far limit is 280 less `kArrowFarInset`; mirrored, the range is the same with negative
  // signs, because the body lies left of the origin.
  const float arrowX = reverse ? Clamp(inBubble, aw / 2 - bw + kArrowFarInset, -kArrowNearInset)
                               : Clamp(inBubble, kArrowNearInset, bw - aw / 2 - kArrowFarInset);
  const Vector3 up = (b - t).normalized();
  Vector3 arrowScale = arrowTrnas->localScale();
  // Normally the bubble is above the speaker and the arrow sits at the lower edge. When the upper
  // limit pushes the bubble below the speaker's point, the arrow moves to the top of the body and
  // is flipped.
  if (Vector3::Dot(up, Vector3::up()) > 0) {
    itemTrans->set_anchoredPosition({0, kBodyRaise});
    arrowTrnas->set_anchoredPosition({arrowX, kArrowAboveY});
    arrowScale.y = 1;
  } else {
    itemTrans->set_anchoredPosition({0, 0});
    arrowTrnas->set_anchoredPosition({arrowX, arrowPosY});
    arrowScale.y = -1;
  }
  // Uses the arrow position read before the move above. The resulting x scale replaces the
  // mirroring that `ShowText` gave the arrow.
  const Vector3 side = (a - t).normalized();
  arrowScale.x = Vector3::Dot(side, Vector3::right()) < 0 ? -1.0f : 1.0f;
  arrowScale.z = 1;
  arrowTrnas->set_localScale(arrowScale);
}

void BubbleText::Bind(platform::LuaEnv& env) {
  platform::LuaClass<TalkMsgLocator>(env, "TalkMsgLocator")
      .Base<platform::Component>()
      .Field("OffsetX", &TalkMsgLocator::OffsetX)
      .Field("OffsetY", &TalkMsgLocator::OffsetY);
  // Scripts work with plain pointers while the members are `Ref`, so each property needs a getter
  // and a setter that convert. The member pointer lets one lambda serve the three rectangles.
  const auto rectProperty = [](platform::Ref<RectTransform> BubbleText::*member) {
    return std::pair{[member](const BubbleText& b) { return (b.*member).Get(); },
                     [member](BubbleText& b, RectTransform* r) { b.*member = platform::Ref<RectTransform>(r); }};
  };
  const auto item = rectProperty(&BubbleText::itemTrans);
  const auto text = rectProperty(&BubbleText::textTrans);
  const auto arrow = rectProperty(&BubbleText::arrowTrnas);
  // Writing `talkMsgLocator` or `targetRender` from a script doesn't set the bubble's own
  // rectangles; that takes `SetRenderTarget`.
  platform::LuaClass<BubbleText>(env, "CorvinaGame.BubbleText")
      .Base<platform::Component>()
      .Method("EnableDotsMode", &BubbleText::EnableDotsMode)
      .Method("SetRenderTarget", &BubbleText::SetRenderTarget)
      .Method("ShowText", &BubbleText::ShowText)
      .Method("Hide", &BubbleText::Hide)
      .Property("itemTrans", item.first, item.second)
      .Property("textTrans", text.first, text.second)
      .Property("arrowTrnas", arrow.first, arrow.second)
      .Property(
          "dotsImage", [](const BubbleText& b) { return b.dotsImage.Get(); },
          [](BubbleText& b, SceneObject* o) { b.dotsImage = platform::Ref<SceneObject>(o); })
      .Property(
          "talkMsgLocator", [](const BubbleText& b) { return b.talkMsgLocator.Get(); },
          [](BubbleText& b, TalkMsgLocator* l) { b.talkMsgLocator = platform::Ref<TalkMsgLocator>(l); })
      .Property(
          "targetRender", [](const BubbleText& b) { return b.targetRender.Get(); },
          [](BubbleText& b, SceneObject* o) { b.targetRender = platform::Ref<SceneObject>(o); })
      .Field("enableUpdate", &BubbleText::enableUpdate)
      .Field("enableRefresh", &BubbleText::enableRefresh);
}

}  // namespace fv::CorvinaGame
