// The bundle tests' fixture (packed bundles, an index and an engine on the virtual clock),
// compiled into this folder's tests too.
#include "tests/engine/bundles/bundle_fixture_helpers.cpp"  // NOLINT(bugprone-suspicious-include)
