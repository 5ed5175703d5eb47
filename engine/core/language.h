#pragma once
// Locale tag of localized content folders ("en_US", "zh_CN", ...).
//
// Interned: one shared instance per name, so `Language::Invariant()` is recognised by
// identity. Only names from the fixed table of 93 locales exist; the five common ones are
// made when the class is first used, every other one on its first `FromString`.
//
// Threads: main thread only.

#include <memory>
#include <string>
#include <string_view>

namespace fv {

class Language;
using LanguagePtr = std::shared_ptr<const Language>;

class Language {
 public:
  explicit Language(std::string name);

  // Null for an empty name and for a name outside the table; otherwise the one instance of
  // that name, made on first use.
  static LanguagePtr FromString(std::string_view name);

  static const LanguagePtr& Invariant();
  static const LanguagePtr& en_US();
  static const LanguagePtr& zh_CN();
  static const LanguagePtr& zh_TW();
  static const LanguagePtr& ja_JP();

  // Identity tests against `Invariant`.
  static bool IsInvariant(const LanguagePtr& language);
  static bool IsNullOrInvariant(const LanguagePtr& language);

  const std::string& ToString() const { return m_Name; }

 private:
  std::string m_Name;
};

}  // namespace fv
