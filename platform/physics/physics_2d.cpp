/*
 * Keeps a Box2D world in step with scene transforms, answers point queries against it and turns
 * its contacts into component messages. Components list themselves with one shared world when
 * enabled; setters mostly mark state dirty, and the next sync builds or updates the Box2D objects,
 * bodies before the colliders they carry. A fixed step syncs, applies queued moves, runs the
 * solver, writes body poses back to transforms, syncs again and only then delivers the contact
 * events it collected. Point queries sync first, so they see transform changes made since the last
 * step.
 */
#include "platform/physics/physics_2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "platform/core/console.h"
#include "platform/core/frame_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/component_fields.h"

namespace fv::platform {
namespace detail {

// Box2D state of one collider. `on` is either `ownBody` or the body of a Rigidbody2D, and
// `fixtures` are valid only while `on` lives, so whoever destroys that body must clear both.
struct Collider2DNative {
  b2Body* ownBody = nullptr;  // a static body of its own while no body carries it
  b2Body* on = nullptr;       // the body its fixtures are on
  std::vector<b2Fixture*> fixtures;
  bool listed = false;
  bool dirty = true;
  bool hasPose = false;
  // World matrix at the last sync; it means something only once `hasPose` is set.
  Matrix4x4 seen;
};

// Box2D state of one Rigidbody2D. `body` stays null from enabling until the next sync, so its
// users check it first.
struct Body2DNative {
  b2Body* body = nullptr;
  bool listed = false;
  bool dirty = true;
  bool hasWritten = false;
  // Pose the body and transform last agreed on, as read from the transform. A transform that
  // differs from it was moved by something other than the simulation, and the body must follow.
  Vector2 writtenPosition;
  float writtenAngle = 0.0f;
  bool hasMove = false;
  Vector2 movePosition;
};

namespace {

b2Vec2 Bt(const Vector2& v) { return {v.x, v.y}; }
Vector2 Fv(const b2Vec2& v) { return {v.x, v.y}; }
bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(&a, &b, sizeof(Matrix4x4)) == 0; }
// Box2D angles are in radians, the transform's in degrees: a z of 90 gives about 1.5708.
float AngleOf(const Transform& t) { return t.eulerAngles().z * Mathf::Deg2Rad; }

// SyncCollider stores the collider's address in the fixture's user data, and this reads it back in
// callbacks and queries.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// Twice the signed area of triangle o, a, b: positive when the turn is counter-clockwise, 0 when
// the points are in line. For (0,0), (1,0), (0,1) it is 1. Worked in double so nearly flat corners
// lose less to float rounding.
double Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (double{a.x} - o.x) * (double{b.y} - o.y) - (double{a.y} - o.y) * (double{b.x} - o.x);
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so a vertex lying on an
// ear's border blocks that ear.
bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a simple polygon into counter-clockwise triangles.
std::vector<std::array<Vector2, 3>> Triangulate(std::vector<Vector2> pts) {
  std::vector<std::array<Vector2, 3>> out;
  // Twice the signed area by the shoelace sum. The clockwise square (0,0), (0,1), (1,1), (1,0)
  // sums to -2 and is reversed, because the ear test below takes a positive cross product as
  // convex.
  double area = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vector2& a = pts[i];
    const Vector2& b = pts[(i + 1) % pts.size()];
    area += double{a.x} * b.y - double{b.x} * a.y;
  }
  if (area < 0) std::reverse(pts.begin(), pts.end());
  std::size_t guard = 0;
  // Each pass cuts one ear and removes one point, so n points give n - 2 triangles: a square is
  // cut once and the last three points form the second triangle.
  while (pts.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Vector2& a = pts[(i + pts.size() - 1) % pts.size()];
      const Vector2& b = pts[i];
      const Vector2& c = pts[(i + 1) % pts.size()];
      if (Cross(a, b, c) <= 0) continue;  // reflex or flat: not an ear
      bool empty = true;
      for (const Vector2& p : pts) {
        if (&p == &a || &p == &b || &p == &c) continue;
        if (InTriangle(p, a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      // The triangle is copied out before the erase, since a, b and c are references into `pts`
      // and the erase shifts what they refer to.
      out.push_back({a, b, c});
      pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple: keep what was cut
  }
  if (pts.size() == 3 && Cross(pts[0], pts[1], pts[2]) > 0) out.push_back({pts[0], pts[1], pts[2]});
  return out;
}

// Calls `call` on each component of the object that implements `Messages`. The targets are
// gathered as Refs first because a handler may add, remove or destroy components; one destroyed by
// an earlier handler comes back null and is skipped. An exception is logged and the remaining
// targets still get the message.
template <class Messages, class Call>
void Deliver(SceneObject* object, const Call& call) {
  if (!object || object->IsDestroyed()) return;
  std::vector<Ref<Component>> targets;
  for (std::size_t i = 0; i < object->componentCount(); ++i) {
    if (dynamic_cast<Messages*>(object->GetComponentAt(i))) targets.emplace_back(object->GetComponentAt(i));
  }
  for (const Ref<Component>& t : targets) {
    Component* c = t.Get();
    if (!c) continue;
    try {
      call(*dynamic_cast<Messages*>(c));
    } catch (const std::exception& e) {
      Console::Exception(std::string("Exception: ") + e.what());
    } catch (...) {
      Console::Exception("Exception: unknown");
    }
  }
}

}  // namespace

// The single owner of the Box2D world, and its contact listener. Box2D is locked while it steps
// and bodies or fixtures can't be created or destroyed from its callbacks, so these only queue
// events, and game code runs from Dispatch after the step.
class PhysicsWorld2D final : public b2ContactListener {
 public:
  // Built on first use, which is also when the fixed step hook is added; the hook captures `this`,
  // so the destructor removes it.
  static PhysicsWorld2D& Get() {
    static PhysicsWorld2D world;
    return world;
  }
  PhysicsWorld2D() : m_World(b2Vec2(0.0f, -9.81f)) {
    m_World.SetContactListener(this);
    m_Hook = FrameHooks::Add(FramePhase::FixedStep, [this] { Step(Time::fixedDeltaTime()); });
  }
  ~PhysicsWorld2D() override { FrameHooks::Remove(m_Hook); }

  b2World& world() { return m_World; }
  void MarkDirty() { m_Dirty = true; }

  void List(Collider2D& c) {
    // The `listed` flag makes listing and unlisting repeatable: OnDisable followed by OnDestroy
    // unlists once, and the second call returns here.
    if (c.m_Native->listed) return;
    c.m_Native->listed = true;
    c.m_Native->dirty = true;
    m_Colliders.push_back(&c);
    m_Dirty = true;
  }
  void Unlist(Collider2D& c) {
    Collider2DNative& n = *c.m_Native;
    if (!n.listed) return;
    n.listed = false;
    // Destroying a touching fixture makes Box2D call EndContact at once, which queues the exit
    // event while the collider still exists. The event waits for the next step's Dispatch.
    DropFixtures(n);
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), &c), m_Colliders.end());
    m_Dirty = true;
  }
  void List(Rigidbody2D& b) {
    if (b.m_Native->listed) return;
    b.m_Native->listed = true;
    b.m_Native->dirty = true;
    m_Bodies.push_back(&b);
    // A collider on this body's object may now sit on a static body of its own. Marking the
    // colliders dirty makes the next sync look up their body again and move the fixtures.
    for (Collider2D* c : m_Colliders) c->m_Native->dirty = true;
    m_Dirty = true;
  }
  void Unlist(Rigidbody2D& b) {
    Body2DNative& n = *b.m_Native;
    if (!n.listed) return;
    n.listed = false;
    // Colliders on it lose their fixtures with it and are rebuilt on their own.
    for (Collider2D* c : m_Colliders) {
      if (c->m_Native->on == n.body) {
        c->m_Native->fixtures.clear();
        c->m_Native->on = nullptr;
        c->m_Native->dirty = true;
      }
    }
    // Box2D destroys the fixtures along with the body, so the colliders' pointers had to be
    // dropped first. Contacts that were touching queue their exit here.
    if (n.body) m_World.DestroyBody(n.body);
    n.body = nullptr;
    m_Bodies.erase(std::remove(m_Bodies.begin(), m_Bodies.end(), &b), m_Bodies.end());
    m_Dirty = true;
  }

  // Cheap when nothing changed: it returns unless something was marked dirty or the global
  // transform change count moved. Bodies go first because SyncCollider puts fixtures on the body
  // that SyncBody creates.
  void Sync() {
    if (!m_Dirty && Transform::changeCount() == m_SeenChange) return;
    for (Rigidbody2D* b : m_Bodies) SyncBody(*b);
    for (Collider2D* c : m_Colliders) SyncCollider(*c);
    m_Dirty = false;
    m_SeenChange = Transform::changeCount();
  }

  void Step(float seconds) {
    // Waiting events keep the step alive even with no colliders or bodies left, so exits queued
    // when the last ones were unlisted are still delivered.
    if (m_Colliders.empty() && m_Bodies.empty() && m_Events.empty()) return;
    Sync();
    for (Rigidbody2D* b : m_Bodies) {
      Body2DNative& n = *b->m_Native;
      // Queued moves are applied after Sync, which would otherwise place the body from its
      // transform, and before the solver, so contacts are found at the new position. The angle is
      // kept. The request is cleared even without a body, so it can't fire later.
      if (n.hasMove && n.body) {
        n.body->SetTransform(Bt(n.movePosition), n.body->GetAngle());
        n.body->SetAwake(true);
      }
      n.hasMove = false;
    }
    m_InStep = true;
    // 8 velocity and 3 position iterations per step.
    m_World.Step(seconds, 8, 3);
    m_InStep = false;
    for (Rigidbody2D* b : m_Bodies) {
      Body2DNative& n = *b->m_Native;
      if (!n.body) continue;
      Transform& t = b->transform();
      const Vector2 p = Fv(n.body->GetPosition());
      const float angle = n.body->GetAngle();
      // Only x and y come from the simulation; the transform keeps its z, and its x and y
      // rotation.
      const Vector3 old = t.position();
      if (!(Vector2(old) == p)) t.set_position({p.x, p.y, old.z});
      if (std::fabs(angle - AngleOf(t)) > 1e-6f) {
        const Vector3 e = t.eulerAngles();
        t.set_eulerAngles({e.x, e.y, angle * Mathf::Rad2Deg});
      }
      // Read back from the transform instead of taken from the body, because conversion through
      // parents and Euler angles can round. Storing the body's own values could make the next sync
      // mistake that rounding for a move by game code.
      n.writtenPosition = Vector2(t.position());
      n.writtenAngle = AngleOf(t);
      n.hasWritten = true;
    }
    // Colliders take up the poses just written before any handler runs, so a handler's query sees
    // the world as it is after the step.
    m_Dirty = true;
    Sync();
    // Stays: every touching contact that did not begin in this step.
    for (b2Contact* c = m_World.GetContactList(); c; c = c->GetNext()) {
      // Box2D lists a contact as soon as the bounding boxes overlap, so this leaves out pairs
      // whose shapes don't touch.
      if (!c->IsTouching()) continue;
      Collider2D* a = ColliderOf(c->GetFixtureA());
      Collider2D* b = ColliderOf(c->GetFixtureB());
      bool began = false;
      for (const Event& e : m_Events) began = began || (e.kind == Begin && e.a.Get() == a && e.b.Get() == b);
      if (!began) Queue(Stay, c);
    }
    Dispatch();
  }

  // Finds the colliders under a point, triggers included, and returns the one with the lowest
  // instance id. `all`, if given, receives the full list in id order. A non-finite point returns
  // null and leaves `all` untouched.
  Collider2D* Overlap(const Vector2& point, int mask, std::vector<Collider2D*>* all) {
    if (!Finite(point)) return nullptr;
    Sync();
    struct Query final : b2QueryCallback {
      bool ReportFixture(b2Fixture* f) override {
        if (f->TestPoint(p)) {
          Collider2D* c = ColliderOf(f);
          // Bit n of the mask admits layer n: mask 5 (binary 101) admits layers 0 and 2 but not 1.
          // A polygon can report several triangles for one point, so a collider already found
          // isn't added again.
          if (c && ((static_cast<unsigned>(mask) >> c->sceneObject().layer()) & 1u) &&
              std::find(found.begin(), found.end(), c) == found.end()) {
            found.push_back(c);
          }
        }
        // True tells Box2D to go on with the query; false would stop at the first candidate.
        return true;
      }
      b2Vec2 p;
      int mask = 0;
      std::vector<Collider2D*> found;
    } q;
    q.p = Bt(point);
    q.mask = mask;
    b2AABB box;
    // The small box only gathers candidates from the broad phase; TestPoint on the real shape
    // decides.
    box.lowerBound = q.p - b2Vec2(0.001f, 0.001f);
    box.upperBound = q.p + b2Vec2(0.001f, 0.001f);
    m_World.QueryAABB(&q, box);
    std::sort(q.found.begin(), q.found.end(),
              [](Collider2D* x, Collider2D* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    if (all) *all = q.found;
    return q.found.empty() ? nullptr : q.found.front();
  }

  void BeginContact(b2Contact* contact) override { Queue(Begin, contact); }
  void EndContact(b2Contact* contact) override { Queue(End, contact); }

  void DropFixtures(Collider2DNative& n) {
    if (n.on) {
      for (b2Fixture* f : n.fixtures) n.on->DestroyFixture(f);
    }
    n.fixtures.clear();
    n.on = nullptr;
    if (n.ownBody) m_World.DestroyBody(n.ownBody);
    n.ownBody = nullptr;
  }

 private:
  enum Kind { Begin, Stay, End };
  // A contact kept until after the step. The colliders are Refs because either may be destroyed
  // before delivery, and `trigger` is stored because the fixtures may be gone by then.
  struct Event {
    Kind kind;
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    bool trigger;
    std::vector<ContactPoint2D> contacts;  // normals from a towards b
  };

  // Records one event per kind and collider pair. Contact points are read now, while Box2D's
  // contact is valid; ends and triggers carry none.
  void Queue(Kind kind, b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    Event e{kind, a, b, contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor(), {}};
    if (kind != End && !e.trigger) {
      b2WorldManifold m;
      contact->GetWorldManifold(&m);
      for (int i = 0; i < contact->GetManifold()->pointCount; ++i) e.contacts.push_back({Fv(m.points[i]), Fv(m.normal)});
    }
    // A pair touching through several fixtures (triangles of one polygon) is one pair.
    for (const Event& q : m_Events) {
      if (q.kind == kind && q.a.Get() == a && q.b.Get() == b) return;
    }
    m_Events.push_back(std::move(e));
  }

  void Dispatch() {
    // The list is moved out first. A handler that disables or destroys a collider makes Box2D end
    // contacts, and those new events go into the emptied `m_Events` for the next step instead of
    // growing the list being walked.
    std::vector<Event> events = std::move(m_Events);
    m_Events.clear();
    for (const Event& e : events) {
      Collider2D* a = e.a.Get();
      Collider2D* b = e.b.Get();
      if (e.trigger) {
        auto toward = [&](Collider2D* self, Collider2D* other) {
          // Both sides must still exist, since trigger messages pass the other collider by
          // reference. Collision messages below need only the receiver, and their `colliderRef`
          // may be null.
          if (!self || !other) return;
          Deliver<CollisionMessages2D>(&self->sceneObject(), [&](CollisionMessages2D& m) {
            if (e.kind == Begin) m.OnTriggerEnter2D(*other);
            if (e.kind == Stay) m.OnTriggerStay2D(*other);
            if (e.kind == End) m.OnTriggerExit2D(*other);
          });
        };
        toward(a, b);
        toward(b, a);
        continue;
      }
      auto velocityOf = [](Collider2D* c) {
        Rigidbody2D* r = c ? c->attachedRigidbody() : nullptr;
        return r ? r->velocity() : Vector2::zero();
      };
      auto toward = [&](Collider2D* self, Collider2D* other, bool flip) {
        if (!self) return;
        Collision2D collision;
        collision.colliderRef = other;
        collision.otherColliderRef = self;
        // The other's velocity less the receiver's: if the other moves at (-2,0) and the receiver
        // at (3,0), it is (-5,0). A collider without an active body counts as still.
        collision.relativeVelocity = velocityOf(other) - velocityOf(self);
        collision.contacts = e.contacts;
        // Box2D's normal points from a to b; each side gets it pointing at itself.
        for (ContactPoint2D& p : collision.contacts) p.normal = flip ? p.normal : -p.normal;
        Deliver<CollisionMessages2D>(&self->sceneObject(), [&](CollisionMessages2D& m) {
          if (e.kind == Begin) m.OnCollisionEnter2D(collision);
          if (e.kind == Stay) m.OnCollisionStay2D(collision);
          if (e.kind == End) m.OnCollisionExit2D(collision);
        });
      };
      // With a to the left of b the normal is (1,0): a hears (-1,0) and b hears (1,0).
      toward(a, b, false);
      toward(b, a, true);
    }
  }

  // Creates the body if needed, applies changed settings, and moves the body only when its
  // transform left the last agreed pose. Moving it regardless would override the simulation's own
  // state at each sync.
  void SyncBody(Rigidbody2D& b) {
    Body2DNative& n = *b.m_Native;
    const Transform& t = b.transform();
    const Vector2 position(t.position());
    const float angle = AngleOf(t);
    if (!n.body) {
      b2BodyDef def;
      def.position = Bt(position);
      def.angle = angle;
      def.linearVelocity = Bt(b.m_PendingVelocity);
      n.body = m_World.CreateBody(&def);
      n.hasWritten = true;
      n.writtenPosition = position;
      n.writtenAngle = angle;
      // Box2D creates a body as static by default, so a new one must pass through the block below
      // to get its real type and gravity scale.
      n.dirty = true;
    }
    if (n.dirty) {
      n.body->SetType(b.m_Type == RigidbodyType2D::Static      ? b2_staticBody
                      : b.m_Type == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                               : b2_dynamicBody);
      n.body->SetGravityScale(b.m_GravityScale);
      n.dirty = false;
    }
    if (!n.hasWritten || !(position == n.writtenPosition) || std::fabs(angle - n.writtenAngle) > 1e-6f) {
      n.body->SetTransform(Bt(position), angle);
      n.writtenPosition = position;
      n.writtenAngle = angle;
      n.hasWritten = true;
    }
  }

  // Brings one collider up to date. A plain move only repositions its static body, or nothing at
  // all when a Rigidbody2D carries it, as SyncBody has moved that one. Fixtures are rebuilt when
  // the collider is dirty, its carrying body changed or its scale changed.
  void SyncCollider(Collider2D& c) {
    Collider2DNative& n = *c.m_Native;
    const Transform& t = c.transform();
    Rigidbody2D* rider = c.attachedRigidbody();
    b2Body* target = rider && rider->m_Native->body ? rider->m_Native->body : nullptr;
    const Matrix4x4& m = t.localToWorldMatrix();
    const bool moved = !n.hasPose || !SameMatrix(m, n.seen);
    if (!n.dirty && !moved && n.on && (target ? n.on == target : n.on == n.ownBody)) return;
    const Vector3 scale3 = t.lossyScale();
    // Scale is baked into the shapes because Box2D bodies have none, so a new scale needs new
    // fixtures. This must run before `n.seen` is overwritten, as it compares with the old matrix.
    const bool rebuild = n.dirty || !n.on || (target ? n.on != target : n.on != n.ownBody) ||
                         !n.hasPose || !(Vector3(n.seen.lossyScale()) == scale3);
    n.seen = m;
    n.hasPose = true;
    if (!target) {
      if (!n.ownBody) {
        b2BodyDef def;
        def.type = b2_staticBody;
        n.ownBody = m_World.CreateBody(&def);
      }
      n.ownBody->SetTransform(Bt(Vector2(t.position())), AngleOf(t));
    }
    if (!rebuild) return;
    // Fixtures move to the body that now carries the collider.
    if (n.on) {
      for (b2Fixture* f : n.fixtures) n.on->DestroyFixture(f);
    }
    n.fixtures.clear();
    // Once a Rigidbody2D carries the collider, its static body is no longer needed. This waits
    // until the old fixtures are destroyed, because they may be on that body.
    if (target && n.ownBody) {
      m_World.DestroyBody(n.ownBody);
      n.ownBody = nullptr;
    }
    n.on = target ? target : n.ownBody;
    n.dirty = false;
    // Sizes use the absolute scale and offsets the signed one, so a mirrored object keeps a
    // positive extent while its shape moves to the other side. With scale (-3,2), a box of size
    // (2,1) and offset (1,0) gets half extents (3,1) centred at (-3,0).
    const Vector2 s{std::fabs(scale3.x), std::fabs(scale3.y)};
    const Vector2 offset = Vector2::Scale(c.offset(), Vector2(scale3));
    b2FixtureDef def;
    def.isSensor = c.isTrigger();
    def.friction = 0.4f;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    // The density only has to give a dynamic body some mass; the result is rescaled to the
    // component's mass at the end.
    def.density = 1.0f;
    if (auto* box = dynamic_cast<BoxCollider2D*>(&c)) {
      const float hx = std::fabs(box->size().x) * s.x * 0.5f;
      const float hy = std::fabs(box->size().y) * s.y * 0.5f;
      if (hx > 0.001f && hy > 0.001f) {
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy, Bt(offset), 0.0f);
        def.shape = &shape;
        n.fixtures.push_back(n.on->CreateFixture(&def));
      }
    } else if (auto* circle = dynamic_cast<CircleCollider2D*>(&c)) {
      b2CircleShape shape;
      shape.m_p = Bt(offset);
      // A Box2D circle can't become an ellipse, so the larger scale wins: radius 0.5 at scale
      // (2,3) becomes 1.5.
      shape.m_radius = std::fabs(circle->radius()) * std::max(s.x, s.y);
      if (shape.m_radius > 0.0f) {
        def.shape = &shape;
        n.fixtures.push_back(n.on->CreateFixture(&def));
      }
    } else if (auto* polygon = dynamic_cast<PolygonCollider2D*>(&c)) {
      std::vector<Vector2> pts;
      // Points are scaled with sign, so mirroring on one axis reverses their winding. Triangulate
      // restores counter-clockwise order.
      for (const Vector2& p : polygon->points()) pts.push_back(Vector2::Scale(p, Vector2(scale3)) + offset);
      for (const auto& tri : Triangulate(pts)) {
        // Box2D welds points closer than its slop; a sliver would collapse, so it is left out.
        if (Cross(tri[0], tri[1], tri[2]) < 1e-5) continue;
        if ((tri[0] - tri[1]).magnitude() < 0.01f || (tri[1] - tri[2]).magnitude() < 0.01f ||
            (tri[2] - tri[0]).magnitude() < 0.01f) {
          continue;
        }
        b2PolygonShape shape;
        const b2Vec2 v[3] = {Bt(tri[0]), Bt(tri[1]), Bt(tri[2])};
        shape.Set(v, 3);
        def.shape = &shape;
        n.fixtures.push_back(n.on->CreateFixture(&def));
      }
    }
    if (target && rider) {
      // The body's mass is the component's, whatever the shapes' areas.
      b2MassData md;
      // Recomputes mass and inertia from the fixtures now on the body, then scales both by the
      // same factor. Shapes weighing 2 with a component mass of 6 have their inertia tripled,
      // which keeps the distribution of the shapes. Static and kinematic bodies report mass 0 and
      // are skipped, which also avoids dividing by zero.
      target->ResetMassData();
      target->GetMassData(&md);
      if (md.mass > 0.0f) {
        md.I *= rider->mass() / md.mass;
        md.mass = rider->mass();
        target->SetMassData(&md);
      }
    }
  }

  b2World m_World;
  std::vector<Collider2D*> m_Colliders;
  std::vector<Rigidbody2D*> m_Bodies;
  std::vector<Event> m_Events;
  bool m_Dirty = true;
  bool m_InStep = false;
  // Starts at the largest value, which no real change count is expected to reach.
  std::uint64_t m_SeenChange = ~std::uint64_t{0};
  int m_Hook = 0;
};

}  // namespace detail

using detail::PhysicsWorld2D;

Collider2D* Collision2D::collider() const { return colliderRef.Get(); }
Collider2D* Collision2D::otherCollider() const { return otherColliderRef.Get(); }

Rigidbody2D* Collision2D::rigidbody() const {
  Collider2D* c = collider();
  return c ? c->attachedRigidbody() : nullptr;
}

Vector2 Physics2D::gravity() { return detail::Fv(PhysicsWorld2D::Get().world().GetGravity()); }

void Physics2D::set_gravity(const Vector2& gravity) {
  if (!detail::Finite(gravity)) {
    Console::Error("Physics2D.gravity assign attempt is not valid. Input gravity is " + gravity.ToString() + ".");
    return;
  }
  PhysicsWorld2D::Get().world().SetGravity(detail::Bt(gravity));
}

Collider2D* Physics2D::OverlapPoint(const Vector2& point, int layerMask) {
  return PhysicsWorld2D::Get().Overlap(point, layerMask, nullptr);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(const Vector2& point, int layerMask) {
  std::vector<Collider2D*> all;
  PhysicsWorld2D::Get().Overlap(point, layerMask, &all);
  return all;
}

// Marks the world dirty first, so the pass runs even if the transform change count hasn't moved.
void Physics2D::SyncTransforms() {
  PhysicsWorld2D::Get().MarkDirty();
  PhysicsWorld2D::Get().Sync();
}

void Physics2D::Simulate(float seconds) {
  // Zero, negative and non-finite times are ignored, so the solver only gets a positive step.
  if (std::isfinite(seconds) && seconds > 0.0f) PhysicsWorld2D::Get().Step(seconds);
}

void Physics2D::ResetToDefaults() { PhysicsWorld2D::Get().world().SetGravity(b2Vec2(0.0f, -9.81f)); }

// ---- colliders ----

Collider2D::Collider2D() : m_Native(std::make_unique<detail::Collider2DNative>()) {}
// A copy takes the settings but starts with its own unlisted record, so two colliders never share
// fixtures. It joins the world when enabled.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      m_IsTrigger(other.m_IsTrigger),
      m_Offset(other.m_Offset),
      m_Native(std::make_unique<detail::Collider2DNative>()) {}

Collider2D::~Collider2D() {
  if (m_Native && m_Native->listed) PhysicsWorld2D::Get().Unlist(*this);
}

void Collider2D::OnEnable() { PhysicsWorld2D::Get().List(*this); }
void Collider2D::OnDisable() { PhysicsWorld2D::Get().Unlist(*this); }
void Collider2D::OnDestroy() { PhysicsWorld2D::Get().Unlist(*this); }

// Only marks the collider; the fixtures are rebuilt at the next sync, so several setters in a row
// cost one rebuild.
void Collider2D::ShapeChanged() {
  m_Native->dirty = true;
  PhysicsWorld2D::Get().MarkDirty();
}

void Collider2D::set_isTrigger(bool trigger) {
  m_IsTrigger = trigger;
  ShapeChanged();
}

void Collider2D::set_offset(const Vector2& offset) {
  if (!detail::Finite(offset)) {
    Console::Error("Collider2D.offset assign attempt for '" + sceneObject().name() + "' is not valid.");
    return;
  }
  m_Offset = offset;
  ShapeChanged();
}

// Looks only on the collider's own object. A disabled body counts as none, and the collider then
// goes onto a static body of its own.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  Rigidbody2D* b = sceneObject().GetComponent<Rigidbody2D>();
  return b && b->isActiveAndEnabled() ? b : nullptr;
}

// Syncs first, so `fixtures` matches the current settings. A disabled collider has no fixtures and
// gives false.
bool Collider2D::OverlapPoint(const Vector2& point) const {
  if (!detail::Finite(point)) return false;
  PhysicsWorld2D::Get().Sync();
  for (b2Fixture* f : m_Native->fixtures) {
    if (f->TestPoint(detail::Bt(point))) return true;
  }
  return false;
}

bool Collider2D::ReadCommonFields(const nlohmann::json& f, std::string_view type, std::string& error) {
  return fields::Read(f, type, "offset", m_Offset, error) && fields::Read(f, type, "isTrigger", m_IsTrigger, error);
}

void BoxCollider2D::set_size(const Vector2& size) {
  if (!detail::Finite(size)) {
    Console::Error("BoxCollider2D.size assign attempt for '" + sceneObject().name() + "' is not valid.");
    return;
  }
  m_Size = size;
  ShapeChanged();
}

// The chain stops at the first failure, so when the name check fails no member has been changed.
bool BoxCollider2D::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"size", "offset", "isTrigger"}, "BoxCollider2D", error) &&
         fields::Read(f, "BoxCollider2D", "size", m_Size, error) && ReadCommonFields(f, "BoxCollider2D", error);
}

void CircleCollider2D::set_radius(float radius) {
  if (!std::isfinite(radius)) {
    Console::Error("CircleCollider2D.radius assign attempt for '" + sceneObject().name() + "' is not valid.");
    return;
  }
  m_Radius = radius;
  ShapeChanged();
}

bool CircleCollider2D::ApplyFields(const nlohmann::json& f, std::string& error) {
  return fields::CheckNames(f, {"radius", "offset", "isTrigger"}, "CircleCollider2D", error) &&
         fields::Read(f, "CircleCollider2D", "radius", m_Radius, error) &&
         ReadCommonFields(f, "CircleCollider2D", error);
}

// A unit square around the origin, in counter-clockwise order.
PolygonCollider2D::PolygonCollider2D() : m_Points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

void PolygonCollider2D::set_points(std::vector<Vector2> points) {
  const bool finite = std::all_of(points.begin(), points.end(), [](const Vector2& p) { return detail::Finite(p); });
  if (points.size() < 3 || !finite) {
    Console::Error("PolygonCollider2D.points for '" + sceneObject().name() +
                   "' must be at least 3 finite points; the points are kept.");
    return;
  }
  m_Points = std::move(points);
  ShapeChanged();
}

bool PolygonCollider2D::ApplyFields(const nlohmann::json& f, std::string& error) {
  if (!fields::CheckNames(f, {"points", "offset", "isTrigger"}, "PolygonCollider2D", error)) return false;
  if (auto it = f.find("points"); it != f.end()) {
    // Points are parsed into a local list, so a bad entry leaves the current ones in place. With
    // no "points" field they are kept too.
    std::vector<Vector2> pts;
    bool ok = it->is_array() && it->size() >= 3;
    for (std::size_t i = 0; ok && i < it->size(); ++i) {
      // Wraps the entry in a small object so the shared field reader, which looks values up by
      // name, can parse it. Its own error text is dropped for the one message below.
      nlohmann::json one = {{"p", (*it)[i]}};
      Vector2 p;
      std::string ignored;
      ok = fields::Read(one, "PolygonCollider2D", "p", p, ignored);
      pts.push_back(p);
    }
    if (!ok) {
      error = "PolygonCollider2D.points must be at least 3 points of two finite numbers";
      return false;
    }
    m_Points = std::move(pts);
  }
  return ReadCommonFields(f, "PolygonCollider2D", error);
}

// ---- bodies ----

Rigidbody2D::Rigidbody2D() : m_Native(std::make_unique<detail::Body2DNative>()) {}
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      m_Type(other.m_Type),
      m_GravityScale(other.m_GravityScale),
      m_Mass(other.m_Mass),
      m_Native(std::make_unique<detail::Body2DNative>()) {}

Rigidbody2D::~Rigidbody2D() {
  if (m_Native && m_Native->listed) PhysicsWorld2D::Get().Unlist(*this);
}

void Rigidbody2D::OnEnable() { PhysicsWorld2D::Get().List(*this); }
void Rigidbody2D::OnDisable() {
  // Must come before Unlist, which destroys the body holding the velocity. Enabling again creates
  // a new body that starts with this value.
  m_PendingVelocity = velocity();
  PhysicsWorld2D::Get().Unlist(*this);
}
void Rigidbody2D::OnDestroy() { PhysicsWorld2D::Get().Unlist(*this); }

void Rigidbody2D::set_bodyType(RigidbodyType2D type) {
  m_Type = type;
  m_Native->dirty = true;
  PhysicsWorld2D::Get().MarkDirty();
}

void Rigidbody2D::set_gravityScale(float scale) {
  if (!std::isfinite(scale)) {
    Console::Error("Rigidbody2D.gravityScale assign attempt for '" + sceneObject().name() + "' is not valid.");
    return;
  }
  m_GravityScale = scale;
  m_Native->dirty = true;
  PhysicsWorld2D::Get().MarkDirty();
}

void Rigidbody2D::set_mass(float mass) {
  if (!std::isfinite(mass) || mass <= 0.0f) {
    Console::Error("Rigidbody2D.mass must be positive and finite; got " + std::to_string(mass) + ".");
    return;
  }
  m_Mass = mass;
  // The colliders set the body's mass when they are rebuilt.
  PhysicsWorld2D::Get().MarkDirty();
  // Rebuilding one collider is enough, because the mass step in SyncCollider covers the whole
  // body.
  if (Collider2D* c = sceneObject().GetComponent<Collider2D>()) c->ShapeChanged();
}

Vector2 Rigidbody2D::velocity() const {
  return m_Native->body ? detail::Fv(m_Native->body->GetLinearVelocity()) : m_PendingVelocity;
}

void Rigidbody2D::set_velocity(const Vector2& velocity) {
  if (!detail::Finite(velocity)) {
    Console::Error("Rigidbody2D.velocity assign attempt for '" + sceneObject().name() + "' is not valid.");
    return;
  }
  // Kept even when a body exists, and used to start the body when the next sync creates it.
  m_PendingVelocity = velocity;
  if (m_Native->body) m_Native->body->SetLinearVelocity(detail::Bt(velocity));
}

float Rigidbody2D::angularVelocity() const {
  return m_Native->body ? m_Native->body->GetAngularVelocity() * Mathf::Rad2Deg : 0.0f;
}

Vector2 Rigidbody2D::position() const { return Vector2(transform().position()); }

// Takes effect in the next step; until then `position()` still gives the old place, and the last
// call before the step wins.
void Rigidbody2D::MovePosition(const Vector2& position) {
  if (!detail::Finite(position)) return;
  m_Native->hasMove = true;
  m_Native->movePosition = position;
}

void Rigidbody2D::AddForce(const Vector2& force, ForceMode2D mode) {
  if (!detail::Finite(force)) return;
  // A body enabled since the last sync doesn't exist in Box2D yet; syncing creates it so the force
  // isn't lost.
  PhysicsWorld2D::Get().Sync();
  if (!m_Native->body) return;
  // An impulse changes the velocity at once: 6 on a mass of 2 adds 3. A force is collected and
  // acts over the next step: the same 6 over 0.02 seconds adds 0.06. Both wake the body.
  if (mode == ForceMode2D::Impulse) {
    m_Native->body->ApplyLinearImpulseToCenter(detail::Bt(force), true);
  } else {
    m_Native->body->ApplyForceToCenter(detail::Bt(force), true);
  }
}

bool Rigidbody2D::IsSleeping() const { return m_Native->body && !m_Native->body->IsAwake(); }

void Rigidbody2D::Sleep() {
  // Pending changes are applied first, since creating a body or changing its type later would
  // leave it awake again.
  PhysicsWorld2D::Get().Sync();
  if (m_Native->body) m_Native->body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (m_Native->body) m_Native->body->SetAwake(true);
}

bool Rigidbody2D::ApplyFields(const nlohmann::json& f, std::string& error) {
  // Type and mass are read into locals and checked before they are stored, so a number outside
  // 0..2 never becomes an enum value and a mass of 0 or less never reaches the body.
  int type = static_cast<int>(m_Type);
  float mass = m_Mass;
  if (!fields::CheckNames(f, {"bodyType", "gravityScale", "mass"}, "Rigidbody2D", error) ||
      !fields::Read(f, "Rigidbody2D", "bodyType", type, error) ||
      !fields::Read(f, "Rigidbody2D", "gravityScale", m_GravityScale, error) ||
      !fields::Read(f, "Rigidbody2D", "mass", mass, error)) {
    return false;
  }
  if (type < 0 || type > 2) {
    error = "Rigidbody2D.bodyType must be 0 (dynamic), 1 (kinematic) or 2 (static)";
    return false;
  }
  if (mass <= 0.0f) {
    error = "Rigidbody2D.mass must be above 0";
    return false;
  }
  m_Type = static_cast<RigidbodyType2D>(type);
  m_Mass = mass;
  return true;
}

void RegisterPhysics2DComponentTypes() {
  ComponentFactory::Register<Rigidbody2D>("Rigidbody2D");
  ComponentFactory::Register<BoxCollider2D>("BoxCollider2D");
  ComponentFactory::Register<CircleCollider2D>("CircleCollider2D");
  ComponentFactory::Register<PolygonCollider2D>("PolygonCollider2D");
}

}  // namespace fv::platform
