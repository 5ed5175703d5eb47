/*
 * Turns a JSON tree into a flat, checked list of entries and, from that, into linked task objects.
 * Parse walks the document with a stack of its own and refuses it at the first problem; each entry
 * stores its parent's index, and its own index becomes the task's id. Instantiate builds a
 * separate set of tasks on each call and looks the types up by name again in the shared registry,
 * so a type has to be registered before either call.
 */
#include "platform/behaviour/tree_asset.h"

#include <map>

namespace fv::platform::behaviour {
namespace {

// The map is built on first use, so Register works even when called from another file's static
// initialiser. std::less<> lets find take a string_view without making a string.
std::map<std::string, TaskTypes::Make, std::less<>>& Types() {
  static std::map<std::string, TaskTypes::Make, std::less<>> types = [] {
    std::map<std::string, TaskTypes::Make, std::less<>> t;
    t["Sequence"] = [] { return std::make_shared<Sequence>(); };
    t["Selector"] = [] { return std::make_shared<Selector>(); };
    t["PrioritySelector"] = [] { return std::make_shared<PrioritySelector>(); };
    t["UtilitySelector"] = [] { return std::make_shared<UtilitySelector>(); };
    t["Inverter"] = [] { return std::make_shared<Inverter>(); };
    return t;
  }();
  return types;
}

}  // namespace

void TaskTypes::Register(std::string name, Make make) { Types()[std::move(name)] = std::move(make); }

bool TaskTypes::IsRegistered(std::string_view name) { return Types().find(name) != Types().end(); }

std::shared_ptr<Task> TaskTypes::Create(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second();
}

std::shared_ptr<const TreeAsset> TreeAsset::ParseText(std::string_view text, std::string& error) {
  // The false argument makes the parser return a discarded value for bad input instead of
  // throwing.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "the tree is not valid JSON";
    return nullptr;
  }
  return Parse(doc, error);
}

std::shared_ptr<const TreeAsset> TreeAsset::Parse(const nlohmann::json& document, std::string& error) {
  if (!document.is_object() || !document.contains("root")) {
    error = "a tree is an object with a \"root\" task";
    return nullptr;
  }
  auto asset = std::shared_ptr<TreeAsset>(new TreeAsset());
  if (auto it = document.find("name"); it != document.end()) {
    if (!it->is_string()) {
      error = "the tree's \"name\" must be text";
      return nullptr;
    }
    asset->m_Name = it->get<std::string>();
  }
  // Depth first, the parent before its children, children in order.
  struct Pending {
    // Points into the caller's document, which must stay unchanged until Parse returns.
    const nlohmann::json* node;
    int parent;
    std::string path;
  };
  std::vector<Pending> todo{{&document["root"], -1, "root"}};
  while (!todo.empty()) {
    Pending p = std::move(todo.back());
    todo.pop_back();
    const nlohmann::json& node = *p.node;
    if (!node.is_object()) {
      error = p.path + ": a task is an object";
      return nullptr;
    }
    for (const auto& [key, value] : node.items()) {
      (void)value;
      // A misspelt key such as "childs" is an error here rather than a task that silently lacks
      // its children.
      if (key != "type" && key != "name" && key != "fields" && key != "children") {
        error = p.path + ": unknown key '" + key + "'";
        return nullptr;
      }
    }
    auto type = node.find("type");
    if (type == node.end() || !type->is_string()) {
      error = p.path + ": \"type\" (text) is required";
      return nullptr;
    }
    Entry e;
    e.type = type->get<std::string>();
    e.parent = p.parent;
    if (auto n = node.find("name"); n != node.end()) {
      if (!n->is_string()) {
        error = p.path + ": \"name\" must be text";
        return nullptr;
      }
      e.name = n->get<std::string>();
    }
    if (auto f = node.find("fields"); f != node.end()) e.fields = *f;
    // A throwaway task of the real type checks the fields and says whether it is a parent and how
    // many children it takes; only the entry is kept.
    std::shared_ptr<Task> probe = TaskTypes::Create(e.type);
    if (!probe) {
      error = p.path + ": unknown task type '" + e.type + "'";
      return nullptr;
    }
    // Set before ApplyFields because the error texts there are built from the type name.
    probe->m_TypeName = e.type;
    std::string fieldError;
    if (!probe->ApplyFields(e.fields, fieldError)) {
      error = p.path + " (" + e.type + "): " + fieldError;
      return nullptr;
    }
    const nlohmann::json* children = nullptr;
    if (auto c = node.find("children"); c != node.end()) {
      if (!c->is_array()) {
        error = p.path + ": \"children\" must be a list";
        return nullptr;
      }
      children = &*c;
    }
    const std::size_t count = children ? children->size() : 0;
    ParentTask* parent = probe->AsParent();
    if (!parent && count > 0) {
      error = p.path + " (" + e.type + "): a leaf task has no children";
      return nullptr;
    }
    // Every parent needs at least one child, so a decorator with a limit of 1 accepts exactly one.
    if (parent && (count < 1 || count > static_cast<std::size_t>(parent->MaxChildren()))) {
      error = p.path + " (" + e.type + "): " +
              (parent->MaxChildren() == 1 ? std::string("a decorator has exactly one child")
                                          : std::string("a composite needs at least one child"));
      return nullptr;
    }
    // Parents are appended before their children, so a stored parent index is always smaller than
    // the child's own.
    const int index = static_cast<int>(asset->m_Entries.size());
    asset->m_Entries.push_back(std::move(e));
    // Pushed last to first so that the first child is popped next. For a root with children A and
    // B, where A has child C, the entries come out as root 0, A 1, C 2, B 3.
    for (std::size_t i = count; i-- > 0;) {
      todo.push_back({&(*children)[i], index, p.path + ".children[" + std::to_string(i) + "]"});
    }
  }
  return asset;
}

// The returned vector owns the tasks; m_Parent and m_Children are plain pointers between them, so
// the vector must be kept for as long as the links are used.
std::vector<std::shared_ptr<Task>> TreeAsset::Instantiate(std::string& error) const {
  std::vector<std::shared_ptr<Task>> tasks;
  tasks.reserve(m_Entries.size());
  for (const Entry& e : m_Entries) {
    std::shared_ptr<Task> t = TaskTypes::Create(e.type);
    if (!t) {
      error = "unknown task type '" + e.type + "'";
      return {};
    }
    t->m_TypeName = e.type;
    t->m_FriendlyName = e.name.empty() ? e.type : e.name;
    // The id equals the position in the vector, and TreeInstance uses it directly as an index.
    t->m_Id = static_cast<int>(tasks.size());
    if (!t->ApplyFields(e.fields, error)) return {};
    if (e.parent >= 0) {
      ParentTask* parent = tasks[static_cast<std::size_t>(e.parent)]->AsParent();
      // The registry may have changed since parsing, so a type that was a parent then can now
      // create a leaf.
      if (!parent) {
        error = "task type '" + tasks[static_cast<std::size_t>(e.parent)]->typeName() + "' is no longer a parent";
        return {};
      }
      t->m_Parent = parent;
      // Entries come in depth-first order, so the number of siblings already linked is this task's
      // place among its parent's children.
      t->m_ChildSlot = static_cast<int>(parent->m_Children.size());
      parent->m_Children.push_back(t.get());
    }
    tasks.push_back(std::move(t));
  }
  return tasks;
}

}  // namespace fv::platform::behaviour
