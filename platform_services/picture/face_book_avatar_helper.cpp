/*
 * Downloads pictures by URL and shares them through a texture cache in memory and files on disk,
 * both addressed by a GUID computed from the key. A request is answered from memory, joins a
 * download already running for its GUID, or starts one; Finish then updates both caches and calls
 * the waiting callbacks. Bindings count the users of an id, and the last unbinding drops the
 * textures noted for that id. All of this lives in one static State, whose generation number makes
 * downloads begun before a reset end without effect.
 */
#include "platform_services/picture/face_book_avatar_helper.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/main_thread_dispatcher.h"
#include "platform/io/download_handler_texture.h"
#include "platform_services/common/facade_resets.h"
#include "sdk_core/util/md5_util.h"

namespace fv::services {
namespace {

using platform::StrongRef;
using platform::Texture2D;
namespace fs = std::filesystem;

constexpr const char* kFolder = "facebook/picture";

struct State {
  std::unordered_map<std::string, StrongRef<Texture2D>> cachedTextures;  // by GUID text
  // The presence of a GUID is what counts, not the bool. A mark outlives its texture, so Request
  // checks for both.
  std::unordered_map<std::string, bool> downloadedUIDDict;
  std::unordered_set<std::string> downloadingSet;
  std::unordered_map<std::string, std::vector<FaceBookAvatarHelper::FinishCallback>> downloadCallbacks;
  std::unordered_map<std::string, int> avatarRef;
  std::unordered_map<std::string, std::unordered_set<std::string>> avatarKeys;  // uid -> keys
  FaceBookAvatarHelper::Options options;
  // Bumped by each reset: a download still in flight from before is dropped when it ends.
  std::uint64_t generation = 0;
};

// The reset handler calls S() itself, so it must run after registration and not inside Register,
// where s_Reset would still be initialising.
State& S() {
  static State state;
  static const bool s_Reset = FacadeResets::Register("FaceBookAvatarHelper", [] {
    State& s = S();
    // The counter is carried across the reset. If it fell back to 0, a download started in
    // generation 0 would match again and write into the fresh state. Options do return to their
    // defaults.
    const std::uint64_t next = s.generation + 1;
    s = State{};
    s.generation = next;
  });
  (void)s_Reset;
  return state;
}

// Lets go of the cache's hold; the texture goes only when nothing else holds it.
void Release(StrongRef<Texture2D> held) {
  // The raw pointer is taken first because `held` is emptied next. The check relies on a dropped
  // hold leaving the object alive until DestroyImmediate.
  Texture2D* texture = held.Get();
  held = StrongRef<Texture2D>();
  if (texture && texture->holdCount() == 0) platform::Object::DestroyImmediate(texture);
}

Texture2D* Cached(const std::string& guid) {
  auto it = S().cachedTextures.find(guid);
  return it == S().cachedTextures.end() ? nullptr : it->second.Get();
}

bool HasControlCharacters(std::string_view url) {
  // Read as unsigned, so UTF-8 bytes from 0x80 up are not taken for negative values below 0x20. A
  // line feed (0x0a) is refused; a space (0x20) passes.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// Steps 4 to 7 of a download, with the waiting list moved out first.
void Finish(const std::string& key, const std::string& guid, Texture2D* texture, std::uint64_t generation) {
  State& s = S();
  // After a reset nobody owns this texture, so it is destroyed here, and no callback is called.
  if (generation != s.generation) {
    if (texture) platform::Object::DestroyImmediate(texture);
    return;
  }
  if (texture) {
    Texture2D* cached = Cached(guid);
    if (!cached) {
      FaceBookAvatarHelper::AddCached(key, texture);
      FaceBookAvatarHelper::WriteToCache(key, texture);
      // Set after a download but not after a load from file, so a picture read from disk is still
      // fetched once more.
      s.downloadedUIDDict[guid] = true;
    } else if (!FaceBookAvatarHelper::CompareTexture(cached, texture)) {
      // The old hold is moved out before AddCached overwrites the entry, so Release can destroy
      // the old texture if no component still shows it.
      StrongRef<Texture2D> old = std::move(s.cachedTextures[guid]);
      FaceBookAvatarHelper::AddCached(key, texture);
      Release(std::move(old));
      FaceBookAvatarHelper::WriteToCache(key, texture);
      s.downloadedUIDDict[guid] = true;
    } else {
      // The download equals the cached picture. Keeping the cached texture leaves components
      // showing the same object, and the duplicate has no other owner.
      platform::Object::DestroyImmediate(texture);
    }
  }
  // The list is moved out and the GUID unmarked before any callback runs. A callback that asks for
  // the same key again then starts from a settled state instead of joining a finished download or
  // changing the list being walked.
  std::vector<FaceBookAvatarHelper::FinishCallback> waiting;
  if (auto it = s.downloadCallbacks.find(guid); it != s.downloadCallbacks.end()) {
    waiting = std::move(it->second);
    s.downloadCallbacks.erase(it);
  }
  s.downloadingSet.erase(guid);
  // A callback may request, remove or reset; each reads the cache afresh.
  for (const auto& cb : waiting) {
    if (generation != S().generation) return;
    // After a failed download this passes whatever is still cached, perhaps a picture loaded
    // earlier from file, or null.
    cb(Cached(guid));
  }
}

// `uid` is null for the one-part form and affects only logging here; the cache works on `key`
// alone.
void Request(const std::string& key, const std::string* uid, const std::string& url,
             FaceBookAvatarHelper::FinishCallback finishCallback) {
  State& s = S();
  const std::string guid = FaceBookAvatarHelper::CreateGUID(key);
  // A mark without a cached texture counts as not downloaded.
  if (s.downloadedUIDDict.contains(guid) && Cached(guid)) {
    // A hit calls back before Request returns, so callers must set their own state before asking.
    if (finishCallback) finishCallback(Cached(guid));
    return;
  }
  if (s.downloadingSet.contains(guid)) {
    if (finishCallback) s.downloadCallbacks[guid].push_back(std::move(finishCallback));
    return;
  }
  s.downloadingSet.insert(guid);
  // The entry is created even without a callback, so a GUID can be downloading while WaitingCount
  // is 0.
  auto& list = s.downloadCallbacks[guid];
  if (finishCallback) list.push_back(std::move(finishCallback));

  const std::uint64_t generation = s.generation;
  const bool twoPart = uid != nullptr;
  platform::Console::Info(twoPart ? "StartDownload ...." + *uid + "," + url : "StartDownload ...." + url);
  auto failed = [twoPart, url](const std::string& error) {
    if (twoPart) {
      platform::Console::Info(error);
    } else {
      platform::Console::Error(error + url);
    }
  };
  if (HasControlCharacters(url)) {
    // Refused without a request; answered at the next frame, as a refused URL is.
    platform::MainThreadDispatcher::Enqueue([key, guid, generation, failed] {
      if (generation != S().generation) return;
      failed("URL with control characters refused");
      Finish(key, guid, nullptr, generation);
    });
    return;
  }
  platform::TextureDownloadOptions options;
  options.timeoutMs = s.options.timeoutMs;
  options.caFile = s.options.caFile;
  // Captures copies and no reference into State, since a reset may replace the state while the
  // download runs. Finish is called on failure too, or the GUID would stay in downloadingSet and
  // later requests would wait for nothing.
  platform::DownloadTexture(url, options, [key, guid, generation, failed](platform::TextureDownload result) {
    if (!result.texture && generation == S().generation) failed(result.error);
    Finish(key, guid, result.texture, generation);
  });
}

}  // namespace

void FaceBookAvatarHelper::LetGo(StrongRef<Texture2D>& held) { Release(std::move(held)); }

FaceBookAvatarHelper::Options FaceBookAvatarHelper::GetOptions() { return S().options; }
void FaceBookAvatarHelper::SetOptions(const Options& options) { S().options = options; }

std::string FaceBookAvatarHelper::CreateGUID(std::string_view key) {
  const std::string hex = QNSDK::Plugin::MD5Util::StrToMD5(key);
  // Digest bytes b0..b15 as two hex digits each; the first three fields read little-endian.
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    // Each digest byte takes two hex digits, so byte 3, the first one written, starts at position
    // 6.
    out.append(hex, static_cast<std::size_t>(kOrder[i]) * 2, 2);
  }
  return out;
}

std::string FaceBookAvatarHelper::CachePath(std::string_view key) {
  // The name is only the GUID's text: the path stays inside the folder whatever the key.
  return (fs::path(platform::Application::persistentDataPath()) / kFolder / (CreateGUID(key) + ".jpg")).string();
}

void FaceBookAvatarHelper::BindingAvatar(const std::string& uid) {
  if (uid.empty()) return;
  ++S().avatarRef[uid];
}

void FaceBookAvatarHelper::UnBindingAvatar(const std::string& uid) {
  State& s = S();
  if (uid.empty()) return;
  auto it = s.avatarRef.find(uid);
  if (it == s.avatarRef.end()) return;
  // Two bindings drop to one and return here; the next call reaches zero and goes on to clean up.
  if (--it->second >= 1) return;
  const int count = it->second;
  s.avatarRef.erase(it);
  std::unordered_set<std::string> keys;
  if (auto k = s.avatarKeys.find(uid); k != s.avatarKeys.end()) {
    // Memory entries go, but the files and the downloaded marks stay, so a later request finds a
    // mark without a texture and downloads again.
    keys = std::move(k->second);
    s.avatarKeys.erase(k);
  }
  for (const std::string& key : keys) {
    const std::string guid = CreateGUID(key);
    auto c = s.cachedTextures.find(guid);
    if (c == s.cachedTextures.end()) continue;
    StrongRef<Texture2D> held = std::move(c->second);
    s.cachedTextures.erase(c);
    Release(std::move(held));
  }
  platform::Console::Info("id:" + uid + "\tref:" + std::to_string(count));
}

// May be called before the picture exists; the last unbinding skips keys that have nothing cached.
// Repeated keys are stored once.
void FaceBookAvatarHelper::NoteAvatarKey(const std::string& uid, const std::string& key) {
  if (uid.empty()) return;
  S().avatarKeys[uid].insert(key);
}

// Removes one equal callback per call and leaves the download running. The caller must pass the
// same delegate it registered, since matching is by equality.
void FaceBookAvatarHelper::RemoveDownloadCallback(const std::string& key, const FinishCallback& cb) {
  if (!cb) return;
  auto it = S().downloadCallbacks.find(CreateGUID(key));
  if (it == S().downloadCallbacks.end()) return;
  auto& list = it->second;
  for (auto i = list.begin(); i != list.end(); ++i) {
    if (*i == cb) {
      list.erase(i);
      return;
    }
  }
}

Texture2D* FaceBookAvatarHelper::GetCachedAvatar(const std::string& key) {
  const std::string guid = CreateGUID(key);
  // Memory comes first, then the file; a picture found on disk is put into memory for the next
  // call.
  if (Texture2D* cached = Cached(guid)) return cached;
  const fs::path path = CachePath(key);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  try {
    const std::uintmax_t size = fs::file_size(path);
    const platform::PictureCaps caps;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (size > caps.maxBytes) throw std::runtime_error("cached picture of " + std::to_string(size) + " bytes is too large");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) throw std::runtime_error("cannot read " + path.string());
    // The unique_ptr frees the texture if decoding throws; after Adopt, AddCached takes the
    // cache's hold.
    auto texture = std::make_unique<Texture2D>(std::string(), 2, 2);
    std::string error;
    if (!texture->LoadImage(bytes, &error)) throw std::runtime_error(error);
    Texture2D* made = platform::Asset::Adopt(std::move(texture));
    AddCached(key, made);  // not marked: the next request downloads it again
    return made;
  } catch (const std::exception& e) {
    platform::Console::Info(std::string("FaceBookAavtar init from cache error!:") + e.what());
    return nullptr;
  }
}

void FaceBookAvatarHelper::DownloadAvatar(const std::string& uid, const std::string& url, FinishCallback finishCallback) {
  Request(uid + url, &uid, url, std::move(finishCallback));
}

void FaceBookAvatarHelper::DownloadAvatar(const std::string& url, FinishCallback finishCallback) {
  Request(url, nullptr, url, std::move(finishCallback));
}

// The file and the downloaded mark stay: GetCachedAvatar can load the picture again from disk,
// while a request downloads it anew.
void FaceBookAvatarHelper::RemoveCached(const std::string& key) {
  State& s = S();
  auto it = s.cachedTextures.find(CreateGUID(key));
  if (it == s.cachedTextures.end()) return;
  StrongRef<Texture2D> held = std::move(it->second);
  s.cachedTextures.erase(it);
  Release(std::move(held));
  platform::Console::Info("Destroy::?\?>?>>" + key);
}

// Overwriting an entry just drops its hold, so a caller replacing a texture must first move the
// old hold out and release it, as Finish does.
void FaceBookAvatarHelper::AddCached(const std::string& key, Texture2D* texture) {
  S().cachedTextures[CreateGUID(key)] = StrongRef<Texture2D>(texture);
}

// Failures are logged and not passed on: the picture stays usable from memory and merely has no
// new file.
void FaceBookAvatarHelper::WriteToCache(const std::string& key, Texture2D* texture) {
  try {
    if (!texture) throw std::runtime_error("no texture");
    const fs::path path = CachePath(key);
    fs::create_directories(path.parent_path());
    const std::vector<unsigned char> png = texture->EncodeToPNG();
    if (png.empty()) throw std::runtime_error("PNG encoding failed");
    // Through a temporary file and a rename, so a half-written picture never reads back.
    fs::path temp = path;
    temp += ".part";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      // Closed before the test, so an error while flushing the last bytes is seen, and before the
      // rename, so the file is complete when it takes its final name.
      out.close();
      if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
  } catch (const std::exception& e) {
    platform::Console::Info(std::string("FaceBookAavtar write to cache error!:") + e.what());
  }
}

bool FaceBookAvatarHelper::CompareTexture(Texture2D* t1, Texture2D* t2) {
  // Two nulls count as equal; one null does not.
  if (t1 == t2) return true;
  if (!t1 || !t2) return false;
  // Equal PNG encodings are equal sizes and pixels; comparing those skips two encodings.
  return t1->width() == t2->width() && t1->height() == t2->height() && t1->pixels32() == t2->pixels32();
}

bool FaceBookAvatarHelper::IsDownloading(std::string_view key) { return S().downloadingSet.contains(CreateGUID(key)); }
bool FaceBookAvatarHelper::IsMarkedDownloaded(std::string_view key) {
  return S().downloadedUIDDict.contains(CreateGUID(key));
}
int FaceBookAvatarHelper::WaitingCount(std::string_view key) {
  auto it = S().downloadCallbacks.find(CreateGUID(key));
  return it == S().downloadCallbacks.end() ? 0 : static_cast<int>(it->second.size());
}
int FaceBookAvatarHelper::BindingCount(std::string_view uid) {
  auto it = S().avatarRef.find(std::string(uid));
  return it == S().avatarRef.end() ? 0 : it->second;
}
Texture2D* FaceBookAvatarHelper::MemoryCached(std::string_view key) { return Cached(CreateGUID(key)); }

}  // namespace fv::services
