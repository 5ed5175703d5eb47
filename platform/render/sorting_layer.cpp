/*
 * Keeps one process-wide ordered list of layer names and answers lookups by scanning it. Setting
 * and resetting both leave "Default" in the list, and the value lookup relies on that when a name
 * is unknown.
 */
#include "platform/render/sorting_layer.h"

#include <algorithm>

namespace fv::platform {

namespace {
std::vector<std::string>& Layers() {
  // Never deleted, so the list stays usable while other static objects are destroyed at exit.
  static auto* l = new std::vector<std::string>{"Default"};
  return *l;
}
}  // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  Layers() = std::move(names);
}
const std::vector<std::string>& SortingLayer::layers() { return Layers(); }
int SortingLayer::GetLayerValueFromName(std::string_view name) {
  const auto& l = Layers();
  auto it = std::find(l.begin(), l.end(), name);
  if (it == l.end()) it = std::find(l.begin(), l.end(), "Default");
  return static_cast<int>(it - l.begin());
}
bool SortingLayer::Exists(std::string_view name) {
  const auto& l = Layers();
  return std::find(l.begin(), l.end(), name) != l.end();
}
void SortingLayer::Reset() { Layers() = {"Default"}; }

}  // namespace fv::platform
