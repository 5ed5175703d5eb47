/*
 * Describes the math value types to the Lua binding layer: for Vector2, Vector3, Quaternion,
 * Color, Rect and Bounds it registers constructors, fields, properties, methods, static functions
 * and operators. BindLuaValueTypes is the single entry point and runs one helper per type against
 * the given LuaEnv. Each helper fills a LuaClass of kind Value; the two vector types also share
 * BindVectorOperators for their common arithmetic. A name registered more than once within a class
 * is a set of overloads with different parameter types. The code keeps no state of its own: what
 * it registers goes into the environment passed in.
 */
#include "platform/lua/lua_value_types.h"

#include "platform/lua/lua_env.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {
namespace {

// Operators every vector-like value shares: +, -, unary -, scaling by a number on either
// side, division by a number, approximate ==, and tostring.
template <class V>
void BindVectorOperators(LuaClass<V>& c) {
  // Scaling is registered twice because Lua passes operands in source order: v * 2 arrives as (V,
  // number) and 2 * v as (number, V), and Lua takes the metamethod from the vector when the other
  // operand is a number. Division has just the vector-first form, so 2 / v finds no match here.
  // Lua consults __eq when both operands are userdata or both are tables; comparing a vector with
  // a number is false without any call.
  c.Operator("__add", [](const V& a, const V& b) { return a + b; })
      .Operator("__sub", [](const V& a, const V& b) { return a - b; })
      .Operator("__unm", [](const V& a) { return -a; })
      .Operator("__mul", [](const V& a, float d) { return a * d; })
      .Operator("__mul", [](float d, const V& a) { return d * a; })
      .Operator("__div", [](const V& a, float d) { return a / d; })
      .Operator("__eq", [](const V& a, const V& b) { return a == b; })
      .ToString([](const V& v) { return v.ToString(); });
}

void BindVector2(LuaEnv& env) {
  LuaClass<Vector2> c(env, "Vector2", LuaKind::Value);
  // Lambdas are needed where a name is overloaded in C++: Scale exists as a member that changes
  // the vector and as a static function that returns a product, so &Vector2::Scale alone would be
  // ambiguous. Scripts get both, v:Scale(s) working on v itself and Vector2.Scale(a, b) returning
  // a new value. The vector-by-vector __mul and __div are added here because the shared operators
  // cover numbers alone.
  c.Constructor<>()
      .Constructor<float, float>()
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .Property("magnitude", &Vector2::magnitude)
      .Property("sqrMagnitude", &Vector2::sqrMagnitude)
      .Property("normalized", &Vector2::normalized)
      .Method("Normalize", [](Vector2& v) { v.Normalize(); })
      .Method("Set", &Vector2::Set)
      .Method("Scale", [](Vector2& v, const Vector2& s) { v.Scale(s); })
      .Method("Equals", &Vector2::Equals)
      .StaticProperty("zero", [] { return Vector2::zero(); })
      .StaticProperty("one", [] { return Vector2::one(); })
      .StaticProperty("up", [] { return Vector2::up(); })
      .StaticProperty("down", [] { return Vector2::down(); })
      .StaticProperty("left", [] { return Vector2::left(); })
      .StaticProperty("right", [] { return Vector2::right(); })
      .Function("Dot", &Vector2::Dot)
      .Function("Lerp", &Vector2::Lerp)
      .Function("LerpUnclamped", &Vector2::LerpUnclamped)
      .Function("MoveTowards", &Vector2::MoveTowards)
      .Function("Scale", [](const Vector2& a, const Vector2& b) { return Vector2::Scale(a, b); })
      .Function("Reflect", &Vector2::Reflect)
      .Function("Perpendicular", &Vector2::Perpendicular)
      .Function("Angle", &Vector2::Angle)
      .Function("SignedAngle", &Vector2::SignedAngle)
      .Function("Distance", &Vector2::Distance)
      .Function("ClampMagnitude", &Vector2::ClampMagnitude)
      .Function("Min", &Vector2::Min)
      .Function("Max", &Vector2::Max)
      .Operator("__mul", [](const Vector2& a, const Vector2& b) { return a * b; })
      .Operator("__div", [](const Vector2& a, const Vector2& b) { return a / b; });
  // Adds scaling by a number to the __mul and __div overloads registered above, so a * b, a * 2
  // and 2 * a are all covered for a Vector2.
  BindVectorOperators(c);
}

void BindVector3(LuaEnv& env) {
  LuaClass<Vector3> c(env, "Vector3", LuaKind::Value);
  // Besides the three-float constructor there is one that takes x and y alone. Normalize appears
  // twice with different effects: v:Normalize() works on v itself, while Vector3.Normalize(v)
  // takes a const reference and returns the result. The first is a Method and the second a
  // Function, so scripts reach them by different syntax and a change to one does not cover the
  // other.
  c.Constructor<>()
      .Constructor<float, float, float>()
      .Constructor<float, float>()
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Property("magnitude", &Vector3::magnitude)
      .Property("sqrMagnitude", &Vector3::sqrMagnitude)
      .Property("normalized", &Vector3::normalized)
      .Method("Normalize", [](Vector3& v) { v.Normalize(); })
      .Method("Set", &Vector3::Set)
      .Method("Scale", [](Vector3& v, const Vector3& s) { v.Scale(s); })
      .Method("Equals", &Vector3::Equals)
      .StaticProperty("zero", [] { return Vector3::zero(); })
      .StaticProperty("one", [] { return Vector3::one(); })
      .StaticProperty("up", [] { return Vector3::up(); })
      .StaticProperty("down", [] { return Vector3::down(); })
      .StaticProperty("left", [] { return Vector3::left(); })
      .StaticProperty("right", [] { return Vector3::right(); })
      .StaticProperty("forward", [] { return Vector3::forward(); })
      .StaticProperty("back", [] { return Vector3::back(); })
      .Function("Dot", &Vector3::Dot)
      .Function("Cross", &Vector3::Cross)
      .Function("Lerp", &Vector3::Lerp)
      .Function("LerpUnclamped", &Vector3::LerpUnclamped)
      .Function("Slerp", &Vector3::Slerp)
      .Function("MoveTowards", &Vector3::MoveTowards)
      .Function("RotateTowards", &Vector3::RotateTowards)
      .Function("Scale", [](const Vector3& a, const Vector3& b) { return Vector3::Scale(a, b); })
      .Function("Project", &Vector3::Project)
      .Function("ProjectOnPlane", &Vector3::ProjectOnPlane)
      .Function("Reflect", &Vector3::Reflect)
      .Function("Angle", &Vector3::Angle)
      .Function("SignedAngle", &Vector3::SignedAngle)
      .Function("Distance", &Vector3::Distance)
      .Function("ClampMagnitude", &Vector3::ClampMagnitude)
      .Function("Min", &Vector3::Min)
      .Function("Max", &Vector3::Max)
      .Function("Normalize", [](const Vector3& v) { return Vector3::Normalize(v); });
  // Vector3 gets no vector-by-vector __mul or __div: scaling by a number is what this call adds,
  // and products of two vectors go through functions such as Dot, Cross or Scale.
  BindVectorOperators(c);
}

void BindQuaternion(LuaEnv& env) {
  // Does not use BindVectorOperators, as the operators differ: q * q combines two rotations and q
  // * v applies one to a Vector3, with the right operand's type telling them apart. eulerAngles
  // has a setter, so assigning to it changes the quaternion, while normalized can just be read.
  // Euler accepts three numbers or one Vector3. LookRotation and SetLookRotation may be called
  // without their last argument, which is then Vector3::up().
  LuaClass<Quaternion>(env, "Quaternion", LuaKind::Value)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Field("x", &Quaternion::x)
      .Field("y", &Quaternion::y)
      .Field("z", &Quaternion::z)
      .Field("w", &Quaternion::w)
      .Property("eulerAngles", &Quaternion::eulerAngles, &Quaternion::set_eulerAngles)
      .Property("normalized", &Quaternion::normalized)
      .Method("Normalize", [](Quaternion& q) { q.Normalize(); })
      .Method("Set", &Quaternion::Set)
      // angle, axis = q:ToAngleAxis()
      .Method("ToAngleAxis", &Quaternion::ToAngleAxis)
      .Method("SetLookRotation", &Quaternion::SetLookRotation, LuaDefaults(Vector3::up()))
      .Method("SetFromToRotation", &Quaternion::SetFromToRotation)
      .Method("Equals", &Quaternion::Equals)
      .StaticProperty("identity", [] { return Quaternion::identity(); })
      .Function("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
      .Function("Euler", [](const Vector3& e) { return Quaternion::Euler(e); })
      .Function("AngleAxis", &Quaternion::AngleAxis)
      .Function("LookRotation", &Quaternion::LookRotation, LuaDefaults(Vector3::up()))
      .Function("FromToRotation", &Quaternion::FromToRotation)
      .Function("Inverse", &Quaternion::Inverse)
      .Function("Slerp", &Quaternion::Slerp)
      .Function("SlerpUnclamped", &Quaternion::SlerpUnclamped)
      .Function("Lerp", &Quaternion::Lerp)
      .Function("LerpUnclamped", &Quaternion::LerpUnclamped)
      .Function("RotateTowards", &Quaternion::RotateTowards)
      .Function("Dot", &Quaternion::Dot)
      .Function("Angle", &Quaternion::Angle)
      .Function("Normalize", [](const Quaternion& q) { return Quaternion::Normalize(q); })
      .Operator("__mul", [](const Quaternion& a, const Quaternion& b) { return a * b; })
      .Operator("__mul", [](const Quaternion& q, const Vector3& v) { return q * v; })
      .Operator("__eq", [](const Quaternion& a, const Quaternion& b) { return a == b; })
      .ToString([](const Quaternion& q) { return q.ToString(); });
}

void BindColor(LuaEnv& env) {
  // The operators are spelled out instead of coming from BindVectorOperators, because a colour has
  // no unary minus here and does have a product of two colours next to scaling by a number on
  // either side. HSVToRGB ends in a flag that defaults to true, so a call with h, s and v equals
  // one with true added. linear, gamma and grayscale are registered without setters, so scripts
  // can read but not assign them.
  LuaClass<Color>(env, "Color", LuaKind::Value)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Constructor<float, float, float>()
      .Field("r", &Color::r)
      .Field("g", &Color::g)
      .Field("b", &Color::b)
      .Field("a", &Color::a)
      .Property("grayscale", &Color::grayscale)
      .Property("maxColorComponent", &Color::maxColorComponent)
      .Property("linear", &Color::linear)
      .Property("gamma", &Color::gamma)
      .StaticProperty("red", [] { return Color::red(); })
      .StaticProperty("green", [] { return Color::green(); })
      .StaticProperty("blue", [] { return Color::blue(); })
      .StaticProperty("white", [] { return Color::white(); })
      .StaticProperty("black", [] { return Color::black(); })
      .StaticProperty("yellow", [] { return Color::yellow(); })
      .StaticProperty("cyan", [] { return Color::cyan(); })
      .StaticProperty("magenta", [] { return Color::magenta(); })
      .StaticProperty("gray", [] { return Color::gray(); })
      .StaticProperty("grey", [] { return Color::grey(); })
      .StaticProperty("clear", [] { return Color::clear(); })
      .Function("Lerp", &Color::Lerp)
      .Function("LerpUnclamped", &Color::LerpUnclamped)
      // h, s, v = Color.RGBToHSV(c)
      .Function("RGBToHSV", &Color::RGBToHSV)
      .Function("HSVToRGB", &Color::HSVToRGB, LuaDefaults(true))
      .Operator("__add", [](const Color& x, const Color& y) { return x + y; })
      .Operator("__sub", [](const Color& x, const Color& y) { return x - y; })
      .Operator("__mul", [](const Color& x, const Color& y) { return x * y; })
      .Operator("__mul", [](const Color& x, float d) { return x * d; })
      .Operator("__mul", [](float d, const Color& x) { return d * x; })
      .Operator("__div", [](const Color& x, float d) { return x / d; })
      .Operator("__eq", [](const Color& x, const Color& y) { return x == y; })
      .ToString([](const Color& c) { return c.ToString(); });
}

void BindRect(LuaEnv& env) {
  // x, y, width and height are bound straight to the members, while position, center, xMin and the
  // other properties go through a getter and a setter, so assigning to them runs C++ code. The
  // constructor with two Vector2 values takes a position and a size, not two corners. Contains has
  // forms for Vector2 and Vector3, but allowInverse can be passed with the Vector3 form alone.
  // Overlaps treats a missing allowInverse as false.
  LuaClass<Rect>(env, "Rect", LuaKind::Value)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Constructor([](const Vector2& position, const Vector2& size) { return Rect(position, size); })
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("width", &Rect::width)
      .Field("height", &Rect::height)
      .Property("position", &Rect::position, &Rect::set_position)
      .Property("size", &Rect::size, &Rect::set_size)
      .Property("center", &Rect::center, &Rect::set_center)
      .Property("min", &Rect::min, &Rect::set_min)
      .Property("max", &Rect::max, &Rect::set_max)
      .Property("xMin", &Rect::xMin, &Rect::set_xMin)
      .Property("xMax", &Rect::xMax, &Rect::set_xMax)
      .Property("yMin", &Rect::yMin, &Rect::set_yMin)
      .Property("yMax", &Rect::yMax, &Rect::set_yMax)
      .Method("Set", &Rect::Set)
      .Method("Contains", [](const Rect& r, const Vector2& p) { return r.Contains(p); })
      .Method("Contains", [](const Rect& r, const Vector3& p) { return r.Contains(p); })
      .Method("Contains", [](const Rect& r, const Vector3& p, bool allowInverse) { return r.Contains(p, allowInverse); })
      .Method("Overlaps", [](const Rect& r, const Rect& o, bool allowInverse) { return r.Overlaps(o, allowInverse); },
              LuaDefaults(false))
      .StaticProperty("zero", [] { return Rect::zero(); })
      .Function("MinMaxRect", &Rect::MinMaxRect)
      .Function("NormalizedToPoint", &Rect::NormalizedToPoint)
      .Function("PointToNormalized", &Rect::PointToNormalized)
      .Operator("__eq", [](const Rect& a, const Rect& b) { return a == b; })
      .ToString([](const Rect& r) { return r.ToString(); });
}

void BindBounds(LuaEnv& env) {
  // center and extents are bound as members; size, min and max go through a getter and a setter.
  // The two-argument constructor expects a size as its second value, not the extents. Encapsulate
  // takes a point or another Bounds, and Expand a number or a Vector3; the lambdas pick the C++
  // overload and take Bounds by non-const reference, so they change the receiver itself.
  LuaClass<Bounds>(env, "Bounds", LuaKind::Value)
      .Constructor<>()
      .Constructor([](const Vector3& center, const Vector3& size) { return Bounds(center, size); })
      .Field("center", &Bounds::center)
      .Field("extents", &Bounds::extents)
      .Property("size", &Bounds::size, &Bounds::set_size)
      .Property("min", &Bounds::min, &Bounds::set_min)
      .Property("max", &Bounds::max, &Bounds::set_max)
      .Method("SetMinMax", &Bounds::SetMinMax)
      .Method("Encapsulate", [](Bounds& b, const Vector3& p) { b.Encapsulate(p); })
      .Method("Encapsulate", [](Bounds& b, const Bounds& o) { b.Encapsulate(o); })
      .Method("Expand", [](Bounds& b, float amount) { b.Expand(amount); })
      .Method("Expand", [](Bounds& b, const Vector3& amount) { b.Expand(amount); })
      .Method("Contains", &Bounds::Contains)
      .Method("Intersects", &Bounds::Intersects)
      .Method("ClosestPoint", &Bounds::ClosestPoint)
      .Method("SqrDistance", &Bounds::SqrDistance)
      .Operator("__eq", [](const Bounds& a, const Bounds& b) { return a == b; })
      .ToString([](const Bounds& b) { return b.ToString(); });
}

}  // namespace

// The vectors are registered first; the quaternion, rect and bounds helpers then use them as
// argument and property types. A further value type needs its own helper and a call here, as
// nothing else in this code runs the helpers.
void BindLuaValueTypes(LuaEnv& env) {
  BindVector2(env);
  BindVector3(env);
  BindQuaternion(env);
  BindColor(env);
  BindRect(env);
  BindBounds(env);
}

}  // namespace fv::platform
