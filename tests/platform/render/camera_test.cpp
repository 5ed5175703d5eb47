// Cameras: conversions between world, viewport and screen space (perspective, orthographic,
// a diagonal town view), rays, matrices, frustum tests, the camera lists and refused values.

#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"

namespace fv::platform {
namespace {

// The tolerance is absolute and applies to each axis alone. For screen points x and y are pixels
// while z is a depth in world units, so one number covers both. Failures are reported at these
// lines, which is why looping tests add a `SCOPED_TRACE`.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// `Screen` is static, so it is reset on both sides of a test. The 1920x1080 size gives the 16:9
// aspect and the 960, 540 centre that the expected values are built from.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    Console::SetEcho(false);
    Screen::ResetToDefaults();
    Screen::SetResolution(1920, 1080);
  }
  ~CameraTest() override { Screen::ResetToDefaults(); }

  // `euler` is in degrees: x tilts the view down, y turns it to the right.
  Camera* MakeCamera(const char* name, const Vector3& position, const Vector3& euler) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().set_position(position);
    o->transform().set_eulerAngles(euler);
    return o->AddComponent<Camera>();
  }

  Runtime runtime;
};

// Each row: a camera set-up, a world point and the screen point it lands on.
TEST_F(CameraTest, WorldToScreenAndBack) {
  // Tangent of half the default 60 degree field of view. At distance 10 the view's half height is
  // 10 * t30, about 5.77.
  const float t30 = std::tan(30.0f * 3.14159265f / 180.0f);
  const float diag = std::sqrt(300.0f);  // |(10, 10, -10)|
  // Screen z is the depth along the camera's forward: from z = -5 a point at z = 15 has depth 20.
  // The default orthographic half height is 5, so the half width is 5 * 16 / 9, about 8.89. Turned
  // 90 degrees the camera's right is -z, so z = -2.5 lands at 960 + 2.5 / 8.89 * 960 = 1230.
  const struct {
    const char* what;
    bool ortho;
    Vector3 position;
    Vector3 euler;
    Vector3 world;
    Vector3 screen;
  } rows[] = {
      {"perspective centre", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {960, 540, 10}},
      {"perspective top edge", false, {0, 0, 0}, {0, 0, 0}, {0, 10 * t30, 10}, {960, 1080, 10}},
      {"perspective right edge", false, {0, 0, 0}, {0, 0, 0}, {10 * t30 * 16 / 9, 0, 10}, {1920, 540, 10}},
      {"perspective behind a moved camera", false, {1, 2, -5}, {0, 0, 0}, {1, 2, 15}, {960, 540, 20}},
      {"ortho centre", true, {0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {960, 540, 10}},
      {"ortho corner", true, {0, 0, -10}, {0, 0, 0}, {5.0f * 16 / 9, 5, 3}, {1920, 1080, 13}},
      {"ortho bottom left", true, {2, 0, 0}, {0, 0, 0}, {2 - 5.0f * 16 / 9, -5, 1}, {0, 0, 1}},
      {"ortho turned right", true, {0, 0, 0}, {0, 90, 0}, {4, 0, -2.5f}, {960 + 2.5f / (5.0f * 16 / 9) * 960, 540, 4}},
      // Looking along (-1, -1, 1) from (10, 10, -10) down at the origin.
      {"diagonal perspective", false, {10, 10, -10}, {35.264f, -45, 0}, {0, 0, 0}, {960, 540, diag}},
      {"diagonal ortho", true, {10, 10, -10}, {35.264f, -45, 0}, {0, 0, 0}, {960, 540, diag}},
      // One unit along the camera's right (1, 0, 1)/sqrt2 at the origin: right of centre.
      {"diagonal ortho right", true, {10, 10, -10}, {35.264f, -45, 0},
       {0.70710678f, 0, 0.70710678f}, {960 + 1.0f / (5.0f * 16 / 9) * 960, 540, diag}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Camera* cam = MakeCamera(row.what, row.position, row.euler);
    cam->set_orthographic(row.ortho);
    ExpectNear(row.screen, cam->WorldToScreenPoint(row.world), 0.02f);
    // Starts from the table's screen point, not from the result above, so an error in one
    // direction cannot cancel out an error in the other.
    ExpectNear(row.world, cam->ScreenToWorldPoint(row.screen), 0.002f);
    const Vector3 viewport = cam->WorldToViewportPoint(row.world);
    // Viewport x and y are the pixels divided by the screen size, so 1230 becomes about 0.64. The
    // depth passes through unchanged.
    ExpectNear({row.screen.x / 1920, row.screen.y / 1080, row.screen.z}, viewport, 1e-4f);
    ExpectNear(row.world, cam->ViewportToWorldPoint(viewport), 0.002f);
    // Removed at once, so that cameras do not pile up over the rows.
    Object::DestroyImmediate(&cam->sceneObject());
  }
}

// A tilt of 35.264 degrees is the angle whose tangent is 1/sqrt2. With a turn of -45 degrees it
// makes the three parts of forward equal in size, about 0.577 each.
TEST_F(CameraTest, DiagonalViewLooksAlongMinusOneMinusOnePlusOne) {
  Camera* cam = MakeCamera("Town", {10, 10, -10}, {35.264f, -45, 0});
  ExpectNear(Vector3(-1, -1, 1).normalized(), cam->transform().forward(), 1e-4f);
  // The centre pixel's ray runs along forward, so the direction can be compared with it directly,
  // and 0.3 along it is the default near distance.
  const Ray ray = cam->ScreenPointToRay({960, 540, 0});
  ExpectNear(Vector3(-1, -1, 1).normalized(), ray.direction, 1e-4f);
  // The origin lies on the near plane, one near distance along forward.
  ExpectNear(Vector3(10, 10, -10) + ray.direction * 0.3f, ray.origin, 1e-4f);
}

TEST_F(CameraTest, RaysStartOnTheNearPlane) {
  // The second row passes a screen z of 7 and expects the same near-plane origin as the others:
  // the z given to `ScreenPointToRay` does not matter.
  const struct {
    bool ortho;
    Vector3 screen;
  } rows[] = {{false, {960, 540, 0}}, {false, {0, 0, 7}}, {false, {1900, 30, 0}}, {true, {960, 540, 0}},
              {true, {100, 1000, 0}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.ortho << " " << row.screen.ToString());
    Camera* cam = MakeCamera("Cam", {3, 1, -4}, {10, 20, 0});
    cam->set_orthographic(row.ortho);
    // Different from the default 0.3, so the depth check below shows that the ray uses the value
    // set.
    cam->set_nearClipPlane(0.5f);
    const Ray ray = cam->ScreenPointToRay(row.screen);
    // Projecting the origin back checks the ray against `WorldToScreenPoint`, with no second
    // formula in the test.
    const Vector3 atOrigin = cam->WorldToScreenPoint(ray.origin);
    EXPECT_NEAR(0.5f, atOrigin.z, 1e-4f);  // depth along forward: the near plane
    EXPECT_NEAR(row.screen.x, atOrigin.x, 0.02f);
    EXPECT_NEAR(row.screen.y, atOrigin.y, 0.02f);
    // Further along the ray the point still lands on the same pixel.
    const Vector3 further = cam->WorldToScreenPoint(ray.GetPoint(40));
    // Looser than at the origin, since a small error in the direction grows over 40 units.
    EXPECT_NEAR(row.screen.x, further.x, 0.05f);
    EXPECT_NEAR(row.screen.y, further.y, 0.05f);
    // Orthographic rays are all parallel to forward. In perspective the direction depends on the
    // pixel, so only the pixel checks apply.
    if (row.ortho) ExpectNear(cam->transform().forward(), ray.direction, 1e-5f);
    Object::DestroyImmediate(&cam->sceneObject());
  }
}

// The matrices agree with the conversions: clip space of P * V maps onto the viewport.
TEST_F(CameraTest, MatricesMatchTheConversions) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho);
    Camera* cam = MakeCamera("Cam", {10, 10, -10}, {35.264f, -45, 0});
    cam->set_orthographic(ortho);
    const Matrix4x4 v = cam->worldToCameraMatrix();
    const Matrix4x4 p = cam->projectionMatrix();
    for (const Vector3& world : {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-2, 0.5f, 4)}) {
      // View first, then projection. The fourth component is 1 because this is a point, so the
      // camera's position takes effect.
      const Vector4 clip = p * (v * Vector4(world.x, world.y, world.z, 1));
      const Vector3 viewport = cam->WorldToViewportPoint(world);
      // Dividing by w gives a range of -1 to 1 across the view, and adding 1 and halving maps it
      // to the viewport's 0 to 1; a clip x of 0 becomes 0.5.
      EXPECT_NEAR(viewport.x, (clip.x / clip.w + 1) / 2, 1e-4f);
      EXPECT_NEAR(viewport.y, (clip.y / clip.w + 1) / 2, 1e-4f);
      // Camera space looks down -z.
      EXPECT_NEAR(viewport.z, -v.MultiplyPoint3x4(world).z, 1e-4f);
      // Going through camera space and back must return the same point, so the two matrices are
      // inverses.
      ExpectNear(world, cam->cameraToWorldMatrix().MultiplyPoint3x4(v.MultiplyPoint3x4(world)), 1e-4f);
    }
    Object::DestroyImmediate(&cam->sceneObject());
  }
}

TEST_F(CameraTest, ViewportRectAndPixelRect) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  cam->set_rect(Rect(0.5f, 0, 0.5f, 1));
  // The right half of 1920x1080 starts at pixel 960 and is 960 wide. Aspect then follows these
  // pixels, not the whole screen.
  EXPECT_EQ(Rect(960, 0, 960, 1080), cam->pixelRect());
  EXPECT_EQ(960, cam->pixelWidth());
  EXPECT_NEAR(960.0f / 1080.0f, cam->aspect(), 1e-6f);
  // The centre of the right half is its viewport centre.
  ExpectNear({0.5f, 0.5f, 3}, cam->ScreenToViewportPoint({1440, 540, 3}), 1e-6f);
  // The pixels stay in whole-screen space: the centre of the right half is 960 + 480 = 1440.
  ExpectNear({1440, 540, 10}, cam->WorldToScreenPoint({0, 0, 10}), 0.01f);
  // A rect reaching past the screen is clamped; a set aspect holds until reset.
  cam->set_rect(Rect(-0.5f, 0.5f, 1, 1));
  // From -0.5 to 0.5 across only 0 to 0.5 is left, and from 0.5 to 1.5 upwards only 0.5 to 1. That
  // is 960x540 pixels, starting at (0, 540).
  EXPECT_EQ(Rect(0, 540, 960, 540), cam->pixelRect());
  cam->set_aspect(2);
  EXPECT_EQ(2.0f, cam->aspect());
  cam->ResetAspect();
  EXPECT_NEAR(960.0f / 540.0f, cam->aspect(), 1e-6f);
  // Pixels are turned back into fractions of the screen: 480 / 1920 and 270 / 1080 both give 0.25.
  cam->set_pixelRect(Rect(0, 0, 480, 270));
  EXPECT_EQ(Rect(0, 0, 0.25f, 0.25f), cam->rect());
}

TEST_F(CameraTest, FrustumPlanesAndBoxTest) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho);
    Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
    cam->set_orthographic(ortho);
    cam->set_farClipPlane(100);
    // Index 4 is the near plane and 5 the far one, with normals pointing into the view. The
    // distance is the constant in normal · p + distance = 0, hence -0.3 for the near plane at z =
    // 0.3 and +100 for the far plane, whose normal is -z.
    const auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
    // Near plane faces forward at the near distance.
    ExpectNear(Vector3::forward(), planes[4].normal, 1e-5f);
    EXPECT_NEAR(-0.3f, planes[4].distance, 1e-4f);
    ExpectNear(Vector3::back(), planes[5].normal, 1e-5f);
    EXPECT_NEAR(100.0f, planes[5].distance, 1e-2f);
    // The expected values hold for both projections: at depth 10 the half height is 5.77 or 5, so
    // a box at y = 30 is out either way. The box at 99 reaches from 97 to 101 and still counts.
    // The last box has no corner inside the view, so testing corners alone would miss it.
    const struct {
      Bounds box;
      bool visible;
    } rows[] = {
        {Bounds({0, 0, 10}, {1, 1, 1}), true},
        {Bounds({0, 0, -10}, {1, 1, 1}), false},      // behind
        {Bounds({0, 0, 200}, {1, 1, 1}), false},      // past the far plane
        {Bounds({0, 0, 99}, {4, 4, 4}), true},        // crossing the far plane
        {Bounds({-100, 0, 10}, {1, 1, 1}), false},    // off to the left
        {Bounds({0, 30, 10}, {1, 1, 1}), false},      // above
        {Bounds({0, 0, 0}, {1000, 1000, 1000}), true} // holds the whole view
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.box.ToString());
      EXPECT_EQ(row.visible, GeometryUtility::TestPlanesAABB(planes, row.box));
    }
    Object::DestroyImmediate(&cam->sceneObject());
  }
}

TEST_F(CameraTest, MainAndAllCamerasFollowCreationOrderAndState) {
  EXPECT_EQ(nullptr, Camera::main());
  Camera* a = MakeCamera("A", {}, {});
  Camera* b = MakeCamera("B", {}, {});
  Camera* c = MakeCamera("C", {}, {});
  // With two tagged cameras the first created wins. `a` carries no such tag, so it cannot become
  // the main camera even when it is the only one left.
  b->sceneObject().set_tag("MainCamera");
  c->sceneObject().set_tag("MainCamera");
  EXPECT_EQ(b, Camera::main());
  EXPECT_EQ((std::vector<Camera*>{a, b, c}), Camera::allCameras());
  b->set_enabled(false);
  EXPECT_EQ(c, Camera::main());
  EXPECT_EQ((std::vector<Camera*>{a, c}), Camera::allCameras());
  // An inactive object takes its camera out of both `main` and the list, just as disabling the
  // component does.
  c->sceneObject().SetActive(false);
  EXPECT_EQ(nullptr, Camera::main());
  EXPECT_EQ(1, Camera::allCamerasCount());
  b->set_enabled(true);
  EXPECT_EQ(b, Camera::main());
  // `Destroy` waits for the end of the frame, unlike the `DestroyImmediate` used elsewhere here,
  // so `Step` is needed before the camera is gone.
  Object::Destroy(&b->sceneObject());
  EXPECT_EQ(b, Camera::main());  // still there until the end of the frame
  runtime.Step();
  EXPECT_EQ(nullptr, Camera::main());
  EXPECT_EQ((std::vector<Camera*>{a}), Camera::allCameras());
  // A copy is a new camera, last in creation order.
  a->set_fieldOfView(40);
  // `c` is still inactive, so the list holds only `a` and its copy.
  SceneObject* copy = SceneObject::Instantiate(a->sceneObject());
  ASSERT_EQ(2, Camera::allCamerasCount());
  EXPECT_EQ(copy->GetComponent<Camera>(), Camera::allCameras()[1]);
  EXPECT_EQ(40.0f, copy->GetComponent<Camera>()->fieldOfView());
}

TEST_F(CameraTest, NonFiniteValuesAreRefusedWithAnErrorLine) {
  Camera* cam = MakeCamera("Main Camera", {}, {});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* property;
    // Plain function pointers suffice because the lambdas capture nothing. Each row pairs a setter
    // with the getter that shows whether the value got through.
    void (*set)(Camera&, float);
    float (*get)(const Camera&);
    float bad;
    // Matched as a part of the message, so the later rows give only its ending.
    const char* line;
  } rows[] = {
      {"fieldOfView", [](Camera& c, float v) { c.set_fieldOfView(v); }, [](const Camera& c) { return c.fieldOfView(); },
       nan, "camera.fieldOfView assign attempt for 'Main Camera' is not valid. Input fieldOfView is NaN."},
      {"orthographicSize", [](Camera& c, float v) { c.set_orthographicSize(v); },
       [](const Camera& c) { return c.orthographicSize(); }, inf,
       "camera.orthographicSize assign attempt for 'Main Camera' is not valid. Input orthographicSize is Infinity."},
      {"aspect", [](Camera& c, float v) { c.set_aspect(v); }, [](const Camera& c) { return c.aspect(); }, -inf,
       "camera.aspect assign attempt for 'Main Camera' is not valid. Input aspect is -Infinity."},
      {"nearClipPlane", [](Camera& c, float v) { c.set_nearClipPlane(v); },
       [](const Camera& c) { return c.nearClipPlane(); }, nan, "Input nearClipPlane is NaN."},
      {"farClipPlane", [](Camera& c, float v) { c.set_farClipPlane(v); }, [](const Camera& c) { return c.farClipPlane(); },
       nan, "Input farClipPlane is NaN."},
      {"depth", [](Camera& c, float v) { c.set_depth(v); }, [](const Camera& c) { return c.depth(); }, nan,
       "Input depth is NaN."},
      {"rect", [](Camera& c, float v) { c.set_rect(Rect(0, 0, v, 1)); }, [](const Camera& c) { return c.rect().width; },
       nan, "Input rect is NaN."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.property);
    const float before = row.get(*cam);
    // Made anew for every row, so the count of one error below belongs to this setter alone.
    ConsoleCapture console;
    row.set(*cam, row.bad);
    // Also catches a stored NaN, because NaN does not compare equal to anything, itself included.
    EXPECT_EQ(before, row.get(*cam));
    ASSERT_EQ(1u, console.Messages(LogType::Error).size());
    EXPECT_TRUE(console.Contains(row.line)) << console.Messages()[0];
  }
  // After all the refused values the camera still projects as it did with its defaults.
  ExpectNear({960, 540, 10}, cam->WorldToScreenPoint({0, 0, 10}), 0.01f);
}

TEST_F(CameraTest, ContentFields) {
  // The factory can only create "Camera" once the type is registered. The matching `Unregister` at
  // the end keeps the registration from reaching later tests.
  RegisterRenderComponentTypes();
  // Types are strict: 1 is not accepted for a boolean, and an unknown field is an error instead of
  // being skipped. The culling mask may be written unsigned, as 4294967295 with all 32 bits set,
  // or signed, as in the -5 below.
  const struct {
    const char* fields;
    const char* error;  // empty: accepted
  } rows[] = {
      {R"({})", ""},
      {R"({"orthographic": true, "orthographicSize": 12, "rect": [0, 0, 0.5, 1], "depth": -1, "cullingMask": 4294967295})",
       ""},
      {R"({"fieldOfView": "wide"})", "Camera.fieldOfView must be a finite number"},
      {R"({"rect": [0, 0, 1]})", "Camera.rect must be four finite numbers [x, y, width, height]"},
      {R"({"orthographic": 1})", "Camera.orthographic must be true or false"},
      {R"({"fov": 30})", "Camera has no field \"fov\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fields);
    std::string error;
    auto made = ComponentFactory::Create("Camera", nlohmann::json::parse(row.fields), error);
    EXPECT_EQ(row.error, error);
    // A component comes back exactly when the error is empty; a refused field yields null, not a
    // camera with some fields set.
    EXPECT_EQ(row.error[0] == '\0', made != nullptr);
  }
  std::string error;
  auto made = ComponentFactory::Create(
      "Camera", nlohmann::json::parse(R"({"orthographic": true, "orthographicSize": 12, "rect": [0, 0, 0.5, 1], "cullingMask": -5})"),
      error);
  // The object takes ownership of the made component through the move, and the returned pointer is
  // only borrowed. The cast holds because the factory was asked for "Camera".
  auto* cam = static_cast<Camera*>(SceneObject::Create("Cam")->AddComponent(std::move(made)));
  EXPECT_TRUE(cam->orthographic());
  EXPECT_EQ(12.0f, cam->orthographicSize());
  EXPECT_EQ(Rect(0, 0, 0.5f, 1), cam->rect());
  // -5 is every bit except bit 2, so the mask shows all layers but that one.
  EXPECT_EQ(-5, cam->cullingMask());
  ComponentFactory::Unregister("Camera");
}

}  // namespace
}  // namespace fv::platform
