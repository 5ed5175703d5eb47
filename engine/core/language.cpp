/*
 * Keeps one shared Language object per known locale name, so that languages can be compared by
 * pointer. The table is built on first use with the names mapped to null, and the five languages
 * that have accessors are created straight away. FromString creates the others on first request
 * and returns the same object from then on.
 */
#include "engine/core/language.h"

#include <iterator>

#include "engine/containers/string_key_map.h"

namespace fv {

namespace {

// Every locale the content may be tagged with; a name maps to null until first asked for.
constexpr std::string_view kNames[] = {
    "Invariant", "en_US", "ar_AE", "ar_BH", "ar_DZ", "ar_EG", "ar_IQ", "ar_JO", "ar_KW",
    "ar_LB",     "ar_LY", "ar_MA", "ar_OM", "ar_QA", "ar_SA", "ar_SD", "ar_SY", "ar_TN",
    "ar_YE",     "be_BY", "bg_BG", "ca_ES", "cs_CZ", "da_DK", "de_AT", "de_CH", "de_DE",
    "de_LU",     "el_GR", "en_AU", "en_CA", "en_GB", "en_IE", "en_NZ", "en_ZA", "es_BO",
    "es_AR",     "es_CL", "es_CO", "es_CR", "es_DO", "es_EC", "es_ES", "es_GT", "es_HN",
    "es_MX",     "es_NI", "es_PA", "es_PE", "es_PR", "es_PY", "es_SV", "es_UY", "es_VE",
    "et_EE",     "fi_FI", "fr_BE", "fr_CA", "fr_CH", "fr_FR", "fr_LU", "hr_HR", "hu_HU",
    "is_IS",     "it_CH", "it_IT", "iw_IL", "ja_JP", "ko_KR", "lt_LT", "lv_LV", "mk_MK",
    "nl_BE",     "nl_NL", "no_NO", "pl_PL", "pt_BR", "pt_PT", "ro_RO", "ru_RU", "sh_YU",
    "sk_SK",     "sl_SI", "sq_AL", "sr_YU", "sv_SE", "th_TH", "tr_TR", "uk_UA", "zh_CN",
    "zh_HK",     "zh_TW", "zh_MO",
};
// Adding or removing a locale means changing this number too. It does not notice duplicates, which
// emplace would silently skip.
static_assert(std::size(kNames) == 93);

struct LanguageTable {
  StringKeyMap<LanguagePtr> s_AllLanguages;
  LanguagePtr s_Invariant, s_en_US, s_zh_CN, s_zh_TW, s_ja_JP;

  LanguageTable() {
    // Room for more than the 93 names, so filling the table causes no rehash.
    s_AllLanguages.reserve(128);
    for (std::string_view name : kNames) s_AllLanguages.emplace(std::string(name), nullptr);
    s_Invariant = Enter("Invariant");
    s_en_US = Enter("en_US");
    s_zh_CN = Enter("zh_CN");
    s_zh_TW = Enter("zh_TW");
    s_ja_JP = Enter("ja_JP");
  }

  LanguagePtr Enter(std::string_view name) {
    auto made = std::make_shared<const Language>(std::string(name));
    // The result of find is used unchecked, so name must be in kNames. Storing the same pointer
    // that is returned makes FromString("en_US") and en_US() yield one object.
    s_AllLanguages.find(name)->second = made;
    return made;
  }
};

LanguageTable& Table() {
  // A function-local static is built on the first call, so other static initialisers may use it
  // whatever their order.
  static LanguageTable table;
  return table;
}

}  // namespace

Language::Language(std::string name) : m_Name(std::move(name)) {}

LanguagePtr Language::FromString(std::string_view name) {
  if (name.empty()) return nullptr;
  LanguageTable& table = Table();
  auto it = table.s_AllLanguages.find(name);
  // The match is exact, letter case included: "en_us" gives null, as does a locale missing from
  // kNames.
  if (it == table.s_AllLanguages.end()) return nullptr;
  if (!it->second) it->second = std::make_shared<const Language>(std::string(name));
  return it->second;
}

const LanguagePtr& Language::Invariant() { return Table().s_Invariant; }
const LanguagePtr& Language::en_US() { return Table().s_en_US; }
const LanguagePtr& Language::zh_CN() { return Table().s_zh_CN; }
const LanguagePtr& Language::zh_TW() { return Table().s_zh_TW; }
const LanguagePtr& Language::ja_JP() { return Table().s_ja_JP; }

// Compares pointers, not names, which works because the table holds a single Invariant object.
// Null gives false here; IsNullOrInvariant accepts it.
bool Language::IsInvariant(const LanguagePtr& language) { return language == Invariant(); }
bool Language::IsNullOrInvariant(const LanguagePtr& language) {
  return language == nullptr || language == Invariant();
}

}  // namespace fv
