#include "sdk_core/settings/pref_data.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "platform/core/integer_text.h"

namespace fv::QNSDK::Plugin::Pref {

std::shared_ptr<PrefObject> PrefObject::Clone() const {
  return std::const_pointer_cast<PrefObject>(shared_from_this());
}

std::optional<std::string> PrefUtil::GetString(std::string_view key, std::optional<std::string> defVal) {
  if (!HasKey(key)) return defVal;
  // A key of another type reads as the default, as the store reads it.
  return platform::PlayerPrefs::GetString(key, defVal.value_or(std::string()));
}

void PrefUtil::SetString(std::string_view key, const std::optional<std::string>& val) {
  if (!val) {
    DeleteKey(key);
    return;
  }
  platform::PlayerPrefs::SetString(key, *val);
}

std::string PrefUtil::DoubleText(double value) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), written.ptr);
}

bool PrefUtil::ReadDouble(std::string_view text, double& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

double PrefUtil::GetDouble(std::string_view key, double defVal) {
  const std::optional<std::string> text = GetString(key);
  double value = defVal;
  return text && ReadDouble(*text, value) ? value : defVal;
}

void PrefUtil::SetDouble(std::string_view key, double val) { SetString(key, DoubleText(val)); }

bool PrefUtil::GetBool(std::string_view key, bool defVal) {
  if (!HasKey(key)) return defVal;
  return GetInt(key, 0) > 0;
}

bool PrefUtil::ReadDate(std::string_view text, DateTime& out) {
  try {
    out = ObjParser::DateFromIso(text);
    return true;
  } catch (const std::exception&) {
  }
  // The older culture form "M/d/yyyy h:mm:ss AM".
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char half[3] = {};
  int used = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%d/%d/%d %d:%d:%d %2s%n", &month, &day, &year, &hour, &minute, &second, half,
                  &used) == 7 &&
      static_cast<std::size_t>(used) == copy.size() && hour >= 1 && hour <= 12) {
    const std::string_view h(half);
    if (h != "AM" && h != "PM") return false;
    hour = hour % 12 + (h == "PM" ? 12 : 0);
    try {
      out = DateTime(year, month, day, hour, minute, second);
      return true;
    } catch (const std::out_of_range&) {
      return false;
    }
  }
  return false;
}

DateTime PrefUtil::GetDate(std::string_view key, const DateTime& defVal) {
  const std::optional<std::string> text = GetString(key);
  DateTime value;
  return text && ReadDate(*text, value) ? value : defVal;
}

void PrefUtil::SetDate(std::string_view key, const DateTime& val) { SetString(key, ObjParser::DateToIso(val)); }

namespace {

template <class T, class Format>
std::optional<std::string> JoinList(const std::vector<T>* list, Format format) {
  if (list == nullptr) return std::nullopt;
  std::string joined;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (i > 0) joined += ',';
    joined += format((*list)[i]);
  }
  return joined;
}

std::optional<std::string> JoinTexts(const std::vector<std::string>* list) {
  return JoinList(list, [](const std::string& s) { return s; });
}
std::optional<std::string> JoinInts(const std::vector<int>* list) {
  return JoinList(list, [](int n) { return std::to_string(n); });
}

}  // namespace

StringArrayPrefData::StringArrayPrefData(std::string key, std::optional<std::string> defVal)
    : StringPrefData(std::move(key), std::move(defVal)) {
  Split();
}

StringArrayPrefData::StringArrayPrefData(std::string key, const std::vector<std::string>* defVal)
    : StringArrayPrefData(std::move(key), JoinTexts(defVal)) {}

StringArrayPrefData::StringArrayPrefData(std::string key, const std::vector<int>* defVal)
    : StringArrayPrefData(std::move(key), JoinInts(defVal)) {}

void StringArrayPrefData::set_StrArray(const std::vector<std::string>* value) { set_Value(JoinTexts(value)); }

void StringArrayPrefData::set_IntArray(const std::vector<int>* value) { set_Value(JoinInts(value)); }

void StringArrayPrefData::OnValueChanged() {
  Split();
  StringPrefData::OnValueChanged();
}

void StringArrayPrefData::Split() {
  strArray.clear();
  intArray.clear();
  if (!data || data->empty()) return;
  std::string_view rest = *data;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    strArray.emplace_back(piece);
    int number = 0;
    intArray.push_back(platform::TryParseInt32(piece, number) ? number : 0);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace fv::QNSDK::Plugin::Pref
