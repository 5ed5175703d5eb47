/*
 * Turns version texts into shared objects through a lookup table that is created on first use. A
 * text is looked up first and parsed only on a miss, while values built from numbers bypass the
 * table. The empty version is seeded into the table, so parsing its text and asking for it
 * directly give the same pointer, which the emptiness test relies on.
 */
#include "engine/files/version.h"

#include <fmt/format.h>

#include <mutex>

#include "engine/core/integer_text.h"
#include "engine/containers/string_key_map.h"

namespace fv {

namespace {

// The intern table. Entries are never removed, so a returned instance stays valid.
struct VersionTable {
  std::mutex lock;  // guards s_AllVersion
  StringKeyMap<VersionPtr> s_AllVersion;
  // Set once in the constructor and not reassigned after that, which is why `Empty` can read it
  // without the lock.
  VersionPtr s_Empty;

  VersionTable() {
    s_Empty = std::make_shared<const Version>(0, 0, 0);
    s_AllVersion.emplace("0.0.0", s_Empty);
  }
};

VersionTable& Table() {
  // A function-local static is initialised once even when several threads arrive together, and it
  // also works for callers that run during static initialisation.
  static VersionTable table;
  return table;
}

}  // namespace

Version::Version(int major, int mid, int min)
    : m_MajorVersion(major), m_MidVersion(mid), m_MinVersion(min) {}

VersionPtr Version::Make(int major, int mid, int min) {
  return std::make_shared<const Version>(major, mid, min);
}

VersionPtr Version::FromString(std::string_view text) {
  if (text.empty()) return nullptr;
  VersionTable& table = Table();
  // Held across lookup, parse and insert: if it were released in between, two threads could each
  // make an instance for the same new text.
  std::lock_guard<std::mutex> guard(table.lock);
  if (auto it = table.s_AllVersion.find(text); it != table.s_AllVersion.end()) return it->second;
  int major = 0, mid = 0, min = 0;
  if (!IsVersion(text, major, mid, min)) return nullptr;
  VersionPtr made = Make(major, mid, min);
  table.s_AllVersion.emplace(std::string(text), made);
  return made;
}

bool Version::IsVersion(std::string_view text, int& major, int& mid, int& min) {
  int parts[3] = {0, 0, 0};
  const bool ok = !text.empty() && TryParseDottedNonNegative(text, parts);
  major = parts[0];
  mid = parts[1];
  min = parts[2];
  return ok;
}

bool Version::IsNullOrEmpty(const VersionPtr& version) {
  return version == nullptr || version == Empty();
}

const VersionPtr& Version::Empty() { return Table().s_Empty; }

VersionPtr Version::DecideCurrentLocalVersion(const VersionPtr& appVersion,
                                              const VersionPtr& updateVersion) {
  const Version& app = appVersion ? *appVersion : *Empty();
  const Version& update = updateVersion ? *updateVersion : *Empty();
  // With 1.9.0 shipped and 1.10.0 downloaded, the mid numbers compare as 9 < 10, so the update is
  // chosen.
  const VersionPtr& chosen = app > update ? appVersion : updateVersion;
  return chosen ? chosen : Empty();
}

VersionPtr Version::WithMinVersion(int min) const { return Make(m_MajorVersion, m_MidVersion, min); }

std::string Version::ToString() const { return ToString(m_MajorVersion, m_MidVersion, m_MinVersion); }

std::string Version::ToString(int major, int mid, int min) {
  return fmt::format("{0}.{1}.{2}", major, mid, min);
}

bool operator<(const Version& a, const Version& b) {
  if (a.m_MajorVersion != b.m_MajorVersion) return a.m_MajorVersion < b.m_MajorVersion;
  if (a.m_MidVersion != b.m_MidVersion) return a.m_MidVersion < b.m_MidVersion;
  return a.m_MinVersion < b.m_MinVersion;
}

bool operator==(const Version& a, const Version& b) {
  return a.m_MajorVersion == b.m_MajorVersion && a.m_MidVersion == b.m_MidVersion &&
         a.m_MinVersion == b.m_MinVersion;
}

}  // namespace fv
