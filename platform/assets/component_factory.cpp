/*
 * Keeps one process-wide map from type name to factory function, which registration fills and
 * Create looks up to build a component from JSON fields.
 */
#include "platform/assets/component_factory.h"

#include <map>

namespace fv::platform {

namespace {
std::map<std::string, ComponentFactoryFunction, std::less<>>& Factories() {
  // Built on first use, so a registration run from another file's static initialiser still finds a
  // live map.
  static std::map<std::string, ComponentFactoryFunction, std::less<>> factories;
  return factories;
}
}  // namespace

void ComponentFactory::Register(std::string typeName, ComponentFactoryFunction make) {
  Factories()[std::move(typeName)] = std::move(make);
}

bool ComponentFactory::Unregister(std::string_view typeName) {
  auto& factories = Factories();
  const auto it = factories.find(typeName);
  if (it == factories.end()) return false;
  factories.erase(it);
  return true;
}

bool ComponentFactory::IsRegistered(std::string_view typeName) { return Factories().contains(typeName); }

std::unique_ptr<Component> ComponentFactory::Create(std::string_view typeName, const nlohmann::json& fields,
                                                    std::string& error) {
  const auto& factories = Factories();
  const auto it = factories.find(typeName);
  // An empty function can be registered, and calling it would throw std::bad_function_call, so it
  // is reported like an unknown name.
  if (it == factories.end() || !it->second) {
    error = "no component type \"" + std::string(typeName) + "\" is registered";
    return nullptr;
  }
  std::unique_ptr<Component> component = it->second(fields, error);
  // Keeps a null result from reaching the caller without a reason.
  if (!component && error.empty()) error = "the factory of \"" + std::string(typeName) + "\" made nothing";
  return component;
}

}  // namespace fv::platform
