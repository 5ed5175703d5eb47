#pragma once
// The resource manager's base: how the framework loads assets by name, with its weak and
// strong asset caches. The engine context holds one and lets the launcher replace it (the
// development launcher puts in one that reads project folders).

#include "engine/base_manager.h"
#include "engine/file_index.h"

namespace fv {

class BaseResourceManager : public BaseManager {
 public:
  ~BaseResourceManager() override = default;

  // Installs the file-index tables that bundles and assets are found by; the file manager
  // calls it each time an index load finishes, before the load's callers hear of it. The
  // tables replace, never merge with, the previous ones. The base ignores them.
  virtual void SetResBundleIndices(ResBundleIndicesPtr indices) { (void)indices; }
};

}  // namespace fv
