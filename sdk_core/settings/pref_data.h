#pragma once
// Typed preferences over the engine's preference store (platform PlayerPrefs): `PrefUtil`
// reads and writes single keys; `PrefData<T>` binds one key to a cached value with a
// baseline for change detection and a change event; `PrefObject` is the base of object
// values that report their own changes.
//
// Encodings. Integers, floats and bools (1 or 0, read as "greater than 0") are the store's
// own entries. Doubles and dates are text entries written in an invariant form that reads
// back the same value whatever the process locale: the shortest round-trip number, ISO 8601
// (obj_parser.h). Older texts still read: numbers in any form std::from_chars takes, dates as
// "yyyy-MM-dd HH:mm:ss" or "M/d/yyyy h:mm:ss AM". Objects are text entries of the engine
// JSON object mapper (`GetObject`) or of ObjParser (`GetObj`); a null value deletes the key.
// Text that does not read gives the default: numbers and dates silently, objects with one
// exception line. Nothing is enciphered.
//
// Nothing is locked: a preference object and the store are used from one thread at a time
// (the store itself is thread safe).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/player_prefs.h"
#include "platform/serialization/json_object_mapper.h"
#include "sdk_core/util/date_util.h"
#include "sdk_core/types/obj_parser.h"

namespace fv::QNSDK::Plugin::Pref {

// Base of object values that tell their preference when they changed inside.
class PrefObject : public std::enable_shared_from_this<PrefObject> {
 public:
  PrefObject() = default;
  // A copy (a clone) starts without a listener: only the preference's own value reports.
  PrefObject(const PrefObject&) : std::enable_shared_from_this<PrefObject>() {}
  PrefObject& operator=(const PrefObject&) { return *this; }
  virtual ~PrefObject() = default;
  void SetChangeListener(std::function<void()> action) { m_OnChange = std::move(action); }
  // A copy to keep as the baseline; the base returns the object itself (no copy). Values
  // are held by std::shared_ptr.
  virtual std::shared_ptr<PrefObject> Clone() const;
  // The base compares identity.
  virtual bool IsEqual(const PrefObject* other) const { return other == this; }

 protected:
  // For subclasses: tells the listener (when set) that the value changed.
  void OnDataChange() {
    if (m_OnChange) m_OnChange();
  }

 private:
  std::function<void()> m_OnChange;
};

class PrefUtil {
 public:
  static bool HasKey(std::string_view key) { return platform::PlayerPrefs::HasKey(key); }
  static void DeleteKey(std::string_view key) { platform::PlayerPrefs::DeleteKey(key); }
  static void DeleteAll() { platform::PlayerPrefs::DeleteAll(); }
  static void Save() { static_cast<void>(platform::PlayerPrefs::Save()); }

  // The string entry; `defVal` when the key is missing (null stays null).
  static std::optional<std::string> GetString(std::string_view key, std::optional<std::string> defVal = {});
  // A null value deletes the key.
  static void SetString(std::string_view key, const std::optional<std::string>& val);
  static int GetInt(std::string_view key, int defVal = 0) { return platform::PlayerPrefs::GetInt(key, defVal); }
  static void SetInt(std::string_view key, int val) { platform::PlayerPrefs::SetInt(key, val); }
  static float GetFloat(std::string_view key, float defVal = 0.0f) {
    return platform::PlayerPrefs::GetFloat(key, defVal);
  }
  static void SetFloat(std::string_view key, float val) { platform::PlayerPrefs::SetFloat(key, val); }
  static double GetDouble(std::string_view key, double defVal = 0.0);
  static void SetDouble(std::string_view key, double val);
  static bool GetBool(std::string_view key, bool defVal = false);
  static void SetBool(std::string_view key, bool val) { SetInt(key, val ? 1 : 0); }
  // Without `defVal`, the smallest date-time.
  static DateTime GetDate(std::string_view key, const DateTime& defVal = DateTime());
  static void SetDate(std::string_view key, const DateTime& val);

  // The engine JSON object mapper's text.
  template <class T>
  static std::shared_ptr<T> GetObject(std::string_view key, std::shared_ptr<T> defVal = nullptr) {
    const std::optional<std::string> text = GetString(key);
    if (!text || text->empty()) return defVal;
    auto value = std::make_shared<T>();
    std::string error;
    if (!platform::JsonObjectMapper::ReadText(*text, *value, error)) {
      platform::Console::Exception("Preference \"" + std::string(key) + "\" does not read: " + error);
      return defVal;
    }
    return value;
  }
  template <class T>
  static void SetObject(std::string_view key, const T* val) {
    if (val == nullptr) {
      DeleteKey(key);
      return;
    }
    SetString(key, platform::JsonObjectMapper::WriteText(*val));
  }

  // ObjParser's text. A text that is neither a JSON object nor an array gives null.
  template <class T>
  static std::shared_ptr<T> GetObj(std::string_view key, std::shared_ptr<T> defVal = nullptr) {
    const std::optional<std::string> text = GetString(key);
    if (!text || text->empty()) return defVal;
    try {
      std::optional<T> value = ObjParser::ParseObj<T>(std::string_view(*text));
      return value ? std::make_shared<T>(std::move(*value)) : nullptr;
    } catch (const std::exception& e) {
      platform::Console::Exception("Preference \"" + std::string(key) + "\" does not read: " + e.what());
      return defVal;
    }
  }
  template <class T>
  static void SetObj(std::string_view key, const T* val) {
    if (val == nullptr) {
      DeleteKey(key);
      return;
    }
    SetString(key, ObjParser::ToJson(*val));
  }

  // The invariant texts of doubles and dates, and their readers (false: not readable).
  static std::string DoubleText(double value);
  static bool ReadDouble(std::string_view text, double& out);
  static bool ReadDate(std::string_view text, DateTime& out);
};

// One key bound to a cached value. Concrete classes call `Init(defVal)` in their
// constructor (the store is read through their own `Get`).
template <class T>
class PrefData {
 public:
  virtual ~PrefData() = default;
  PrefData(const PrefData&) = delete;
  PrefData& operator=(const PrefData&) = delete;

  const std::string& key() const { return m_Key; }
  const T& Value() const { return data; }
  // Writes (through `Set`, while `Value` is still the old value), caches, flushes the store
  // and raises `ValueChanged`, also when the value did not change.
  void set_Value(T value) {
    Set(m_Key, value);
    data = std::move(value);
    OnValueChanged();
  }
  const T& LastValue() const { return lastData; }
  void set_LastValue(T value) { lastData = std::move(value); }
  bool IsChanged() const { return !Equal(lastData, data); }
  // Writes the cached value again (integers and bools compare with it and write nothing),
  // then flushes the store.
  void Save() {
    Set(m_Key, data);
    PrefUtil::Save();
  }
  virtual void ResetLastValue() { lastData = data; }

  // `ValueChanged`: handlers run in the order added.
  int AddValueChanged(std::function<void()> handler) {
    m_Handlers.emplace_back(++m_NextHandler, std::move(handler));
    return m_NextHandler;
  }
  void RemoveValueChanged(int id) {
    std::erase_if(m_Handlers, [id](const auto& entry) { return entry.first == id; });
  }

  operator const T&() const { return data; }  // NOLINT(google-explicit-constructor)

 protected:
  explicit PrefData(std::string key) : m_Key(std::move(key)) {}
  void Init(const T& defVal) {
    data = Get(m_Key, defVal);
    lastData = data;
  }

  virtual void OnValueChanged() {
    PrefUtil::Save();
    const auto handlers = m_Handlers;  // a handler may add or remove handlers
    for (const auto& [id, handler] : handlers) {
      if (handler) handler();
    }
  }
  virtual T Get(const std::string& key, const T& defVal) = 0;
  virtual void Set(const std::string& key, const T& val) = 0;
  virtual bool Equal(const T& a, const T& b) const { return a == b; }

  T data{};
  T lastData{};

 private:
  std::string m_Key;
  std::vector<std::pair<int, std::function<void()>>> m_Handlers;
  int m_NextHandler = 0;
};

class IntPrefData : public PrefData<int> {
 public:
  IntPrefData(std::string key, int defVal) : PrefData(std::move(key)) { Init(defVal); }

 protected:
  int Get(const std::string& key, const int& defVal) override { return PrefUtil::GetInt(key, defVal); }
  void Set(const std::string& key, const int& val) override {
    if (val != data) PrefUtil::SetInt(key, val);
  }
};

class FloatPrefData : public PrefData<float> {
 public:
  FloatPrefData(std::string key, float defVal) : PrefData(std::move(key)) { Init(defVal); }

 protected:
  float Get(const std::string& key, const float& defVal) override { return PrefUtil::GetFloat(key, defVal); }
  void Set(const std::string& key, const float& val) override { PrefUtil::SetFloat(key, val); }
};

class BoolPrefData : public PrefData<bool> {
 public:
  BoolPrefData(std::string key, bool defVal) : PrefData(std::move(key)) { Init(defVal); }

 protected:
  bool Get(const std::string& key, const bool& defVal) override { return PrefUtil::GetBool(key, defVal); }
  void Set(const std::string& key, const bool& val) override {
    if (val != data) PrefUtil::SetBool(key, val);
  }
};

class DoublePrefData : public PrefData<double> {
 public:
  DoublePrefData(std::string key, double defVal) : PrefData(std::move(key)) { Init(defVal); }

 protected:
  double Get(const std::string& key, const double& defVal) override { return PrefUtil::GetDouble(key, defVal); }
  void Set(const std::string& key, const double& val) override { PrefUtil::SetDouble(key, val); }
};

class DatePrefData : public PrefData<DateTime> {
 public:
  DatePrefData(std::string key, const DateTime& defVal) : PrefData(std::move(key)) { Init(defVal); }

 protected:
  DateTime Get(const std::string& key, const DateTime& defVal) override { return PrefUtil::GetDate(key, defVal); }
  void Set(const std::string& key, const DateTime& val) override { PrefUtil::SetDate(key, val); }
};

// A string value; null (std::nullopt) deletes the key.
class StringPrefData : public PrefData<std::optional<std::string>> {
 public:
  StringPrefData(std::string key, std::optional<std::string> defVal) : PrefData(std::move(key)) { Init(defVal); }

 protected:
  using Text = std::optional<std::string>;
  Text Get(const std::string& key, const Text& defVal) override { return PrefUtil::GetString(key, defVal); }
  void Set(const std::string& key, const Text& val) override { PrefUtil::SetString(key, val); }
};

// A list kept as its pieces joined with ","; the split is cached as texts and as integers
// (a piece that is no integer reads 0).
class StringArrayPrefData : public StringPrefData {
 public:
  StringArrayPrefData(std::string key, std::optional<std::string> defVal);
  StringArrayPrefData(std::string key, const std::vector<std::string>* defVal);
  StringArrayPrefData(std::string key, const std::vector<int>* defVal);

  const std::vector<std::string>& StrArray() const { return strArray; }
  const std::vector<int>& IntArray() const { return intArray; }
  // Join with "," (null stays null) and assign `Value`.
  void set_StrArray(const std::vector<std::string>* value);
  void set_IntArray(const std::vector<int>* value);

 protected:
  void OnValueChanged() override;

 private:
  void Split();
  std::vector<std::string> strArray;
  std::vector<int> intArray;
};

namespace detail {
template <class T>
bool SameObject(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  if (!a || !b) return !a && !b;
  if constexpr (std::is_base_of_v<PrefObject, T>) {
    return a->IsEqual(b.get());
  } else if constexpr (requires { *a == *b; }) {
    return *a == *b;
  } else {
    return a == b;
  }
}
}  // namespace detail

// An object value, stored as the engine JSON object mapper's text; null deletes the key. A
// value that is a PrefObject keeps a clone as the baseline and writes itself when it
// reports a change.
// `kParser` selects ObjParser's text instead (ObjPrefData).
template <class T, bool kParser = false>
class ObjectPrefData : public PrefData<std::shared_ptr<T>> {
  using Base = PrefData<std::shared_ptr<T>>;

 public:
  ObjectPrefData(std::string key, std::shared_ptr<T> defVal) : Base(std::move(key)) {
    this->Init(defVal);
    AfterRead();
  }
  ~ObjectPrefData() override {
    // The value may outlive this preference: its listener must not call into a freed one.
    if constexpr (std::is_base_of_v<PrefObject, T>) {
      if (m_Listened) m_Listened->SetChangeListener(nullptr);
    }
  }
  // Assigns `func(Value())`.
  void UpdateValue(const std::function<std::shared_ptr<T>(const std::shared_ptr<T>&)>& func) {
    this->set_Value(func(this->data));
  }
  void ResetLastValue() override {
    if constexpr (std::is_base_of_v<PrefObject, T>) {
      if (this->data) {
        this->lastData = CloneOf(*this->data);
        return;
      }
    }
    Base::ResetLastValue();
  }

 protected:
  std::shared_ptr<T> Get(const std::string& key, const std::shared_ptr<T>& defVal) override {
    if constexpr (kParser) {
      return PrefUtil::GetObj<T>(key, defVal);
    } else {
      return PrefUtil::GetObject<T>(key, defVal);
    }
  }
  void Set(const std::string& key, const std::shared_ptr<T>& val) override {
    if constexpr (kParser) {
      PrefUtil::SetObj<T>(key, val.get());
    } else {
      PrefUtil::SetObject<T>(key, val.get());
    }
  }
  bool Equal(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) const override {
    return detail::SameObject(a, b);
  }

 private:
  static std::shared_ptr<T> CloneOf(const T& value) {
    std::shared_ptr<PrefObject> copy = value.Clone();
    auto typed = std::dynamic_pointer_cast<T>(copy);
    if (copy && !typed) throw std::bad_cast();
    return typed;
  }
  void AfterRead() {
    if constexpr (std::is_base_of_v<PrefObject, T>) {
      if (this->data) {
        this->lastData = CloneOf(*this->data);
        this->data->SetChangeListener([this] { this->set_Value(this->data); });
        m_Listened = this->data;
      }
    }
  }

  std::shared_ptr<T> m_Listened;  // the value whose listener points here
};

// An object value stored as ObjParser's text.
template <class T>
class ObjPrefData : public ObjectPrefData<T, true> {
 public:
  ObjPrefData(std::string key, std::shared_ptr<T> defVal) : ObjectPrefData<T, true>(std::move(key), std::move(defVal)) {}
};

}  // namespace fv::QNSDK::Plugin::Pref
