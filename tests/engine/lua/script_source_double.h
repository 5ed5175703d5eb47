#pragma once
// A stand-in for the script cache: module sources by path, and a record of every path the
// VM owner asked for.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/lua_script_mgr.h"

namespace fv::test {

class ScriptSourceDouble {
 public:
  void Add(std::string path, std::string source) { m_State->sources[std::move(path)] = std::move(source); }
  // The paths asked for, in order.
  std::vector<std::string> Asked() const { return m_State->asked; }
  // A provider that shares this double's state (it may outlive the double).
  LuaLoaderDelegate Loader() const {
    return [state = m_State](const std::string& path) -> std::optional<std::string> {
      state->asked.push_back(path);
      auto it = state->sources.find(path);
      if (it == state->sources.end()) return std::nullopt;
      return it->second;
    };
  }

 private:
  struct State {
    std::map<std::string, std::string> sources;
    std::vector<std::string> asked;
  };
  std::shared_ptr<State> m_State = std::make_shared<State>();
};

}  // namespace fv::test
