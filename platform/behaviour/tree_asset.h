#pragma once
// Trees as content: a JSON document naming each task's type, its fields and its children
// (docs/content-format.md, "Behaviour trees"). Parsing checks the whole tree once (every
// type known, every task's fields taken, child counts within what each parent allows); each
// component that runs the tree makes its own tasks from the parsed asset. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/behaviour/task.h"

namespace fv::platform::behaviour {

// Task types by the name the asset gives ("type"). The runtime's own (Sequence, Selector,
// PrioritySelector, UtilitySelector, Inverter) are there from the start.
class TaskTypes {
 public:
  using Make = std::function<std::shared_ptr<Task>()>;
  // Adds or replaces the type `name`.
  static void Register(std::string name, Make make);
  template <class T>
  static void Register(std::string name) {
    Register(std::move(name), [] { return std::make_shared<T>(); });
  }
  static bool IsRegistered(std::string_view name);
  // A new task of that type with no fields applied; null for an unknown name.
  static std::shared_ptr<Task> Create(std::string_view name);
};

class TreeAsset {
 public:
  // `{"name": "...", "root": <task>}`; null with `error` set when anything is wrong.
  static std::shared_ptr<const TreeAsset> Parse(const nlohmann::json& document, std::string& error);
  static std::shared_ptr<const TreeAsset> ParseText(std::string_view text, std::string& error);

  const std::string& name() const { return m_Name; }
  std::size_t TaskCount() const { return m_Entries.size(); }

  // The tree's tasks, depth first (the root first), linked and with their fields applied.
  // Empty with `error` set only when a type was replaced since parsing by one that refuses
  // the fields.
  std::vector<std::shared_ptr<Task>> Instantiate(std::string& error) const;

 private:
  struct Entry {
    std::string type;
    std::string name;
    nlohmann::json fields;
    int parent = -1;
  };
  std::string m_Name;
  std::vector<Entry> m_Entries;  // depth first
};

}  // namespace fv::platform::behaviour
