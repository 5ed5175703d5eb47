#pragma once
// Scene objects, components, transforms and scenes as scripts see them (docs/scripting.md,
// "Scene objects"). Every VM registers them when it is made, beside `Object`.
//
// All of them are engine objects, so scripts hold weak handles: a destroyed object reads as
// null (`IsNull`), any use of it raises a Lua error, and native functions that would return
// one return nil.
//
// Engine routines cross as `LuaRoutine`: native code that hands a script a routine to start
// (such as a delayed callback) returns one, and `component:StartCoroutine(routine)` starts
// it on that component.

#include <memory>
#include <string_view>

struct lua_State;

#include "platform/core/routine.h"

namespace fv::platform {

class LuaEnv;
class Component;
class SceneObject;

// An engine routine not yet started, shared with the script that holds it. Starting it
// takes the routine out, so it starts at most once.
class LuaRoutine {
 public:
  explicit LuaRoutine(Routine routine) : m_Routine(std::move(routine)) {}
  static std::shared_ptr<LuaRoutine> Make(Routine routine) { return std::make_shared<LuaRoutine>(std::move(routine)); }

  bool started() const { return !m_Routine; }
  // The routine, leaving this empty; throws std::logic_error when it was taken before.
  Routine Take();

 private:
  Routine m_Routine;
};

// Registers `SceneObject`, `Component`, `Transform`, `Scene`, `Routine`, `Coroutine` and
// `Object.Destroy` with a VM.
void BindSceneObjects(LuaEnv& env);

// The first component of `object` whose script class, or one of its bases, is `name` in the
// VM of `L` (what `GetComponent(name)` finds); null when there is none.
Component* FindComponentByScriptName(lua_State* L, const SceneObject& object, std::string_view name);

}  // namespace fv::platform
