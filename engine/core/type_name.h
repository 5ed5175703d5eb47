#pragma once
// The full, readable name of a C++ type ("fv::FacebookDelegate"), for log lines and the
// names of objects the framework makes.

#include <string>
#include <typeinfo>

namespace fv {

std::string FullTypeName(const std::type_info& type);

template <class T>
std::string FullTypeName() {
  return FullTypeName(typeid(T));
}

}  // namespace fv
