#pragma once
// Registers the engine framework's script-facing surface beyond the containers: the asset
// facade `CorvinaGame.AssetLoaderUtil` and the load tasks that reach scripts as senders of
// its callbacks (`LoadBundleTask` and its progress). The Lua VM owner does this when it
// makes the VM.
//
// Scripts pass names as a sequence table or a `StringList`, and functions as callbacks:
//
//   CorvinaGame.AssetLoaderUtil.LoadAssets({'ui/a', 'ui/b'},
//       function(loaded) ... loaded:GetItemEx(1) ... end,       -- the StringList of names
//       function() ... end,                                       -- after finish (nil)
//       function(p) ... p:GetValue('curNum'), p:GetValue('totalNum') ... end)
//   CorvinaGame.AssetLoaderUtil.LoadBundles({'ui.x'}, onDone, function(task)
//       ... task.CurBundleCount, task.TotalRequestBundleCount, task:Process() ... end, true)

namespace fv::platform {
class LuaEnv;
}

namespace fv {

void BindAssetLoaderUtil(platform::LuaEnv& env);

}  // namespace fv
