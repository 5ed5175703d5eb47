#include "platform_services/common/boxed_value.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <system_error>
#include <type_traits>

#include "platform_services/common/value_dictionary.h"

namespace fv::services {
namespace {

template <class T>
void AppendNumber(std::string& out, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    // JSON has no spelling for these; null keeps the document readable.
    if (!std::isfinite(value)) {
      out += "null";
      return;
    }
  }
  char buffer[64];
  // The shortest text that reads back as the same value (for floats, the same float).
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc{}) {
    out += "null";
    return;
  }
  out.append(buffer, end);
}

void AppendText(std::string& out, std::string_view text) {
  // nlohmann's replace mode writes each invalid UTF-8 sequence as U+FFFD instead of throwing.
  out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsPlainDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  const std::size_t integerStart = i;
  if (!digits()) return false;
  // A JSON number has no leading zeros ("0.5", never "00.5").
  if (text[integerStart] == '0' && i - integerStart > 1) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

}  // namespace

BoxedValue::MapBox::MapBox(ValueDictionary value) : map(std::make_unique<ValueDictionary>(std::move(value))) {}
BoxedValue::MapBox::MapBox(const MapBox& other) : map(std::make_unique<ValueDictionary>(*other.map)) {}
// A moved-from box gets an empty map, so `map` is never null.
BoxedValue::MapBox::MapBox(MapBox&& other) noexcept
    : map(std::exchange(other.map, std::make_unique<ValueDictionary>())) {}
BoxedValue::MapBox& BoxedValue::MapBox::operator=(const MapBox& other) {
  if (this != &other) map = std::make_unique<ValueDictionary>(*other.map);
  return *this;
}
BoxedValue::MapBox& BoxedValue::MapBox::operator=(MapBox&& other) noexcept {
  if (this != &other) std::swap(map, other.map);
  return *this;
}
BoxedValue::MapBox::~MapBox() = default;
bool BoxedValue::MapBox::operator==(const MapBox& other) const { return *map == *other.map; }

BoxedValue::BoxedValue(ValueDictionary map) : m_Value(MapBox(std::move(map))) {}

std::optional<BoxedValue> BoxedValue::Decimal(std::string_view text) {
  if (!IsPlainDecimal(text)) return std::nullopt;
  BoxedValue value;
  value.m_Value = DecimalValue{std::string(text)};
  return value;
}

const std::string* BoxedValue::decimalText() const {
  const auto* decimal = std::get_if<DecimalValue>(&m_Value);
  return decimal ? &decimal->text : nullptr;
}

const ValueDictionary* BoxedValue::map() const {
  const auto* box = std::get_if<MapBox>(&m_Value);
  return box ? box->map.get() : nullptr;
}

ValueDictionary* BoxedValue::map() {
  auto* box = std::get_if<MapBox>(&m_Value);
  return box ? box->map.get() : nullptr;
}

std::string BoxedValue::ToJson() const {
  std::string out;
  AppendJson(out);
  return out;
}

void BoxedValue::AppendJson(std::string& out) const {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += value ? "true" : "false";
        } else if constexpr (std::is_arithmetic_v<T>) {
          AppendNumber(out, value);
        } else if constexpr (std::is_same_v<T, DecimalValue>) {
          out += value.text;  // checked when made
        } else if constexpr (std::is_same_v<T, std::string>) {
          AppendText(out, value);
        } else if constexpr (std::is_same_v<T, QNSDK::Plugin::DateTime>) {
          out += '"';
          out += DateTimeText(value);
          out += '"';
        } else if constexpr (std::is_same_v<T, ValueList>) {
          out += '[';
          for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ',';
            value[i].AppendJson(out);
          }
          out += ']';
        } else {
          value.map->AppendJson(out);
        }
      },
      m_Value);
}

ValueDictionary::ValueDictionary(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) Set(entry.key, entry.value);
}

void ValueDictionary::Set(std::string_view key, BoxedValue value) {
  if (BoxedValue* existing = Find(key)) {
    *existing = std::move(value);
    return;
  }
  m_Entries.push_back(Entry{std::string(key), std::move(value)});
}

bool ValueDictionary::Add(std::string_view key, BoxedValue value) {
  if (Contains(key)) return false;
  m_Entries.push_back(Entry{std::string(key), std::move(value)});
  return true;
}

bool ValueDictionary::Remove(std::string_view key) {
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->key == key) {
      m_Entries.erase(it);
      return true;
    }
  }
  return false;
}

const BoxedValue* ValueDictionary::Find(std::string_view key) const {
  for (const Entry& entry : m_Entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

BoxedValue* ValueDictionary::Find(std::string_view key) {
  return const_cast<BoxedValue*>(std::as_const(*this).Find(key));
}

std::string ValueDictionary::ToJson() const {
  std::string out;
  AppendJson(out);
  return out;
}

void ValueDictionary::AppendJson(std::string& out) const {
  out += '{';
  bool first = true;
  for (const Entry& entry : m_Entries) {
    if (!first) out += ',';
    first = false;
    AppendText(out, entry.key);
    out += ':';
    entry.value.AppendJson(out);
  }
  out += '}';
}

std::string DateTimeText(const QNSDK::Plugin::DateTime& dateTime) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", dateTime.Year(), dateTime.Month(), dateTime.Day(),
                dateTime.Hour(), dateTime.Minute(), dateTime.Second(), dateTime.Millisecond());
  return text;
}

}  // namespace fv::services
