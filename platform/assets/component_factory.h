#pragma once
// Components by type name, for templates and scenes read from content.
//
// Each component class that content may name registers a factory under its type name
// (usually its class name) at start-up. A factory builds an unattached component from the
// component's "fields" (a JSON object, docs/content-format.md); the component is attached
// afterwards, so `Awake` already sees its fields. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"

namespace fv::platform {

// Builds the component from its fields; null with `error` set when the fields are wrong.
using ComponentFactoryFunction =
    std::function<std::unique_ptr<Component>(const nlohmann::json& fields, std::string& error)>;

class ComponentFactory {
 public:
  // Adds or replaces the factory of `typeName`.
  static void Register(std::string typeName, ComponentFactoryFunction make);
  // A factory for `T` made with its default constructor; when `T` has
  // `bool ApplyFields(const nlohmann::json& fields, std::string& error)` it is called.
  template <class T>
  static void Register(std::string typeName) {
    Register(std::move(typeName), [](const nlohmann::json& fields, std::string& error) -> std::unique_ptr<Component> {
      auto component = std::make_unique<T>();
      if constexpr (requires(T& t) { t.ApplyFields(fields, error); }) {
        if (!component->ApplyFields(fields, error)) return nullptr;
      }
      return component;
    });
  }
  static bool Unregister(std::string_view typeName);
  static bool IsRegistered(std::string_view typeName);

  // A new component of `typeName`; null with `error` set for an unknown type or bad fields.
  static std::unique_ptr<Component> Create(std::string_view typeName, const nlohmann::json& fields,
                                           std::string& error);
};

}  // namespace fv::platform
