#pragma once
// The load tasks' common base: frame-stepped tasks (coroutine_task.h) that load bundles and
// assets for the resource managers.
//
// `LoadTask` holds the events, the error list and the per-frame step: its body calls
// `LoadProcess` once per frame until it returns true. At the end it raises
// `PreFinishedEvent`, then `FinishedEvent` (normal end) or `CanceledEvent` (cancelled), then
// `PostFinishedEvent`; every event passes the task as sender. Failures never stop a task:
// failed names go to `ErrorList`, and callers judge success by it.
//
// `LoadAssetTask` adds the table of loaded assets (asset name to object, in load order) and
// the caching switch that the resource manager reads when the task ends. Asset names
// compare without regard to ASCII case: a name loaded twice in two spellings is one entry.
//
// Main thread only, except that events may be subscribed from any thread.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/core/engine_config.h"
#include "engine/containers/script_containers.h"
#include "platform/core/object.h"

namespace fv {

class LoadTask : public CoroutineTask {
 public:
  // Raised on cancellation, between the pre- and post-finish events.
  SysObjectEvent CanceledEvent;
  // Raised first when the task ends (finished or cancelled).
  SysObjectEvent PreFinishedEvent;
  SysObjectEvent FinishedEvent;
  // Raised last when the task ends.
  SysObjectEvent PostFinishedEvent;
  // Progress: once per bundle or asset loaded.
  SysObjectEvent ProcessEvent;

  // Names (or messages) that failed, in the order they failed.
  const StringList& ErrorList() const { return m_ErrorList; }
  int MaxLoadingSession() const { return m_MaxLoadingSession; }

 protected:
  LoadTask() = default;

  void OnFinished() override;
  void OnCanceled() override;
  // Calls `LoadProcess` once per frame step until it returns true.
  TaskRoutine CoroutineMethod() override;
  // A body that threw: its message joins the error list, so callers see the failure.
  void OnBodyException(const std::exception_ptr& failure) override;

  // After the cancel events: releases what the task still holds.
  virtual void OnCanceledClean() {}
  // One frame's work; true when nothing is left to do.
  virtual bool LoadProcess() { return true; }
  // Raises `ProcessEvent`.
  virtual void OnProcess() { ProcessEvent.Raise(this); }

  // Appends a non-empty name to the error list and writes it as an error line.
  void AddtoError(std::string_view name);
  void AddtoErrorRange(const std::vector<std::string>* names);

  StringList m_ErrorList;
  int m_MaxLoadingSession = EngineConfig::Max_Asset_Load_Session_Count;
};

class LoadAssetTask : public LoadTask {
 public:
  // Whether the resource manager caches the loaded assets; true by default.
  bool NeedCache() const { return m_NeedCache; }
  void SetNeedCache(bool needCache) { m_NeedCache = needCache; }
  int CurAssetCount() const { return static_cast<int>(m_LoadedAsset.size()); }
  int TotalRequestAssetCount() const { return m_TotalRequestAssetCount; }
  const UObjectDictionary& LoadedAssetList() const { return m_LoadedAsset; }
  const std::string& CurLoadAssetName() const { return m_CurLoadAssetName; }
  platform::Object* CurLoadAsset() const { return m_CurLoadAsset.Get(); }

 protected:
  LoadAssetTask() = default;

  // Stores the count, 0 when negative.
  void SetTotalRequestAssetCount(int count) { m_TotalRequestAssetCount = count < 0 ? 0 : count; }
  // Adds a name not yet in the table (case ignored) and raises the progress event; a name
  // already there changes nothing.
  virtual void AddAssetToContainer(const std::string& name, platform::Object* asset);

  UObjectDictionary m_LoadedAsset;
  bool m_NeedCache = true;
  std::string m_CurLoadAssetName;
  platform::Ref<platform::Object> m_CurLoadAsset;
  int m_TotalRequestAssetCount = 0;

 private:
  std::unordered_set<std::string> m_LoadedKeys;  // AssetPathKey of each table entry
};

}  // namespace fv
