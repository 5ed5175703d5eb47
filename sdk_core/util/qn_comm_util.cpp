#include "sdk_core/util/qn_comm_util.h"

#include "sdk_core/web/crypto_text_private.h"
#include "sdk_core/web/int32_text_private.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "platform/core/application.h"
#include "platform/serialization/base64.h"

namespace fv::QNSDK::Plugin {
namespace {

// The parts of a "."-separated text one by one, empty parts kept; nullopt after the last.
class Parts {
 public:
  explicit Parts(std::string_view text) : m_Rest(text) {}
  std::optional<std::string_view> Next() {
    if (m_Done) return std::nullopt;
    std::size_t dot = m_Rest.find('.');
    if (dot == std::string_view::npos) {
      m_Done = true;
      return m_Rest;
    }
    std::string_view part = m_Rest.substr(0, dot);
    m_Rest.remove_prefix(dot + 1);
    return part;
  }

 private:
  std::string_view m_Rest;
  bool m_Done = false;
};

}  // namespace

int QNCommUtil::CompareVersion(NullableText curVer, NullableText targetVer) {
  if (curVer == targetVer) return 0;
  bool curEmpty = !curVer || curVer->empty();
  bool targetEmpty = !targetVer || targetVer->empty();
  if (curEmpty || targetEmpty) {
    if (curEmpty && targetEmpty) return 0;
    return curEmpty ? -1 : 1;
  }
  Parts cur(*curVer);
  Parts target(*targetVer);
  for (;;) {
    std::optional<std::string_view> a = cur.Next();
    std::optional<std::string_view> b = target.Next();
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    std::int32_t x = detail::ParseInt32(*a);
    std::int32_t y = detail::ParseInt32(*b);
    if (x != y) return x < y ? -1 : 1;
  }
}

namespace {

// The release letters whose last occurrence ends the numeric part of an engine version.
constexpr std::string_view kReleaseLetters = "fcabde";

bool IsPemTrim(char c) { return c == ' ' || c == '\r' || c == '\t'; }

}  // namespace

std::string QNCommUtil::CurEngineVersion() {
  std::string version = platform::Application::engineVersion();
  const std::size_t letter = version.find_last_of(kReleaseLetters);
  if (letter != std::string::npos && letter > 0) version.resize(letter);
  return version;
}

bool QNCommUtil::EngineHigherOrEqual(std::string_view ver) {
  const std::string current = CurEngineVersion();
  return CompareVersion(std::string_view(current), ver) >= 0;
}

const std::vector<const TypeInfo*>& QNCommUtil::GetAllTypes() {
  // Its own list, separate from TypeUtil's, filled once.
  static const std::vector<const TypeInfo*> types = TypeRegistry::CollectScannedTypes();
  return types;
}

std::vector<const TypeInfo*> QNCommUtil::GetTypeOfBase(const TypeInfo* baseType) {
  std::vector<const TypeInfo*> found;
  if (baseType == nullptr) return found;
  for (const TypeInfo* type : GetAllTypes()) {
    if (!type->IsAbstract() && type->IsSubclassOf(*baseType)) found.push_back(type);
  }
  return found;
}

std::string QNCommUtil::ParsePemContent(NullableText content) {
  if (!content || content->empty()) return {};
  std::vector<std::string> lines;
  std::string_view rest = *content;
  for (;;) {
    const std::size_t feed = rest.find('\n');
    lines.emplace_back(rest.substr(0, feed));
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  return ParsePemLines(lines);
}

std::string QNCommUtil::ParsePemLines(const std::vector<std::string>& lines) {
  if (lines.size() == 1) return lines.front();
  std::string body;
  for (const std::string& line : lines) {
    std::string_view text = line;
    while (!text.empty() && IsPemTrim(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsPemTrim(text.back())) text.remove_suffix(1);
    if (text.empty() || text.starts_with("---")) continue;
    body += text;
  }
  return body;
}

std::string QNCommUtil::ReadPemFile(const std::string& filepath) {
  if (filepath.empty()) return {};
  std::ifstream in(filepath, std::ios::binary);
  if (!in) return {};
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return ParsePemLines(lines);
}

std::vector<std::uint8_t> QNCommUtil::FromBase64String(std::string_view value) {
  std::vector<std::uint8_t> bytes;
  if (!platform::DecodeBase64(value, bytes, detail::kSdkBase64)) detail::ThrowInvalidBase64();
  return bytes;
}

std::optional<std::string> QNCommUtil::Join(const std::vector<std::string>* partArr) {
  if (partArr == nullptr || partArr->empty()) return std::nullopt;
  std::string joined;
  for (const std::string& part : *partArr) joined += part;
  return joined;
}

}  // namespace fv::QNSDK::Plugin
