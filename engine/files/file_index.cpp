#include "engine/files/file_index.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "platform/core/integer_text.h"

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

// A hash of the case-folded text, sixteen bytes a step with one multiply each (the table
// hashes 50,000 names per bind; a byte-at-a-time or a word-at-a-time chain was most of it).
std::size_t FoldedHash(std::string_view s) {
  constexpr std::uint64_t k0 = 0xa0761d6478bd642full;
  constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbull;
  constexpr std::uint64_t k2 = 0x8ebc6af09c88c6e3ull;
  std::uint64_t h = k0 ^ s.size();
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 16; p += 16, n -= 16) h = Mix(FoldWord(LoadWord(p, 8)) ^ k1, FoldWord(LoadWord(p + 8, 8)) ^ h);
  if (n > 8) {
    h = Mix(FoldWord(LoadWord(p, 8)) ^ k1, FoldWord(LoadWord(p + 8, n - 8)) ^ h);
  } else if (n > 0) {
    h = Mix(FoldWord(LoadWord(p, n)) ^ k1, h);
  }
  return static_cast<std::size_t>(Mix(h ^ k2, s.size() ^ k1));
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
    : m_Buffer(other.m_Buffer), m_Hashes(other.m_Hashes), m_Hashed(other.m_Hashed), m_Index(other.m_Index) {
  // Views into the shared buffer stay views; names the other set owns are copied.
  const char* first = m_Buffer != nullptr ? m_Buffer->data() : nullptr;
  const char* last = m_Buffer != nullptr ? m_Buffer->data() + m_Buffer->size() : nullptr;
  const std::less<const char*> before;
  m_Order.reserve(other.m_Order.size());
  for (const std::string_view name : other.m_Order) {
    if (first != nullptr && !before(name.data(), first) && !before(last, name.data() + name.size())) {
      m_Order.push_back(name);
      continue;
    }
    m_Owned.push_back(std::make_unique<std::string>(name));
    m_Order.push_back(*m_Owned.back());
  }
}

OrderedNameSet& OrderedNameSet::operator=(const OrderedNameSet& other) {
  if (this != &other) *this = OrderedNameSet(other);
  return *this;
}

void OrderedNameSet::Index(std::string_view name) {
  if (m_Order.size() + 1 == kLinearSetSize) {
    m_Index.reserve(kLinearSetSize * 2);
    for (const std::string_view held : m_Order) m_Index.emplace(std::string(held), 0);
  }
  if (m_Order.size() + 1 >= kLinearSetSize) m_Index.emplace(std::string(name), 0);
}

bool OrderedNameSet::Add(std::string name) {
  if (Contains(name)) return false;
  // Its own block, never moved: the views of the set (and of anyone reading it) stay valid.
  m_Owned.push_back(std::make_unique<std::string>(std::move(name)));
  Index(*m_Owned.back());
  m_Order.push_back(*m_Owned.back());
  return true;
}

bool OrderedNameSet::AddView(std::string_view name) {
  if (Contains(name)) return false;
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
  return m_Index.find(name) != m_Index.end();
}

// ---- ReversionControl

const LanguagePtr& ReversionControl::Language() const {
  return m_Language != nullptr ? m_Language : Language::Invariant();
}
const ResolutionPtr& ReversionControl::Resolution() const {
  return m_Resolution != nullptr ? m_Resolution : Resolution::Autofit();
}
const VersionPtr& ReversionControl::Version() const { return m_Version != nullptr ? m_Version : Version::Empty(); }

void ReversionControl::SetLanguage(LanguagePtr language) {
  if (language != nullptr) m_Language = std::move(language);
}

void ReversionControl::SetResolution(ResolutionPtr resolution) {
  if (resolution != nullptr) m_Resolution = std::move(resolution);
}

void ReversionControl::SetVersion(VersionPtr version) {
  if (version != nullptr) m_Version = std::move(version);
}

std::string ReversionControl::ToString() const {
  const LanguagePtr& language = m_Language != nullptr ? m_Language : Language::Invariant();
  const ResolutionPtr& resolution = m_Resolution != nullptr ? m_Resolution : Resolution::Autofit();
  const VersionPtr& version = m_Version != nullptr ? m_Version : Version::Empty();
  std::string text = language->ToString();
  text.append("\t").append(resolution->ToString()).append("\t").append(version->ToString());
  return text;
}

// ---- AssetInfo

AssetInfo::AssetInfo(std::string name, std::string virtualPath, StorageMode mode)
    : m_Name(std::move(name)), m_VirtualPath(std::move(virtualPath)), m_StorageMode(mode) {}

AssetInfo::AssetInfo(TableTexts texts, StorageMode mode)
    : m_NameView(texts.name), m_PathView(texts.path), m_StorageMode(mode) {}

AssetInfo::AssetInfo(const AssetInfo& other)
    : ReversionControl(other),
      m_Name(other.Name()),
      m_VirtualPath(other.VirtualPath()),
      m_StorageMode(other.m_StorageMode) {}

AssetInfo& AssetInfo::operator=(const AssetInfo& other) {
  if (this == &other) return *this;
  ReversionControl::operator=(other);
  m_Name = other.Name();
  m_VirtualPath = other.VirtualPath();
  m_NameView = {};
  m_PathView = {};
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

// Hashes in blocks that never move; a set's hashes are one run inside one block.
struct BundleFileInfo::HashPool {
  std::vector<std::unique_ptr<std::size_t[]>> blocks;
  std::size_t* next = nullptr;
  std::size_t room = 0;

  std::size_t* Take(std::size_t count) {
    if (count > room) {
      room = std::max<std::size_t>(count, 4096);
      blocks.push_back(std::make_unique_for_overwrite<std::size_t[]>(room));
      next = blocks.back().get();
    }
    std::size_t* run = next;
    next += count;
    room -= count;
    return run;
  }
};

namespace {
// Splits a ";"-joined name list (lying in `buffer`) into the set as views; false when a
// name is not a safe content name. With `pool`, the names' folded hashes go there too.
bool ReadNames(std::string_view field, OrderedNameSet& names, bool (OrderedNameSet::*addView)(std::string_view),
               BundleFileInfo::HashPool* pool, const std::size_t*& firstHash, std::size_t& hashed) {
  if (field.empty()) return true;
  const std::size_t most = static_cast<std::size_t>(std::count(field.begin(), field.end(), ';')) + 1;
  names.Reserve(most);
  std::size_t* hashes = pool != nullptr && names.empty() ? pool->Take(most) : nullptr;
  firstHash = hashes;
  std::size_t start = 0;
  while (start <= field.size()) {
    std::size_t at = field.find(';', start);
    if (at == std::string_view::npos) at = field.size();
    const std::string_view name = field.substr(start, at - start);
    if (!name.empty()) {
      if (!IsSafeContentName(name)) return false;
      if ((names.*addView)(name) && hashes != nullptr) hashes[hashed++] = FoldedHash(name);
    }
    start = at + 1;
  }
  return true;
}
}  // namespace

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
  auto warn = [sink](std::string text) {
    if (sink != nullptr && sink->warnings != nullptr) {
      sink->warnings->push_back(std::move(text));
    } else {
      Log::LogWarning(text);
    }
  };
  std::string_view fields[7];
  std::size_t count = 0;
  std::size_t start = 0;
  while (count < 7) {
    const std::size_t tab = line.find('\t', start);
    fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count < static_cast<std::size_t>(Min_Property)) {
    warn(std::string("Error AssetFileInfo Small than Min_Property: ").append(line));
    return false;
  }
  if (fields[0].empty()) {
    warn(std::string("Error AssetFileInfo Empty or Null Name: ").append(line));
    return false;
  }
  // The name and hash become a path and a URL; the asset and dependency names are looked up
  // as file names too. A line with any unsafe one is refused whole.
  auto refuse = [line, &warn] {
    warn(std::string("Error AssetFileInfo Unsafe Name: ").append(line));
    return false;
  };
  if (!IsSafeContentName(fields[0]) || !IsSafeContentHash(fields[1])) return refuse();
  m_Buffer = buffer;
  m_FileName.View(fields[0]);
  if (sink != nullptr && sink->hashes != nullptr) {
    m_NameHash = FoldedHash(fields[0]);
    m_NameHashed = true;
  }
  m_ContentHash.View(fields[1]);
  m_FileMd5.View(fields[2]);
  m_Size = ParseSize(fields[3]);
  if (count > 4 && !fields[4].empty()) {
    m_AssetNames.m_Buffer = buffer;
    HashPool* hashes = sink != nullptr ? sink->hashes : nullptr;
    if (!ReadNames(fields[4], m_AssetNames, &OrderedNameSet::AddView, hashes, m_AssetNames.m_Hashes, m_AssetNames.m_Hashed)) {
      return refuse();
    }
  }
  if (count > 5 && !fields[5].empty()) {
    m_DependenceFiles.m_Buffer = buffer;
    const std::size_t* noHashes = nullptr;
    std::size_t noneHashed = 0;
    if (!ReadNames(fields[5], m_DependenceFiles, &OrderedNameSet::AddView, nullptr, noHashes, noneHashed)) return refuse();
  }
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
std::size_t CountByte(std::string_view text, char byte) {
  std::size_t count = 0;
  for (const char* at = text.data(), *end = text.data() + text.size();
       (at = static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
    ++count;
  }
  return count;
}

// The entries of one part of a load: one block, sized up front, whose entries view the
// load's text. A handle to an entry aliases the block, so the block lives while any of its
// entries does.
struct EntryBlock {
  std::vector<BundleFileInfo> entries;
};

// A load's text with the asset-name hashes its parse makes (one pool per part). The
// entries' buffer handle aliases this, so the hashes live exactly as long as the views into
// the text.
struct LoadedText {
  std::string text;
  std::vector<BundleFileInfo::HashPool> hashes;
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

void FileIndices::LoadText(std::string_view text) { LoadOwnedText(std::string(text)); }

void FileIndices::LoadOwnedText(std::string owned) {
  const auto loaded = std::make_shared<LoadedText>();
  loaded->text = std::move(owned);
  const std::shared_ptr<const std::string> buffer(loaded, &loaded->text);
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
  loaded->hashes.resize(parts);
  std::vector<ParsedPart> read(parts);

  auto parse = [&](std::size_t k) {
    const std::string_view part = text.substr(bounds[k], bounds[k + 1] - bounds[k]);
    ParsedPart& out = read[k];
    BundleFileInfo::HashPool& hashes = loaded->hashes[k];
    // Each part counts its handles on a control block of its own: every entry takes three,
    // and parts sharing one count would fight over its cache line.
    const std::shared_ptr<const std::string> partBuffer(std::make_shared<std::shared_ptr<const std::string>>(buffer),
                                                        buffer.get());
    // At most one line per line end, plus one: the block never grows, so entries never move.
    auto block = std::make_shared<EntryBlock>();
    const std::size_t lines = CountByte(part, '\n') + CountByte(part, '\r') + 1;
    block->entries.reserve(lines);
    out.entries.reserve(lines);
    BundleFileInfo::ParseSink sink{&hashes, &out.warnings};
    std::size_t start = 0;
    // Kept across lines (npos stays npos), so a text of CR line ends is scanned once.
    std::size_t nextLf = part.find('\n');
    while (start < part.size()) {
      // Lines end at LF; a CR is looked for only before the next LF.
      if (nextLf < start) nextLf = part.find('\n', start);
      std::size_t end = nextLf == std::string_view::npos ? part.size() : nextLf;
      if (const void* cr = std::memchr(part.data() + start, '\r', end - start)) {
        end = static_cast<std::size_t>(static_cast<const char*>(cr) - part.data());
      }
      BundleFileInfo& entry = block->entries.emplace_back(std::string());
      if (entry.ReadLine(part.substr(start, end - start), partBuffer, &sink)) {
        out.entries.push_back(BundleFileInfoPtr(block, &entry));
      } else {
        block->entries.pop_back();
      }
      if (end < part.size() && part[end] == '\r' && end + 1 < part.size() && part[end + 1] == '\n') ++end;
      start = end + 1;
    }
  };

  std::vector<std::exception_ptr> errors(parts);
  auto guarded = [&](std::size_t k) {
    try {
      parse(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> here{0};
  for (std::size_t k = 1; k < parts; ++k) {
    try {
      threads.emplace_back(guarded, k);
    } catch (const std::system_error&) {
      here.push_back(k);  // no thread to be had: read it on this one
    }
  }
  for (const std::size_t k : here) guarded(k);
  for (std::thread& t : threads) t.join();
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
    if (here >= 0) {
      const std::streamoff end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
      if (end > here) text.reserve(static_cast<std::size_t>(end - here));
      buffer->pubseekoff(here, std::ios::beg, std::ios::in);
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

bool LiesIn(const std::shared_ptr<const std::string>& load, std::string_view text) {
  if (load == nullptr) return false;
  const std::less_equal<const char*> notAfter;
  return notAfter(load->data(), text.data()) && notAfter(text.data() + text.size(), load->data() + load->size());
}
}  // namespace

void ResBundleIndices::BuildAssetFromFile() {
  auto arena = std::make_shared<AssetArena>();
  std::size_t count = 0;
  std::size_t bytes = 0;
  auto measure = [&](const std::shared_ptr<const std::string>& load, std::string_view text) {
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
  auto keep = [&arena = *arena](const std::shared_ptr<const std::string>& load, std::string_view text) {
    if (LiesIn(load, text)) {
      if (arena.loads.empty() || arena.loads.back() != load) arena.loads.push_back(load);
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
