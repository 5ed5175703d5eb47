#pragma once
// Text and script caches: a name in, the bytes of a text file out. Nothing is kept between
// calls; every call loads the asset or reads the file again.
//
// Player build: `TextFileCache` reads the text asset `<folder>/<name>.bytes` from one pinned
// bundle ("local.x" for a language's text tables, "bin.x" for scripts through
// `LuaFileCache`). Development: `DevTextFileCache` reads `<folder>/<name>` and
// `DevLuaFileCache` `<folder>/<name>.lua` from disk; both refuse a name with an empty, "."
// or ".." segment, a backslash or an absolute path, so a script cannot read outside its
// folder.
//
// The script caches install themselves as the module loader of the Lua VM owner when made;
// the loader forgets a cache once the cache is destroyed. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bundles/bundle_cache.h"
#include "engine/files/file_index.h"
#include "engine/lua/lua_script_mgr.h"
#include "engine/containers/string_key_map.h"

namespace fv {

class ITextFileCache {
 public:
  virtual ~ITextFileCache() = default;
  // The file's bytes, or nullopt when there is none.
  virtual std::optional<std::string> LoadFileContent(std::string_view name) = 0;

 protected:
  ITextFileCache() = default;
};
using ITextFileCachePtr = std::shared_ptr<ITextFileCache>;

class TextFileCache : public ITextFileCache {
 public:
  TextFileCache(std::string bundlePath, std::string relativeAssetPath);

  // Stores the cache and the index and takes one reference on the bundle, kept for the
  // cache's life (the resource manager calls it when the cache is added).
  void Init(BundleCachePtr bundleCache, ResBundleIndicesPtr indices);

  std::optional<std::string> LoadFileContent(std::string_view name) override;
  // The text asset `<folder>/<name>.bytes` of the proxy's bundle; nullopt when the bundle is
  // not loaded, lacks it, or it is not a text asset.
  virtual std::optional<std::string> LoadFileFromBundle(std::string_view name, const BundleProxyPtr& proxy);

  const std::string& BundlePath() const { return m_BundlePath; }
  const std::string& RelativeAssetPath() const { return m_RelativeAssetPath; }
  const BundleProxyPtr& MainProxy() const { return m_MainProxy; }

 private:
  BundleCachePtr m_BundleCache;
  BundleProxyPtr m_MainProxy;
  StringKeyMap<BundleProxyPtr> m_DynamicProxys;  // nothing uses it
  ResBundleIndicesPtr m_Indices;                 // stored; nothing reads it
  std::string m_RelativeAssetPath;
  std::string m_BundlePath;
};

// Installs `loader` as the source provider of the Lua VM owner (`LuaScriptMgr`, made on
// first use): the slashed module path ("ui/main") to the source, or nullopt to let the VM's
// other searchers try.
void InstallScriptModuleLoader(LuaLoaderDelegate loader);

// Keeps a script cache's module loader from outliving the cache.
class ScriptLoaderBinding {
 public:
  explicit ScriptLoaderBinding(ITextFileCache* cache);
  ~ScriptLoaderBinding();
  ScriptLoaderBinding(const ScriptLoaderBinding&) = delete;
  ScriptLoaderBinding& operator=(const ScriptLoaderBinding&) = delete;

 private:
  std::shared_ptr<ITextFileCache*> m_Target;
};

class LuaFileCache : public TextFileCache {
 public:
  // Then installs this cache as the module loader.
  LuaFileCache(std::string bundlePath, std::string relativeAssetPath);

 private:
  ScriptLoaderBinding m_Binding{this};
};

class DevTextFileCache : public ITextFileCache {
 public:
  explicit DevTextFileCache(std::string diskPath);
  // `<folder>/<name>` exactly (no extension added); nullopt when missing or refused.
  std::optional<std::string> LoadFileContent(std::string_view name) override;
  const std::string& DiskPath() const { return m_DiskPath; }

 protected:
  std::optional<std::string> ReadUnder(std::string_view fileName) const;

 private:
  std::string m_DiskPath;
};

class DevLuaFileCache : public DevTextFileCache {
 public:
  // Then installs this cache as the module loader.
  explicit DevLuaFileCache(std::string diskPath);
  // `<folder>/<name>.lua`; nullopt when missing or refused.
  std::optional<std::string> LoadFileContent(std::string_view name) override;

 private:
  ScriptLoaderBinding m_Binding{this};
};

}  // namespace fv
