// Meshes as collision needs them: bounds follow the vertices, bad triangle lists and
// non-finite vertices are refused and leave the mesh as it was.

#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/console.h"
#include "platform/core/runtime.h"

namespace fv::platform {
namespace {

TEST(MeshTest, BoundsAndRefusals) {
  Console::SetEcho(false);
  Runtime runtime;
  Mesh mesh("rock");
  EXPECT_EQ(Bounds(), mesh.bounds());
  mesh.set_vertices({{-1, 0, 2}, {3, 4, 2}, {1, -2, 6}});
  EXPECT_EQ(Bounds({1, 1, 4}, {4, 6, 4}), mesh.bounds());
  mesh.set_triangles({0, 1, 2});
  const auto version = mesh.version();
  const struct {
    const char* what;
    void (*change)(Mesh&);
    const char* line;
  } rows[] = {
      {"not a multiple of 3", [](Mesh& m) { m.set_triangles({0, 1}); }, "must be a multiple of 3"},
      {"index past the vertices", [](Mesh& m) { m.set_triangles({0, 1, 3}); }, "out of bounds vertices"},
      {"negative index", [](Mesh& m) { m.set_triangles({0, -1, 2}); }, "out of bounds vertices"},
      {"NaN vertex", [](Mesh& m) { m.set_vertices({{0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1, 1, 1}}); }, "a vertex is not finite"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ConsoleCapture console;
    row.change(mesh);
    EXPECT_TRUE(console.Contains(row.line));
    EXPECT_EQ(3u, mesh.triangles().size());
    EXPECT_EQ(3, mesh.vertexCount());
    EXPECT_EQ(version, mesh.version());
  }
  // Fewer vertices than the triangles use: the triangles go.
  mesh.set_vertices({{0, 0, 0}});
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_GT(mesh.version(), version);
}

}  // namespace
}  // namespace fv::platform
