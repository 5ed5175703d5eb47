#pragma once
// The SDK family's type registry and its scans.
//
// There is no runtime reflection here: the types that the SDK family makes by name (the
// runtime extension, the settings classes, types that facades list by base) are registered
// in a static table of modules, each module a name and its types in order. A type records
// its full name ("QNSDK.Plugin.PluginRuntimeExt"), its base class, the interfaces it
// implements, whether it is abstract or an interface, and a factory for its parameterless
// constructor (none for abstract types and interfaces).
//
// The SDK core's own modules are "QNPluginRuntime" and "QNPluginHandlerRuntime"; facades
// add theirs with `TypeRegistry::RegisterModule` at start-up, before the first scan. Each
// scan class caches its list at the first `GetAllTypes` and never refreshes it, so a module
// registered later is not seen by that class. Modules whose names start with the engine's
// or the runtime's prefixes are never scanned.
//
// Threads: any. The registry is locked; a cache is filled once (two threads filling it at
// the same moment both build the same list and one is kept).

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace fv::QNSDK::Plugin {

class TypeInfo;

// The root of the objects that the registry can make: each knows its registered type.
class QNObject {
 public:
  virtual ~QNObject() = default;
  virtual const TypeInfo& GetType() const = 0;
};

// A type without a parameterless constructor was asked for an instance.
class MissingMethodException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TypeInfo {
 public:
  struct Params {
    std::string fullName = {};
    const TypeInfo* base = nullptr;
    std::vector<const TypeInfo*> interfaces = {};
    bool isAbstract = false;
    bool isInterface = false;
    // Empty when the type has no parameterless constructor (abstract types, interfaces).
    std::function<std::unique_ptr<QNObject>()> create = {};
  };
  explicit TypeInfo(Params params);

  const std::string& FullName() const { return m_Params.fullName; }
  // The name after the last ".".
  std::string_view Name() const;
  const TypeInfo* BaseType() const { return m_Params.base; }
  bool IsAbstract() const { return m_Params.isAbstract || m_Params.isInterface; }
  bool IsInterface() const { return m_Params.isInterface; }

  // Strictly derived from `other` by the base chain (the type itself excluded; implementing
  // an interface is not subclassing it).
  bool IsSubclassOf(const TypeInfo& other) const;
  // `sub` is this type, one of its subclasses or, for an interface, an implementer.
  bool IsAssignableFrom(const TypeInfo& sub) const;
  // A new instance by the parameterless constructor. Throws MissingMethodException when
  // there is none; what the constructor throws passes through.
  std::unique_ptr<QNObject> CreateInstance() const;

 private:
  Params m_Params;
};

// A code module of the registry: its name and its types in order.
struct TypeModule {
  std::string name;
  std::vector<const TypeInfo*> types;
};

class TypeRegistry {
 public:
  // Appends a module (the types must outlive the process: static TypeInfo objects).
  static void RegisterModule(TypeModule module);
  // Every registered module, the SDK core's own first.
  static std::vector<TypeModule> Modules();
  // The module loaded under `name`; throws std::invalid_argument when there is none.
  static TypeModule LoadModule(std::string_view name);
  // True when a module of this name is never scanned (the engine's, the editor's, the
  // language runtime's).
  static bool IsSkippedModule(std::string_view name);
  // The registered types of every scanned module, in module order.
  static std::vector<const TypeInfo*> CollectScannedTypes();
};

// The registered type of a class that declares `static const TypeInfo& StaticType()`.
template <class T>
const TypeInfo& TypeOf() {
  return T::StaticType();
}

class TypeUtil {
 public:
  // Its own cached list (see the file comment).
  static const std::vector<const TypeInfo*>& GetAllTypes();
  // The first type whose full name equals `typeFullName` exactly, or null.
  static const TypeInfo* GetType(std::string_view typeFullName);
  // The type `typeName` in the module `assemblyName`; when that finds nothing or the module
  // cannot be loaded, `GetType(typeName)`.
  static const TypeInfo* GetType(std::string_view assemblyName, std::string_view typeName);

  // False when either is null; else whether `baseType` is assignable from `subType`.
  static bool IsType(const TypeInfo* subType, const TypeInfo* baseType);
  static bool IsSubOf(const TypeInfo* subType, const TypeInfo* baseType) { return IsType(subType, baseType); }
  template <class T>
  static bool IsType(const TypeInfo* subType) {
    return IsType(subType, &TypeOf<T>());
  }
  template <class T>
  static bool IsSubOf(const TypeInfo* subType) {
    return IsType(subType, &TypeOf<T>());
  }

  // The concrete types (neither abstract nor interfaces) to which `baseType` is assignable,
  // itself included when concrete, in list order; empty for null.
  static std::vector<const TypeInfo*> GetTypeOfBase(const TypeInfo* baseType);
  template <class T>
  static std::vector<const TypeInfo*> GetTypeOfBase() {
    return GetTypeOfBase(&TypeOf<T>());
  }
  // One new instance of each such type. Throws as `TypeInfo::CreateInstance`.
  static std::vector<std::unique_ptr<QNObject>> GetObjectOfBase(const TypeInfo* baseType);
  template <class T>
  static std::vector<std::unique_ptr<T>> GetObjectOfBase() {
    return CastAll<T>(GetObjectOfBase(&TypeOf<T>()));
  }

  // Objects made for type T, as T (each is one, by registration).
  template <class T>
  static std::vector<std::unique_ptr<T>> CastAll(std::vector<std::unique_ptr<QNObject>> objects) {
    std::vector<std::unique_ptr<T>> typed;
    typed.reserve(objects.size());
    for (auto& object : objects) {
      T* cast = dynamic_cast<T*>(object.get());
      if (cast == nullptr) throw std::bad_cast();  // a factory that makes another class
      object.release();
      typed.emplace_back(cast);
    }
    return typed;
  }

  // Forgets the cached list, so the next scan sees modules registered since (tests).
  static void ResetCacheForTests();
};

}  // namespace fv::QNSDK::Plugin
