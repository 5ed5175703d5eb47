#pragma once
// The prize reel: a row of prize items on the child "Content" (placed by its grid layout)
// that spins sideways, speeds up to `maxSpeed`, turns until the scripts ask it to stop,
// slows to `minSpeed` and stops exactly on the prize chosen in advance. Every prize is held
// twice so the strip can wrap around without a seam. One component spins once.
//
// The pitch W is the grid's cell width plus its horizontal spacing, the window width is the
// reel's own size delta x, the cycle W × n. Moves in the frame phase. Main thread only.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {
class GridLayoutGroup;
class LuaEnv;
class RectTransform;
}  // namespace fv::platform

namespace fv::CorvinaGame {

class TurnTableComponent : public platform::Component {
 public:
  TurnTableComponent() = default;
  TurnTableComponent(const TurnTableComponent& other);

  // One prize item: children "text_count" (a text), "img_diamond" and "img_diamond_copy".
  platform::Ref<platform::SceneObject> itemPrefab;
  platform::ACTION onMaxSpeed;
  platform::ACTION onCompleted;
  std::vector<std::string> data;
  int resultIndex = 0;
  std::vector<platform::Ref<platform::SceneObject>> items;
  platform::Ref<platform::RectTransform> rtfContent;
  platform::Ref<platform::RectTransform> myRtf;
  platform::Ref<platform::GridLayoutGroup> layout;
  float maxSpeed = 1500;
  float minSpeed = 250;
  float currentSpeed = 0;
  float accelerateTime = 1;
  bool addSpeedFlag = true;
  bool moveFlag = false;
  bool stopFlag = false;
  bool minSpeedFlg = false;
  int childCount = 0;
  platform::Ref<platform::SceneObject> finalItem;

  // Finds "Content", the own rectangle and the grid layout; runs by itself before the
  // first frame and may be called earlier.
  void Start() override;
  // Builds 2 × n items showing `data[i mod n]`; `targetIndex` is the winning prize. Empty
  // data, a target outside [0, n) or no item template: an error line and no items. A
  // second call replaces the first one's items. Runs `Start` first when it has not run.
  void Initialize(std::vector<std::string> data, int targetIndex);
  void SetCompletedCallback(platform::ACTION cb) { onCompleted = std::move(cb); }
  void SetMaxSpeedCallback(platform::ACTION cb) { onMaxSpeed = std::move(cb); }
  // Does nothing without items.
  void StartMove();
  // The first call starts the slow-down and hides every item's shine; later calls do nothing.
  void StopMove();
  platform::SceneObject* GetFinalItem() const { return finalItem.Get(); }
  // World position of the stopped-on item's "img_diamond"; (0, 0, 0) before the stop.
  platform::Vector3 GetFinalItemPosition() const;
  void SetMaxSpeed(float speed) { maxSpeed = speed; }
  void SetMinSpeed(float speed) { minSpeed = speed; }
  // (W × (index + n) − the strip's anchored x, 0).
  platform::Vector2 GetItemPostion(int index) const;

  // W, the item pitch (0 before `Start` finds the layout).
  float Pitch() const;

  // Fields: "itemPrefab" (a path below the object), "maxSpeed", "minSpeed", "accelerateTime".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<TurnTableComponent>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  static void Bind(platform::LuaEnv& env);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetShine(bool on);
  std::string m_PrefabPath;
};

}  // namespace fv::CorvinaGame
