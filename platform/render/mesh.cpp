/*
 * Holds the operations that change a mesh and keeps its parts consistent. Setters check the new
 * list first and leave the mesh alone if they refuse it. Vertices go in before triangles, because
 * indices are checked against the current vertex count. Each accepted change raises both the
 * mesh's version and the shared counter, which is how colliders learn that they must rebuild.
 */
#include "platform/render/mesh.h"

#include <cmath>
#include <string>

#include "platform/core/console.h"

namespace fv::platform {

std::uint64_t Mesh::s_Changes = 0;

void Mesh::set_vertices(std::vector<Vector3> vertices) {
  for (const Vector3& v : vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      Console::Error("Mesh.vertices is not valid for '" + name() + "': a vertex is not finite.");
      return;
    }
  }
  // Texture coordinates and normals stay as they were, so callers that need fresh normals call
  // RecalculateNormals afterwards.
  m_Vertices = std::move(vertices);
  // Triangles that no longer fit the vertices go, as the engine drops them.
  for (int index : m_Triangles) {
    // One bad index drops the whole list. Going from 4 vertices to 3 with triangles 0,1,2 and
    // 0,2,3 clears both, because of index 3. The break is needed since clear() invalidates the
    // loop's iterators.
    if (index < 0 || index >= vertexCount()) {
      m_Triangles.clear();
      break;
    }
  }
  // This call also raises the change counters, so the setter does not do it itself.
  RecalculateBounds();
}

void Mesh::set_triangles(std::vector<int> triangles) {
  if (triangles.size() % 3 != 0) {
    Console::Error("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
    return;
  }
  for (int index : triangles) {
    if (index < 0 || index >= vertexCount()) {
      Console::Error("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: " +
                     std::to_string(triangles.size()) + ", VertexCount: " + std::to_string(vertexCount()));
      return;
    }
  }
  m_Triangles = std::move(triangles);
  ++m_Version;
  ++s_Changes;
}

void Mesh::set_uv(std::vector<Vector2> uv) {
  m_Uv = std::move(uv);
  ++m_Version;
  ++s_Changes;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> sums(m_Vertices.size(), Vector3(0, 0, 0));
  for (std::size_t i = 0; i + 2 < m_Triangles.size(); i += 3) {
    const int a = m_Triangles[i], b = m_Triangles[i + 1], c = m_Triangles[i + 2];
    // The cross product is left unnormalised: its length is twice the triangle's area, so larger
    // triangles pull harder on a shared vertex. Legs of 2 and 1 at a right angle give length 2.
    // The indices need no check here, as the setters keep them within the vertices.
    const Vector3 face = Vector3::Cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
    sums[a] = sums[a] + face;
    sums[b] = sums[b] + face;
    sums[c] = sums[c] + face;
  }
  for (Vector3& n : sums) n = n.normalized();
  m_Normals = std::move(sums);
  ++m_Version;
  ++s_Changes;
}

void Mesh::RecalculateBounds() {
  if (m_Vertices.empty()) {
    m_Bounds = Bounds();
  } else {
    // Starting from a real vertex keeps the origin out of the box. With y running from -1 to 3,
    // the centre is 1 and the size 4.
    Vector3 lo = m_Vertices[0];
    Vector3 hi = m_Vertices[0];
    for (const Vector3& v : m_Vertices) {
      lo = Vector3::Min(lo, v);
      hi = Vector3::Max(hi, v);
    }
    m_Bounds = Bounds((lo + hi) * 0.5f, hi - lo);
  }
  ++m_Version;
  ++s_Changes;
}

void Mesh::Clear() {
  m_Vertices.clear();
  m_Triangles.clear();
  m_Uv.clear();
  m_Normals.clear();
  RecalculateBounds();
}

}  // namespace fv::platform
