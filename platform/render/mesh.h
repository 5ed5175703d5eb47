#pragma once
// Meshes: vertices and triangles, as collision needs them (mesh colliders), and the first
// texture coordinates and the normals, for quads built at run time.
// Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/math/bounds.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {

class Mesh final : public Asset {
 public:
  explicit Mesh(std::string name = {}) : Asset(std::move(name)) {}

  std::string_view TypeName() const override { return "mesh"; }

  const std::vector<Vector3>& vertices() const { return m_Vertices; }
  // Recomputes the bounds. Vertices with a NaN or infinite coordinate are refused (error
  // line, mesh unchanged).
  void set_vertices(std::vector<Vector3> vertices);
  int vertexCount() const { return static_cast<int>(m_Vertices.size()); }
  // Three vertex indices per triangle. A list whose length is not a multiple of 3, or with an
  // index outside the vertices, is refused (error line, mesh unchanged), as the engine does.
  const std::vector<int>& triangles() const { return m_Triangles; }
  void set_triangles(std::vector<int> triangles);
  // The box around the vertices in the mesh's own space.
  const Bounds& bounds() const { return m_Bounds; }
  void RecalculateBounds();
  // One per vertex (not checked against the vertex count; readers take what is there).
  const std::vector<Vector2>& uv() const { return m_Uv; }
  void set_uv(std::vector<Vector2> uv);
  const std::vector<Vector3>& normals() const { return m_Normals; }
  // Each vertex's normal: the normalised sum of its triangles' face normals.
  void RecalculateNormals();
  void Clear();

  // Counts every change, so users built from the mesh (colliders) know to rebuild.
  std::uint64_t version() const { return m_Version; }
  // Counts every change of any mesh, so those users skip their check when nothing changed.
  static std::uint64_t changeCount() { return s_Changes; }

 private:
  std::vector<Vector3> m_Vertices;
  std::vector<int> m_Triangles;
  std::vector<Vector2> m_Uv;
  std::vector<Vector3> m_Normals;
  Bounds m_Bounds;
  std::uint64_t m_Version = 0;
  static std::uint64_t s_Changes;
};

}  // namespace fv::platform
