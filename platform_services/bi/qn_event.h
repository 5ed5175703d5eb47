#pragma once
// Typed analytics events: one record class per kind of event, whose fields are the event's
// properties, written as JSON in their declared order; a builder per class whose setter
// fields are bound to the event's fields when the builder is made; and the per-event channel
// switch (channel_switch.h).
//
// Each event class describes its fields with json_members.h (JSON keys in declaration
// order, then "params") and names them in `kFieldNames` in the same order, so the builders'
// `SetValue` finds a field by name without reflection. An optional field never set is absent
// from the JSON; `Params` is absent until the first custom parameter.
//
//   auto builder = RegisterEvent::Builder();
//   builder->Channel("store").UserName("ada").AddCustomParam("k", 1);
//   std::string json = builder->Build()->ToJson();
//
// Plain data: no locking; an event belongs to its builder's caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/serialization/json_members.h"
#include "platform_services/common/value_dictionary.h"
#include "platform_services/outside/outside_log.h"

namespace Quillon::SDK::BI {

using fv::services::BoxedValue;
using fv::services::TextMap;
using fv::services::ValueDictionary;

class ChannelSwitch;

class QNEvent {
 public:
  virtual ~QNEvent() = default;
  // The action the native SDK receives ("TrackLogin", "CustomEvent", ...).
  virtual std::string GetEventClass() const = 0;

  // The event's JSON: set fields in declaration order, then "params".
  std::string ToJson() const { return ToJson(*this); }
  static std::string ToJson(const QNEvent& event) {
    std::string out;
    event.AppendJson(out);
    return out;
  }
  // The text of `Fields().ToJson()`, appended; event classes write it without the copy.
  virtual void AppendJson(std::string& out) const { Fields().AppendJson(out); }
  // `BISdk::TrackEvent(this, channelSwitch)` (bi_sdk.h).
  void TrackEvent(const ChannelSwitch* channelSwitch) const;

  // The set fields under their JSON keys, in order, "params" last.
  virtual ValueDictionary Fields() const = 0;
  // Sets the field named `name` (the field's own name, "InTime") to `value`; an unknown name
  // or a value of another kind writes an error line and changes nothing (false). Null empties
  // an optional field.
  virtual bool SetField(std::string_view name, const BoxedValue& value) = 0;

  // Custom parameters, JSON key "params"; none until the first is added.
  std::optional<ValueDictionary> Params;
};

// Field conversions for the described events.
namespace detail {

template <class T>
std::optional<BoxedValue> ToBoxed(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return BoxedValue(value);
  } else {
    if (!value) return std::nullopt;
    return BoxedValue(*value);
  }
}

void WrongField(std::string_view eventClass, std::string_view name, std::string_view why);

template <class T>
struct HeldType {
  using type = typename T::value_type;  // std::optional<X>: X
};
template <>
struct HeldType<bool> {
  using type = bool;
};

// Assigns `value` to `field` when the kinds match.
template <class T>
bool Assign(T& field, const BoxedValue& value) {
  using Held = typename HeldType<T>::type;
  if (value.isNull()) {
    if constexpr (std::is_same_v<T, bool>) {
      return false;
    } else {
      field.reset();
      return true;
    }
  }
  const Held* held = nullptr;
  if constexpr (std::is_same_v<Held, std::string>) held = value.text();
  if constexpr (std::is_same_v<Held, int>) held = value.intValue();
  if constexpr (std::is_same_v<Held, std::int64_t>) held = value.int64Value();
  if constexpr (std::is_same_v<Held, bool>) held = value.boolValue();
  if constexpr (std::is_same_v<Held, ValueDictionary>) held = value.map();
  if (held == nullptr) return false;
  field = *held;
  return true;
}

}  // namespace detail

// The base of every event class: JSON and `SetField` from the class's member description.
template <class TEvent, class TBuilder>
class QNAEvent : public QNEvent {
 public:
  // A new builder, its event made and its setters bound.
  static std::unique_ptr<TBuilder> Builder() {
    auto builder = std::make_unique<TBuilder>();
    builder->Init();
    return builder;
  }

  ValueDictionary Fields() const override {
    ValueDictionary out;
    const TEvent& self = static_cast<const TEvent&>(*this);
    fv::platform::ForEachJsonMember<TEvent>([&](const auto& member) {
      if (auto value = detail::ToBoxed(self.*(member.pointer))) out.Set(member.key, std::move(*value));
    });
    return out;
  }

  // Straight from the fields: every event is written by the SDK's hot path, and the
  // dictionary of `Fields` would copy each value and the custom parameters first. The keys
  // are the event classes' own plain lower-case names, which need no escaping.
  void AppendJson(std::string& out) const override {
    const TEvent& self = static_cast<const TEvent&>(*this);
    out += '{';
    bool first = true;
    const auto key = [&](std::string_view name) {
      if (!first) out += ',';
      first = false;
      out += '"';
      out += name;
      out += "\":";
    };
    fv::platform::ForEachJsonMember<TEvent>([&](const auto& member) {
      const auto& field = self.*(member.pointer);
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::optional<ValueDictionary>>) {
        if (field) {
          key(member.key);
          field->AppendJson(out);
        }
      } else if (auto value = detail::ToBoxed(field)) {
        key(member.key);
        value->AppendJson(out);
      }
    });
    out += '}';
  }

  bool SetField(std::string_view name, const BoxedValue& value) override {
    TEvent& self = static_cast<TEvent&>(*this);
    std::size_t index = 0;
    int result = -1;  // -1 no such field, 0 wrong kind, 1 set
    fv::platform::ForEachJsonMember<TEvent>([&](const auto& member) {
      if (TEvent::kFieldNames[index++] == name) result = detail::Assign(self.*(member.pointer), value) ? 1 : 0;
    });
    if (result < 0) detail::WrongField(GetEventClass(), name, "no such field");
    if (result == 0) detail::WrongField(GetEventClass(), name, "wrong kind of value " + value.ToJson());
    return result == 1;
  }
};

class QNEventBuilder {
 public:
  virtual ~QNEventBuilder() = default;
  QNEventBuilder(const QNEventBuilder&) = delete;
  QNEventBuilder& operator=(const QNEventBuilder&) = delete;

  virtual void Init() { _event = MakeEvent(); }
  virtual std::shared_ptr<QNEvent> MakeEvent() = 0;
  std::shared_ptr<QNEvent> Build() const { return _event; }
  // `BISdk::TrackEvent(event, channelSwitch)` (bi_sdk.h).
  void TrackEvent(const ChannelSwitch* channelSwitch) const;

 protected:
  QNEventBuilder() = default;
  std::shared_ptr<QNEvent> _event;
};

// The five value types a setter field may take.
template <class V>
inline constexpr bool kSetterType = std::is_same_v<V, int> || std::is_same_v<V, std::int64_t> ||
                                    std::is_same_v<V, float> || std::is_same_v<V, std::string> ||
                                    std::is_same_v<V, bool>;

template <class TEvent, class TBuilder>
class QNAEventBuilder : public QNEventBuilder {
 public:
  template <class V>
  using Setter = std::function<TBuilder&(V)>;

  // Makes the event, then binds every setter field (the builder's `BindSetters`).
  void Init() override {
    QNEventBuilder::Init();
    static_cast<TBuilder&>(*this).BindSetters();
  }
  std::shared_ptr<QNEvent> MakeEvent() override { return std::make_shared<TEvent>(); }
  TEvent& Event() const { return static_cast<TEvent&>(*_event); }

  // A date-time value is kept as its text "yyyy-MM-dd HH:mm:ss.fff"; a key already there
  // gets the new value in its place.
  TBuilder& AddCustomParam(std::string_view key, BoxedValue value) {
    if (const auto* dateTime = value.dateTime()) value = BoxedValue(fv::services::DateTimeText(*dateTime));
    if (!_event->Params) _event->Params.emplace();
    _event->Params->Set(key, std::move(value));
    return Self();
  }
  // Each entry in the map's order; a null map adds nothing.
  TBuilder& AddCustomParam(const ValueDictionary* params) {
    if (params != nullptr) {
      for (const auto& entry : *params) AddCustomParam(entry.key, entry.value);
    }
    return Self();
  }
  TBuilder& AddCustomParam(const TextMap* params) {
    if (params != nullptr) {
      for (const auto& [key, value] : *params) AddCustomParam(key, BoxedValue(value));
    }
    return Self();
  }
  TBuilder& SetValue(std::string_view fieldName, const BoxedValue& value) {
    _event->SetField(fieldName, value);
    return Self();
  }

 protected:
  // Binds `setter` to the event field named as the setter without a leading "Set".
  template <class V>
  void Bind(Setter<V>& setter, std::string_view setterName) {
    static_assert(kSetterType<V>, "不支持的打点字段类型");
    std::string bound(setterName.starts_with("Set") ? setterName.substr(3) : setterName);
    setter = [this, bound = std::move(bound)](V value) -> TBuilder& { return SetValue(bound, BoxedValue(std::move(value))); };
  }

 private:
  TBuilder& Self() { return static_cast<TBuilder&>(*this); }
};

}  // namespace Quillon::SDK::BI
