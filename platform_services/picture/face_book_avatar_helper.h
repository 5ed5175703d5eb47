#pragma once
// The remote picture cache: pictures (players' avatars, mail pictures) downloaded by URL,
// kept as textures in memory and as files under the persistent data path, and shared by
// every request for the same key, however many wait on its one download.
//
// A key's GUID is made from the MD5 digest of its UTF-8 bytes; its file is
// "facebook/picture/<GUID text>.jpg" under the persistent data path and holds PNG bytes.
// A texture lives while something holds it: the memory cache holds what it caches, and the
// avatar and mail-picture components hold what they show, so dropping a cache entry never
// blanks a picture still shown. Main thread only; only the decode runs on the pool.

#include <string>
#include <string_view>

#include "platform/assets/sprite_assets.h"
#include "platform/lua/lua_delegate.h"

namespace fv::services {

class FaceBookAvatarHelper {
 public:
  // Gets the picture now cached under the key, or null.
  using FinishCallback = platform::Delegate<void(platform::Texture2D*)>;

  struct Options {
    int timeoutMs = 30000;  // each download, both forms
    std::string caFile{};   // trusted instead of the system's store (tests)
  };
  static Options GetOptions();
  static void SetOptions(const Options& options);

  static void BindingAvatar(const std::string& uid);
  static void UnBindingAvatar(const std::string& uid);
  // "8-4-4-4-12" lower-case hexadecimal text of the key's GUID.
  static std::string CreateGUID(std::string_view key);
  static void RemoveDownloadCallback(const std::string& key, const FinishCallback& cb);
  static platform::Texture2D* GetCachedAvatar(const std::string& key);
  static void DownloadAvatar(const std::string& uid, const std::string& url, FinishCallback finishCallback);
  static void DownloadAvatar(const std::string& url, FinishCallback finishCallback);
  static void DownLoadCommonPicture(const std::string& url, FinishCallback finishCallback) {
    DownloadAvatar(url, std::move(finishCallback));
  }
  static void DownLoadCommonPicture(const std::string& stringkey, const std::string& url,
                                    FinishCallback finishCallback) {
    DownloadAvatar(stringkey, url, std::move(finishCallback));
  }
  static void RemoveCached(const std::string& key);

  static void AddCached(const std::string& key, platform::Texture2D* texture);
  static void WriteToCache(const std::string& key, platform::Texture2D* texture);
  static bool CompareTexture(platform::Texture2D* t1, platform::Texture2D* t2);

  // Lets go of one hold on a texture; the texture is destroyed once no hold is left.
  static void LetGo(platform::StrongRef<platform::Texture2D>& held);

  // The picture file of `key` (it may not exist).
  static std::string CachePath(std::string_view key);
  // Records that an avatar of `uid` shows pictures of `key`, so the last unbinding of the id
  // lets go of them.
  static void NoteAvatarKey(const std::string& uid, const std::string& key);

  // Diagnostics and tests.
  static bool IsDownloading(std::string_view key);
  static bool IsMarkedDownloaded(std::string_view key);
  static int WaitingCount(std::string_view key);
  static int BindingCount(std::string_view uid);
  static platform::Texture2D* MemoryCached(std::string_view key);
};

}  // namespace fv::services
