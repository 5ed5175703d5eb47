#pragma once
// The static facade through which scripts and native components load bundles and assets,
// fetch loaded assets by name and release them. It forwards to the engine context's
// resource manager and shapes results for the scripts: a `StringList` of loaded names and
// progress records (`ObjectDictionary` with the ints "curNum" and "totalNum").
//
//   AssetLoaderUtil::LoadAssets(&names, [](SysObject* loaded) {
//     for (const std::string& name : *dynamic_cast<StringList*>(loaded))
//       use(AssetLoaderUtil::GetAsset(name));
//   }, nullptr, nullptr);
//
// Assets of `LoadAssets` stay alive (strong cache) until `DestroyAsset` or
// `DestroyAllAssets`; `GetAsset` answers from the weak cache for as long as an asset lives.
// Failed names are reported as console warnings and by their absence from the list; the
// callbacks always come. The facade's own lines go to the engine console without the log's
// time prefix. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/containers/script_containers.h"
#include "engine/core/sys_object.h"
#include "platform/core/object.h"

namespace fv {

class BaseResourceManager;

// One asynchronous asset request: lives until its task has finished and its callbacks
// have run, each at most once.
class AssetLoader : public SysObject, public std::enable_shared_from_this<AssetLoader> {
 public:
  // Stores the callbacks, counts the entries (duplicates and empty names included) and
  // starts a cached load on the resource manager.
  void LoadAssets(const std::vector<std::string>& resNames, ACTION_SYSOBJECT finishCallback,
                  ACTION_SYSOBJECT afterFinishCallback, ACTION_SYSOBJECT processCallback);

  ACTION_SYSOBJECT finishCallback;       // once, with the list of loaded names
  ACTION_SYSOBJECT afterFinishCallback;  // once, with null, right after finishCallback
  ACTION_SYSOBJECT processCallback;      // per asset loaded, with a progress record
  int totalLoadAssetNum = 0;
  std::shared_ptr<StringList> loadedAssetList;  // made when the task finishes

 private:
  void OnProcess(SysObject* sender);
  void OnFinished(SysObject* sender);
};

class AssetLoaderUtil {
 public:
  // Development mode: no load, `finishCallback(nullptr)` at once. Otherwise the resource
  // manager's `LoadBundles`.
  static void LoadBundles(const std::vector<std::string>* bundleNames, ACTION_SYSOBJECT finishCallback,
                          ACTION_SYSOBJECT processCallback, bool includeDeps);
  // Throws `ArgumentNullException` for a null list.
  static void LoadAssets(const std::vector<std::string>* resNames, ACTION_SYSOBJECT finishCallback,
                         ACTION_SYSOBJECT afterFinishCallback, ACTION_SYSOBJECT processCallback);
  static void LoadAsset(const std::string& resName, ACTION_SYSOBJECT finishCallback);
  // The strong cache holds `key`.
  static bool HasAsset(std::string_view key);
  // The file index lists `key` as an asset.
  static bool AssetExist(std::string_view key);
  // One reference less on the bundle (the one a finished bundle load task kept).
  static void ReleaseBundle(std::string_view name);
  // Pins with dependencies.
  static void SetBundlesPersist(const std::vector<std::string>* bundles);
  // The weak cache's live object; null when gone. A name never cached writes
  // "AssetLoaderUtil:[" + key + "] has not foud in assetcache!" and gives null; never loads.
  static platform::Object* GetAsset(std::string_view key);
  // Null for an empty key; else the resource manager's `LoadAssetSync`.
  static platform::Ref<platform::Object> LoadAssetSync(std::string_view key);
  // Drops the strong cache's entry; warns when there was none.
  static void DestroyAsset(std::string_view key);
  // Empties the strong cache, then unloads every asset nothing holds.
  static void DestroyAllAssets();

 private:
  static BaseResourceManager* ResMgr();
};

}  // namespace fv
