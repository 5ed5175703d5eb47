#pragma once
// Registers the script-facing containers (engine/containers/script_containers.h) with a VM. The Lua VM
// owner does this when it makes the VM; tests call it on their own VM.
//
// Scripts see each class under its own name (`StringList.New()` or `StringList()`), with
// the members the header lists: lists `AddItem`, `GetItemCount`, 0-based `GetItem`
// (`StringList:GetItemEx` is 1-based) and a read-only `Count`; maps `GetCount`, `HasHey`,
// `GetValue`, `SetValue`, `GetKeys(list)`, `GetKeyValues(keys, values)` and the rest of each
// class's members. An index out of range, or a nil list where one is needed, is a Lua error.
//
// Lists of scene objects and transforms hand out `SceneObject` and `Transform` values:
// whoever registers those classes makes them usable there.

namespace fv::platform {
class LuaEnv;
}

namespace fv {

void BindScriptContainers(platform::LuaEnv& env);

}  // namespace fv
