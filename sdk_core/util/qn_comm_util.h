#pragma once
// Common utilities of the SDK family: dotted version comparison and engine-version gates,
// type scans over the registry (type_util.h), fire-and-forget web calls, PEM and base64
// texts, concatenation, deep copies, and folder helpers of the SDK's build tooling.
//
// Every member is static and thread safe unless noted.

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk_core/types/type_util.h"

namespace fv::QNSDK::Plugin {

// A version part that is not a 32-bit decimal integer (an empty part included), or a text
// that is not base64.
class FormatException : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class QNCommUtil {
 public:
  // A text that may be null (std::nullopt); null and empty are told apart.
  using NullableText = std::optional<std::string_view>;

  // -1, 0 or 1: `curVer` below, equal to or above `targetVer`. Equal texts are 0 without
  // parsing. A null or empty text is below any other, and null equals empty. Otherwise the
  // texts are split at every "." and compared part by part as integers; a version with more
  // parts is the greater even when its extra parts are zero ("2.0" > "2").
  // Throws FormatException for a part that is not a decimal integer (sign and surrounding
  // white space allowed; an empty part is not), and std::out_of_range for one beyond 32 bits.
  static int CompareVersion(NullableText curVer, NullableText targetVer);

  // Engine gates. The engine's version (platform Application::engineVersion) is cut before
  // the last of the release letters f, c, a, b, d, e when that stands after the start
  // ("2021.3.16f1" reads "2021.3.16"); the gate holds when it compares at or above `ver`.
  // Throws as CompareVersion (an engine version with two letter groups keeps a letter).
  static bool EngineHigherOrEqual(std::string_view ver);
  // The cut engine version the gates compare.
  static std::string CurEngineVersion();
  static bool IsEngine2019_1OrNewer() { return EngineHigherOrEqual("2019.1"); }
  static bool IsEngine2019_3OrNewer() { return EngineHigherOrEqual("2019.3"); }
  static bool IsEngine2020OrNewer() { return EngineHigherOrEqual("2020.1"); }
  static bool IsEngine2021OrNewer() { return EngineHigherOrEqual("2021.1"); }
  static bool IsEngine2022_2OrNewer() { return EngineHigherOrEqual("2022.2"); }

  // This class's own cached list of the scanned types (type_util.h), filled at first use.
  static const std::vector<const TypeInfo*>& GetAllTypes();
  // The concrete strict subclasses of `baseType` (never the base itself, never implementers
  // of an interface), in list order; empty for null.
  static std::vector<const TypeInfo*> GetTypeOfBase(const TypeInfo* baseType);
  // One new instance of each type `GetTypeOfBase(T)` gives. Throws as TypeInfo::CreateInstance.
  template <class T>
  static std::vector<std::unique_ptr<T>> GetObjectOfBase() {
    std::vector<std::unique_ptr<QNObject>> objects;
    for (const TypeInfo* type : GetTypeOfBase(&TypeOf<T>())) objects.push_back(type->CreateInstance());
    return TypeUtil::CastAll<T>(std::move(objects));
  }
  // False for null; else whether T is assignable from `subType`.
  template <class T>
  static bool IsType(const TypeInfo* subType) {
    return TypeUtil::IsType<T>(subType);
  }

  // Web calls: start the request and return at once; `callback` (may be empty) runs on the
  // main thread when it ends, with (true, body) when it succeeded without an HTTP or network
  // error, else (false, error text). Headers are set in the map's order. No time-out is set.
  // Main thread (requests are engine objects).
  using WebCallback = std::function<void(bool ok, const std::string& text)>;
  using Headers = std::map<std::string, std::string>;
  static void WebGet(const std::string& url, const Headers* headers, WebCallback callback);
  // A URL-encoded form POST of `formFields`.
  static void WebPost(const std::string& url, const Headers& formFields, const Headers* headers,
                      WebCallback callback);
  // A POST of `json`'s UTF-8 bytes as "application/json".
  static void WebPost(const std::string& url, std::string_view json, const Headers* headers, WebCallback callback);

  // The base64 body of a PEM text: split at line feeds and read by `ParsePemLines`; null or
  // empty gives "".
  static std::string ParsePemContent(NullableText content);
  // One line is returned as it stands; otherwise each line is trimmed of spaces, CRs and
  // tabs, empty lines and lines starting "---" are dropped and the rest joined.
  static std::string ParsePemLines(const std::vector<std::string>& lines);
  // The base64 body of a PEM file; "" for an empty path or a missing file.
  static std::string ReadPemFile(const std::string& filepath);
  // Standard base64, its "=" padding optional. Throws FormatException for anything else.
  static std::vector<std::uint8_t> FromBase64String(std::string_view value);

  // The parts joined with nothing between; null for a null or empty list. The two are one.
  static std::optional<std::string> Join(const std::vector<std::string>* partArr);
  static std::optional<std::string> JoinArr(const std::vector<std::string>* partArr) { return Join(partArr); }

  // Deep copies: by the object's virtual `Clone()` when it has one (so a derived object
  // copies whole), else by copy construction. Null gives null. The three are one.
  template <class T>
  static std::unique_ptr<T> DeepCopyByBinary(const T* obj) {
    return DeepCopy(obj);
  }
  template <class T>
  static std::unique_ptr<T> DeepCopyByXml(const T* obj) {
    return DeepCopy(obj);
  }
  template <class T>
  static std::unique_ptr<T> DeepCopyByReflection(const T* obj) {
    return DeepCopy(obj);
  }

  // The runtime extension's `IsBuildWithDebug` (plugin_runtime_ext.h); false without an
  // extension. Main thread.
  static bool IsBuildWithDebugTool();

  // Build tooling. Deletes every subfolder (with its contents) and then every file of the
  // folder; the folder stays; nothing when it does not exist. Symbolic links are removed,
  // never followed. File system errors throw std::filesystem::filesystem_error.
  static void ClearFolder(const std::filesystem::path& path);
  // Creates an empty file (and its folder) only when no file exists at `path`; an existing
  // file is never touched, even when another process makes it at the same moment.
  static void CreateFile(const std::filesystem::path& path);
  // True when the folder is missing or every file in it, at any depth, has an extension
  // containing "meta" (".meta").
  static bool IsEmptyFolder(const std::filesystem::path& path);

 private:
  template <class T>
  static std::unique_ptr<T> DeepCopy(const T* obj) {
    if (obj == nullptr) return nullptr;
    if constexpr (requires { obj->Clone(); }) {
      auto copy = obj->Clone();
      using Copy = typename decltype(copy)::element_type;
      if constexpr (std::same_as<Copy, T>) {
        return copy;
      } else {
        T* typed = dynamic_cast<T*>(copy.get());
        if (typed == nullptr) return nullptr;  // a clone of another class is no copy
        copy.release();
        return std::unique_ptr<T>(typed);
      }
    } else {
      return std::make_unique<T>(*obj);
    }
  }
};

}  // namespace fv::QNSDK::Plugin
