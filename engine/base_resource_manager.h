#pragma once
// The resource manager's base: how the framework loads assets by name, with its weak and
// strong asset caches. The engine context holds one and lets the launcher replace it (the
// development launcher puts in one that reads project folders).

#include "engine/base_manager.h"

namespace fv {

class BaseResourceManager : public BaseManager {
 public:
  ~BaseResourceManager() override = default;
};

}  // namespace fv
