#include "engine/files/file_index.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/files/file_names.h"
#include "engine/files/file_util.h"
#include "engine/core/log.h"
#include "platform/core/integer_text.h"

namespace fv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kResourcesName = "Resources";

// The standard integer style in 64 bits: sizes and their totals never wrap. Anything else
// (or overflow) reads as 0.
std::int64_t ParseSize(std::string_view text) {
  std::int64_t size = 0;
  return platform::ParseInt64(text, size) == platform::IntegerTextResult::Ok ? size : 0;
}

// Splits a ";"-joined name list into the set; false when a name is not a safe content name.
bool ReadNames(std::string_view field, OrderedNameSet& names) {
  if (field.empty()) return true;
  names.Reserve(static_cast<std::size_t>(std::count(field.begin(), field.end(), ';')) + 1);
  std::size_t start = 0;
  while (start <= field.size()) {
    std::size_t at = field.find(';', start);
    if (at == std::string_view::npos) at = field.size();
    const std::string_view name = field.substr(start, at - start);
    if (!name.empty()) {
      if (!IsSafeContentName(name)) return false;
      names.Add(std::string(name));
    }
    start = at + 1;
  }
  return true;
}

void AppendJoined(std::string& out, const OrderedNameSet& names) {
  bool first = true;
  for (const std::string& name : names) {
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

bool OrderedNameSet::Add(std::string name) {
  if (Contains(name)) return false;
  if (m_Order.size() + 1 == kLinearSetSize) {
    m_Index.reserve(kLinearSetSize * 2);
    for (const std::string& held : m_Order) m_Index.emplace(held, 0);
  }
  if (m_Order.size() + 1 >= kLinearSetSize) m_Index.emplace(name, 0);
  m_Order.push_back(std::move(name));
  return true;
}

bool OrderedNameSet::Contains(std::string_view name) const {
  if (m_Order.size() < kLinearSetSize) {
    for (const std::string& held : m_Order) {
      if (held == name) return true;
    }
    return false;
  }
  return m_Index.find(name) != m_Index.end();
}

// ---- ReversionControl

ReversionControl::ReversionControl()
    : m_Language(Language::Invariant()), m_Resolution(Resolution::Autofit()), m_Version(Version::Empty()) {}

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

std::string AssetInfo::ToString() const {
  std::string text = m_Name;
  text.append("\t").append(m_VirtualPath).append("\t").append(StorageModeName(m_StorageMode));
  text.append("\t").append(ReversionControl::ToString());
  return text;
}

// ---- BundleFileInfo

BundleFileInfo::BundleFileInfo(std::string fileName) : m_FileName(std::move(fileName)) {}

std::string BundleFileInfo::ToCsv() const {
  std::string line;
  line.reserve(m_FileName.size() + m_ContentHash.size() + m_FileMd5.size() + 64);
  line.append(m_FileName).append("\t").append(m_ContentHash).append("\t").append(m_FileMd5);
  line.append("\t").append(std::to_string(m_Size)).append("\t");
  AppendJoined(line, m_AssetNames);
  line.append("\t");
  AppendJoined(line, m_DependenceFiles);
  return line;
}

std::shared_ptr<BundleFileInfo> BundleFileInfo::FromCsv(std::string_view line) {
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
    Log::LogWarning(std::string("Error AssetFileInfo Small than Min_Property: ").append(line));
    return nullptr;
  }
  if (fields[0].empty()) {
    Log::LogWarning(std::string("Error AssetFileInfo Empty or Null Name: ").append(line));
    return nullptr;
  }
  // The name and hash become a path and a URL; the asset and dependency names are looked up
  // as file names too. A line with any unsafe one is refused whole.
  auto refuse = [line] {
    Log::LogWarning(std::string("Error AssetFileInfo Unsafe Name: ").append(line));
    return nullptr;
  };
  if (!IsSafeContentName(fields[0]) || !IsSafeContentHash(fields[1])) return refuse();
  auto entry = std::make_shared<BundleFileInfo>(std::string(fields[0]));
  entry->m_ContentHash = std::string(fields[1]);
  entry->m_FileMd5 = std::string(fields[2]);
  entry->m_Size = ParseSize(fields[3]);
  if (count > 4 && !ReadNames(fields[4], entry->m_AssetNames)) return refuse();
  if (count > 5 && !ReadNames(fields[5], entry->m_DependenceFiles)) return refuse();
  if (count > 6) {
    if (VersionPtr version = Version::FromString(fields[6])) entry->SetVersion(std::move(version));
  }
  return entry;
}

std::string BundleFileInfo::ToString() const {
  std::string text = ToCsv();
  text.append("\t").append(m_LocationPath).append("\t").append(ReversionControl::ToString());
  return text;
}

// ---- FileIndices

FileIndices::FileIndices() { m_FileInfos.reserve(256); }

void FileIndices::AddLine(std::string_view line) {
  if (BundleFileInfoPtr entry = BundleFileInfo::FromCsv(line)) m_FileInfos.push_back(std::move(entry));
}

void FileIndices::LoadText(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t start = 0;
  // Kept across lines (npos stays npos), so a text of CR line ends is scanned once.
  std::size_t nextLf = text.find('\n');
  while (start < text.size()) {
    // Lines end at LF; a CR is looked for only before the next LF.
    if (nextLf < start) nextLf = text.find('\n', start);
    std::size_t end = nextLf == std::string_view::npos ? text.size() : nextLf;
    if (const void* cr = std::memchr(text.data() + start, '\r', end - start)) {
      end = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
    }
    AddLine(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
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
    LoadText(text);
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

ResBundleIndices::ResBundleIndices() {
  m_BundleFileInfos.reserve(512);
  m_BundleOrder.reserve(512);
  m_AssetInfos.reserve(10240);
}

void ResBundleIndices::BuildBoundFileInfo(const BundleFileInfoPtr& entry) {
  if (entry == nullptr || entry->FileName().empty()) return;
  if (entry->IsResourceFile()) {
    m_ResourceFileInfos.push_back(entry);
    return;
  }
  if (auto it = m_BundleFileInfos.find(std::string_view(entry->FileName())); it != m_BundleFileInfos.end()) {
    m_BundleOrder[it->second] = entry;
    return;
  }
  m_BundleFileInfos.emplace(entry->FileName(), m_BundleOrder.size());
  m_BundleOrder.push_back(entry);
}

void ResBundleIndices::BuildAssetInfo(const std::string& name, const std::string& fileName,
                                      AssetInfo::StorageMode mode) {
  if (name.empty()) return;
  auto asset = std::make_shared<AssetInfo>(name, fileName, mode);
  // The key views the name inside its asset, so a replaced asset takes its key with it.
  m_AssetInfos.erase(std::string_view(name));
  const std::string_view key = asset->Name();
  m_AssetInfos.emplace(key, std::move(asset));
}

void ResBundleIndices::BuildAssetFromFile() {
  const std::string resources(kResourcesName);
  for (const BundleFileInfoPtr& entry : m_ResourceFileInfos) {
    for (const std::string& asset : entry->AssetNames()) {
      BuildAssetInfo(asset, resources, AssetInfo::StorageMode::Resources);
    }
  }
  for (const BundleFileInfoPtr& entry : m_BundleOrder) {
    for (const std::string& asset : entry->AssetNames()) {
      BuildAssetInfo(asset, entry->FileName(), AssetInfo::StorageMode::BundleFile);
    }
  }
}

BundleFileInfoPtr ResBundleIndices::GetBundleFileInfo(std::string_view fileName) const {
  auto it = m_BundleFileInfos.find(fileName);
  return it == m_BundleFileInfos.end() ? nullptr : m_BundleOrder[it->second];
}

AssetInfoPtr ResBundleIndices::GetAssetInfo(std::string_view assetName) const {
  auto it = m_AssetInfos.find(assetName);
  return it == m_AssetInfos.end() ? nullptr : it->second;
}

bool ResBundleIndices::HasBundleFileInfo(std::string_view fileName) const {
  return m_BundleFileInfos.find(fileName) != m_BundleFileInfos.end();
}

bool ResBundleIndices::HasAssetInfo(std::string_view assetName) const {
  return m_AssetInfos.find(assetName) != m_AssetInfos.end();
}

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
  for (const auto& [name, asset] : m_AssetInfos) text.append(asset->ToString()).push_back('\n');
  text.append("Bundle AssetFileInfo:\n");
  for (const BundleFileInfoPtr& entry : m_BundleOrder) text.append(entry->ToString()).push_back('\n');
  text.append("Resources AssetFileInfo:\n");
  for (const BundleFileInfoPtr& entry : m_ResourceFileInfos) text.append(entry->ToString()).push_back('\n');
  return text;
}

}  // namespace fv
