#pragma once
// The download filter of the update tasks and the file manager: takes the entries of a
// remote index and returns those to download, in the order to download them. An empty
// function means every entry.

#include <functional>
#include <vector>

#include "engine/file_index.h"

namespace fv {

using FilterDownloadCallback = std::function<std::vector<BundleFileInfoPtr>(const std::vector<BundleFileInfoPtr>&)>;

}  // namespace fv
