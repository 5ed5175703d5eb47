#include "platform/render/render_lua.h"

#include <array>
#include <memory>
#include <vector>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"

namespace fv::platform {

void BindRender(LuaEnv& env) {
  LuaClass<Ray>(env, "Ray", LuaKind::Value)
      .Constructor<>()
      .Constructor<Vector3, Vector3>()
      .Field("origin", &Ray::origin)
      .Property("direction", [](const Ray& r) { return r.direction; },
                [](Ray& r, const Vector3& d) { r.direction = d.normalized(); })
      .Method("GetPoint", &Ray::GetPoint);

  LuaClass<Plane>(env, "Plane", LuaKind::Value)
      .Constructor<>()
      .Constructor([](const Vector3& normal, const Vector3& point) { return Plane(normal, point); })
      .Constructor([](const Vector3& normal, float d) { return Plane(normal, d); })
      .Field("normal", &Plane::normal)
      .Field("distance", &Plane::distance)
      .Method("GetDistanceToPoint", &Plane::GetDistanceToPoint)
      .Method("GetSide", &Plane::GetSide)
      // hit, enter = plane:Raycast(ray)
      .Method("Raycast", [](const Plane& p, const Ray& ray, float& enter) { return p.Raycast(ray, enter); });

  LuaClass<GeometryUtility>(env, "GeometryUtility")
      .Function("CalculateFrustumPlanes",
                [](const Camera& c) {
                  const auto planes = GeometryUtility::CalculateFrustumPlanes(c);
                  return std::vector<Plane>(planes.begin(), planes.end());
                })
      .Function("TestPlanesAABB", [](const std::vector<Plane>& planes, const Bounds& bounds) {
        if (planes.size() != 6) return false;
        std::array<Plane, 6> six;
        for (int i = 0; i < 6; ++i) six[static_cast<std::size_t>(i)] = planes[static_cast<std::size_t>(i)];
        return GeometryUtility::TestPlanesAABB(six, bounds);
      });

  LuaClass<Camera>(env, "Camera")
      .Base<Component>()
      .StaticProperty("main", &Camera::main)
      .StaticProperty("allCameras", &Camera::allCameras)
      .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
      .Property("orthographic", &Camera::orthographic, &Camera::set_orthographic)
      .Property("orthographicSize", &Camera::orthographicSize, &Camera::set_orthographicSize)
      .Property("fieldOfView", &Camera::fieldOfView, &Camera::set_fieldOfView)
      .Property("aspect", &Camera::aspect, &Camera::set_aspect)
      .Method("ResetAspect", &Camera::ResetAspect)
      .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::set_nearClipPlane)
      .Property("farClipPlane", &Camera::farClipPlane, &Camera::set_farClipPlane)
      .Property("rect", [](const Camera& c) { return c.rect(); }, [](Camera& c, const Rect& r) { c.set_rect(r); })
      .Property("pixelRect", &Camera::pixelRect, [](Camera& c, const Rect& r) { c.set_pixelRect(r); })
      .Property("pixelWidth", &Camera::pixelWidth)
      .Property("pixelHeight", &Camera::pixelHeight)
      .Property("depth", &Camera::depth, &Camera::set_depth)
      .Property("cullingMask", &Camera::cullingMask, &Camera::set_cullingMask)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
      .Method("ViewportPointToRay", &Camera::ViewportPointToRay);

  LuaClass<Mesh>(env, "Mesh")
      .Constructor([] { return Asset::Adopt(std::make_unique<Mesh>()); })
      .Property("vertices", [](const Mesh& m) { return m.vertices(); },
                [](Mesh& m, std::vector<Vector3> v) { m.set_vertices(std::move(v)); })
      .Property("triangles", [](const Mesh& m) { return m.triangles(); },
                [](Mesh& m, std::vector<int> t) { m.set_triangles(std::move(t)); })
      .Property("vertexCount", &Mesh::vertexCount)
      .Property("bounds", [](const Mesh& m) { return m.bounds(); })
      .Method("RecalculateBounds", &Mesh::RecalculateBounds)
      .Method("Clear", &Mesh::Clear);
}

}  // namespace fv::platform
