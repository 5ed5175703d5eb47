#pragma once
// Whole-file reads for the native Lua modules ("pb", "rapidjson", "protoc"), with the
// message their scripts see: "<path>: <reason>".

#include <string>

namespace fv::platform {

// False with `error` set when the file is missing or unreadable.
bool ReadModuleFile(const std::string& path, std::string* contents, std::string* error);

}  // namespace fv::platform
