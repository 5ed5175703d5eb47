#include "sdk_core/types/type_util.h"

#include <algorithm>
#include <array>

#include "sdk_core/settings/comm_setting.h"
#include "sdk_core/loom/plugin_runtime_ext.h"

namespace fv::QNSDK::Plugin {

TypeInfo::TypeInfo(Params params) : m_Params(std::move(params)) {}

std::string_view TypeInfo::Name() const {
  std::string_view name = m_Params.fullName;
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
  for (const TypeInfo* base = m_Params.base; base != nullptr; base = base->m_Params.base) {
    if (base == &other) return true;
  }
  return false;
}

bool TypeInfo::IsAssignableFrom(const TypeInfo& sub) const {
  if (&sub == this || sub.IsSubclassOf(*this)) return true;
  if (!IsInterface()) return false;
  // An interface is implemented by the type, by one of its bases, or through an interface
  // that extends it.
  for (const TypeInfo* type = &sub; type != nullptr; type = type->m_Params.base) {
    for (const TypeInfo* implemented : type->m_Params.interfaces) {
      if (IsAssignableFrom(*implemented)) return true;
    }
  }
  return false;
}

std::unique_ptr<QNObject> TypeInfo::CreateInstance() const {
  if (IsAbstract() || !m_Params.create) {
    throw MissingMethodException("No parameterless constructor defined for type '" + m_Params.fullName + "'.");
  }
  return m_Params.create();
}

namespace {

// Modules named so belong to the engine, the editor or the language runtime.
constexpr std::array<std::string_view, 9> kSkippedModulePrefixes = {
    "FvEngine.", "FvEngine,", "FvEditor.", "FvEditor,", "System.", "System,", "Fv.", "Std.", "Gnu.",
};

struct Registry {
  std::mutex mutex;
  std::vector<TypeModule> modules;  // guarded by mutex
  bool seeded = false;              // guarded by mutex

  // The SDK core's own modules come first, whenever the registry is first touched.
  void SeedLocked() {
    if (seeded) return;
    seeded = true;
    modules.insert(modules.begin(),
                   {TypeModule{"QNPluginRuntime",
                               {&TypeOf<CommSettings::BaseSetting>(), &TypeOf<CommSettings::CommSetting>(),
                                &TypeOf<IPluginRuntimeExt>()}},
                    TypeModule{"QNPluginHandlerRuntime",
                               {&TypeOf<CommSettings::CommonSetting>(), &TypeOf<PluginRuntimeExt>()}}});
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// One scan class's cache.
struct TypeCache {
  std::mutex mutex;
  std::shared_ptr<const std::vector<const TypeInfo*>> types;  // guarded by mutex

  const std::vector<const TypeInfo*>& Get() {
    {
      std::lock_guard lock(mutex);
      if (types) return *types;
    }
    // Built outside the lock, as two first users may both build it; one list is kept and
    // neither is ever freed while the process runs (callers hold references).
    auto built = std::make_shared<const std::vector<const TypeInfo*>>(TypeRegistry::CollectScannedTypes());
    std::lock_guard lock(mutex);
    if (!types) {
      types = std::move(built);
    }
    return *types;
  }
};

TypeCache& TypeUtilCache() {
  static TypeCache cache;
  return cache;
}

// Lists replaced by `ResetCacheForTests` stay alive, since references to them may be held.
std::vector<std::shared_ptr<const std::vector<const TypeInfo*>>>& RetiredLists() {
  static std::vector<std::shared_ptr<const std::vector<const TypeInfo*>>> retired;
  return retired;
}

}  // namespace

void TypeRegistry::RegisterModule(TypeModule module) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.SeedLocked();
  registry.modules.push_back(std::move(module));
}

std::vector<TypeModule> TypeRegistry::Modules() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.SeedLocked();
  return registry.modules;
}

TypeModule TypeRegistry::LoadModule(std::string_view name) {
  for (TypeModule& module : Modules()) {
    if (module.name == name) return std::move(module);
  }
  throw std::invalid_argument("Could not load module '" + std::string(name) + "'.");
}

bool TypeRegistry::IsSkippedModule(std::string_view name) {
  return std::any_of(kSkippedModulePrefixes.begin(), kSkippedModulePrefixes.end(),
                     [name](std::string_view prefix) { return name.starts_with(prefix); });
}

std::vector<const TypeInfo*> TypeRegistry::CollectScannedTypes() {
  std::vector<const TypeInfo*> types;
  for (const TypeModule& module : Modules()) {
    if (IsSkippedModule(module.name)) continue;
    types.insert(types.end(), module.types.begin(), module.types.end());
  }
  return types;
}

const std::vector<const TypeInfo*>& TypeUtil::GetAllTypes() { return TypeUtilCache().Get(); }

const TypeInfo* TypeUtil::GetType(std::string_view typeFullName) {
  for (const TypeInfo* type : GetAllTypes()) {
    if (type->FullName() == typeFullName) return type;
  }
  return nullptr;
}

const TypeInfo* TypeUtil::GetType(std::string_view assemblyName, std::string_view typeName) {
  try {
    const TypeModule module = TypeRegistry::LoadModule(assemblyName);
    for (const TypeInfo* type : module.types) {
      if (type->FullName() == typeName) return type;
    }
  } catch (...) {
    // Any failure of the module load falls back to the search by full name.
  }
  return GetType(typeName);
}

bool TypeUtil::IsType(const TypeInfo* subType, const TypeInfo* baseType) {
  if (subType == nullptr || baseType == nullptr) return false;
  return baseType->IsAssignableFrom(*subType);
}

std::vector<const TypeInfo*> TypeUtil::GetTypeOfBase(const TypeInfo* baseType) {
  std::vector<const TypeInfo*> found;
  if (baseType == nullptr) return found;
  for (const TypeInfo* type : GetAllTypes()) {
    if (!type->IsAbstract() && baseType->IsAssignableFrom(*type)) found.push_back(type);
  }
  return found;
}

std::vector<std::unique_ptr<QNObject>> TypeUtil::GetObjectOfBase(const TypeInfo* baseType) {
  std::vector<std::unique_ptr<QNObject>> objects;
  for (const TypeInfo* type : GetTypeOfBase(baseType)) objects.push_back(type->CreateInstance());
  return objects;
}

void TypeUtil::ResetCacheForTests() {
  TypeCache& cache = TypeUtilCache();
  std::lock_guard lock(cache.mutex);
  if (cache.types) RetiredLists().push_back(std::move(cache.types));
  cache.types.reset();
}

}  // namespace fv::QNSDK::Plugin
