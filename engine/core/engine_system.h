#pragma once
// The one engine context of the process: owns the three framework managers, remembers the
// host component on which every frame-stepped task runs, and holds the run's identity
// (development mode, platform name, content path and its derived locations, the content
// versions, the hot-update switch).
//
// The launcher makes one, calls `Init` once, and keeps it for the process; every other part
// reaches it through `EngineSystem::Instance()`. Main thread only, except that pool threads
// read `PersisDataPath`, which does not change after start-up.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/tasks/action_sysobject.h"
#include "engine/bundles/base_resource_manager.h"
#include "engine/indexload/file_manager.h"
#include "engine/core/language.h"
#include "engine/core/resolution.h"
#include "engine/tasks/task_manager.h"
#include "engine/files/version.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace fv {

class EngineSystem {
 public:
  // Sets the initial values and derives the locations for an empty relative path from the
  // engine's application paths.
  EngineSystem();
  ~EngineSystem();
  EngineSystem(const EngineSystem&) = delete;
  EngineSystem& operator=(const EngineSystem&) = delete;

  // The first context to `Init`; null before (and after that context is destroyed).
  static EngineSystem* Instance();

  // 1. A second context to init writes the engine error "Repeat Init" and goes on (the first
  //    stays `Instance`). 2. A missing host writes "Empty Behaviour" and stops: no managers.
  // 3. Stores the host, the mode and the required version (null stores `Version::Empty()`).
  // 4. Makes and inits the task manager, then the resource manager, then the file manager.
  void Init(platform::Component* behaviour, bool developMode, VersionPtr requiredVersion);

  // The host component (null once it was destroyed).
  platform::Component* Delay() const { return m_behaviour.Get(); }
  fv::TaskManager* TaskManager() const { return m_TaskMgr.get(); }
  fv::FileManager* FileManager() const { return m_FileMgr.get(); }
  BaseResourceManager* ResourceManager() const { return m_ResMgr.get(); }
  void SetResourceManager(std::unique_ptr<BaseResourceManager> manager);

  bool DevelopMode() const { return m_DevelopMode; }
  void SetDevelopMode(bool developMode) { m_DevelopMode = developMode; }
  // Fixed for the run: no setters.
  const LanguagePtr& Language() const { return m_Language; }
  const ResolutionPtr& Resolution() const { return m_Resolution; }
  // Downloads run without a proxy: nothing sets it.
  const std::string& InternetProxy() const { return m_InternetProxy; }

  const std::string& StreamAssetsUrl() const { return m_StreamAssetsUrl; }
  const std::string& PersisDataUrl() const { return m_PersisDataUrl; }
  const std::string& PersisDataPath() const { return m_PersisDataPath; }

  bool DynamicUpdateEnabled() const { return m_DynamicUpdateEnabled; }
  void SetDynamicUpdateEnabled(bool enabled) { m_DynamicUpdateEnabled = enabled; }
  const std::string& Platform() const { return m_Platform; }
  void SetPlatform(std::string platform) { m_Platform = std::move(platform); }
  const std::string& RelativeAssetPath() const { return m_RelativeAssetPath; }
  void SetRelativeAssetPath(std::string path) { m_RelativeAssetPath = std::move(path); }
  void SetCpuBit(int bits) { m_CpuBit = bits; }
  // Nothing consults it.
  void SetDecryptLuaBytecodeEnabled(bool enabled) { m_DecryptLuaBytecode = enabled; }

  // Setting null stores `Version::Empty()`.
  const VersionPtr& RequiredVersion() const { return m_RequiredVersion; }
  void SetRequiredVersion(VersionPtr version);
  const VersionPtr& AppBundleVersion() const { return m_AppBundleVersion; }
  void SetAppBundleVersion(VersionPtr version);
  const VersionPtr& DynamicUpdatedVersion() const { return m_DynamicUpdatedVersion; }
  void SetDynamicUpdatedVersion(VersionPtr version);

  // The content path below the streaming and persistent folders. Setting a value (also "")
  // stores it and derives the locations again; `SetRelativePath(nullptr)` keeps everything.
  const std::string& RelativePath() const { return m_ReletivePath; }
  void SetRelativePath(const char* path);
  void SetRelativePath(std::string_view path);

  // Streaming URL: on Android the streaming path and the relative path (that path is already
  // a URL into the package), elsewhere "file://" before them; persistent URL: "file://", the
  // persistent path and the relative path (an absolute path gives "file:////..."); persistent
  // path: the persistent path and the relative path. Parts joined by `FileUtil::PathCombine`.
  void UpdateDefaultUrl();

  // "Assets", the relative path and `id`, joined by `FileUtil::PathCombine`.
  std::string GetFullPath(std::string_view id) const;

  // Marks a live object to survive scene changes, once; a missing object or one already
  // marked is ignored.
  void AddPersistObject(platform::Object* object);

  // True when the hot-update content is at least as new as the shipped content.
  bool IsDynValidate() const;

  // The script source bundle and the localization text bundle.
  static constexpr std::string_view LuaBundleName = "bin.x";
  static constexpr std::string_view I18NName = "local.x";

  // A declared callback slot; nothing sets or calls it.
  ACTION_SYSOBJECT m_SendNotification;

 private:
  std::unique_ptr<fv::TaskManager> m_TaskMgr;
  std::unique_ptr<BaseResourceManager> m_ResMgr;
  std::unique_ptr<fv::FileManager> m_FileMgr;
  platform::Ref<platform::Component> m_behaviour;
  LanguagePtr m_Language;
  ResolutionPtr m_Resolution;
  VersionPtr m_AppBundleVersion;
  VersionPtr m_DynamicUpdatedVersion;
  VersionPtr m_RequiredVersion;
  std::unordered_set<platform::InstanceId> m_PersisObjects;
  std::string m_InternetProxy;
  bool m_DevelopMode = false;
  std::string m_ReletivePath;
  std::string m_StreamAssetsUrl;
  std::string m_PersisDataUrl;
  std::string m_PersisDataPath;
  std::string m_RelativeAssetPath;
  bool m_DynamicUpdateEnabled = true;
  std::string m_Platform;
  int m_CpuBit = 0;
  bool m_DecryptLuaBytecode = true;
};

}  // namespace fv
