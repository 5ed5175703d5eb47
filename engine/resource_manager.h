#pragma once
// The player's resource manager: assets from bundles named by the file index.

#include "engine/base_resource_manager.h"

namespace fv {

class ResourceManager : public BaseResourceManager {};

}  // namespace fv
