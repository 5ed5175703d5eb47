#include "engine/lua/asset_loader_util_lua.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/bundles/asset_loader_util.h"
#include "engine/bundles/load_bundle_task.h"
#include "engine/bundles/load_task.h"
#include "engine/containers/script_containers.h"
#include "engine/lua/sys_object_lua.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv {
namespace {

using platform::LuaClass;
using platform::LuaEnv;
using Names = std::optional<std::vector<std::string>>;

const std::vector<std::string>* NamesOrNull(const Names& names) { return names ? &*names : nullptr; }
const std::vector<std::string>* ListNames(const StringList& names) { return &names; }

void BindLoadTasks(LuaEnv& env) {
  LuaClass<LoadTask> task(env, "LoadTask");
  task.Property("ErrorList", [](const LoadTask& t) { return std::make_shared<StringList>(t.ErrorList()); });
  AddSysObjectEvent(env, task, "PreFinishedEvent", &LoadTask::PreFinishedEvent);
  AddSysObjectEvent(env, task, "FinishedEvent", &LoadTask::FinishedEvent);
  AddSysObjectEvent(env, task, "PostFinishedEvent", &LoadTask::PostFinishedEvent);
  AddSysObjectEvent(env, task, "ProcessEvent", &LoadTask::ProcessEvent);
  LuaClass<LoadBundleTask>(env, "LoadBundleTask")
      .Base<LoadTask>()
      .Method("Process", [](const LoadBundleTask& t) { return t.Process(); })
      .Property("CurBundleCount", [](const LoadBundleTask& t) { return t.CurBundleCount(); })
      .Property("TotalRequestBundleCount", [](const LoadBundleTask& t) { return t.TotalRequestBundleCount(); })
      .Property("CurLoadBundleName", [](const LoadBundleTask& t) { return t.CurLoadBundleName(); });
  RegisterLuaSender<LoadBundleTask>();
}

}  // namespace

void BindAssetLoaderUtil(LuaEnv& env) {
  BindLoadTasks(env);
  platform::LuaNamespace(env, "CorvinaGame.AssetLoaderUtil")
      .Function("LoadBundles",
                [](const Names& names, ACTION_SYSOBJECT finish, ACTION_SYSOBJECT process, bool includeDeps) {
                  AssetLoaderUtil::LoadBundles(NamesOrNull(names), std::move(finish), std::move(process), includeDeps);
                })
      .Function("LoadBundles",
                [](const StringList& names, ACTION_SYSOBJECT finish, ACTION_SYSOBJECT process, bool includeDeps) {
                  AssetLoaderUtil::LoadBundles(ListNames(names), std::move(finish), std::move(process), includeDeps);
                })
      .Function("LoadAssets",
                [](const Names& names, ACTION_SYSOBJECT finish, ACTION_SYSOBJECT afterFinish, ACTION_SYSOBJECT process) {
                  AssetLoaderUtil::LoadAssets(NamesOrNull(names), std::move(finish), std::move(afterFinish),
                                              std::move(process));
                })
      .Function("LoadAssets",
                [](const StringList& names, ACTION_SYSOBJECT finish, ACTION_SYSOBJECT afterFinish,
                   ACTION_SYSOBJECT process) {
                  AssetLoaderUtil::LoadAssets(ListNames(names), std::move(finish), std::move(afterFinish),
                                              std::move(process));
                })
      .Function("LoadAsset", [](const std::string& name, ACTION_SYSOBJECT finish) {
        AssetLoaderUtil::LoadAsset(name, std::move(finish));
      })
      .Function("HasAsset", [](const std::optional<std::string>& key) { return key && AssetLoaderUtil::HasAsset(*key); })
      .Function("AssetExist",
                [](const std::optional<std::string>& key) { return key && AssetLoaderUtil::AssetExist(*key); })
      .Function("ReleaseBundle", [](const std::optional<std::string>& name) {
        if (name) AssetLoaderUtil::ReleaseBundle(*name);
      })
      .Function("SetBundlesPersist", [](const Names& names) { AssetLoaderUtil::SetBundlesPersist(NamesOrNull(names)); })
      .Function("SetBundlesPersist", [](const StringList& names) { AssetLoaderUtil::SetBundlesPersist(ListNames(names)); })
      // A nil key reads as the empty key: the facade's own message names it.
      .Function("GetAsset",
                [](const std::optional<std::string>& key) { return AssetLoaderUtil::GetAsset(key.value_or("")); })
      .Function("LoadAssetSync",
                [](const std::optional<std::string>& key) { return AssetLoaderUtil::LoadAssetSync(key.value_or("")); })
      .Function("DestroyAsset", [](const std::optional<std::string>& key) {
        if (key) AssetLoaderUtil::DestroyAsset(*key);
      })
      .Function("DestroyAllAssets", [] { AssetLoaderUtil::DestroyAllAssets(); });
}

}  // namespace fv
