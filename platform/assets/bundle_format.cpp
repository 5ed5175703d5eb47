/*
 * Reads and writes asset bundles: zip archives that hold a JSON manifest and one entry per asset.
 * Decoding checks sizes, entry names and the whole manifest before it unpacks an asset, then
 * recomputes the content hash over the result and compares it with the manifest's. Encoding sorts
 * the assets, hashes them, writes the manifest first and builds the archive in memory. Both
 * directions share ComputeContentHash and the same path rules, so what one writes the other can
 * verify.
 */
#include "platform/assets/bundle_format.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "platform/assets/asset_path.h"
#include "platform/assets/json_util.h"

namespace fv::platform {

namespace {

// Discarding frees an archive without writing changes, which suits both a reader and a writer that
// gave up before zip_close.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

// Drops one reference; libzip frees the source when the last one goes. Whoever hands a source to
// an archive has to release or keep it accordingly.
struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

// Also finishes `error`, so the caller must not use it again without a new zip_error_init.
std::string ZipErrorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

// A zip entry name: a safe relative path, or one followed by "/" for a folder entry.
bool IsSafeEntryName(std::string_view name) {
  // "ui/" is checked as "ui". A lone "/" is left as it is and refused, and "ui//" still ends in an
  // empty segment after the cut and is refused too.
  if (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  return IsSafeAssetPath(name);
}

// Reads entry `index` whole, checking that it holds exactly `size` bytes and passes its
// checksum (libzip verifies the CRC when the last byte is read).
bool ReadEntry(zip_t* archive, zip_uint64_t index, std::size_t size, std::string& out,
               std::string& error) {
  ZipFile file(zip_fopen_index(archive, index, 0));
  if (!file) {
    error = zip_strerror(archive);
    return false;
  }
  // The whole size is allocated up front, so callers compare it with their limits first. On
  // failure `out` may be left partly filled.
  out.resize(size);
  std::size_t done = 0;
  // zip_fread may return fewer bytes than asked for, so it is called until `size` is reached. An
  // early end, say after 10 of 12 bytes, is reported as truncated.
  while (done < size) {
    const zip_int64_t n = zip_fread(file.get(), out.data() + done, size - done);
    if (n < 0) {
      error = zip_file_strerror(file.get());
      return false;
    }
    if (n == 0) {
      error = "truncated: " + std::to_string(done) + " of " + std::to_string(size) + " bytes";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // One more byte is asked for to prove that the data ends here. For an empty entry this is the
  // only read, since the loop above does not run.
  char extra = 0;
  const zip_int64_t more = zip_fread(file.get(), &extra, 1);
  if (more < 0) {
    error = zip_file_strerror(file.get());
    return false;
  }
  if (more > 0) {
    error = "holds more bytes than its declared " + std::to_string(size);
    return false;
  }
  // Released before closing, so that the deleter does not close the file a second time. The close
  // is done by hand because its result reports errors in the data.
  if (zip_fclose(file.release()) != 0) {
    error = "checksum or data error";
    return false;
  }
  return true;
}

// One line of the manifest as written, not yet checked: DecodeInto compares it with the archive
// before anything relies on it.
struct ManifestAsset {
  std::string path;
  std::string type;
  std::string entry;
  std::uint64_t size = 0;
};

// Checks only the shape of the manifest: fields present and of the right kind. Its own error texts
// are written to follow the word "manifest", as in "manifest is not a JSON object". Unknown fields
// are ignored.
bool ParseManifest(std::string_view text, std::string& name, std::string& contentHash,
                   std::vector<ManifestAsset>& assets, std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(text, doc, error)) return false;
  if (!doc.is_object()) {
    error = "is not a JSON object";
    return false;
  }
  const auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer() ||
      format->get<std::int64_t>() != kBundleFormatVersion) {
    error = "has no \"format\" " + std::to_string(kBundleFormatVersion);
    return false;
  }
  // The name is optional; without it `name` keeps the value it came with, which is empty when
  // DecodeBundle is the caller.
  if (const auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string()) {
      error = "\"name\" is not text";
      return false;
    }
    name = it->get<std::string>();
  }
  const auto hash = doc.find("contentHash");
  if (hash == doc.end() || !hash->is_string()) {
    error = "has no text \"contentHash\"";
    return false;
  }
  contentHash = hash->get<std::string>();
  const auto list = doc.find("assets");
  if (list == doc.end() || !list->is_array()) {
    error = "has no \"assets\" list";
    return false;
  }
  assets.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& item = (*list)[i];
    const std::string where = "asset " + std::to_string(i);
    if (!item.is_object()) {
      error = where + " is not an object";
      return false;
    }
    ManifestAsset asset;
    // The three text fields share one check, with each key paired to the member it fills.
    for (auto [key, field] : {std::pair{"path", &asset.path}, std::pair{"type", &asset.type},
                              std::pair{"entry", &asset.entry}}) {
      const auto it = item.find(key);
      if (it == item.end() || !it->is_string()) {
        error = where + " has no text \"" + key + "\"";
        return false;
      }
      *field = it->get<std::string>();
    }
    const auto size = item.find("size");
    // Only a whole number from 0 up is accepted: 12 passes, while -1, 12.0 and "12" are refused,
    // so the conversion below cannot wrap.
    if (size == item.end() || !size->is_number_unsigned()) {
      error = where + " has no \"size\"";
      return false;
    }
    asset.size = size->get<std::uint64_t>();
    assets.push_back(std::move(asset));
  }
  return true;
}

// Two lower-case digits per byte, high half first: 0x3f gives "3f".
std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xf]);
  }
  return out;
}

// Does the work of DecodeBundle and may leave `out` half filled on failure, which its caller
// clears. Steps run from cheap to costly: archive size, entry names, manifest, every listed asset,
// and only then the asset data and the hash.
bool DecodeInto(std::string_view bytes, const BundleLimits& limits, BundleContent& out,
                std::string& error) {
  if (bytes.size() > limits.maxFileBytes) {
    error = "bundle of " + std::to_string(bytes.size()) + " bytes is over the limit";
    return false;
  }
  if (bytes.empty()) {
    // libzip reads no bytes as an archive with no entries; a bundle file never is one.
    error = "not a readable zip archive (the file is empty)";
    return false;
  }
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The source borrows `bytes` without copying them (the 0 means libzip does not free them), so
  // they must outlive the archive.
  ZipSource source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr));
  if (!source) {
    error = "not a readable zip archive (" + ZipErrorText(&zerr) + ")";
    return false;
  }
  // ZIP_CHECKCONS adds stricter consistency checks on opening. If opening fails, the source still
  // belongs to `source`, which frees it.
  ZipArchive archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
  if (!archive) {
    error = "not a readable zip archive (" + ZipErrorText(&zerr) + ")";
    return false;
  }
  source.release();  // the archive owns it now
  zip_error_fini(&zerr);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  // The one extra entry is the manifest: with maxEntries at 10, an archive of 11 entries passes
  // and one of 12 does not.
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries + 1) {
    error = "too many zip entries";
    return false;
  }
  // Every entry name is checked, listed or not, and must be unique.
  std::unordered_set<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    // A null name becomes "", which the next check refuses.
    const std::string name = raw ? raw : "";
    if (!IsSafeEntryName(name)) {
      error = "unsafe zip entry name \"" + name.substr(0, 200) + "\"";
      return false;
    }
    if (!names.insert(name).second) {
      error = "duplicate zip entry \"" + name + "\"";
      return false;
    }
  }

  // Fills `st` and refuses an entry whose size is unknown, that is encrypted, or that is neither
  // stored nor deflated. It reads only metadata, so callers can check sizes before unpacking.
  auto statEntry = [&](zip_int64_t index, const std::string& name, zip_stat_t& st) {
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE)) {
      error = "entry \"" + name + "\": " + zip_strerror(archive.get());
      return false;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      error = "entry \"" + name + "\" is encrypted";
      return false;
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE) {
      error = "entry \"" + name + "\" uses an unsupported compression";
      return false;
    }
    return true;
  };

  const std::string manifestName(kBundleManifestEntry);
  const zip_int64_t manifestIndex =
      zip_name_locate(archive.get(), manifestName.c_str(), ZIP_FL_ENC_RAW);
  if (manifestIndex < 0) {
    error = "no manifest (\"" + manifestName + "\")";
    return false;
  }
  zip_stat_t st;
  if (!statEntry(manifestIndex, manifestName, st)) return false;
  // Compared before ReadEntry, which allocates the full size at once.
  if (st.size > limits.maxManifestBytes) {
    error = "manifest of " + std::to_string(st.size) + " bytes is over the limit";
    return false;
  }
  std::string manifestText;
  if (!ReadEntry(archive.get(), static_cast<zip_uint64_t>(manifestIndex),
                 static_cast<std::size_t>(st.size), manifestText, error)) {
    error = "manifest: " + error;
    return false;
  }
  std::vector<ManifestAsset> listed;
  std::string manifestHash;
  if (!ParseManifest(manifestText, out.name, manifestHash, listed, error)) {
    error = "manifest " + error;
    return false;
  }
  if (listed.size() > limits.maxEntries) {
    error = "manifest lists too many assets";
    return false;
  }

  // First every check that needs no decompression, so that a lying manifest costs nothing.
  std::unordered_set<std::string> pathKeys;
  std::unordered_set<std::string> entries;
  std::vector<zip_int64_t> indices;
  std::uint64_t total = 0;
  for (const ManifestAsset& asset : listed) {
    const std::string where = "asset \"" + asset.path.substr(0, 200) + "\"";
    if (!IsSafeAssetPath(asset.path)) {
      error = "manifest lists an unsafe path: " + where;
      return false;
    }
    if (!pathKeys.insert(AssetPathKey(asset.path)).second) {
      error = "manifest lists " + where + " twice (paths ignore case)";
      return false;
    }
    if (asset.type.empty()) {
      error = where + " has an empty type";
      return false;
    }
    // Each entry may serve one asset, and the manifest cannot be listed as an asset itself.
    if (asset.entry == manifestName || !entries.insert(asset.entry).second) {
      error = where + " names entry \"" + asset.entry + "\" that is taken";
      return false;
    }
    const zip_int64_t index = zip_name_locate(archive.get(), asset.entry.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) {
      error = where + ": entry \"" + asset.entry + "\" is missing";
      return false;
    }
    if (!statEntry(index, asset.entry, st)) return false;
    // The two sizes must agree, so the limits tested below on the manifest's figure hold for the
    // archive's declared size as well.
    if (st.size != asset.size) {
      error = where + ": entry holds " + std::to_string(st.size) + " bytes, manifest says " +
              std::to_string(asset.size);
      return false;
    }
    if (asset.size > limits.maxEntryBytes) {
      error = where + " of " + std::to_string(asset.size) + " bytes is over the entry limit";
      return false;
    }
    // Tested after each addition, so the sum is within maxTotalBytes whenever the next size is
    // added.
    total += asset.size;
    if (total > limits.maxTotalBytes) {
      error = "assets over the total limit of " + std::to_string(limits.maxTotalBytes) + " bytes";
      return false;
    }
    // Filled in step with `listed`: indices[i] is the archive entry of listed[i], so the unpacking
    // loop needs no second lookup.
    indices.push_back(index);
  }

  out.assets.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    BundleAsset asset{listed[i].path, listed[i].type, {}};
    if (!ReadEntry(archive.get(), static_cast<zip_uint64_t>(indices[i]),
                   static_cast<std::size_t>(listed[i].size), asset.bytes, error)) {
      error = "asset \"" + listed[i].path + "\": " + error;
      return false;
    }
    out.assets.push_back(std::move(asset));
  }
  // Hashed from the unpacked data, not taken from the manifest, so a changed path, type or byte
  // shows up as a difference.
  out.contentHash = ComputeContentHash(out.assets);
  if (out.contentHash != manifestHash) {
    error = "content hash " + out.contentHash + " differs from the manifest's " +
            manifestHash.substr(0, 64);
    return false;
  }
  return true;
}

}  // namespace

// `out` is cleared before the work, so nothing from an earlier bundle mixes with this one.
bool DecodeBundle(std::string_view bytes, const BundleLimits& limits, BundleContent& out,
                  std::string& error) {
  out = {};
  if (DecodeInto(bytes, limits, out, error)) return true;
  out = {};  // nothing half-decoded reaches the caller
  return false;
}

std::string ComputeContentHash(const std::vector<BundleAsset>& assets) {
  // Pointers are sorted instead of the assets, so the caller's order stays and no asset data is
  // copied. Sorting by path makes the hash independent of list order; the bundle name is not part
  // of it.
  std::vector<const BundleAsset*> sorted;
  sorted.reserve(assets.size());
  for (const BundleAsset& asset : assets) sorted.push_back(&asset);
  std::sort(sorted.begin(), sorted.end(),
            [](const BundleAsset* a, const BundleAsset* b) { return a->path < b->path; });

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  // Each field is preceded by its length as 8 bytes, lowest first: a length of 3 goes in as 03 and
  // seven zero bytes. Without it, path "ab" with type "c" would hash like path "a" with type "bc".
  auto field = [&ctx](std::string_view bytes) {
    std::array<unsigned char, 8> length{};
    std::uint64_t n = bytes.size();
    for (unsigned char& b : length) {
      b = static_cast<unsigned char>(n & 0xff);
      n >>= 8;
    }
    EVP_DigestUpdate(ctx.get(), length.data(), length.size());
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
  };
  for (const BundleAsset* asset : sorted) {
    field(asset->path);
    field(asset->type);
    field(asset->bytes);
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest.data(), &size);
  // Keeps the first 16 of SHA-256's 32 bytes, which gives 32 hex digits. Decoding compares this
  // exact text, so changing the length makes existing bundles fail.
  return Hex(digest.data(), 16);
}

// Changes `content` as well: its assets end up sorted by path and its contentHash is set.
// `archiveBytes` is not touched until the archive has been written and reopened for reading.
bool EncodeBundle(BundleContent& content, std::string& archiveBytes, std::string& error) {
  std::sort(content.assets.begin(), content.assets.end(),
            [](const BundleAsset& a, const BundleAsset& b) { return a.path < b.path; });
  std::unordered_set<std::string> keys;
  for (const BundleAsset& asset : content.assets) {
    // The entry name adds the data folder, and must itself stay within the name limit.
    if (!IsSafeAssetPath(asset.path) ||
        asset.path.size() + kBundleDataFolder.size() > kMaxAssetPathLength) {
      error = "unsafe asset path \"" + asset.path + "\"";
      return false;
    }
    // Refuses the same clash that decoding refuses, so no bundle is written that could not be read
    // back for that reason.
    if (!keys.insert(AssetPathKey(asset.path)).second) {
      error = "two assets at \"" + asset.path + "\" (paths ignore case)";
      return false;
    }
  }
  content.contentHash = ComputeContentHash(content.assets);

  nlohmann::json list = nlohmann::json::array();
  for (const BundleAsset& asset : content.assets) {
    list.push_back({{"path", asset.path},
                    {"type", asset.type},
                    {"entry", std::string(kBundleDataFolder) + asset.path},
                    {"size", asset.bytes.size()}});
  }
  nlohmann::json manifest = {{"format", kBundleFormatVersion},
                             {"name", content.name},
                             {"contentHash", content.contentHash},
                             {"assets", std::move(list)}};
  // The JSON library keeps object keys sorted and the assets are already in path order, so equal
  // content gives the same manifest text.
  const std::string manifestText = manifest.dump(1, '\t') + "\n";

  zip_error_t zerr;
  zip_error_init(&zerr);
  // An empty memory buffer that libzip fills when the archive is closed.
  ZipSource target(zip_source_buffer_create(nullptr, 0, 0, &zerr));
  if (!target) {
    error = ZipErrorText(&zerr);
    return false;
  }
  ZipArchive archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &zerr));
  if (!archive) {
    error = ZipErrorText(&zerr);
    return false;
  }
  zip_error_fini(&zerr);
  // The opened archive took over the first reference and zip_close drops it. This second one
  // belongs to `target`, which would otherwise point to a freed source.
  zip_source_keep(target.get());  // read back after zip_close

  auto add = [&](const std::string& name, std::string_view bytes) {
    // The data is borrowed and not read until zip_close, so `manifestText` and the assets must
    // stay alive and unchanged until then.
    zip_source_t* data = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
    const zip_int64_t index =
        data ? zip_file_add(archive.get(), name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    // libzip owns the source only once zip_file_add succeeds; after a failure it must be freed
    // here.
    if (index < 0) {
      if (data) zip_source_free(data);
      error = "adding \"" + name + "\": " + zip_strerror(archive.get());
      return false;
    }
    // The date holds the day in its low five bits, the month above them and the years since 1980
    // on top, so (1 << 5) | 1 is January 1 with year 0.
    const auto i = static_cast<zip_uint64_t>(index);
    // 1980-01-01 00:00, the earliest DOS date: no clock or time zone reaches the bytes.
    if (zip_set_file_compression(archive.get(), i, ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_dostime(archive.get(), i, 0, (1 << 5) | 1, 0) != 0) {
      error = "setting up \"" + name + "\": " + zip_strerror(archive.get());
      return false;
    }
    return true;
  };
  if (!add(std::string(kBundleManifestEntry), manifestText)) return false;
  for (const BundleAsset& asset : content.assets) {
    if (!add(std::string(kBundleDataFolder) + asset.path, asset.bytes)) return false;
  }
  // The entries are compressed and written here. If this fails the archive still exists, and its
  // deleter discards it.
  if (zip_close(archive.get()) != 0) {
    error = std::string("writing the archive: ") + zip_strerror(archive.get());
    return false;
  }
  // Without the release, the deleter would discard an archive that is already freed.
  archive.release();  // closed and freed by zip_close

  if (zip_source_open(target.get()) != 0) {
    error = "reading the archive back";
    return false;
  }
  archiveBytes.clear();
  // Read in pieces of up to 64 KiB until a read returns 0, which marks the end.
  std::array<char, 65536> buffer{};
  for (;;) {
    const zip_int64_t n = zip_source_read(target.get(), buffer.data(), buffer.size());
    if (n < 0) {
      zip_source_close(target.get());
      error = "reading the archive back";
      return false;
    }
    if (n == 0) break;
    archiveBytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
  zip_source_close(target.get());
  return true;
}

}  // namespace fv::platform
