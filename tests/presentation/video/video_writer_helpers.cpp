// The media tests' video writer, compiled into this folder's tests too.
#include "tests/platform/media/video_writer_helpers.cpp"  // NOLINT(bugprone-suspicious-include)
