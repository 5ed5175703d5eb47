#include <gtest/gtest.h>

#include "tests/platform/core/core_test_helpers.h"

namespace fv::platform::test {
namespace {

class Plain : public Component {};

// Objects made with no runtime at all work, and may outlive the test: the engine's tables
// are never torn down under them at exit.
TEST(WithoutRuntime, ObjectsWorkAndMayOutliveTheTest) {
  Console::SetEcho(false);
  SceneObject* o = SceneObject::Create("left for the exit");
  EXPECT_NE(o->AddComponent<Plain>(), nullptr);
  EXPECT_EQ(SceneObject::Find("left for the exit"), o);
}

}  // namespace
}  // namespace fv::platform::test
