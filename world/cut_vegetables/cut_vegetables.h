#pragma once
// Vegetable cutting: while the pointer is held a cut is signalled once per interval, a quick
// tap signals one at release, and the knife's animation event signals one too; the
// vegetable describes its pieces and throws a run of them off as one body. Unlike the other
// mini-games the final states are not final here: scripts restart in the same scene.
// Main thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/lua/lua_delegate.h"
#include "platform/math/quaternion.h"
#include "platform/math/rect.h"
#include "platform/math/vector3.h"
#include "world/parkour/game_state.h"

namespace fv::platform {
class LuaEnv;
class SceneObject;
}  // namespace fv::platform

namespace fv::CutVegetables {

enum class GameState : int { None = 0, Ready = 1, Playing = 2, Pause = 3, Resume = 4, GameFailed = 5, GameSuccess = 6 };

class GameMgr : public platform::Component {
 public:
  static GameMgr* Instance() { return minigame::InstanceSlot<GameMgr>::Get(); }

  GameState State() const { return m_state; }
  void set_State(GameState s) { minigame::WriteState(m_state, s, false, gameStateChangedDelegate); }
  void ChangeGameState(GameState s) { set_State(s); }
  GameState GetGameState() const { return m_state; }
  void RegisterGameStateChanged(platform::ACTION_INT l) { gameStateChangedDelegate = std::move(l); }
  // Kept for the scripts; nothing native reports contacts in this game.
  void RegisterOnTriggerEnter2D(platform::ACTION_SCENEOBJECT2 l) { triggerObstacleDelegate = std::move(l); }
  void RegisterCut(platform::ACTION l) { cutDelegate = std::move(l); }
  void CallCut() {
    if (cutDelegate) cutDelegate();
  }
  void OnDown();
  void OnUp();
  // Application pause or resume (and scripts): the press is dropped either way.
  void OnApplicationPause(bool paused) override;

  void Update() override;
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<GameMgr>(); }

  bool isDwon = false;
  float downTime = 0.0f;
  float cutInterval = 0.1f;
  float cutTime = 0.0f;
  GameState m_state = GameState::None;
  platform::ACTION_INT gameStateChangedDelegate;
  platform::ACTION cutDelegate;
  platform::ACTION_SCENEOBJECT2 triggerObstacleDelegate;
  platform::Rect area;

 protected:
  void Awake() override { minigame::InstanceSlot<GameMgr>::Claim(this); }
  void OnDestroy() override { minigame::InstanceSlot<GameMgr>::Release(this); }
};

}  // namespace fv::CutVegetables

namespace fv::cutting {

// The vegetable root: its direct children are the pieces. Entry k of every array describes
// child n − 1 − k (the arrays run from the last child to the first).
class Vegetable : public platform::Component {
 public:
  void GenData();
  // Puts the pieces startIndex..endIndex under the piece at endIndex and throws that one off
  // with `force` as an impulse. An index outside the pieces: one error line, nothing changes.
  void AddForce(int startIndex, int endIndex, const platform::Vector3& force);
  // Every piece back under the root at its rest pose; the thrown bodies go at once, so an
  // AddForce in the same frame gets a fresh one.
  void ResetSlice();

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Vegetable>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  std::vector<platform::Ref<platform::SceneObject>> slice;
  float width = 0.0f;
  std::vector<float> leftWidth;
  std::vector<float> sliceWidth;
  std::vector<float> sliceCenter;
  std::vector<platform::Vector3> slicePos;
  std::vector<platform::Quaternion> sliceRot;
  float endPosition = 0.0f;
};

// On the knife model: its animation calls "CutEvent".
class Knife : public platform::Component {
 public:
  static void CutEvent();
  bool OnMessage(std::string_view method, std::string_view text) override;
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<Knife>(); }
};

void RegisterCuttingComponents();
void BindCutting(platform::LuaEnv& env);

}  // namespace fv::cutting
