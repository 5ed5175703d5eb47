/*
 * Merges two file indices into one set of lookup tables. The hot-update index is read by a worker
 * while the shipped one arrives by web request, and binding starts only when both are done, so the
 * worker never touches the tables. The base class holds the tables, the success flag and the last
 * error, and fixes the order in which the two finishing events are raised.
 */
#include "engine/indexload/load_file_indices_task.h"

#include "engine/core/engine_system.h"
#include "engine/core/log.h"
#include "engine/indexload/read_file_indices_task.h"
#include "platform/io/web_request.h"

namespace fv {

// The tables exist from construction on, so ResIndices() is not null even when a load fails before
// binding anything.
BaseLoadFileIndicesTask::BaseLoadFileIndicesTask() : m_resBundleIndics(std::make_shared<ResBundleIndices>()) {}

void BaseLoadFileIndicesTask::SetError(const std::string& text) {
  // A later error overwrites an earlier one here, while the log keeps both. The success flag is
  // left alone.
  m_Error = text;
  Log::LogError(text);
}

void BaseLoadFileIndicesTask::SetError(const std::exception& exception) {
  m_Error = exception.what();
  Log::LogException(exception);
}

void BaseLoadFileIndicesTask::OnFinished() {
  PreFinishedEvent.Raise(this);
  FinishedEvent.Raise(this);
}

void BaseLoadFileIndicesTask::OnBodyException(const std::exception_ptr& failure) {
  // Already logged by the task's controller; keep the text for the callers.
  try {
    // An exception_ptr can be inspected only by rethrowing it; the second handler catches thrown
    // objects that do not derive from std::exception.
    std::rethrow_exception(failure);
  } catch (const std::exception& exception) {
    m_Error = exception.what();
  } catch (...) {
    m_Error = "unknown exception";
  }
  m_Success = false;
}

LoadFileIndicesTask::LoadFileIndicesTask(std::string appIndicesUrl, std::string dynamicIndicesPath)
    : m_AppIndicesPath(std::move(appIndicesUrl)), m_DynamicIndiciesPath(std::move(dynamicIndicesPath)) {
  Log::LogInfo("LoadFileIndicesTask: " + m_AppIndicesPath + " && " + m_DynamicIndiciesPath);
}

void LoadFileIndicesTask::Bind(const fv::FileIndices& indices, const std::string& location,
                               const VersionPtr& defaultVersion) {
  const auto shared = std::make_shared<const std::string>(location);  // one text for the whole index
  for (const BundleFileInfoPtr& entry : indices.FileList()) {
    if (!entry) continue;
    // The default only fills a gap: an entry that carries its own version keeps it.
    if (Version::IsNullOrEmpty(entry->Version())) entry->SetVersion(defaultVersion);
    entry->SetLocationPath(shared);
    m_resBundleIndics->BuildBoundFileInfo(entry);
  }
}

TaskRoutine LoadFileIndicesTask::CoroutineMethod() {
  EngineSystem* engine = EngineSystem::Instance();
  // Started before the web request so that the two reads overlap instead of adding up.
  auto reader = std::make_shared<ReadFileIndicesTask>(m_DynamicIndiciesPath, true);
  reader->Run();

  std::shared_ptr<platform::WebRequest> request = platform::WebRequest::Get(m_AppIndicesPath);
  // The settings are edited in a local variable, so they must be handed back with set_security,
  // and before the request is sent.
  platform::WebRequestSecurity security = request->security();
  security.allowFileUrls = true;  // the shipped folder is read through file:// URLs
  request->set_security(security);
  std::shared_ptr<platform::WebRequestAsyncOperation> operation = request->SendWebRequest();
  co_await operation;

  if (request->result() == platform::WebRequestResult::ConnectionError ||
      request->result() == platform::WebRequestResult::ProtocolError) {
    SetError("Load App AssetFileIndices Failed:" + request->error());
  } else {
    const platform::DownloadHandler* handler = request->downloadHandler();
    // An empty body leaves m_AppIndices null, which makes the load end without success.
    if (handler != nullptr && !handler->data().empty()) {
      auto indices = std::make_shared<fv::FileIndices>();
      try {
        indices->LoadText(handler->data());
      } catch (const std::exception& exception) {
        SetError(exception);
      }
      m_AppIndices = std::move(indices);
    }
    if (!request->error().empty()) SetError("AppBundle Version File Loading has Error: " + request->error());
  }
  // Disposed only after the last use of the handler's data and the error text.
  request->Dispose();

  while (!reader->IsDone()) co_await nullptr;

  if (m_AppIndices && !m_AppIndices->FileList().empty()) {
    Log::LogInfoFormat("FileIndex Load {0} AssetList in {1}", m_AppIndices->FileList().size(), m_AppIndicesPath);
  }
  // Shipped entries must be bound first, because a later entry of the same name wins; the reverse
  // order would hide hot-update content.
  if (m_AppIndices) Bind(*m_AppIndices, engine->StreamAssetsUrl(), engine->AppBundleVersion());

  if (engine->IsDynValidate()) {
    Log::LogInfo("[Dyn] is verified by version");
    m_DynamicIndices = reader->FileIndices();
    // Verification may have removed every entry, so a list that is present can still be empty.
    if (m_DynamicIndices && !m_DynamicIndices->FileList().empty()) {
      Bind(*m_DynamicIndices, engine->PersisDataUrl(), Version::Empty());
      Log::LogInfoFormat("[Dyn] Load {0} AssetLists in {1}", m_DynamicIndices->FileList().size(),
                         m_DynamicIndiciesPath);
    }
  } else {
    Log::LogWarning("[Dyn] is voted by version");
  }

  // Runs after both binds so that the asset table reflects the entries that won.
  m_resBundleIndics->BuildAssetFromFile();
  m_Success = m_AppIndices != nullptr;
}

}  // namespace fv
