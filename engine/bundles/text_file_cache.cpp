/*
 * Serves text by name from a bundle or from a disk folder, and links script caches to the Lua
 * module loader. The bundle path reads through the one proxy taken in `Init`, so it finds nothing
 * before that call or while the bundle is not loaded. The disk path checks each name before it
 * opens a file.
 */
#include "engine/bundles/text_file_cache.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "platform/assets/text_asset.h"

namespace fv {


TextFileCache::TextFileCache(std::string bundlePath, std::string relativeAssetPath)
    : m_RelativeAssetPath(std::move(relativeAssetPath)), m_BundlePath(std::move(bundlePath)) {}

void TextFileCache::Init(BundleCachePtr bundleCache, ResBundleIndicesPtr indices) {
  // A second Init gives back the reference the first one took, so the bundle can close.
  if (m_BundleCache && m_MainProxy) m_BundleCache->ReleaseProxy(m_MainProxy);
  m_MainProxy = nullptr;
  // Replaced only after the old proxy was released, because a reference must go back to the cache
  // that issued it.
  m_BundleCache = std::move(bundleCache);
  m_Indices = std::move(indices);
  // With a null cache the proxy stays null, and each read then returns nullopt.
  if (m_BundleCache) m_MainProxy = m_BundleCache->CreateProxy(m_BundlePath);
}

std::optional<std::string> TextFileCache::LoadFileContent(std::string_view name) {
  return LoadFileFromBundle(name, m_MainProxy);
}

std::optional<std::string> TextFileCache::LoadFileFromBundle(std::string_view name, const BundleProxyPtr& proxy) {
  if (!proxy || !proxy->Loaded()) return std::nullopt;
  const std::string path = FileUtil::PathCombine(m_RelativeAssetPath, std::string(name) + ".bytes");
  platform::Ref<platform::Asset> asset = proxy->LoadAsset(path);
  const auto* text = asset ? asset.Get()->As<platform::TextAsset>() : nullptr;
  if (text == nullptr) return std::nullopt;
  return text->bytes();
}

void InstallScriptModuleLoader(LuaLoaderDelegate loader) { LuaScriptMgr::Instance()->SetLoader(std::move(loader)); }

// The binding holds the only lasting strong reference to a small cell with the cache's address;
// the loader holds a weak one. When the cache and its binding are destroyed, `lock` fails and the
// loader returns nullopt instead of calling through a dangling pointer.
ScriptLoaderBinding::ScriptLoaderBinding(ITextFileCache* cache) : m_Target(std::make_shared<ITextFileCache*>(cache)) {
  InstallScriptModuleLoader([target = std::weak_ptr<ITextFileCache*>(m_Target)](const std::string& path) {
    const auto cache = target.lock();
    return cache ? (*cache)->LoadFileContent(path) : std::nullopt;
  });
}

ScriptLoaderBinding::~ScriptLoaderBinding() = default;

LuaFileCache::LuaFileCache(std::string bundlePath, std::string relativeAssetPath)
    : TextFileCache(std::move(bundlePath), std::move(relativeAssetPath)) {}

DevTextFileCache::DevTextFileCache(std::string diskPath) : m_DiskPath(std::move(diskPath)) {}

std::optional<std::string> DevTextFileCache::LoadFileContent(std::string_view name) { return ReadUnder(name); }

std::optional<std::string> DevTextFileCache::ReadUnder(std::string_view fileName) const {
  const std::optional<std::string> path = SafeJoinUnder(m_DiskPath, fileName);
  if (!path) return std::nullopt;
  FileUtil::ReadResult read = FileUtil::ReadFile(*path);
  if (!read.ok()) return std::nullopt;
  // The explicit move is needed: a member of a local is not moved implicitly, so the bytes would
  // be copied.
  return std::move(read.bytes);
}

DevLuaFileCache::DevLuaFileCache(std::string diskPath) : DevTextFileCache(std::move(diskPath)) {}

std::optional<std::string> DevLuaFileCache::LoadFileContent(std::string_view name) {
  // "ui/main" becomes "ui/main.lua" before the path check, which therefore sees the full file
  // name.
  return ReadUnder(std::string(name) + ".lua");
}

}  // namespace fv
