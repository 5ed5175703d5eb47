#pragma once
// The start-up index load: builds the lookup tables (`ResBundleIndices`) from the index
// shipped in the streaming folder and the hot-update copy in the persistent folder.
// `FileManager::LoadFileIndices` starts it and installs the tables (file_manager.h).
//
// `LoadFileIndicesTask`, frame by frame:
// 1. starts a `ReadFileIndicesTask` on the hot-update index with verification;
// 2. reads the shipped index through an engine web request (it may be inside the package);
//    a connection or protocol error is `SetError("Load App AssetFileIndices Failed:" + text)`;
//    otherwise the bytes are parsed, and a request that still carries an error text is
//    `SetError("AppBundle Version File Loading has Error: " + text)`;
// 3. waits for the worker, then binds the shipped entries (location: the streaming URL,
//    default version: the context's `AppBundleVersion`) and, when `IsDynValidate()` holds
//    ("[Dyn] is verified by version"), the verified hot-update entries (location: the
//    persistent URL, default version `Version::Empty()`), which replace shipped entries of
//    the same name; otherwise "[Dyn] is voted by version";
// 4. builds the asset table; success is whether the shipped index was read.
// A bundle whose stored hot-update file is missing or damaged thus resolves to its shipped
// entry. `OnFinished` raises `PreFinishedEvent`, then `FinishedEvent`, each with the task.
//
// Main thread only (the worker body runs on the pool).

#include <exception>
#include <string>

#include "engine/tasks/action_sysobject.h"
#include "engine/tasks/coroutine_task.h"
#include "engine/files/file_index.h"
#include "engine/files/version.h"

namespace fv {

class BaseLoadFileIndicesTask : public CoroutineTask {
 public:
  // Raised first by `OnFinished`; the file manager installs the tables here, so every
  // `FinishedEvent` handler already sees them installed.
  SysObjectEvent PreFinishedEvent;
  SysObjectEvent FinishedEvent;

  const ResBundleIndicesPtr& ResIndices() const { return m_resBundleIndics; }
  bool Success() const { return m_Success; }
  // The last error text; "" when none.
  const std::string& Error() const { return m_Error; }

  // Stores the text and writes it as an error line.
  void SetError(const std::string& text);
  // Stores the exception's text and writes the exception through `Log::LogException`.
  void SetError(const std::exception& exception);

 protected:
  BaseLoadFileIndicesTask();
  void OnFinished() override;
  void OnBodyException(const std::exception_ptr& failure) override;

  ResBundleIndicesPtr m_resBundleIndics;
  bool m_Success = false;
  std::string m_Error;
};

class LoadFileIndicesTask : public BaseLoadFileIndicesTask {
 public:
  // Writes the info line "LoadFileIndicesTask: " + URL + " && " + path.
  LoadFileIndicesTask(std::string appIndicesUrl, std::string dynamicIndicesPath);

  // The shipped index once read (null before, or when the request failed).
  const FileIndicesPtr& AppIndices() const { return m_AppIndices; }
  // The verified hot-update index once used (null when missing, empty or voted out).
  const FileIndicesPtr& DynamicIndices() const { return m_DynamicIndices; }

 protected:
  TaskRoutine CoroutineMethod() override;

 private:
  // Gives each entry the default version when it has none, sets its location, binds it.
  void Bind(const fv::FileIndices& indices, const std::string& location, const VersionPtr& defaultVersion);

  FileIndicesPtr m_AppIndices;
  FileIndicesPtr m_DynamicIndices;
  std::string m_AppIndicesPath;
  std::string m_DynamicIndiciesPath;
};

}  // namespace fv
