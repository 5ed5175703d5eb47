#include "engine/files/file_index.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/files/file_names.h"
#include "engine/files/index_scan.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "platform/assets/asset_path.h"
#include "platform/core/integer_text.h"
#include "platform/core/thread_pool.h"

namespace fv {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Eight bytes with ASCII upper case folded to lower case; other bytes unchanged.
std::uint64_t FoldWord(std::uint64_t x) {
  const std::uint64_t low7 = x & ~kHighs;
  const std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;  // high bit: low7 >= 'A'
  const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // high bit: low7 > 'Z'
  const std::uint64_t upper = atLeastA & ~aboveZ & ~x & kHighs;
  return x | (upper >> 2);  // 0x80 >> 2 is the case bit
}

std::uint64_t LoadWord(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

__extension__ typedef unsigned __int128 Wide;

// The two halves of the 128-bit product folded into one: one multiply mixes 16 bytes.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A hash of the case-folded text with one multiply per sixteen bytes (the table hashes 50,000
// names per load; a byte-at-a-time or a word-at-a-time chain was most of it). From 32 bytes on
// two chains run side by side, and the last sixteen bytes are read whole (overlapping), so a
// name of 33 to 64 bytes, the common length, costs two or three steps of each chain.
std::size_t FoldedHash(std::string_view s) {
  constexpr std::uint64_t k0 = 0xa0761d6478bd642full;
  constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbull;
  constexpr std::uint64_t k2 = 0x8ebc6af09c88c6e3ull;
  constexpr std::uint64_t k3 = 0x589965cc75374cc3ull;
  const char* p = s.data();
  std::size_t n = s.size();
  auto word = [](const char* at) { return FoldWord(LoadWord(at, 8)); };
  std::uint64_t h = k0 ^ n;
  if (n < 32) {
    for (; n >= 16; p += 16, n -= 16) h = Mix(word(p) ^ k1, word(p + 8) ^ h);
    if (n > 8) {
      h = Mix(FoldWord(LoadWord(p, 8)) ^ k1, FoldWord(LoadWord(p + 8, n - 8)) ^ h);
    } else if (n > 0) {
      h = Mix(FoldWord(LoadWord(p, n)) ^ k1, h);
    }
    return static_cast<std::size_t>(Mix(h ^ k2, s.size() ^ k1));
  }
  std::uint64_t g = k3 ^ n;
  const char* last = s.data() + s.size() - 16;
  for (; n > 32; p += 32, n -= 32) {
    h = Mix(word(p) ^ k1, word(p + 8) ^ h);
    g = Mix(word(p + 16) ^ k2, word(p + 24) ^ g);
  }
  // 1 to 32 bytes left, at least 32 read in all: the first sixteen of them and the text's last.
  if (n > 16) h = Mix(word(p) ^ k1, word(p + 8) ^ h);
  g = Mix(word(last) ^ k2, word(last + 8) ^ g);
  return static_cast<std::size_t>(Mix(h ^ k2, g ^ s.size()));
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    if (FoldWord(LoadWord(a.data() + i, 8)) != FoldWord(LoadWord(b.data() + i, 8))) return false;
  }
  const std::size_t rest = a.size() - i;
  return rest == 0 || FoldWord(LoadWord(a.data() + i, rest)) == FoldWord(LoadWord(b.data() + i, rest));
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kResourcesName = "Resources";

// The standard integer style in 64 bits: sizes and their totals never wrap. Anything else
// (or overflow) reads as 0.
std::int64_t ParseSize(std::string_view text) {
  // The common case, digits only and too few to overflow, in one pass: the general reader
  // trims, takes a sign, validates every byte, then checks the range at every digit.
  if (!text.empty() && text.size() <= 18) {
    std::uint64_t value = 0;  // wraps harmlessly on a non-digit, which is then not used
    bool digits = true;
    for (const char c : text) {
      digits = digits && c >= '0' && c <= '9';
      value = value * 10 + static_cast<std::uint64_t>(static_cast<unsigned char>(c) - '0');
    }
    if (digits) return static_cast<std::int64_t>(value);
  }
  std::int64_t size = 0;
  return platform::ParseInt64(text, size) == platform::IntegerTextResult::Ok ? size : 0;
}

void AppendJoined(std::string& out, const OrderedNameSet& names) {
  bool first = true;
  for (const std::string_view name : names) {
    if (!first) out.push_back(';');
    out.append(name);
    first = false;
  }
}

// Whether `text` is a view into the load's text (not a name added by hand).
bool LiesIn(const TextHold& load, std::string_view text) {
  const std::string* in = load.get();
  if (in == nullptr || text.data() == nullptr) return false;
  const std::less_equal<const char*> notAfter;
  return notAfter(in->data(), text.data()) && notAfter(text.data() + text.size(), in->data() + in->size());
}

const char* StorageModeName(AssetInfo::StorageMode mode) {
  switch (mode) {
    case AssetInfo::StorageMode::Resources:
      return "Resources";
    case AssetInfo::StorageMode::Native:
      return "Native";
    case AssetInfo::StorageMode::BundleFile:
      return "BundleFile";
  }
  return "Unknown";
}

}  // namespace

// ---- OrderedNameSet

// Most sets hold a handful of names: those are searched in order, without a hash table
// (which would cost an allocation per name); larger ones index every name.
constexpr std::size_t kLinearSetSize = 16;

// Hashed names are views into the buffer, so they stay views and keep their hashes.
OrderedNameSet::OrderedNameSet(const OrderedNameSet& other)
    : m_Buffer(other.m_Buffer), m_Hashes(other.m_Hashes), m_Hashed(other.m_Hashed) {
  if (other.m_Extra != nullptr && !other.m_Extra->index.empty()) More().index = other.m_Extra->index;
  // Views into the shared buffer stay views; names the other set owns are copied.
  m_Order.reserve(other.m_Order.size());
  for (const std::string_view name : other.m_Order) {
    if (LiesIn(m_Buffer, name)) {
      m_Order.push_back(name);
      continue;
    }
    auto& owned = More().owned;
    owned.push_back(std::make_unique<std::string>(name));
    m_Order.push_back(*owned.back());
  }
}

OrderedNameSet::Extra& OrderedNameSet::More() {
  if (m_Extra == nullptr) m_Extra = std::make_unique<Extra>();
  return *m_Extra;
}

OrderedNameSet& OrderedNameSet::operator=(const OrderedNameSet& other) {
  if (this != &other) *this = OrderedNameSet(other);
  return *this;
}

void OrderedNameSet::Index(std::string_view name) {
  if (m_Order.size() + 1 == kLinearSetSize) {
    auto& index = More().index;
    index.reserve(kLinearSetSize * 2);
    for (const std::string_view held : m_Order) index.emplace(std::string(held), 0);
  }
  if (m_Order.size() + 1 >= kLinearSetSize) More().index.emplace(std::string(name), 0);
}

bool OrderedNameSet::Add(std::string name) {
  if (Contains(name)) return false;
  // Its own block, never moved: the views of the set (and of anyone reading it) stay valid.
  auto& owned = More().owned;
  owned.push_back(std::make_unique<std::string>(std::move(name)));
  Index(*owned.back());
  m_Order.push_back(*owned.back());
  return true;
}

bool OrderedNameSet::AddView(std::string_view name) {
  if (Contains(name)) return false;
  Index(name);
  m_Order.push_back(name);
  return true;
}

void NameList::Grow(std::size_t capacity) {
  auto* room = new std::string_view[capacity];
  std::copy(m_Data, m_Data + m_Size, room);
  const std::size_t size = m_Size;
  Free();
  m_Data = room;
  m_Size = size;
  m_Capacity = capacity;
  m_Own = true;
}

bool OrderedNameSet::AddHashedView(std::string_view name, std::size_t hash) {
  if (m_Order.size() < kLinearSetSize && m_Hashed == m_Order.size()) {
    for (std::size_t i = 0; i < m_Order.size(); ++i) {
      if (m_Hashes[i] == hash && m_Order[i] == name) return false;
    }
  } else if (Contains(name)) {
    return false;
  }
  Index(name);
  m_Order.push_back(name);
  return true;
}

bool OrderedNameSet::Contains(std::string_view name) const {
  if (m_Order.size() < kLinearSetSize) {
    for (const std::string_view held : m_Order) {
      if (held == name) return true;
    }
    return false;
  }
  return m_Extra != nullptr && m_Extra->index.find(name) != m_Extra->index.end();
}

// ---- ReversionControl

ReversionControl::Tags& ReversionControl::MakeTags() {
  if (m_Tags == nullptr) m_Tags = std::make_unique<Tags>();
  return *m_Tags;
}

const LanguagePtr& ReversionControl::Language() const {
  return m_Tags != nullptr && m_Tags->language != nullptr ? m_Tags->language : Language::Invariant();
}
const ResolutionPtr& ReversionControl::Resolution() const {
  return m_Tags != nullptr && m_Tags->resolution != nullptr ? m_Tags->resolution : Resolution::Autofit();
}
const VersionPtr& ReversionControl::Version() const {
  return m_Tags != nullptr && m_Tags->version != nullptr ? m_Tags->version : Version::Empty();
}

void ReversionControl::SetLanguage(LanguagePtr language) {
  if (language != nullptr) MakeTags().language = std::move(language);
}

void ReversionControl::SetResolution(ResolutionPtr resolution) {
  if (resolution != nullptr) MakeTags().resolution = std::move(resolution);
}

void ReversionControl::SetVersion(VersionPtr version) {
  if (version != nullptr) MakeTags().version = std::move(version);
}

std::string ReversionControl::ToString() const {
  std::string text = Language()->ToString();
  text.append("\t").append(Resolution()->ToString()).append("\t").append(Version()->ToString());
  return text;
}

// ---- AssetInfo

AssetInfo::AssetInfo(std::string name, std::string virtualPath, StorageMode mode)
    : m_Owned(std::make_unique<OwnedTexts>(OwnedTexts{std::move(name), std::move(virtualPath)})), m_StorageMode(mode) {
  m_NameView = m_Owned->name;
  m_PathView = m_Owned->path;
}

AssetInfo::AssetInfo(TableTexts texts, StorageMode mode)
    : m_NameView(texts.name), m_PathView(texts.path), m_StorageMode(mode) {}

AssetInfo::AssetInfo(const AssetInfo& other)
    : AssetInfo(std::string(other.Name()), std::string(other.VirtualPath()), other.m_StorageMode) {
  ReversionControl::operator=(other);
}

AssetInfo& AssetInfo::operator=(const AssetInfo& other) {
  if (this == &other) return *this;
  ReversionControl::operator=(other);
  m_Owned = std::make_unique<OwnedTexts>(OwnedTexts{std::string(other.Name()), std::string(other.VirtualPath())});
  m_NameView = m_Owned->name;
  m_PathView = m_Owned->path;
  m_StorageMode = other.m_StorageMode;
  return *this;
}

std::string AssetInfo::ToString() const {
  std::string text(Name());
  text.append("\t").append(VirtualPath()).append("\t").append(StorageModeName(m_StorageMode));
  text.append("\t").append(ReversionControl::ToString());
  return text;
}

// ---- BundleFileInfo

BundleFileInfo::BundleFileInfo(std::string fileName) { m_FileName.Own(std::move(fileName)); }

const std::string& BundleFileInfo::LocationPath() const {
  static const std::string none;
  return m_LocationPath != nullptr ? *m_LocationPath : none;
}

void BundleFileInfo::SetLocationPath(std::string path) {
  m_LocationPath = std::make_shared<const std::string>(std::move(path));
}

void BundleFileInfo::SetLocationPath(std::shared_ptr<const std::string> path) { m_LocationPath = std::move(path); }

namespace {
}  // namespace

// Hashes and name lists in blocks that never move; a set's are one run inside one block.
struct BundleFileInfo::ParsePool {
  template <class T>
  struct Runs {
    std::vector<std::unique_ptr<T[]>> blocks;
    T* next = nullptr;
    std::size_t room = 0;

    T* Take(std::size_t count) {
      if (count > room) {
        room = std::max<std::size_t>(count, 4096);
        blocks.push_back(std::make_unique<T[]>(room));
        next = blocks.back().get();
      }
      T* run = next;
      next += count;
      room -= count;
      return run;
    }
  };
  Runs<std::size_t> hashes;
  Runs<std::string_view> names;
};

std::string BundleFileInfo::ToCsv() const {
  const std::string_view fileName = FileName();
  const std::string_view contentHash = ContentHash();
  const std::string_view fileMd5 = FileMd5();
  std::string line;
  line.reserve(fileName.size() + contentHash.size() + fileMd5.size() + 64);
  line.append(fileName).append("\t").append(contentHash).append("\t").append(fileMd5);
  line.append("\t").append(std::to_string(m_Size)).append("\t");
  AppendJoined(line, m_AssetNames);
  line.append("\t");
  AppendJoined(line, m_DependenceFiles);
  return line;
}

std::shared_ptr<BundleFileInfo> BundleFileInfo::FromCsv(std::string_view line) {
  // A line of its own: the entry views its own copy.
  auto buffer = std::make_shared<const std::string>(line);
  auto entry = std::make_shared<BundleFileInfo>(std::string());
  if (!entry->ReadLine(*buffer, buffer)) return nullptr;
  return entry;
}

bool BundleFileInfo::ReadLine(std::string_view line, const std::shared_ptr<const std::string>& buffer, ParseSink* sink) {
  index_scan::Line scanned;
  scanned.text = line;
  std::size_t start = 0;
  while (scanned.count < index_scan::Line::kMaxFields) {
    const std::size_t tab = line.find('\t', start);
    scanned.fields[scanned.count++] =
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Every name is checked byte by byte on this path.
  std::vector<index_scan::Name> names[2];
  for (std::size_t k = 0; k < 2; ++k) {
    if (scanned.count <= 4 + k) break;
    const std::string_view field = scanned.fields[4 + k];
    const auto offset = static_cast<std::size_t>(field.data() - line.data());
    std::size_t from = 0;
    while (from <= field.size()) {
      std::size_t at = field.find(';', from);
      if (at == std::string_view::npos) at = field.size();
      if (at > from) {
        names[k].push_back({static_cast<std::uint32_t>(offset + from), static_cast<std::uint32_t>(at - from), true});
      }
      from = at + 1;
    }
    scanned.names[k] = names[k].data();
    scanned.nameCount[k] = names[k].size();
  }
  return ReadScanned(scanned, buffer, sink);
}

bool BundleFileInfo::ReadScanned(const index_scan::Line& scanned, const TextHold& buffer, ParseSink* sink) {
  auto warn = [sink](std::string text) {
    if (sink != nullptr && sink->warnings != nullptr) {
      sink->warnings->push_back(std::move(text));
    } else {
      Log::LogWarning(text);
    }
  };
  const std::string_view line = scanned.text;
  const std::string_view* fields = scanned.fields;
  const std::size_t count = scanned.count;
  if (count < static_cast<std::size_t>(Min_Property)) {
    warn(std::string("Error AssetFileInfo Small than Min_Property: ").append(line));
    return false;
  }
  if (fields[0].empty()) {
    warn(std::string("Error AssetFileInfo Empty or Null Name: ").append(line));
    return false;
  }
  // The name and hash become a path and a URL; the asset and dependency names are looked up
  // as file names too. A line with any unsafe one is refused whole. A name the scan found no
  // suspect byte in is safe unless too long.
  auto safe = [](std::string_view name, bool suspect) {
    return (!suspect && name.size() <= platform::kMaxAssetPathLength) || IsSafeContentName(name);
  };
  auto refuse = [line, &warn] {
    warn(std::string("Error AssetFileInfo Unsafe Name: ").append(line));
    return false;
  };
  if (!safe(fields[0], scanned.nameSuspect) || !IsSafeContentHash(fields[1])) return refuse();
  ParsePool* pool = sink != nullptr ? sink->pool : nullptr;
  // Checked whole before any is added: a refused line leaves nothing behind.
  auto readNames = [&](std::size_t k, OrderedNameSet& set, bool hashed) {
    const index_scan::Name* names = scanned.names[k];
    const std::size_t n = scanned.nameCount[k];
    for (std::size_t i = 0; i < n; ++i) {
      if (!safe(line.substr(names[i].start, names[i].size), names[i].suspect)) return false;
    }
    set.m_Buffer.Keep(buffer);
    if (n == 0) return true;
    if (pool != nullptr && set.m_Order.empty()) {
      set.m_Order.Lend(pool->names.Take(n), n);
    } else {
      set.Reserve(n);
    }
    std::size_t* hashes = hashed && pool != nullptr && set.empty() ? pool->hashes.Take(n) : nullptr;
    set.m_Hashes = hashes;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view name = line.substr(names[i].start, names[i].size);
      if (hashes == nullptr) {
        set.AddView(name);
        continue;
      }
      const std::size_t hash = FoldedHash(name);
      if (set.AddHashedView(name, hash)) hashes[set.m_Hashed++] = hash;
    }
    return true;
  };
  if (count > 4 && !fields[4].empty() && !readNames(0, m_AssetNames, true)) return refuse();
  if (count > 5 && !fields[5].empty() && !readNames(1, m_DependenceFiles, false)) return refuse();
  m_Buffer.Keep(buffer);
  m_FileName.View(fields[0]);
  if (pool != nullptr) {
    m_NameHash = FoldedHash(fields[0]);
    m_NameHashed = true;
  }
  m_ContentHash.View(fields[1]);
  m_FileMd5.View(fields[2]);
  m_Size = ParseSize(fields[3]);
  if (count > 6) {
    if (VersionPtr version = Version::FromString(fields[6])) SetVersion(std::move(version));
  }
  return true;
}

std::string BundleFileInfo::ToString() const {
  std::string text = ToCsv();
  text.append("\t").append(LocationPath()).append("\t").append(ReversionControl::ToString());
  return text;
}

// ---- FileIndices

FileIndices::FileIndices() { m_FileInfos.reserve(256); }

void FileIndices::AddLine(std::string_view line) {
  if (BundleFileInfoPtr entry = BundleFileInfo::FromCsv(line)) m_FileInfos.push_back(std::move(entry));
}

namespace {
// Calls `onLine` with each line of `part` (which ends just after a LF, or at `textEnd`), split
// as `BundleFileInfo::ReadLine` splits it, with each name marked suspect or not. One pass of
// the classifier over the bytes; the events (ends) are taken in order from its masks.
template <class OnLine>
void ScanLines(std::string_view part, const char* textEnd, std::vector<index_scan::Name>& scratch, OnLine&& onLine) {
  using index_scan::kBlock;
  using index_scan::Line;
  const char* base = part.data();
  const std::size_t n = part.size();
  index_scan::Carry carry;
  Line line;
  std::size_t lineStart = 0;
  std::size_t fieldStart = 0;
  std::size_t nameStart = 0;
  std::size_t field = 0;  // kMaxFields: the rest of the line is not read
  std::size_t listBegin[2] = {};
  std::size_t listEnd[2] = {};
  bool carried = false;  // a suspect byte in [nameStart, the block's start)
  std::size_t lfOfCr = std::string_view::npos;  // a LF here follows a CR: the same line end
  scratch.clear();

  auto endField = [&](std::size_t pos, bool suspect) {
    if (field >= Line::kMaxFields) return;
    if (field == 0) line.nameSuspect = suspect;
    if ((field == 4 || field == 5) && pos > nameStart) {
      scratch.push_back({static_cast<std::uint32_t>(nameStart - lineStart), static_cast<std::uint32_t>(pos - nameStart),
                         suspect});
    }
    if (field == 4 || field == 5) listEnd[field - 4] = scratch.size();
    line.fields[field] = std::string_view(base + fieldStart, pos - fieldStart);
    ++field;
    if (field == 4 || field == 5) listBegin[field - 4] = scratch.size();
  };
  auto endLine = [&](std::size_t pos) {
    line.text = std::string_view(base + lineStart, pos - lineStart);
    line.count = field;
    for (std::size_t k = 0; k < 2; ++k) {
      const bool read = field > 4 + k;
      line.names[k] = scratch.data() + (read ? listBegin[k] : 0);
      line.nameCount[k] = read ? listEnd[k] - listBegin[k] : 0;
    }
    onLine(static_cast<const Line&>(line));
    scratch.clear();
    field = 0;
  };

  char tail[kBlock];
  for (std::size_t b = 0; b < n; b += kBlock) {
    const char* p = base + b;
    if (static_cast<std::size_t>(textEnd - p) < kBlock) {
      // Past the text: line ends, so nothing there reads as part of a name.
      const auto have = static_cast<std::size_t>(textEnd - p);
      std::memcpy(tail, p, have);
      std::memset(tail + have, '\n', kBlock - have);
      p = tail;
    }
    const index_scan::Masks masks = index_scan::Classify(p, carry);
    const std::uint64_t suspects = masks.suspects;
    // Ends past the part belong to the next part.
    std::uint64_t ends = n - b < kBlock ? masks.ends & ((std::uint64_t{1} << (n - b)) - 1) : masks.ends;
    // Whether a suspect byte lies in [nameStart, pos].
    auto suspectUpTo = [&](std::size_t pos) {
      const std::size_t from = nameStart > b ? nameStart - b : 0;
      // Bits from..pos; pos - b is at most 63, so the upper mask is built without a 64-bit shift.
      const std::uint64_t upTo = ~std::uint64_t{0} >> (kBlock - 1 - (pos - b));
      const std::uint64_t span = upTo & (~std::uint64_t{0} << from);
      return (nameStart < b && carried) || (suspects & span) != 0;
    };
    while (ends != 0) {
      const auto at = static_cast<std::size_t>(__builtin_ctzll(ends));
      ends &= ends - 1;
      const std::size_t pos = b + at;
      const char c = base[pos];
      if (c == ';') {
        if (field != 4 && field != 5) continue;
        if (pos > nameStart) {
          scratch.push_back({static_cast<std::uint32_t>(nameStart - lineStart),
                             static_cast<std::uint32_t>(pos - nameStart), suspectUpTo(pos)});
        }
        nameStart = pos + 1;
        continue;
      }
      if (c == '\t') {
        if (field >= Line::kMaxFields) continue;
        endField(pos, (field == 0 || field == 4 || field == 5) && suspectUpTo(pos));
        fieldStart = nameStart = pos + 1;
        continue;
      }
      if (c == '\n' && pos == lfOfCr) {
        lineStart = fieldStart = nameStart = pos + 1;
        continue;
      }
      endField(pos, (field == 0 || field == 4 || field == 5) && suspectUpTo(pos));
      endLine(pos);
      if (c == '\r') lfOfCr = pos + 1;
      lineStart = fieldStart = nameStart = pos + 1;
    }
    if (nameStart < b + kBlock) {
      const std::size_t from = nameStart > b ? nameStart - b : 0;
      carried = (nameStart < b && carried) || (suspects >> from) != 0;  // from < kBlock here
    } else {
      carried = false;
    }
  }
  if (lineStart < n) {  // a last line without its end
    endField(n, carried || base[n - 1] == '/');
    endLine(n);
  }
}

// The entries of one part of a load: one block, sized up front, whose entries view the
// load's text. A handle to an entry aliases the block, so the block lives while any of its
// entries does, and the block keeps the text alive: its entries only borrow it.
struct EntryBlock {
  std::shared_ptr<const std::string> text;
  std::vector<BundleFileInfo> entries;
};

// A load's text with the name lists and hashes its parse makes (one pool per part). The
// entries' buffer handle aliases this, so those live exactly as long as the views into the
// text. A borrowed handle finds its count here when it is copied.
struct LoadedText : std::string, std::enable_shared_from_this<LoadedText> {
  std::vector<BundleFileInfo::ParsePool> pools;
};

// One part of a load as read: its entries and warnings in line order.
struct ParsedPart {
  std::vector<BundleFileInfoPtr> entries;
  std::vector<std::string> warnings;
};

// A big index is read in up to this many parts at once (its lines are independent); a part
// smaller than `kPartBytes` is not worth a thread.
constexpr std::size_t kMaxParts = 4;
constexpr std::size_t kPartBytes = 256 * 1024;
}  // namespace

std::shared_ptr<const std::string> TextHold::Shared() const noexcept {
  if (m_Text == nullptr || m_Text.use_count() != 0) return m_Text;
  // Only the loader borrows, and only the text of a `LoadedText`.
  return static_cast<const LoadedText*>(m_Text.get())->weak_from_this().lock();
}

void FileIndices::LoadText(std::string_view text) { LoadOwnedText(std::string(text)); }

void FileIndices::LoadOwnedText(std::string owned) {
  const auto loaded = std::make_shared<LoadedText>();
  static_cast<std::string&>(*loaded) = std::move(owned);
  const std::shared_ptr<const std::string> buffer = loaded;
  std::string_view text = *buffer;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

  // Parts end just after a LF: a line always starts there, whatever the line ends are.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts = std::min({text.size() / kPartBytes + 1, kMaxParts, cores});
  std::vector<std::size_t> bounds{0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t lf = text.find('\n', std::max(text.size() * k / parts, bounds.back()));
    bounds.push_back(lf == std::string_view::npos ? text.size() : lf + 1);
  }
  bounds.push_back(text.size());
  loaded->pools.resize(parts);
  const char* textEnd = text.data() + text.size();
  std::vector<ParsedPart> read(parts);

  auto parse = [&](std::size_t k) {
    const std::string_view part = text.substr(bounds[k], bounds[k + 1] - bounds[k]);
    ParsedPart& out = read[k];
    BundleFileInfo::ParsePool& pool = loaded->pools[k];
    // Its entries borrow the block's handle: the parse takes no count per entry.
    const TextHold partBuffer(TextHold::Borrow{}, buffer.get());
    // At most one line per line end, plus one: the block never grows, so entries never move.
    auto block = std::make_shared<EntryBlock>();
    block->text = buffer;
    const std::size_t lines = index_scan::CountLineEnds(part.data(), part.size()) + 1;
    block->entries.reserve(lines);
    out.entries.reserve(lines);
    BundleFileInfo::ParseSink sink{&pool, &out.warnings};
    std::vector<index_scan::Name> scratch;
    ScanLines(part, textEnd, scratch, [&](const index_scan::Line& line) {
      BundleFileInfo& entry = block->entries.emplace_back(std::string());
      if (!entry.ReadScanned(line, partBuffer, &sink)) block->entries.pop_back();
    });
    // The handles after the parse: each takes a count on the block.
    for (BundleFileInfo& entry : block->entries) out.entries.push_back(BundleFileInfoPtr(block, &entry));
  };

  std::vector<std::exception_ptr> errors(parts);
  auto guarded = [&](std::size_t k) {
    try {
      parse(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  // Parts go to the shared worker pool, whose threads (and their memory) stay warm between
  // loads; this thread reads the first, then any part no worker has taken yet, so a load
  // never waits on a busy or stopped pool, only on parts being read. A worker that comes
  // late finds its part taken and touches nothing but the shared claims.
  struct Claims {
    std::mutex lock;
    std::condition_variable done;
    std::size_t finished = 0;
    std::atomic<bool> taken[kMaxParts] = {};
  };
  const auto claims = std::make_shared<Claims>();
  auto finish = [](Claims& c) {
    std::lock_guard hold(c.lock);
    ++c.finished;
    c.done.notify_all();
  };
  const auto* readPart = &guarded;  // reached only by the claim's winner, which this thread waits for
  for (std::size_t k = 1; k < parts; ++k) {
    platform::ThreadPool::Shared().Post([claims, k, readPart, finish] {
      if (claims->taken[k].exchange(true)) return;
      (*readPart)(k);
      finish(*claims);
    });
  }
  for (std::size_t k = 0; k < parts; ++k) {
    if (claims->taken[k].exchange(true)) continue;
    guarded(k);
    finish(*claims);
  }
  {
    std::unique_lock hold(claims->lock);
    claims->done.wait(hold, [&] { return claims->finished == parts; });
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }

  std::size_t total = m_FileInfos.size();
  for (const ParsedPart& part : read) total += part.entries.size();
  m_FileInfos.reserve(total);
  for (ParsedPart& part : read) {
    for (const std::string& warning : part.warnings) Log::LogWarning(warning);
    std::move(part.entries.begin(), part.entries.end(), std::back_inserter(m_FileInfos));
  }
}

bool FileIndices::Load(std::istream* stream) {
  if (stream == nullptr) return false;
  std::string text;
  std::string failure;
  // Straight from the buffer, a filled get area at a time, so that the bytes before a
  // device error are kept and the error itself is seen (the stream would swallow it).
  try {
    std::streambuf* buffer = stream->rdbuf();
    if (buffer == nullptr) throw std::runtime_error("no stream buffer");
    // Sized up front when the source can tell its length (a file can), so the text is
    // not copied again and again as it grows.
    const std::streamoff here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    std::size_t length = 0;
    if (here >= 0) {
      const std::streamoff end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
      if (end > here) length = static_cast<std::size_t>(end - here);
      text.reserve(length);
      buffer->pubseekoff(here, std::ios::beg, std::ios::in);
    }
    // A file's known length in one request, which the file buffer reads straight into the
    // text (a get area at a time was a system call per 8 KiB, most of a load's reading). A
    // file buffer reports a failed read as a short count, never by throwing; what is left,
    // if the file grew, comes through the loop below.
    if (length > 0 && dynamic_cast<std::filebuf*>(buffer) != nullptr) {
      text.resize(length);
      const std::streamsize got = buffer->sgetn(text.data(), static_cast<std::streamsize>(length));
      text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    while (buffer->sgetc() != std::char_traits<char>::eof()) {
      const std::streamsize available = buffer->in_avail();
      if (available <= 0) {  // an unbuffered source: one character at a time
        text.push_back(std::char_traits<char>::to_char_type(buffer->sbumpc()));
        continue;
      }
      const std::size_t had = text.size();
      text.resize(had + static_cast<std::size_t>(available));
      const std::streamsize got = buffer->sgetn(text.data() + had, available);
      text.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  try {
    stream->setstate(failure.empty() ? std::ios::eofbit : std::ios::badbit);
  } catch (const std::exception&) {
  }
  if (failure.empty()) {
    LoadOwnedText(std::move(text));
    return true;
  }
  // Only whole lines are kept: a cut line would read as an entry with a truncated field.
  const std::size_t lastEnd = text.find_last_of("\r\n");
  LoadText(lastEnd == std::string::npos ? std::string_view() : std::string_view(text).substr(0, lastEnd + 1));
  std::int64_t length = -1;
  try {
    stream->clear();
    const auto here = stream->tellg();
    stream->seekg(0, std::ios::end);
    length = static_cast<std::int64_t>(stream->tellg());
    stream->seekg(here);
  } catch (const std::exception&) {
  }
  Log::LogWarning(StringExtensions::FormatWith("Load size:{0} exceptions:{1}", length, failure));
  return false;
}

bool FileIndices::Save(std::ostream* stream) const {
  if (stream == nullptr) return false;
  try {
    const std::string text = ToText();
    stream->write(text.data(), static_cast<std::streamsize>(text.size()));
    stream->flush();
    if (!*stream) throw std::runtime_error("FileIndices::Save: write failed");
    return true;
  } catch (const std::exception& e) {
    Log::LogException(e);
    return false;
  }
}

std::string FileIndices::ToText() const {
  std::string text(kByteOrderMark);
  for (const BundleFileInfoPtr& entry : m_FileInfos) {
    if (entry == nullptr) continue;
    text.append(entry->ToCsv()).push_back('\n');
  }
  return text;
}

// ---- ResBundleIndices

namespace {

// Index sizes: a power of two, at most half full.
std::size_t IndexSizeFor(std::size_t count) {
  std::size_t size = 16;
  while (size < count * 2) size *= 2;
  return size;
}

const std::string& ResourcesText() {
  static const std::string text(kResourcesName);
  return text;
}

}  // namespace

ResBundleIndices::ResBundleIndices() {
  ReserveBundles(512);
  ReserveAssets(10240);
}

void ResBundleIndices::ReserveBundles(std::size_t count) {
  m_BundleOrder.reserve(count);
  m_BundleHashes.reserve(count);
  const std::size_t size = IndexSizeFor(std::max(count, m_BundleOrder.size() + 1));
  if (size <= m_BundleIndex.size()) return;
  m_BundleIndex.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < m_BundleOrder.size(); ++i) {
    std::size_t slot = m_BundleHashes[i] & mask;
    while (m_BundleIndex[slot] != 0) slot = (slot + 1) & mask;
    m_BundleIndex[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

// Bundle names compare exactly; the case-folded hash serves them too (equal names, equal hashes).
std::size_t ResBundleIndices::FindBundlePosition(std::string_view fileName, std::size_t hash) const {
  const std::size_t mask = m_BundleIndex.size() - 1;
  for (std::size_t slot = hash & mask; m_BundleIndex[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t at = m_BundleIndex[slot] - 1;
    if (m_BundleHashes[at] == hash && m_BundleOrder[at]->FileName() == fileName) return at;
  }
  return std::string::npos;
}

void ResBundleIndices::BuildBoundFileInfo(const BundleFileInfoPtr& entry) {
  if (entry == nullptr || entry->FileName().empty()) return;
  if (entry->IsResourceFile()) {
    m_ResourceFileInfos.push_back(entry);
    return;
  }
  // The index holds positions and compares against the entry at the position, so a
  // replacing entry brings its own name with it.
  const std::size_t hash = entry->m_NameHashed ? entry->m_NameHash : FoldedHash(entry->FileName());
  if (const std::size_t at = FindBundlePosition(entry->FileName(), hash); at != std::string::npos) {
    m_BundleOrder[at] = entry;
    return;
  }
  if ((m_BundleOrder.size() + 1) * 2 > m_BundleIndex.size()) ReserveBundles(m_BundleOrder.size() * 2 + 1);
  const std::size_t mask = m_BundleIndex.size() - 1;
  std::size_t slot = hash & mask;
  while (m_BundleIndex[slot] != 0) slot = (slot + 1) & mask;
  m_BundleOrder.push_back(entry);
  m_BundleHashes.push_back(hash);
  m_BundleIndex[slot] = static_cast<std::uint32_t>(m_BundleOrder.size());
}

void ResBundleIndices::ReserveAssets(std::size_t count) {
  m_AssetBindings.reserve(count);
  const std::size_t size = IndexSizeFor(std::max(count, m_AssetBindings.size() + 1));
  if (size <= m_AssetSlots.size()) return;
  m_AssetSlots.assign(size, AssetSlot{});
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < m_AssetBindings.size(); ++i) {
    const std::size_t hash = FoldedHash(m_AssetBindings[i].asset->Name());
    std::size_t at = hash & mask;
    while (m_AssetSlots[at].position != 0) at = (at + 1) & mask;
    m_AssetSlots[at] = AssetSlot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(i + 1)};
  }
}

const ResBundleIndices::AssetBinding* ResBundleIndices::FindAsset(std::string_view name) const {
  if (m_AssetSlots.empty()) return nullptr;
  const std::size_t hash = FoldedHash(name);
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = m_AssetSlots.size() - 1;
  for (std::size_t at = hash & mask; m_AssetSlots[at].position != 0; at = (at + 1) & mask) {
    const AssetSlot& slot = m_AssetSlots[at];
    if (slot.tag != tag) continue;
    const AssetBinding& binding = m_AssetBindings[slot.position - 1];
    if (FoldedEqual(binding.asset->Name(), name)) return &binding;
  }
  return nullptr;
}

void ResBundleIndices::PutAsset(AssetInfo* asset, std::uint32_t owner) {
  PutAsset(asset, owner, FoldedHash(asset->Name()));
}

void ResBundleIndices::PutAsset(AssetInfo* asset, std::uint32_t owner, std::size_t hash) {
  if ((m_AssetBindings.size() + 1) * 2 > m_AssetSlots.size()) ReserveAssets(m_AssetBindings.size() * 2 + 1);
  const std::string_view name = asset->Name();
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = m_AssetSlots.size() - 1;
  std::size_t at = hash & mask;
  for (; m_AssetSlots[at].position != 0; at = (at + 1) & mask) {
    if (m_AssetSlots[at].tag != tag) continue;
    AssetBinding& binding = m_AssetBindings[m_AssetSlots[at].position - 1];
    if (FoldedEqual(binding.asset->Name(), name)) {
      // The later asset of a name replaces the earlier one, key and all.
      binding = AssetBinding{asset, owner};
      return;
    }
  }
  m_AssetBindings.push_back(AssetBinding{asset, owner});
  m_AssetSlots[at] = AssetSlot{tag, static_cast<std::uint32_t>(m_AssetBindings.size())};
}

void ResBundleIndices::BuildAssetInfo(std::string_view name, std::string_view fileName,
                                      AssetInfo::StorageMode mode) {
  if (name.empty()) return;
  auto asset = std::make_shared<AssetInfo>(std::string(name), std::string(fileName), mode);
  AssetInfo* raw = asset.get();
  m_AssetOwners.push_back(std::move(asset));
  PutAsset(raw, static_cast<std::uint32_t>(m_AssetOwners.size() - 1));
}

namespace {
// The assets of one `BuildAssetFromFile`, in one block sized up front. An entry's names may
// change after the bind (a patch or a test adds names, or replaces the set), and the assets
// must not see it: a name read from an index views that load's text, which never changes and
// which the block keeps alive; any other name is copied into the block's own buffer.
struct AssetArena {
  std::string texts;
  std::vector<std::shared_ptr<const std::string>> loads;
  std::vector<AssetInfo> assets;
};

}  // namespace

void ResBundleIndices::BuildAssetFromFile() {
  auto arena = std::make_shared<AssetArena>();
  std::size_t count = 0;
  std::size_t bytes = 0;
  auto measure = [&](const TextHold& load, std::string_view text) {
    if (!LiesIn(load, text)) bytes += text.size();
  };
  for (const BundleFileInfoPtr& entry : m_ResourceFileInfos) {
    count += entry->AssetNames().size();
    for (const std::string_view name : entry->AssetNames()) measure(entry->m_AssetNames.m_Buffer, name);
  }
  for (const BundleFileInfoPtr& entry : m_BundleOrder) {
    count += entry->AssetNames().size();
    measure(entry->m_Buffer, entry->FileName());
    for (const std::string_view name : entry->AssetNames()) measure(entry->m_AssetNames.m_Buffer, name);
  }
  arena->texts.reserve(bytes);  // never grows below: the assets view it
  arena->assets.reserve(count);  // never grows below: the slots point into it
  ReserveAssets(m_AssetBindings.size() + count);
  m_AssetOwners.push_back(arena);
  const auto owner = static_cast<std::uint32_t>(m_AssetOwners.size() - 1);
  auto keep = [&arena = *arena](const TextHold& load, std::string_view text) {
    if (LiesIn(load, text)) {
      if (arena.loads.empty() || arena.loads.back().get() != load.get()) arena.loads.push_back(load.Shared());
      return text;
    }
    const std::size_t at = arena.texts.size();
    arena.texts.append(text);
    return std::string_view(arena.texts.data() + at, text.size());
  };
  std::vector<std::size_t> hashes;
  hashes.reserve(count);
  auto add = [&](const BundleFileInfoPtr& entry, std::string_view path, AssetInfo::StorageMode mode) {
    const OrderedNameSet& names = entry->m_AssetNames;
    for (std::size_t i = 0; i < names.m_Order.size(); ++i) {
      const std::string_view name = names.m_Order[i];
      if (name.empty()) continue;
      hashes.push_back(i < names.m_Hashed ? names.m_Hashes[i] : FoldedHash(name));
      arena->assets.emplace_back(AssetInfo::TableTexts(keep(names.m_Buffer, name), path), mode);
    }
  };
  for (const BundleFileInfoPtr& entry : m_ResourceFileInfos) add(entry, ResourcesText(), AssetInfo::StorageMode::Resources);
  for (const BundleFileInfoPtr& entry : m_BundleOrder) {
    if (!entry->AssetNames().empty()) add(entry, keep(entry->m_Buffer, entry->FileName()), AssetInfo::StorageMode::BundleFile);
  }
  // The index is larger than the cache and a probe lands anywhere in it: ask for the slot of
  // a later asset while this one goes in. Same order as made, so a later name still wins.
  constexpr std::size_t kAhead = 12;
  const std::size_t mask = m_AssetSlots.size() - 1;  // sized above: no growth below
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + kAhead < hashes.size()) __builtin_prefetch(&m_AssetSlots[hashes[i + kAhead] & mask]);
    PutAsset(&arena->assets[i], owner, hashes[i]);
  }
}

BundleFileInfoPtr ResBundleIndices::GetBundleFileInfo(std::string_view fileName) const {
  const std::size_t at = FindBundlePosition(fileName, FoldedHash(fileName));
  return at == std::string::npos ? nullptr : m_BundleOrder[at];
}

AssetInfoPtr ResBundleIndices::GetAssetInfo(std::string_view assetName) const {
  const AssetBinding* binding = FindAsset(assetName);
  if (binding == nullptr) return nullptr;
  return AssetInfoPtr(m_AssetOwners[binding->owner], binding->asset);  // shares its owner's count
}

bool ResBundleIndices::HasBundleFileInfo(std::string_view fileName) const {
  return FindBundlePosition(fileName, FoldedHash(fileName)) != std::string::npos;
}

bool ResBundleIndices::HasAssetInfo(std::string_view assetName) const { return FindAsset(assetName) != nullptr; }

int ResBundleIndices::BundleCount() const { return static_cast<int>(m_BundleOrder.size()); }

std::string ResBundleIndices::GetBundleURL(std::string_view bundleName, std::string& contentHash) const {
  const BundleFileInfoPtr entry = GetBundleFileInfo(bundleName);
  if (entry == nullptr) {
    contentHash.clear();
    return {};
  }
  contentHash = entry->ContentHash();
  return entry->LocationPath();
}

std::string ResBundleIndices::GetNativeAssetPath(std::string_view assetName, std::string_view prefix) const {
  std::string path(assetName);
  if (const AssetInfoPtr asset = GetAssetInfo(assetName)) {
    if (asset->Storage() == AssetInfo::StorageMode::Native) {
      path = asset->VirtualPath();
    } else {
      Log::LogError("Load Not Native. Use Origin: " + path);
    }
  }
  return FileUtil::PathCombine(prefix, path);
}

std::string ResBundleIndices::ToString() const {
  std::string text = "AssetInfo:\n";
  for (const AssetBinding& binding : m_AssetBindings) text.append(binding.asset->ToString()).push_back('\n');
  text.append("Bundle AssetFileInfo:\n");
  for (const BundleFileInfoPtr& entry : m_BundleOrder) text.append(entry->ToString()).push_back('\n');
  text.append("Resources AssetFileInfo:\n");
  for (const BundleFileInfoPtr& entry : m_ResourceFileInfos) text.append(entry->ToString()).push_back('\n');
  return text;
}

}  // namespace fv
