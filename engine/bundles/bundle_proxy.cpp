/*
 * Takes one bundle from its index name to an open bundle, either through a URL request that is
 * polled or through a blocking disk read. CreateLoaderWithGUID starts the request, and repeated
 * calls of TryLoadBundleFromLoader turn it into m_Bundle or m_Failed; ImmediatelyLoad reaches the
 * same two outcomes in a single call. Close gives up both the request and the bundle.
 */
#include "engine/bundles/bundle_proxy.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/engine_system.h"
#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "engine/core/misuse_errors.h"

namespace fv {

BundleProxy::BundleProxy(std::string name) : m_Name(std::move(name)) {
  if (m_Name.empty()) throw ArgumentNullException("name");
}

BundleProxy::~BundleProxy() { DisposeLoader(); }

platform::Ref<platform::Asset> BundleProxy::LoadAsset(std::string_view name) {
  platform::AssetBundle* bundle = m_Bundle.Get();
  if (bundle == nullptr || !bundle->Contains(name)) return {};
  return bundle->LoadAsset(name);
}

std::shared_ptr<platform::AssetBundleRequest> BundleProxy::LoadAssetAsync(std::string_view name) {
  platform::AssetBundle* bundle = m_Bundle.Get();
  if (bundle == nullptr) return nullptr;
  return bundle->LoadAssetAsync(name);
}

void BundleProxy::CreateLoaderWithGUID(std::string_view url, std::string_view guidFix) {
  CreateLoaderWithName(url, StoredFileName(m_Name, guidFix));
}

void BundleProxy::CreateLoaderWithName(std::string_view url, std::string_view name) {
  // A second call replaces the request in flight instead of joining it, so the load tasks check
  // IsLoading before they start one.
  if (m_Loader) {
    Log::LogWarning("Loader Aleady exist:" + std::string(name));
    DisposeLoader();
  }
  const std::string full = FileUtil::PathCombine(url, name);
  if (url.empty()) {
    // A plain name would be read relative to the working folder; a bundle without a
    // location has nothing to load.
    m_Failed = true;
    Log::LogWarning("Load Bundle " + m_Name + " Failed. At: " + full);
    Log::LogError("Load Bundle Failed:" + full + " reason:the file index gives no location for " + m_Name);
    return;
  }
  m_Loader = platform::AssetBundle::LoadFromUrlAsync(full);
  m_Failed = false;
}

bool BundleProxy::TryLoadBundleFromLoader() {
  // A failed load also counts as finished, so pollers stop waiting; Loaded and Failed tell the two
  // outcomes apart.
  if (Loaded() || m_Failed) return true;
  if (!m_Loader) return false;
  if (!m_Loader->isDone()) return false;
  const std::string url = m_Loader->url();
  const std::string error = m_Loader->error();
  platform::Ref<platform::AssetBundle> bundle = m_Loader->assetBundle();
  if (!bundle && !error.empty()) Log::LogError("Get assetBundle Failed:" + url + " reason:" + error);
  if (!bundle) Log::LogWarning("Load Bundle " + m_Name + " Failed. At: " + url);
  m_Failed = !bundle;
  // Must be set before MarkPersistObject, which hands over m_Bundle.Get(). A pin made while the
  // bundle was still loading takes effect here.
  m_Bundle = bundle;
  if (m_Persist && bundle) MarkPersistObject();
  if (!error.empty()) Log::LogError("Load Bundle Failed:" + url + " reason:" + error);
  DisposeLoader();
  return true;
}

void BundleProxy::ImmediatelyLoad(std::string_view url) {
  // An open bundle ends the call early but a failed one does not, so a later call reads the file
  // again and clears m_Failed on success.
  if (Loaded()) return;
  const std::string path = FileUtil::PathCombine(url, m_Name);
  Log::LogInfo("[ImmediatelyLoad]:" + path);
  std::string bytes;
  // A refused name leaves the bytes empty and so takes the same failure path as a missing or empty
  // file.
  if (IsSafeContentName(m_Name)) {
    if (FileUtil::ReadResult read = FileUtil::ReadFile(path); read.ok()) bytes = std::move(read.bytes);
  }
  platform::Ref<platform::AssetBundle> bundle;
  if (bytes.empty()) {
    Log::LogError("BundleProxy Immediately Read Failed From File " + path);
  } else if (!(bundle = platform::AssetBundle::LoadFromMemory(bytes))) {
    Log::LogError("BundleProxy Immediately Load Failed From bytes at File " + path);
  }
  if (!bundle) {
    DisposeLoader();
    m_Failed = true;
    return;
  }
  m_Bundle = bundle;
  m_Failed = false;
  if (m_Persist) MarkPersistObject();
}

void BundleProxy::SetPersist() {
  ++m_RefCount;
  m_Persist = true;
  if (Loaded()) MarkPersistObject();
}

void BundleProxy::Close() {
  // Dropping the request first means that no later poll can open a bundle on the closed proxy.
  DisposeLoader();
  m_Failed = false;
  m_RefCount = 0;
  m_Closed = true;
  if (platform::AssetBundle* bundle = m_Bundle.Get()) {
    bundle->Unload(m_UnloadAllLoadedObjects);
  } else {
    Log::LogWarning("ReClose AssetsBundleL " + m_Name);
  }
  m_Bundle = nullptr;
}

void BundleProxy::DisposeLoader() {
  if (!m_Loader) return;
  // Loader() gives out the shared pointer, so another holder may keep the request alive after the
  // reset; the abort ends its work regardless.
  m_Loader->Abort();
  m_Loader.reset();
}

void BundleProxy::MarkPersistObject() {
  if (EngineSystem* engine = EngineSystem::Instance()) engine->AddPersistObject(m_Bundle.Get());
}

}  // namespace fv
