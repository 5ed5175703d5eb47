#pragma once
// The media tests' videos: the shared writer, by the names the tests use.

#include "content/media_writer.h"

namespace fv::platform::test {

using ::fv::media::GreyOf;
using ::fv::media::VideoRecipe;
using ::fv::media::WriteVideo;

}  // namespace fv::platform::test
