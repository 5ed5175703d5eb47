#pragma once
// Content version of the shipped and downloaded files: three non-negative numbers major, mid
// and min, written "major.mid.min".
//
// Versions parsed from text are interned: one shared instance per exact text, made on first
// parse and kept for the process, so `Version::Empty()` ("0.0.0") is recognised by identity.
// Because instances are shared, a `Version` never changes after it is made; code that needs
// a derived version (an update's target) builds a new value with `Version::Make` or
// `WithMinVersion`, which is never interned.
//
// Threads: `FromString` may be called from any thread (worker bodies parse versions while
// reading file indices); the intern table is guarded by one lock. Instances are immutable
// and may be read anywhere.

#include <memory>
#include <string>
#include <string_view>

namespace fv {

class Version;
// A held version: an interned instance, a derived value, or null for "none".
using VersionPtr = std::shared_ptr<const Version>;

class Version {
 public:
  // Stores the three numbers unchanged (no check; the parser is what refuses negatives).
  Version(int major, int mid, int min);

  // A new, not interned version.
  static VersionPtr Make(int major, int mid, int min);

  // Null for an empty text or one that `IsVersion` refuses (nothing is interned then);
  // otherwise the instance interned under this exact text, made on first use. So "1.2.3"
  // twice gives one instance, while "1.02.3" gives another with the same numbers.
  static VersionPtr FromString(std::string_view text);

  // Sets the outputs to 0, then: false for an empty text or one that does not split at "."
  // into exactly three parts; each part is read as by `TryParseInt32` (surrounding white
  // space and a sign are allowed, so "1.2.3\n" parses), in order, stopping at the first that
  // fails (outputs hold what was read). True only when all three parse and none is negative.
  [[nodiscard]] static bool IsVersion(std::string_view text, int& major, int& mid, int& min);

  // True for null or for the `Empty` instance itself; another 0.0.0 value is not empty.
  static bool IsNullOrEmpty(const VersionPtr& version);

  // The interned instance of "0.0.0".
  static const VersionPtr& Empty();

  // The app version when it is greater than the update version, otherwise the update version
  // (a tie picks the update version). A null argument reads as `Empty` for the comparison;
  // the result is one of the arguments, or `Empty` when the chosen one is null.
  static VersionPtr DecideCurrentLocalVersion(const VersionPtr& appVersion,
                                              const VersionPtr& updateVersion);

  int MajorVersion() const { return m_MajorVersion; }
  int MidVersion() const { return m_MidVersion; }
  int MinVersion() const { return m_MinVersion; }

  // This version with another min number: always a new value. Interned instances are shared
  // by every holder, so the min number is never changed in place.
  VersionPtr WithMinVersion(int min) const;

  // "{0}.{1}.{2}".
  std::string ToString() const;
  static std::string ToString(int major, int mid, int min);

  // Field-by-field order: major, then mid, then min. `>=` is the negation of `<`.
  friend bool operator<(const Version& a, const Version& b);
  friend bool operator>(const Version& a, const Version& b) { return b < a; }
  friend bool operator>=(const Version& a, const Version& b) { return !(a < b); }
  friend bool operator<=(const Version& a, const Version& b) { return !(b < a); }
  // Same numbers (not the same instance: compare the pointers for identity).
  friend bool operator==(const Version& a, const Version& b);

 private:
  int m_MajorVersion;
  int m_MidVersion;
  int m_MinVersion;
};

}  // namespace fv
