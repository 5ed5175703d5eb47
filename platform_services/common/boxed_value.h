#pragma once
// One value of the facades' "map of text to value" (`ValueDictionary`), the shape in which
// event parameters, SDK answers and outside-service payloads travel.
//
// Kinds: null, bool, int, int64, float, double, decimal, text, date-time, list and map. A
// decimal is kept as the text it was given once that text has been checked to be a plain
// decimal number ("-12.50": sign, digits, optional fraction), so it is written exactly as
// given and never rounded through a binary float. A date-time is the SDK core's `DateTime`
// (the layer below the facades), written as the JSON text "yyyy-MM-dd HH:mm:ss.fff" of its
// wall-clock reading, whatever its kind.
//
// `ToJson` is the one JSON writer every facade uses: integers exact, floats and doubles in
// their shortest round-trip form, decimals as given, maps in insertion order. Non-finite
// numbers are written as null and bytes that are not UTF-8 as U+FFFD, so bad input never
// produces text a reader would refuse.
//
// Values are plain data: copyable, no locking; a value shared across threads is the
// sharer's to guard.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sdk_core/util/date_util.h"

namespace fv::services {

class BoxedValue;
class ValueDictionary;
using ValueList = std::vector<BoxedValue>;

class BoxedValue {
 public:
  enum class Kind { Null, Bool, Int, Int64, Float, Double, Decimal, Text, DateTime, List, Map };

  BoxedValue() = default;  // null
  BoxedValue(std::nullptr_t) {}
  BoxedValue(bool value) : m_Value(value) {}
  BoxedValue(int value) : m_Value(value) {}
  BoxedValue(std::int64_t value) : m_Value(value) {}
  BoxedValue(float value) : m_Value(value) {}
  BoxedValue(double value) : m_Value(value) {}
  // Without this, a string literal would pick the bool constructor.
  BoxedValue(const char* text) : m_Value(std::string(text)) {}
  BoxedValue(std::string text) : m_Value(std::move(text)) {}
  BoxedValue(std::string_view text) : m_Value(std::string(text)) {}
  BoxedValue(const QNSDK::Plugin::DateTime& dateTime) : m_Value(dateTime) {}
  BoxedValue(ValueList list) : m_Value(std::move(list)) {}
  BoxedValue(ValueDictionary map);


  // A decimal from its text; nullopt (nothing made) unless `text` is an optional '-', an
  // integer part without leading zeros and optionally '.' with one or more digits: a JSON
  // number without exponent.
  [[nodiscard]] static std::optional<BoxedValue> Decimal(std::string_view text);

  Kind kind() const { return static_cast<Kind>(m_Value.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // The held value of the named kind, or nullptr when the value is of another kind. A
  // decimal's text is read with `decimalText`, not `text`.
  const bool* boolValue() const { return std::get_if<bool>(&m_Value); }
  const int* intValue() const { return std::get_if<int>(&m_Value); }
  const std::int64_t* int64Value() const { return std::get_if<std::int64_t>(&m_Value); }
  const float* floatValue() const { return std::get_if<float>(&m_Value); }
  const double* doubleValue() const { return std::get_if<double>(&m_Value); }
  const std::string* decimalText() const;
  const std::string* text() const { return std::get_if<std::string>(&m_Value); }
  const QNSDK::Plugin::DateTime* dateTime() const { return std::get_if<QNSDK::Plugin::DateTime>(&m_Value); }
  const ValueList* list() const { return std::get_if<ValueList>(&m_Value); }
  ValueList* list() { return std::get_if<ValueList>(&m_Value); }
  const ValueDictionary* map() const;
  ValueDictionary* map();

  // Same kind and equal content (maps in the same order). Floats compare as numbers, so a
  // NaN is unequal to itself.
  bool operator==(const BoxedValue& other) const { return m_Value == other.m_Value; }

  std::string ToJson() const;
  // Appends this value's JSON to `out`.
  void AppendJson(std::string& out) const;

 private:
  struct DecimalValue {
    std::string text;
    bool operator==(const DecimalValue& other) const = default;
  };
  // The map lives behind a pointer because ValueDictionary holds BoxedValues; copies are
  // deep. Its members are defined where ValueDictionary is complete.
  struct MapBox {
    explicit MapBox(ValueDictionary map);
    MapBox(const MapBox& other);
    MapBox(MapBox&& other) noexcept;
    MapBox& operator=(const MapBox& other);
    MapBox& operator=(MapBox&& other) noexcept;
    ~MapBox();
    bool operator==(const MapBox& other) const;
    std::unique_ptr<ValueDictionary> map;  // never null
  };

  // Alternatives in the order of Kind.
  std::variant<std::monostate, bool, int, std::int64_t, float, double, DecimalValue, std::string,
               QNSDK::Plugin::DateTime, ValueList, MapBox>
      m_Value;
};

// "yyyy-MM-dd HH:mm:ss.fff" of the date-time's wall-clock reading: the one text form the
// facades give a date-time (the JSON writer writes it quoted).
std::string DateTimeText(const QNSDK::Plugin::DateTime& dateTime);

}  // namespace fv::services
