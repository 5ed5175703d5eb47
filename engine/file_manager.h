#pragma once
// Entry points for the version file, the file index and downloads of the engine context.

#include "engine/base_manager.h"

namespace fv {

class FileManager : public BaseManager {};

}  // namespace fv
