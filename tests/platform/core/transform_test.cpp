#include "platform/core/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "tests/platform/core/core_test_helpers.h"
#include "tests/support/math_expect.h"

namespace fv::platform {
namespace {

using fv::test::SameRotation;
using fv::test::Vector3Near;

struct LocalPose {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
};

class TransformTest : public test::CoreTest {
 protected:
  // A new object with the given local pose, under `parent` when given.
  static Transform& Make(const LocalPose& pose, Transform* parent = nullptr) {
    Transform& t = SceneObject::Create("node")->transform();
    if (parent) {
      EXPECT_TRUE(t.SetParent(parent, false));
    }
    t.set_localPosition(pose.position);
    t.set_localEulerAngles(pose.euler);
    t.set_localScale(pose.scale);
    return t;
  }

  // The world pose (through the matrix too) must be what it was.
  static void ExpectSameWorld(const Transform& t, const Vector3& position,
                              const Quaternion& rotation, const Vector3& lossyScale,
                              float tolerance = 2e-4f) {
    EXPECT_TRUE(Vector3Near(t.position(), position, tolerance));
    EXPECT_TRUE(SameRotation(t.rotation(), rotation, 0.02f));
    EXPECT_TRUE(Vector3Near(t.lossyScale(), lossyScale, tolerance));
  }
};

// A child's world pose is its local pose carried through its parents, the same whether
// walked or built as a matrix.
TEST_F(TransformTest, WorldPoseComposesThroughParents) {
  Transform& a = Make({{1, 2, 3}, {0, 90, 0}, {2, 2, 2}});
  Transform& b = Make({{0, 0, 1}, {90, 0, 0}, {1, 1, 1}}, &a);
  Transform& c = Make({{0, 1, 0}, {0, 0, 0}, {1, 3, 1}}, &b);
  // a turns forward to right and doubles: b sits at (1,2,3) + 2 * right.
  EXPECT_TRUE(Vector3Near(b.position(), {3, 2, 3}));
  EXPECT_TRUE(
      SameRotation(b.rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0)));
  // b pitched down 90: its up is a's forward, which is world right.
  EXPECT_TRUE(Vector3Near(c.position(), {5, 2, 3}));
  EXPECT_TRUE(Vector3Near(b.up(), Vector3::right()));
  EXPECT_TRUE(Vector3Near(c.lossyScale(), {2, 6, 2}));
  EXPECT_TRUE(Vector3Near(c.localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), c.position()));
  const Vector3 p(0.5f, -2, 4);
  EXPECT_TRUE(Vector3Near(c.localToWorldMatrix().MultiplyPoint3x4(p), c.TransformPoint(p)));
  EXPECT_TRUE(Vector3Near(c.worldToLocalMatrix().MultiplyPoint3x4(p), c.InverseTransformPoint(p)));
  EXPECT_TRUE(c.worldToLocalMatrix() * c.localToWorldMatrix() == Matrix4x4::identity());
  EXPECT_EQ(c.root(), &a);
  EXPECT_TRUE(c.IsChildOf(a));
  EXPECT_TRUE(c.IsChildOf(c));
  EXPECT_FALSE(a.IsChildOf(c));
}

// Local to world and back returns the input, for points, directions and offsets, through
// rotated, non-uniformly scaled and mirrored parents.
TEST_F(TransformTest, TransformRoundTrips) {
  const LocalPose chains[][3] = {
      {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
       {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
       {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}},
      {{{1, 2, 3}, {30, 45, 60}, {2, 3, 4}},
       {{-1, 0, 5}, {-10, 80, 5}, {0.5f, 1, 2}},
       {{3, 3, 3}, {0, 0, 170}, {1, 1, 1}}},
      {{{0, 10, 0}, {0, 180, 0}, {-1, 1, 1}},
       {{2, 0, 0}, {45, 0, 0}, {1, -2, 1}},
       {{0, 0, 1}, {5, 5, 5}, {3, 3, 0.1f}}},
  };
  const Vector3 inputs[] = {{0, 0, 0}, {1, -2, 3}, {100, 0.5f, -7}};
  for (const auto& chain : chains) {
    Transform& a = Make(chain[0]);
    Transform& b = Make(chain[1], &a);
    Transform& c = Make(chain[2], &b);
    for (const Vector3& v : inputs) {
      SCOPED_TRACE(chain[0].euler.ToString() + " " + v.ToString());
      EXPECT_TRUE(Vector3Near(c.InverseTransformPoint(c.TransformPoint(v)), v, 1e-3f));
      EXPECT_TRUE(Vector3Near(c.TransformPoint(c.InverseTransformPoint(v)), v, 1e-3f));
      EXPECT_TRUE(Vector3Near(c.InverseTransformDirection(c.TransformDirection(v)), v, 1e-3f));
      EXPECT_TRUE(Vector3Near(c.InverseTransformVector(c.TransformVector(v)), v, 1e-3f));
      EXPECT_NEAR(c.TransformDirection(v).magnitude(), v.magnitude(), 1e-3f);
      EXPECT_TRUE(Vector3Near(c.TransformVector(v),
                              c.TransformPoint(v) - c.TransformPoint({0, 0, 0}), 1e-3f));
    }
  }
}

// Setting a world value on a child moves only its local value, and reads back as set.
TEST_F(TransformTest, WorldSettersReadBack) {
  Transform& parent = Make({{5, 0, 0}, {0, 90, 0}, {2, 1, 4}});
  Transform& child = Make({{1, 1, 1}, {10, 20, 30}, {1, 1, 1}}, &parent);
  child.set_position({0, 3, 0});
  EXPECT_TRUE(Vector3Near(child.position(), {0, 3, 0}));
  EXPECT_TRUE(Vector3Near(parent.position(), {5, 0, 0}));
  const Quaternion q = Quaternion::Euler(15, 200, -40);
  child.set_rotation(q);
  EXPECT_TRUE(SameRotation(child.rotation(), q));
  child.set_eulerAngles({-90, 0, 0});
  EXPECT_TRUE(Vector3Near(child.eulerAngles(), {270, 0, 0}, 1e-2f));
  // The local angles are the world turn seen from the parent (turned 90 about y).
  const Vector3 local = child.localEulerAngles();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(local[axis], 0.0f);
    EXPECT_LT(local[axis], 360.0f);
  }
  EXPECT_TRUE(SameRotation(Quaternion::Euler(local),
                           Quaternion::Euler(0, -90, 0) * Quaternion::Euler(-90, 0, 0)));
  child.SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
  Vector3 position;
  Quaternion rotation;
  child.GetPositionAndRotation(position, rotation);
  EXPECT_TRUE(Vector3Near(position, {1, 2, 3}));
  EXPECT_TRUE(SameRotation(rotation, Quaternion::Euler(0, 45, 0)));
  child.set_localRotation(Quaternion(0, 0, 0, 3));
  EXPECT_TRUE(child.localRotation().Equals(Quaternion::identity()));
}

// Euler angles through a transform: world angles read back in [0, 360) whatever the parent,
// and forward / up / right follow the engine's z, x, y order.
TEST_F(TransformTest, EulerTables) {
  struct Row {
    Vector3 set;
    Vector3 read;
    Vector3 forward;
    Vector3 up;
  };
  const Row rows[] = {
      {{0, 0, 0}, {0, 0, 0}, Vector3::forward(), Vector3::up()},
      {{0, 90, 0}, {0, 90, 0}, Vector3::right(), Vector3::up()},
      {{-90, 0, 0}, {270, 0, 0}, Vector3::up(), Vector3::back()},
      {{90, 0, 0}, {90, 0, 0}, Vector3::down(), Vector3::forward()},
      {{0, 0, 90}, {0, 0, 90}, Vector3::forward(), Vector3::left()},
      {{0, -90, 90}, {0, 270, 90}, Vector3::left(), Vector3::back()},
      {{90, 90, 0}, {90, 90, 0}, Vector3::down(), Vector3::right()},
      {{180, 0, 0}, {0, 180, 180}, Vector3::back(), Vector3::down()},
      {{30, 400, -20},
       {30, 40, 340},
       Quaternion::Euler(30, 40, -20) * Vector3::forward(),
       Quaternion::Euler(30, 40, -20) * Vector3::up()},
  };
  Transform& parent = Make({{0, 0, 0}, {10, 70, -30}, {1, 2, 3}});
  Transform& child = Make({{1, 1, 1}, {0, 0, 0}, {1, 1, 1}}, &parent);
  Transform& root = Make({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.set.ToString());
    for (Transform* t : {&child, &root}) {
      t->set_eulerAngles(row.set);
      const Vector3 read = t->eulerAngles();
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(read[axis], 0.0f);
        EXPECT_LT(read[axis], 360.0f);
        EXPECT_NEAR(Mathf::DeltaAngle(read[axis], row.read[axis]), 0.0f, 1e-2f) << "axis " << axis;
      }
      EXPECT_TRUE(Vector3Near(t->forward(), row.forward));
      EXPECT_TRUE(Vector3Near(t->up(), row.up));
      EXPECT_TRUE(Vector3Near(t->right(), Vector3::Cross(row.up, row.forward)));
    }
    root.set_localEulerAngles(row.set);
    EXPECT_TRUE(SameRotation(root.localRotation(), Quaternion::Euler(row.set)));
  }
}

// Reparenting with worldPositionStays keeps the world position, rotation and scale,
// non-uniform scale included; without it the local values stay and the world ones move.
TEST_F(TransformTest, SetParentKeepsWorldPose) {
  struct Row {
    const char* name;
    LocalPose oldParent;
    LocalPose newParent;
    LocalPose child;
  };
  const Row rows[] = {
      {"plain",
       {{1, 0, 0}, {0, 0, 0}, {1, 1, 1}},
       {{0, 5, 0}, {0, 0, 0}, {1, 1, 1}},
       {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}}},
      {"non-uniform new parent",
       {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
       {{3, 0, 1}, {0, 0, 0}, {2, 4, 0.5f}},
       {{1, 1, 1}, {0, 90, 0}, {1, 2, 3}}},
      {"non-uniform old parent",
       {{-2, 1, 0}, {0, 90, 0}, {3, 1, 2}},
       {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
       {{1, 0, 0}, {0, 90, 0}, {1, 1, 1}}},
      {"rotated and scaled both",
       {{1, 1, 1}, {0, 0, 90}, {2, 1, 1}},
       {{4, -1, 2}, {90, 0, 0}, {1, 3, 1}},
       {{0, 1, 0}, {0, 0, 0}, {1, 1, 2}}},
      {"uniform parents, any rotations",
       {{1, 2, 3}, {10, 20, 30}, {2, 2, 2}},
       {{-3, 0, 1}, {-40, 70, 5}, {0.5f, 0.5f, 0.5f}},
       {{1, -1, 2}, {33, 66, 99}, {1, 2, 3}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Transform& oldParent = Make(row.oldParent);
    Transform& newParent = Make(row.newParent);
    Transform& child = Make(row.child, &oldParent);
    const Vector3 position = child.position();
    const Quaternion rotation = child.rotation();
    const Vector3 scale = child.lossyScale();
    const Matrix4x4 world = child.localToWorldMatrix();

    ASSERT_TRUE(child.SetParent(&newParent, true));
    EXPECT_EQ(child.parent(), &newParent);
    ExpectSameWorld(child, position, rotation, scale);
    EXPECT_TRUE(child.localToWorldMatrix() == world);

    ASSERT_TRUE(child.SetParent(nullptr, true));
    EXPECT_EQ(child.parent(), nullptr);
    ExpectSameWorld(child, position, rotation, scale);
    EXPECT_TRUE(Vector3Near(child.localScale(), scale));

    ASSERT_TRUE(child.SetParent(&oldParent));
    ExpectSameWorld(child, position, rotation, scale);

    // Without keeping: the local values stay, so the world pose follows the new parent.
    const Vector3 localPosition = child.localPosition();
    const Quaternion localRotation = child.localRotation();
    const Vector3 localScale = child.localScale();
    ASSERT_TRUE(child.SetParent(&newParent, false));
    EXPECT_TRUE(child.localPosition().Equals(localPosition));
    EXPECT_TRUE(child.localRotation().Equals(localRotation));
    EXPECT_TRUE(child.localScale().Equals(localScale));
    EXPECT_TRUE(Vector3Near(child.position(), newParent.TransformPoint(localPosition)));
    EXPECT_TRUE(SameRotation(child.rotation(), newParent.rotation() * localRotation));
  }
}

// When a non-uniform parent meets a rotated child no local pose can keep the shear: the
// position and rotation still stay exactly and the scale keeps its part on each axis.
TEST_F(TransformTest, SetParentIntoShearKeepsPositionAndRotation) {
  Transform& squashed = Make({{0, 0, 0}, {0, 0, 0}, {2, 1, 1}});
  Transform& child = Make({{1, 2, 3}, {0, 0, 45}, {1, 1, 1}});
  const Vector3 position = child.position();
  const Quaternion rotation = child.rotation();
  ASSERT_TRUE(child.SetParent(&squashed, true));
  EXPECT_TRUE(Vector3Near(child.position(), position));
  EXPECT_TRUE(SameRotation(child.rotation(), rotation));
  EXPECT_TRUE(Vector3Near(child.localScale(), {0.75f, 0.75f, 1}, 1e-4f));
}

// A NaN or infinite value is refused with the engine's error line; the pose stays.
TEST_F(TransformTest, NonFiniteAssignmentsAreRefused) {
  Transform& t = Make({{1, 2, 3}, {0, 90, 0}, {2, 2, 2}});
  t.sceneObject().set_name("Hero");
  const float nan = std::nanf("");
  const float inf = Mathf::Infinity;
  capture.Clear();
  t.set_position({nan, 0, 0});
  t.set_localPosition({0, inf, 0});
  t.set_localScale({1, 1, -inf});
  t.set_rotation({nan, 0, 0, 1});
  t.set_localEulerAngles({0, nan, 0});
  EXPECT_TRUE(t.localPosition().Equals({1, 2, 3}));
  EXPECT_TRUE(t.localScale().Equals({2, 2, 2}));
  EXPECT_TRUE(SameRotation(t.rotation(), Quaternion::Euler(0, 90, 0)));
  const std::vector<std::string> errors = capture.Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0],
            "transform.position assign attempt for 'Hero' is not valid. Input position is { NaN, "
            "0, 0 }.");
  EXPECT_EQ(errors[1],
            "transform.localPosition assign attempt for 'Hero' is not valid. Input localPosition "
            "is { 0, Infinity, 0 }.");
  EXPECT_EQ(errors[2],
            "transform.localScale assign attempt for 'Hero' is not valid. Input localScale is { 1, "
            "1, -Infinity }.");
  EXPECT_EQ(errors[3],
            "transform.rotation assign attempt for 'Hero' is not valid. Input rotation is { NaN, "
            "0, 0, 1 }.");
  EXPECT_NE(errors[4].find("transform.localRotation assign attempt for 'Hero' is not valid."),
            std::string::npos);
}

// A parent loop is refused and nothing moves.
TEST_F(TransformTest, SetParentRefusesLoops) {
  Transform& a = Make({{1, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  Transform& b = Make({{0, 1, 0}, {0, 30, 0}, {2, 2, 2}}, &a);
  EXPECT_FALSE(a.SetParent(&b, true));
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_TRUE(a.localPosition().Equals({1, 0, 0}));
  EXPECT_FALSE(a.SetParent(&a, true));
}

// LookAt points forward at the target with up toward world up (or the given up).
TEST_F(TransformTest, LookAt) {
  Transform& parent = Make({{0, 1, 0}, {0, 45, 10}, {1, 2, 1}});
  Transform& t = Make({{1, 0, 0}, {0, 0, 0}, {1, 1, 1}}, &parent);
  const Vector3 targets[] = {{10, 1, 0}, {0, 0, -5}, {3, 8, 3}, {-2, -6, 1}};
  for (const Vector3& target : targets) {
    SCOPED_TRACE(target.ToString());
    t.LookAt(target);
    const Vector3 view = (target - t.position()).normalized();
    EXPECT_TRUE(Vector3Near(t.forward(), view));
    EXPECT_NEAR(Vector3::Dot(t.right(), Vector3::up()), 0.0f, 1e-4f);
    EXPECT_GT(Vector3::Dot(t.up(), Vector3::up()), 0.0f);
  }
  // Straight ahead and straight up, in world axes.
  Transform& free = Make({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  free.LookAt(Vector3(5, 0, 0));
  EXPECT_TRUE(SameRotation(free.rotation(), Quaternion::Euler(0, 90, 0)));
  free.LookAt(Vector3(0, 0, 5), Vector3::right());
  EXPECT_TRUE(Vector3Near(free.up(), Vector3::right()));
  Transform& target = Make({{0, 0, -3}, {0, 0, 0}, {1, 1, 1}});
  free.LookAt(target);
  EXPECT_TRUE(Vector3Near(free.forward(), Vector3::back()));
  // Looking at its own position keeps the rotation.
  const Quaternion before = free.rotation();
  free.LookAt(free.position());
  EXPECT_TRUE(free.rotation().Equals(before));
}

// Rotate in Self turns about the local axes, in World about the world axes.
TEST_F(TransformTest, RotateSelfAndWorld) {
  Transform& t = Make({{0, 0, 0}, {0, 0, 90}, {1, 1, 1}});
  t.Rotate(0, 90, 0);
  EXPECT_TRUE(Vector3Near(t.forward(), Vector3::up()));
  t.set_localEulerAngles({0, 0, 90});
  t.Rotate(0, 90, 0, Space::World);
  EXPECT_TRUE(Vector3Near(t.forward(), Vector3::right()));
  t.set_localEulerAngles({0, 0, 90});
  t.Rotate(Vector3::up(), 90);
  EXPECT_TRUE(Vector3Near(t.forward(), Vector3::up()));
  t.set_localEulerAngles({0, 0, 90});
  t.Rotate(Vector3::up(), 90, Space::World);
  EXPECT_TRUE(Vector3Near(t.forward(), Vector3::right()));
  // Under a turned parent, World still means the world's axes.
  Transform& parent = Make({{0, 0, 0}, {90, 0, 0}, {1, 1, 1}});
  Transform& child = Make({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, &parent);
  child.Rotate(Vector3(0, 90, 0), Space::World);
  EXPECT_TRUE(
      SameRotation(child.rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0)));
  // RotateAround moves the position on the circle and turns the same way.
  Transform& orbiter = Make({{0, 0, 1}, {0, 0, 0}, {1, 1, 1}});
  orbiter.RotateAround({0, 0, 0}, Vector3::up(), 90);
  EXPECT_TRUE(Vector3Near(orbiter.position(), {1, 0, 0}));
  EXPECT_TRUE(Vector3Near(orbiter.forward(), Vector3::right()));
}

// Translate in Self follows the local axes (not the scale); in World the world axes.
TEST_F(TransformTest, Translate) {
  Transform& parent = Make({{0, 0, 0}, {0, 0, 0}, {3, 3, 3}});
  Transform& t = Make({{0, 0, 0}, {0, 90, 0}, {2, 2, 2}}, &parent);
  t.Translate(0, 0, 1);
  EXPECT_TRUE(Vector3Near(t.position(), {1, 0, 0}));
  t.Translate(Vector3(0, 0, 1), Space::World);
  EXPECT_TRUE(Vector3Near(t.position(), {1, 0, 1}));
  Transform& other = Make({{0, 0, 0}, {0, -90, 0}, {1, 1, 1}});
  t.Translate(Vector3(0, 0, 2), &other);
  EXPECT_TRUE(Vector3Near(t.position(), {-1, 0, 1}));
  t.Translate(Vector3(0, 1, 0), nullptr);
  EXPECT_TRUE(Vector3Near(t.position(), {-1, 1, 1}));
}

// Axis setters follow the engine: forward looks along the value, right/up turn from the world
// axis.
TEST_F(TransformTest, AxisSetters) {
  Transform& t = Make({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  t.set_forward({1, 0, 0});
  EXPECT_TRUE(SameRotation(t.rotation(), Quaternion::Euler(0, 90, 0)));
  t.set_up({0, 0, 1});
  EXPECT_TRUE(Vector3Near(t.up(), Vector3::forward()));
  t.set_right({0, 1, 0});
  EXPECT_TRUE(Vector3Near(t.right(), Vector3::up()));
}

// Siblings and detaching go through the hierarchy; detached children keep their world pose.
TEST_F(TransformTest, SiblingsAndDetach) {
  Transform& parent = Make({{1, 2, 3}, {0, 90, 0}, {2, 1, 1}});
  Transform& first = Make({{1, 0, 0}, {0, 0, 0}, {1, 1, 1}}, &parent);
  Transform& second = Make({{0, 1, 0}, {0, 0, 0}, {1, 1, 1}}, &parent);
  EXPECT_EQ(first.GetSiblingIndex(), 0);
  second.SetAsFirstSibling();
  EXPECT_EQ(parent.GetChild(0), &second);
  EXPECT_EQ(first.GetSiblingIndex(), 1);
  const Vector3 firstWorld = first.position();
  parent.DetachChildren();
  EXPECT_EQ(parent.childCount(), 0u);
  EXPECT_EQ(first.parent(), nullptr);
  EXPECT_TRUE(Vector3Near(first.position(), firstWorld));
  EXPECT_TRUE(Vector3Near(first.lossyScale(), {2, 1, 1}));
  EXPECT_TRUE(Vector3Near(first.localScale(), {2, 1, 1}));
}

}  // namespace
}  // namespace fv::platform

namespace fv::platform {
namespace {

// World values straight from the local poses, with nothing kept between calls.
Pose LocalOf(const Transform& t) {
  return {t.localPosition(), t.localRotation(), t.localScale()};
}

Vector3 ReferencePoint(const Transform& t, Vector3 p) {
  for (const Transform* at = &t; at; at = at->parent()) p = LocalOf(*at).TransformPoint(p);
  return p;
}

Quaternion ReferenceRotation(const Transform& t) {
  Quaternion q = t.localRotation();
  for (const Transform* at = t.parent(); at; at = at->parent()) q = at->localRotation() * q;
  return q;
}

// Kept world values never go stale: after any mix of reads, local changes and moves in the
// hierarchy (through the transform or the scene object), every transform reads what its
// chain of local poses says.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChange) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coord(-3.0f, 3.0f), angle(-180.0f, 180.0f),
      scale(0.5f, 2.0f);
  std::vector<Transform*> nodes;
  for (int i = 0; i < 8; ++i) {
    nodes.push_back(&Make(
        {{coord(rng), coord(rng), coord(rng)}, {angle(rng), angle(rng), angle(rng)}, {1, 1, 1}},
        i > 0 ? nodes[static_cast<std::size_t>(i - 1) / 2] : nullptr));
  }
  auto pick = [&] {
    return nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)];
  };
  const Vector3 probe(0.5f, -1, 2);
  // What each node's world matrix was when last read, with its stamp then: an unchanged
  // stamp must mean an unchanged matrix, whatever moved above it in between.
  std::vector<std::pair<std::uint64_t, Matrix4x4>> seen(nodes.size(), {~0ull, Matrix4x4()});
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE(step);
    Transform* t = pick();
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
      case 0:
        t->set_localPosition({coord(rng), coord(rng), coord(rng)});
        break;
      case 1:
        t->set_localRotation(Quaternion::Euler(angle(rng), angle(rng), angle(rng)));
        break;
      case 2:
        t->set_localScale({scale(rng), scale(rng), scale(rng)});
        break;
      case 3:
        t->set_position({coord(rng), coord(rng), coord(rng)});
        break;
      case 4:
        (void)t->sceneObject().SetParent(&pick()->sceneObject());
        break;
      default:
        (void)t->SetParent(std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? nullptr : pick(),
                           true);
        break;
    }
    // Each node is read forward, backward, both or not at all, so some keep one kind of
    // world value and not the other when the next change comes.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Transform* n = nodes[i];
      const int reads = std::uniform_int_distribution<int>(0, 3)(rng);
      if (reads & 1) {
        const Matrix4x4 m = n->localToWorldMatrix();
        if (seen[i].first == n->worldStamp()) {
          ASSERT_EQ(m, seen[i].second);
        }
        seen[i] = {n->worldStamp(), m};
        ASSERT_TRUE(Vector3Near(n->position(), ReferencePoint(*n, Vector3::zero()), 1e-3f));
        ASSERT_TRUE(Vector3Near(n->TransformPoint(probe), ReferencePoint(*n, probe), 1e-3f));
        ASSERT_TRUE(SameRotation(n->rotation(), ReferenceRotation(*n), 0.01f));
      }
      if (reads & 2) {
        ASSERT_TRUE(Vector3Near(ReferencePoint(*n, n->InverseTransformPoint(probe)), probe, 1e-3f));
      }
    }
  }
}

// A move stamps the moved transform and everything below it, and nothing beside it.
TEST_F(TransformTest, WorldStampsMarkTheTransformsAChangeReaches) {
  Transform& root = Make({{1, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  Transform& child = Make({{0, 1, 0}, {0, 0, 0}, {1, 1, 1}}, &root);
  Transform& grandchild = Make({{0, 1, 0}, {0, 0, 0}, {1, 1, 1}}, &child);
  Transform& sibling = Make({{0, 0, 1}, {0, 0, 0}, {1, 1, 1}}, &root);
  Transform& other = Make({{5, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  EXPECT_NE(Make({}).worldStamp(), Make({}).worldStamp());  // unique from the start
  struct Row {
    const char* what;
    std::function<void()> change;
    std::vector<const Transform*> stamped;
  };
  const Row rows[] = {
      {"child moves", [&] { child.set_localPosition({0, 2, 0}); }, {&child, &grandchild}},
      {"root turns", [&] { root.set_localEulerAngles({0, 90, 0}); }, {&root, &child, &grandchild, &sibling}},
      {"grandchild changes parent", [&] { (void)grandchild.SetParent(&sibling, true); }, {&grandchild}},
      {"another object scales", [&] { other.set_localScale({2, 2, 2}); }, {&other}},
  };
  const std::vector<const Transform*> all = {&root, &child, &grandchild, &sibling, &other};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const Transform* t : all) (void)t->position();  // every world value kept
    std::vector<std::uint64_t> before;
    for (const Transform* t : all) before.push_back(t->worldStamp());
    row.change();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const bool stamped = std::find(row.stamped.begin(), row.stamped.end(), all[i]) != row.stamped.end();
      EXPECT_EQ(all[i]->worldStamp() != before[i], stamped) << i;
    }
  }
}

// A copied hierarchy reads its own world values, not the original's.
TEST_F(TransformTest, InstantiatedCopiesReadTheirOwnWorld) {
  Transform& root = Make({{1, 0, 0}, {0, 90, 0}, {2, 2, 2}});
  Transform& child = Make({{0, 0, 1}, {0, 0, 0}, {1, 1, 1}}, &root);
  EXPECT_TRUE(Vector3Near(child.position(), {3, 0, 0}));
  Transform& holder = Make({{0, 10, 0}, {0, 0, 0}, {1, 1, 1}});
  SceneObject* copy = SceneObject::Instantiate(root.sceneObject(), &holder.sceneObject());
  ASSERT_NE(copy, nullptr);
  Transform* copiedChild = copy->transform().GetChild(0);
  ASSERT_NE(copiedChild, nullptr);
  EXPECT_TRUE(Vector3Near(copiedChild->position(), {3, 10, 0}));
  root.set_localPosition({0, 0, 0});
  EXPECT_TRUE(Vector3Near(child.position(), {2, 0, 0}));
  EXPECT_TRUE(Vector3Near(copiedChild->position(), {3, 10, 0}));
}

}  // namespace
}  // namespace fv::platform
