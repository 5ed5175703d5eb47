/*
 * Groups four optional script callbacks with invokers that skip an unset one, so the code driving
 * a walk can report without testing them.
 */
#pragma once
// The callbacks a path move reports through (each optional).

#include "platform/lua/lua_delegate.h"
#include "platform/math/vector3.h"

namespace fv {

class IFindPath {
 public:
  // PathFacade::MoveTo passes the walk's speed here, before the tween is played.
  platform::ACTION_FLOAT OnSearchFinished;
  // Receives the tween's elapsed percentage.
  platform::ACTION_FLOAT OnUpdate;
  platform::ACTION_VECTOR3 OnWayPoint;
  platform::ACTION OnPathComplete;

  void InvokeSearchFinished(float arg) const {
    if (OnSearchFinished) OnSearchFinished(arg);
  }
  void InvokeUpdate(float arg) const {
    if (OnUpdate) OnUpdate(arg);
  }
  void InvokeWayPoint(const platform::Vector3& arg) const {
    if (OnWayPoint) OnWayPoint(arg);
  }
  void InvokePathComplete() const {
    if (OnPathComplete) OnPathComplete();
  }
};

}  // namespace fv
