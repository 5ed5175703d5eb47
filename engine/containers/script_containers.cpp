/*
 * Words the lists' index errors and copies an asset table's keys or objects into new lists, which
 * later changes to the table do not affect.
 */
#include "engine/containers/script_containers.h"

#include <stdexcept>

namespace fv {

namespace script_containers_detail {
void ThrowOutOfRange(const char* list, long long index, std::size_t count, int firstIndex) {
  std::string message = std::string(list) + " index " + std::to_string(index) + " is out of range";
  if (count == 0) {
    message += " (the list is empty)";
  } else {
    // Three elements give "1..3" when counting from 1 and "0..2" from 0. An empty list is handled
    // above, as it would read "0..-1".
    message += " " + std::to_string(firstIndex) + ".." +
               std::to_string(static_cast<long long>(count) - 1 + firstIndex);
  }
  throw std::out_of_range(message);
}
}  // namespace script_containers_detail

std::shared_ptr<StringList> UObjectDictionary::GetAllKeys() const {
  auto keys = std::make_shared<StringList>();
  keys->reserve(size());
  for (const auto& entry : *this) keys->push_back(entry.first);
  return keys;
}

// Destroyed objects keep their place, so positions match `GetAllKeys` while the table is
// unchanged.
std::shared_ptr<UObjectList> UObjectDictionary::GetAllValues() const {
  auto values = std::make_shared<UObjectList>();
  values->reserve(size());
  for (const auto& entry : *this) values->push_back(entry.second);
  return values;
}

}  // namespace fv
