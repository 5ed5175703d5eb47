#pragma once
// The file index: every downloadable content file (asset bundles, plus the "Resources"
// pseudo-entry for assets built into the application) with its content hash, MD5, size,
// assets and dependencies. One text format serves the shipped index, the hot-update copy
// and the remote index of the update server:
//   UTF-8, a byte-order mark when written (skipped when read, optional), one entry a line
//   ("\n" written; "\n", "\r\n" and "\r" read), fields separated by one TAB:
//   file name, content hash, file MD5, size, asset names (";"-joined), dependency names
//   (";"-joined), and an optional version that is read but never written.
//   Reading stops at the first NUL.
//
// Names in an index come from the network: a line whose file name (or any asset or
// dependency name) is not a safe relative name (file_names.h) is refused with a warning,
// like a short line.
//
// Threads: `BundleFileInfo` and `FileIndices` are built on pool threads and handed to the
// main thread by the owning task once it is done; `ResBundleIndices` is main thread only.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/language.h"
#include "engine/core/resolution.h"
#include "engine/containers/string_key_map.h"
#include "engine/files/version.h"

namespace fv {

namespace index_scan {
struct Line;
}

// The load's text an entry or a set views. Inside a load's entry block it only points at the
// text: the block keeps the text alive, so the parse takes no count per entry. A copy or a
// move takes a count of its own, so whatever it lands in stays valid on its own.
class TextHold {
 public:
  TextHold() = default;
  TextHold(std::shared_ptr<const std::string> text) noexcept : m_Text(std::move(text)) {}  // NOLINT
  TextHold(const TextHold& other) : m_Text(other.Shared()) {}
  TextHold(TextHold&& other) noexcept : m_Text(other.Shared()) { other.m_Text.reset(); }
  TextHold& operator=(const TextHold& other) {
    if (this != &other) m_Text = other.Shared();
    return *this;
  }
  TextHold& operator=(TextHold&& other) noexcept {
    if (this != &other) {
      m_Text = other.Shared();
      other.m_Text.reset();
    }
    return *this;
  }
  const std::string* get() const { return m_Text.get(); }
  // A handle that keeps the text alive by itself.
  std::shared_ptr<const std::string> Shared() const noexcept;

 private:
  friend class FileIndices;
  friend class BundleFileInfo;
  struct Borrow {};
  // Takes `other`'s handle as it is, borrowed or not (the loader, filling entries of a block).
  void Keep(const TextHold& other) { m_Text = other.m_Text; }
  TextHold(Borrow, const std::string* text) noexcept : m_Text(std::shared_ptr<const void>(), text) {}
  std::shared_ptr<const std::string> m_Text;  // no count: borrowed from the block's
};

// One text of an entry: a view into the load's buffer (kept alive by the entry), or its own
// bytes once set by hand. Copies stay valid, so entries and sets copy as values.
class EntryText {
 public:
  EntryText() = default;
  EntryText(const EntryText& other) { *this = other; }
  EntryText& operator=(const EntryText& other) {
    if (this == &other) return *this;
    if (other.m_Owned != nullptr) {
      Own(*other.m_Owned);
    } else {
      m_Owned.reset();
      m_View = other.m_View;
    }
    return *this;
  }
  EntryText(EntryText&&) noexcept = default;
  EntryText& operator=(EntryText&&) noexcept = default;

  std::string_view view() const { return m_View; }
  void Own(std::string text) {
    if (text.empty()) {  // nothing to keep (every entry a load makes starts so)
      m_Owned.reset();
      m_View = {};
      return;
    }
    m_Owned = std::make_unique<std::string>(std::move(text));
    m_View = *m_Owned;
  }
  // `text` must outlive this (it lies in the buffer the owner holds).
  void View(std::string_view text) {
    m_View = text;
    m_Owned.reset();
  }

 private:
  std::string_view m_View;  // into m_Owned when set by hand
  std::unique_ptr<std::string> m_Owned;
};

// The names of a set in order. A set read from an index keeps them in room its load lent
// (which lives as long as the load's text, which the set holds); growing past that room, the
// list moves them to room of its own.
class NameList {
 public:
  NameList() = default;
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;
  NameList(NameList&& other) noexcept { Steal(other); }
  NameList& operator=(NameList&& other) noexcept {
    if (this != &other) {
      Free();
      Steal(other);
    }
    return *this;
  }
  ~NameList() { Free(); }

  std::size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  const std::string_view* begin() const { return m_Data; }
  const std::string_view* end() const { return m_Data + m_Size; }
  const std::string_view& operator[](std::size_t i) const { return m_Data[i]; }
  void reserve(std::size_t count) {
    if (count > m_Capacity) Grow(count);
  }
  void push_back(std::string_view name) {
    if (m_Size == m_Capacity) Grow(m_Capacity < 4 ? 4 : m_Capacity * 2);
    m_Data[m_Size++] = name;
  }
  // Room for `capacity` names that outlives the list; the list never frees it.
  void Lend(std::string_view* room, std::size_t capacity) {
    Free();
    m_Data = room;
    m_Size = 0;
    m_Capacity = capacity;
  }

 private:
  void Grow(std::size_t capacity);
  void Free() {
    if (m_Own) delete[] m_Data;
    m_Data = nullptr;
    m_Size = m_Capacity = 0;
    m_Own = false;
  }
  void Steal(NameList& other) {
    m_Data = other.m_Data;
    m_Size = other.m_Size;
    m_Capacity = other.m_Capacity;
    m_Own = other.m_Own;
    other.m_Data = nullptr;
    other.m_Size = other.m_Capacity = 0;
    other.m_Own = false;
  }
  std::string_view* m_Data = nullptr;
  std::size_t m_Size = 0;
  std::size_t m_Capacity = 0;
  bool m_Own = false;
};

// A set of texts that keeps the order of first insertion and drops duplicates. Names read
// from an index view the load's buffer, which the set keeps alive; names added later are
// owned one by one, never moved, so the views of the others stay valid whatever is added.
class OrderedNameSet {
 public:
  OrderedNameSet() = default;
  OrderedNameSet(const OrderedNameSet& other);
  OrderedNameSet& operator=(const OrderedNameSet& other);
  OrderedNameSet(OrderedNameSet&&) noexcept = default;
  OrderedNameSet& operator=(OrderedNameSet&&) noexcept = default;

  // False (and nothing changes) when the name is already present.
  bool Add(std::string name);
  bool Contains(std::string_view name) const;
  void Reserve(std::size_t count) { m_Order.reserve(count); }
  std::size_t size() const { return m_Order.size(); }
  bool empty() const { return m_Order.empty(); }
  auto begin() const { return m_Order.begin(); }
  auto end() const { return m_Order.end(); }
  std::span<const std::string_view> Items() const { return {m_Order.begin(), m_Order.size()}; }

 private:
  friend class BundleFileInfo;
  friend class ResBundleIndices;
  // A name lying in `m_Buffer`; false when already present.
  bool AddView(std::string_view name);
  // The same for a name whose folded hash the caller keeps as the next of `m_Hashes`:
  // small sets compare hashes before texts.
  bool AddHashedView(std::string_view name, std::size_t hash);
  void Index(std::string_view name);

  TextHold m_Buffer;  // the load's text the views lie in
  NameList m_Order;
  // The case-folded hashes of the first `m_Hashed` names, made by the parse while the names
  // were in the cache; they lie beside the load's text (same lifetime as `m_Buffer`), so the
  // bind on the main thread need not read the names again. Names are only ever appended.
  const std::size_t* m_Hashes = nullptr;
  std::size_t m_Hashed = 0;
  // Made when first needed: a set read from an index has neither.
  struct Extra {
    std::vector<std::unique_ptr<std::string>> owned;  // names added by hand
    StringKeyMap<char> index;  // every name, once the set is past a handful
  };
  Extra& More();
  std::unique_ptr<Extra> m_Extra;
};

// Language, resolution and version tag of an entry; untagged, the distinguished instances
// (`Language::Invariant()`, `Resolution::Autofit()`, `Version::Empty()`). An untagged
// value holds nothing, so the tens of thousands of entries and assets of an index cost no
// reference counting for their tags.
class ReversionControl {
 public:
  const LanguagePtr& Language() const;
  void SetLanguage(LanguagePtr language);  // null keeps the current value
  const ResolutionPtr& Resolution() const;
  void SetResolution(ResolutionPtr resolution);  // null keeps the current value
  const VersionPtr& Version() const;
  void SetVersion(VersionPtr version);  // null keeps the current value
  // Language name, TAB, resolution text, TAB, version text.
  std::string ToString() const;

 protected:
  ReversionControl() = default;
  ReversionControl(const ReversionControl& other)
      : m_Tags(other.m_Tags != nullptr ? std::make_unique<Tags>(*other.m_Tags) : nullptr) {}
  ReversionControl& operator=(const ReversionControl& other) {
    if (this != &other) m_Tags = other.m_Tags != nullptr ? std::make_unique<Tags>(*other.m_Tags) : nullptr;
    return *this;
  }
  ReversionControl(ReversionControl&&) noexcept = default;
  ReversionControl& operator=(ReversionControl&&) noexcept = default;
  ~ReversionControl() = default;

 private:
  struct Tags {
    LanguagePtr language;  // null: the distinguished instance
    ResolutionPtr resolution;
    VersionPtr version;
  };
  Tags& MakeTags();
  // Made by the first tag set: tens of thousands of untagged entries and assets are one
  // pointer each.
  std::unique_ptr<Tags> m_Tags;
};

class AssetInfo : public ReversionControl {
 public:
  enum class StorageMode : int { Resources = 0, Native = 1, BundleFile = 2 };

  AssetInfo(std::string name, std::string virtualPath, StorageMode mode);
  // A copy owns its texts.
  AssetInfo(const AssetInfo& other);
  AssetInfo& operator=(const AssetInfo& other);
  std::string_view Name() const { return m_NameView; }
  std::string_view VirtualPath() const { return m_PathView; }
  StorageMode Storage() const { return m_StorageMode; }
  // Name, TAB, virtual path, TAB, mode name ("Resources", "Native", "BundleFile"), TAB,
  // the tag text.
  std::string ToString() const;

  // What only a table can make: an asset whose texts lie in the table's own block, which
  // keeps them alive and unchanged for as long as the asset.
  class TableTexts {
    friend class ResBundleIndices;
    friend class AssetInfo;
    TableTexts(std::string_view name, std::string_view path) : name(name), path(path) {}
    std::string_view name;
    std::string_view path;
  };
  AssetInfo(TableTexts texts, StorageMode mode);

 private:
  struct OwnedTexts {
    std::string name;
    std::string path;
  };
  std::string_view m_NameView;  // into m_Owned, or into a table's block
  std::string_view m_PathView;
  std::unique_ptr<OwnedTexts> m_Owned;
  StorageMode m_StorageMode;
};
using AssetInfoPtr = std::shared_ptr<AssetInfo>;

class BundleFileInfo : public ReversionControl {
 public:
  static constexpr int Min_Property = 4;

  explicit BundleFileInfo(std::string fileName);

  std::string_view FileName() const { return m_FileName.view(); }
  std::string_view ContentHash() const { return m_ContentHash.view(); }
  void SetContentHash(std::string hash) { m_ContentHash.Own(std::move(hash)); }
  std::string_view FileMd5() const { return m_FileMd5.view(); }
  void SetFileMd5(std::string md5) { m_FileMd5.Own(std::move(md5)); }
  // Bytes; 64-bit so that totals and large files never wrap.
  std::int64_t Size() const { return m_Size; }
  void SetSize(std::int64_t size) { m_Size = size; }
  const OrderedNameSet& AssetNames() const { return m_AssetNames; }
  OrderedNameSet& AssetNames() { return m_AssetNames; }
  const OrderedNameSet& Dependences() const { return m_DependenceFiles; }
  OrderedNameSet& Dependences() { return m_DependenceFiles; }
  // The folder URL the file loads from; set when an index is bound, never stored. One
  // binding shares one text among all its entries.
  const std::string& LocationPath() const;
  void SetLocationPath(std::string path);
  void SetLocationPath(std::shared_ptr<const std::string> path);
  // The file name is exactly "Resources": assets built into the application, no stored file.
  bool IsResourceFile() const { return FileName() == "Resources"; }

  // Fields 1 to 6 joined by TAB (no version, no line end).
  std::string ToCsv() const;
  // The entry of one line, or null with a warning: fewer than 4 fields
  // ("Error AssetFileInfo Small than Min_Property: " + line), an empty name
  // ("Error AssetFileInfo Empty or Null Name: " + line), or an unsafe name.
  static std::shared_ptr<BundleFileInfo> FromCsv(std::string_view line);
  // What a load's parse keeps besides its entries (the loader's, not for callers): the name
  // lists and the asset names' hashes, in blocks that never move so the sets may point into
  // them, and the
  // warnings, written in line order once the parallel parts are done. Without one, names
  // are hashed at the bind and warnings written at once.
  struct ParsePool;
  struct ParseSink {
    ParsePool* pool = nullptr;
    std::vector<std::string>* warnings = nullptr;
  };
  // ToCsv, TAB, location path, TAB, the tag text.
  std::string ToString() const;

 private:
  friend class FileIndices;
  friend class ResBundleIndices;
  // Reads `line`, which lies in `buffer`, into this entry; false (with the warning) when
  // the line is not an entry.
  bool ReadLine(std::string_view line, const std::shared_ptr<const std::string>& buffer, ParseSink* sink = nullptr);
  // The same from a line already split (by the loader's scan, or by `ReadLine`).
  bool ReadScanned(const index_scan::Line& line, const TextHold& buffer, ParseSink* sink);

  TextHold m_Buffer;  // the load's text the fields view
  EntryText m_FileName;
  EntryText m_ContentHash;
  EntryText m_FileMd5;
  std::int64_t m_Size = 0;
  std::size_t m_NameHash = 0;  // of the file name read from the load (the table's key)
  bool m_NameHashed = false;
  OrderedNameSet m_AssetNames;
  OrderedNameSet m_DependenceFiles;
  std::shared_ptr<const std::string> m_LocationPath;
};
using BundleFileInfoPtr = std::shared_ptr<BundleFileInfo>;

// One index file in file order; two entries of one name both stay.
class FileIndices {
 public:
  FileIndices();
  std::vector<BundleFileInfoPtr>& FileList() { return m_FileInfos; }
  const std::vector<BundleFileInfoPtr>& FileList() const { return m_FileInfos; }

  // Appends `FromCsv(line)` when it is an entry.
  void AddLine(std::string_view line);
  // Reads a whole index text (byte-order mark optional, any line end, stops at NUL). The
  // entries of one load lie in one block and view one copy of the text.
  void LoadText(std::string_view text);
  // Reads the stream from its position to its end as an index file. A read error ends the
  // reading with the warning "Load size:{0} exceptions:{1}"; entries read before it stay.
  // Returns false when reading failed (so a patch can refuse a partial index).
  bool Load(std::istream* stream);
  // Byte-order mark and one line per entry ("\n"), null entries skipped; false for no
  // stream or a write error (passed to `Log::LogException`).
  bool Save(std::ostream* stream) const;
  // The exact bytes `Save` writes.
  std::string ToText() const;

 private:
  // `LoadText` over a text this load then owns.
  void LoadOwnedText(std::string text);

  std::vector<BundleFileInfoPtr> m_FileInfos;
};
using FileIndicesPtr = std::shared_ptr<FileIndices>;

// Lookup tables of the current content: bundle file name to entry, asset name to asset.
class ResBundleIndices {
 public:
  ResBundleIndices();

  // Ignores null and empty names; "Resources" entries go to the resources list; any other
  // entry replaces an earlier one of its name in place (table order is first entry).
  void BuildBoundFileInfo(const BundleFileInfoPtr& entry);
  // Ignores an empty name; replaces an earlier asset of the name.
  void BuildAssetInfo(std::string_view name, std::string_view fileName,
                      AssetInfo::StorageMode mode);
  // "Resources" entries' assets first, then each bundle's assets in table order.
  void BuildAssetFromFile();

  BundleFileInfoPtr GetBundleFileInfo(std::string_view fileName) const;
  // Asset names compare without regard to ASCII case.
  AssetInfoPtr GetAssetInfo(std::string_view assetName) const;
  bool HasBundleFileInfo(std::string_view fileName) const;
  bool HasAssetInfo(std::string_view assetName) const;
  // Bundle entries, "Resources" entries not counted.
  int BundleCount() const;
  // Bundle entries in table order.
  const std::vector<BundleFileInfoPtr>& BundleFileInfos() const { return m_BundleOrder; }
  const std::vector<BundleFileInfoPtr>& ResourceFileInfos() const { return m_ResourceFileInfos; }

  // The entry's location path and content hash; "" and "" for an unknown name.
  std::string GetBundleURL(std::string_view bundleName, std::string& contentHash) const;
  // A known Native asset's virtual path; another known asset's name after the error
  // "Load Not Native. Use Origin: " + name; an unknown asset's name; joined to `prefix`
  // with `FileUtil::PathCombine`.
  std::string GetNativeAssetPath(std::string_view assetName, std::string_view prefix) const;
  std::string ToString() const;

 private:
  // Both tables are open-addressed hash indexes over positions, sized up front and keyed by
  // views of the texts the entries and assets already hold, so binding an index of 10,000
  // entries and 40,000 assets allocates a handful of blocks, not an object per name.
  struct AssetBinding {
    AssetInfo* asset = nullptr;
    std::uint32_t owner = 0;  // position in m_AssetOwners
  };
  // Eight bytes a slot, so the index of 40,000 assets stays small in the cache.
  struct AssetSlot {
    std::uint32_t tag = 0;       // the hash's high half
    std::uint32_t position = 0;  // in m_AssetBindings + 1; 0: free
  };
  const AssetBinding* FindAsset(std::string_view name) const;
  // Binds `asset` (owned by m_AssetOwners[owner]) to its name, replacing an earlier one.
  void PutAsset(AssetInfo* asset, std::uint32_t owner);
  void PutAsset(AssetInfo* asset, std::uint32_t owner, std::size_t hash);
  void ReserveAssets(std::size_t count);
  void ReserveBundles(std::size_t count);
  std::size_t FindBundlePosition(std::string_view fileName, std::size_t hash) const;  // npos when unknown

  std::vector<std::uint32_t> m_BundleIndex;  // position in m_BundleOrder + 1; 0: free
  std::vector<BundleFileInfoPtr> m_BundleOrder;
  std::vector<std::size_t> m_BundleHashes;  // of each m_BundleOrder name: a probe or a rehash reads no entry
  // Asset names compare without regard to case, like asset paths everywhere else.
  std::vector<AssetSlot> m_AssetSlots;
  std::vector<AssetBinding> m_AssetBindings;  // one per name
  // What keeps assets alive: a block of the assets one `BuildAssetFromFile` made (with one
  // buffer of copies of their names and paths, so no later change to an entry reaches
  // them), or one asset of `BuildAssetInfo`. A handle given out is
  // an alias of its owner.
  std::vector<std::shared_ptr<void>> m_AssetOwners;
  std::vector<BundleFileInfoPtr> m_ResourceFileInfos;
};
using ResBundleIndicesPtr = std::shared_ptr<ResBundleIndices>;

}  // namespace fv
