#pragma once
// Engine assets: the objects that bundles and the built-in resources folder load (text,
// settings, templates of scene objects, scenes; later clips, controllers, atlases,
// textures, materials).
//
// Ownership: every live asset belongs to the engine's asset table from `Asset::Adopt`
// until it is destroyed (`Object::DestroyImmediate` or `Object::Destroy`,
// `AssetBundle::Unload(true)`, or `Resources::UnloadUnusedAssets` when nothing holds it and
// its hide flags lack `DontUnloadUnusedAsset`). Code that uses an asset holds a
// weak `Ref<T>`, which reads as null once the asset is gone; code that must keep an asset
// alive through `UnloadUnusedAssets` (a strong cache, a component playing a clip) holds a
// `StrongRef<T>` (or sets `HideFlags::DontUnloadUnusedAsset`). Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/object.h"

namespace fv::platform {

class Asset : public Object {
 public:
  ~Asset() override;

  // The asset type's name as bundles' manifests write it: "text", "settings", "template",
  // "scene", ... (see AssetTypes).
  virtual std::string_view TypeName() const = 0;

  // Type test: true when this asset is a `T` (or derives from it).
  template <class T>
  bool Is() const {
    if constexpr (std::is_base_of_v<T, Asset>) {
      return true;
    } else {
      return dynamic_cast<const T*>(this) != nullptr;
    }
  }
  // This asset as a `T`, or nullptr when it is not one.
  template <class T>
  T* As() {
    return dynamic_cast<T*>(this);
  }
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(this);
  }

  // The path it was loaded from, as its bundle or folder spells it ("" when made at run time).
  const std::string& path() const { return m_Path; }
  void set_path(std::string path) { m_Path = std::move(path); }

  // Number of `StrongRef`s holding this asset.
  int holdCount() const { return m_HoldCount; }

  // Hands a new asset to the asset table and returns it (never null for a non-null input).
  static Asset* Adopt(std::unique_ptr<Asset> asset);
  template <class T>
  static T* Adopt(std::unique_ptr<T> asset) {
    T* raw = asset.get();
    Adopt(std::unique_ptr<Asset>(std::move(asset)));
    return raw;
  }
  // Number of live assets (for tests and diagnostics).
  static std::size_t LiveCount();

 protected:
  explicit Asset(std::string name = {});

  // Clears the handles and frees the asset (when the asset table owns it). Reached through
  // `Object::DestroyImmediate` and `Object::Destroy`; nothing may touch the asset after.
  void DestroyNow() override;

 private:
  template <class T>
  friend class StrongRef;
  friend class Resources;
  // Destroys every live asset that no `StrongRef` holds and whose hide flags lack
  // `DontUnloadUnusedAsset`; returns how many.
  static std::size_t DestroyUnheld();
  int m_HoldCount = 0;
  std::string m_Path;
};

// A handle that keeps an asset alive through `Resources::UnloadUnusedAssets`. It still
// reads as null once the asset was destroyed in another way (`Unload(true)`,
// `Object::DestroyImmediate`). Copying adds a hold; main thread only.
template <class T>
class StrongRef {
 public:
  StrongRef() = default;
  StrongRef(T* asset) : m_Ref(asset) { Hold(); }  // NOLINT(google-explicit-constructor)
  StrongRef(const Ref<T>& asset) : m_Ref(asset) { Hold(); }  // NOLINT(google-explicit-constructor)
  StrongRef(const StrongRef& other) : m_Ref(other.m_Ref) { Hold(); }
  StrongRef(StrongRef&& other) noexcept : m_Ref(std::move(other.m_Ref)) { other.m_Ref = nullptr; }
  StrongRef& operator=(StrongRef other) noexcept {
    std::swap(m_Ref, other.m_Ref);
    return *this;
  }
  ~StrongRef() { Release(); }

  T* Get() const { return m_Ref.Get(); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  const Ref<T>& weak() const { return m_Ref; }

 private:
  void Hold() {
    if (T* a = m_Ref.Get()) ++static_cast<Asset*>(a)->m_HoldCount;
  }
  void Release() {
    if (T* a = m_Ref.Get()) --static_cast<Asset*>(a)->m_HoldCount;
    m_Ref = nullptr;
  }
  Ref<T> m_Ref;
};

}  // namespace fv::platform
