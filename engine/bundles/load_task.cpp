/*
 * Drives a load task from its frame steps to its end events, and turns failures, thrown ones
 * included, into entries of one error list.
 */
#include "engine/bundles/load_task.h"

#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "platform/assets/asset_path.h"

namespace fv {

void LoadTask::OnFinished() {
  PreFinishedEvent.Raise(this);
  FinishedEvent.Raise(this);
  PostFinishedEvent.Raise(this);
}

void LoadTask::OnCanceled() {
  PreFinishedEvent.Raise(this);
  CanceledEvent.Raise(this);
  PostFinishedEvent.Raise(this);
  // Comes after all three events, so their handlers can still read what the task holds.
  OnCanceledClean();
}

TaskRoutine LoadTask::CoroutineMethod() {
  while (!LoadProcess()) co_await nullptr;
}

void LoadTask::OnBodyException(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    AddtoError(e.what());
  } catch (...) {
    AddtoError("load task failed");
  }
}

void LoadTask::AddtoError(std::string_view name) {
  if (name.empty()) return;
  m_ErrorList.AddItem(std::string(name));
  Log::LogError(name);
}

void LoadTask::AddtoErrorRange(const std::vector<std::string>* names) {
  if (names == nullptr) return;
  for (const std::string& name : *names) AddtoError(name);
}

void LoadAssetTask::AddAssetToContainer(const std::string& name, platform::Object* asset) {
  // The set compares folded names while the table keeps the first spelling: after "UI/A", adding
  // "ui/a" stops here and raises no second progress event.
  if (!m_LoadedKeys.insert(platform::AssetPathKey(name)).second) return;
  m_LoadedAsset.SetValue(name, platform::Ref<platform::Object>(asset));
  m_CurLoadAssetName = name;
  m_CurLoadAsset = platform::Ref<platform::Object>(asset);
  // Raised last, so a handler already finds the new asset in the table and in the current-asset
  // fields.
  OnProcess();
}

}  // namespace fv
