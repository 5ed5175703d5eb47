/*
 * Binds two small classes, an enum and a namespace of functions to Lua, then runs short scripts
 * that check how calls, values and errors cross between Lua and C++. The fixture constructor makes
 * these bindings before each test body, so a script can use Game.Counter, Size, Game.Mode and Calc
 * straight away. Many checks are Lua asserts inside the text given to Run, while Fail returns the
 * error text of a script that must not succeed, for C++ to compare.
 */
#include "platform/lua/lua_class.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform::test {
namespace {

// The gap between 1 and 5 matters: Game.Mode.Fast == 5 holds only if scripts see the enumerator's
// value, not its position.
enum class Mode { Off = 0, Slow = 1, Fast = 5 };

struct Counter {
  Counter() = default;
  explicit Counter(int start) : value(start) {}
  int value = 0;
  std::string label = "counter";
  // Returns the new total, not the amount added: a counter made with 10 gives 15 after Add(5).
  int Add(int n) { return value += n; }
  int Get() const { return value; }
  void Set(int v) { value = v; }
  // Out parameter: the remainder comes back as a second result.
  int DivMod(int by, int& rem) const {
    // `by` must not be zero. With value 17 and by 5, rem becomes 2 and the return value is 3,
    // which the script receives as q, r = 3, 2.
    rem = value % by;
    return value / by;
  }
  // Default arguments are not part of a member function pointer's type, so the binding repeats 3
  // and false through LuaDefaults. Change both places together.
  std::string Describe(const std::string& prefix, int width = 3, bool upper = false) const {
    std::string s = prefix + std::to_string(value) + "/" + std::to_string(width);
    if (upper) s += "!";
    return s;
  }
};

struct Size {
  float w = 0;
  float h = 0;
};

class LuaClassTest : public LuaTest {
 protected:
  // The static property lambdas capture this, so scripts that touch Game.Counter.count must run
  // while the fixture is alive.
  LuaClassTest() {
    // "doubled" is given a getter and no setter, which is what makes assigning to it fail as
    // read-only.
    LuaClass<Counter>(env, "Game.Counter")
        .Constructor<>()
        .Constructor<int>()
        .Method("Add", &Counter::Add)
        .Method("DivMod", &Counter::DivMod)
        .Method("Describe", &Counter::Describe, LuaDefaults(3, false))
        .Property("current", &Counter::Get, &Counter::Set)
        .Property("doubled", [](const Counter& c) { return c.value * 2; })
        .Field("label", &Counter::label)
        .Function("Zero", [] { return Counter(); })
        .StaticProperty("count", [this] { return staticCount; }, [this](int v) { staticCount = v; });
    // Lua passes operands to a metamethod in written order, so `a * 2` and `2 * a` need separate
    // __mul overloads. ToString cuts each float to an integer, giving "4x6" for 4 and 6.
    LuaClass<Size>(env, "Size", LuaKind::Value)
        .Constructor<>()
        .Constructor([](float w, float h) { return Size{w, h}; })
        .Field("w", &Size::w)
        .Field("h", &Size::h)
        .Operator("__add", [](const Size& a, const Size& b) { return Size{a.w + b.w, a.h + b.h}; })
        .Operator("__mul", [](const Size& a, float k) { return Size{a.w * k, a.h * k}; })
        .Operator("__mul", [](float k, const Size& a) { return Size{a.w * k, a.h * k}; })
        .Operator("__eq", [](const Size& a, const Size& b) { return a.w == b.w && a.h == b.h; })
        .ToString([](const Size& s) { return std::to_string(static_cast<int>(s.w)) + "x" + std::to_string(static_cast<int>(s.h)); });
    LuaEnum<Mode>(env, "Game.Mode").Value("Off", Mode::Off).Value("Slow", Mode::Slow).Value("Fast", Mode::Fast);
    LuaNamespace(env, "Calc")
        .Function("Add", [](double a, double b) { return a + b; })
        // Overloads: by arity, then by the Lua types of the arguments.
        .Function("Pick", [](int) { return std::string("int"); })
        .Function("Pick", [](const std::string&) { return std::string("string"); })
        .Function("Pick", [](double) { return std::string("number"); })
        .Function("Pick", [](int, int) { return std::string("int,int"); })
        .Function("Pick", [](const Counter&) { return std::string("Counter"); })
        .Function("ModeValue", [](Mode m) { return static_cast<int>(m); })
        .Function("Sum", [](const std::vector<int>& v) {
          int s = 0;
          for (int x : v) s += x;
          return s;
        })
        .Function("Range", [](int n) {
          // The range includes n, so 3 gives {1, 2, 3}; zero or a negative n gives an empty list.
          std::vector<int> v;
          for (int i = 1; i <= n; ++i) v.push_back(i);
          return v;
        })
        .Function("Keys", [](const std::map<std::string, int>& m) {
          // std::map iterates in key order, so the text does not depend on the order of the Lua
          // table: {b = 2, a = 1} gives "a=1;b=2;".
          std::string s;
          for (const auto& [k, v] : m) s += k + "=" + std::to_string(v) + ";";
          return s;
        })
        .Function("Inverse", [](const std::unordered_map<std::string, int>& m) {
          // Values must be distinct for a predictable result: if two keys share a value, the one
          // visited last wins, and an unordered_map's order is unspecified.
          std::map<int, std::string> out;
          for (const auto& [k, v] : m) out[v] = k;
          return out;
        })
        .Function("Two", [] { return std::make_tuple(1, std::string("two")); })
        .Function("Parse", [](std::string_view text, int& value) {
          // The script passes only the text; 'abcd' comes back as true, 4.
          value = static_cast<int>(text.size());
          return !text.empty();
        });
  }
  int staticCount = 0;
};

// Static functions take numbers and give numbers.
TEST_F(LuaClassTest, StaticFunctionWithTwoNumbers) {
  Run("assert(Calc.Add(1.5, 2) == 3.5)");
}

// Namespaced names become nested tables.
TEST_F(LuaClassTest, NamespacedNamesAreNestedTables) {
  Run("assert(type(Game) == 'table' and type(Game.Counter) == 'table')\n"
      "assert(Game.Mode.Fast == 5 and Game.Mode.Off == 0)\n"
      "assert(Calc.ModeValue(Game.Mode.Slow) == 1)\n");
}

// Constructors by arity, methods with ':', properties and fields read and written.
TEST_F(LuaClassTest, ConstructorsMethodsAndProperties) {
  Run("local c = Game.Counter.New(10)\n"
      "assert(c:Add(5) == 15)\n"
      "assert(c.current == 15 and c.doubled == 30)\n"
      "c.current = 2\n"
      "assert(c:Add(1) == 3)\n"
      "assert(c.label == 'counter')\n"
      "c.label = 'renamed'\n"
      "assert(c.label == 'renamed')\n"
      "local d = Game.Counter()\n"
      "assert(d.current == 0)\n"
      "assert(Game.Counter.Zero().current == 0)\n"
      "Game.Counter.count = 4\n"
      "assert(Game.Counter.count == 4)\n");
  // Reading count back in Lua could succeed with a plain table field; this proves the native
  // setter ran.
  EXPECT_EQ(staticCount, 4);
}

// Out parameters come back as extra results, after the return value.
TEST_F(LuaClassTest, OutParametersAreExtraResults) {
  // Lua evaluates the assert message even when the check passes, so tostring(r) keeps a nil r from
  // failing in the concatenation.
  Run("local q, r = Game.Counter.New(17):DivMod(5)\n"
      "assert(q == 3 and r == 2, q .. ' ' .. tostring(r))\n"
      "local ok, n = Calc.Parse('abcd')\n"
      "assert(ok == true and n == 4)\n"
      "local a, b = Calc.Two()\n"
      "assert(a == 1 and b == 'two')\n");
}

// Missing trailing arguments (or nil) take their defaults.
TEST_F(LuaClassTest, DefaultArguments) {
  // The nil in the last call holds the place of width, which falls back to 3 while upper is still
  // passed as true.
  Run("local c = Game.Counter.New(7)\n"
      "assert(c:Describe('v') == 'v7/3')\n"
      "assert(c:Describe('v', 9) == 'v7/9')\n"
      "assert(c:Describe('v', nil, true) == 'v7/3!')\n");
  // The two defaults cover only the trailing parameters, so prefix stays required. It counts as #1
  // because self is not numbered.
  EXPECT_NE(Fail("Game.Counter.New(1):Describe()").find("bad argument #1 to 'Game.Counter.Describe'"),
            std::string::npos);
}

// Overloads are chosen by arity and the Lua types of the arguments.
TEST_F(LuaClassTest, OverloadsByArityAndType) {
  struct Row {
    const char* args;
    const char* picked;
  };
  const Row rows[] = {
      {"3", "int"}, {"'x'", "string"}, {"2.5", "number"}, {"1, 2", "int,int"}, {"Game.Counter.New(1)", "Counter"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    // The second Pick call is the assert message, so a failure shows which overload was really
    // chosen.
    Run(std::string("assert(Calc.Pick(") + row.args + ") == '" + row.picked + "', Calc.Pick(" + row.args + "))");
  }
  const std::string none = Fail("Calc.Pick(true)");
  EXPECT_NE(none.find("no overload of 'Calc.Pick' takes (boolean)"), std::string::npos) << none;
  EXPECT_NE(none.find("(integer) or (string)"), std::string::npos) << none;
}

// Argument errors name the argument, the function, what was expected and what came.
TEST_F(LuaClassTest, ArgumentErrorsAreClear) {
  struct Row {
    const char* code;
    const char* message;
  };
  const Row rows[] = {
      {"Calc.Add(1)", "bad argument #2 to 'Calc.Add' (number expected, got nil)"},
      {"Calc.Add('a', 1)", "bad argument #1 to 'Calc.Add' (number expected, got string)"},
      {"Game.Counter.New(1):Add('x')", "bad argument #1 to 'Game.Counter.Add' (integer expected, got string)"},
      {"Game.Counter.New(1):Add(1.5)",
       "bad argument #1 to 'Game.Counter.Add' (number with an integer value expected, got number)"},
      {"Game.Counter.New(1).Add(2)",
       "bad self to 'Game.Counter.Add' (Game.Counter expected, got number; call methods with ':')"},
      {"Game.Counter.New(1).doubled = 3", "property 'Game.Counter.doubled' is read-only"},
      {"Game.Counter.New(1).nothing = 3", "cannot set 'nothing' on a Game.Counter (no such property)"},
      {"Calc.Sum({1, 'x'})", "bad argument #1 to 'Calc.Sum' (list of integer expected, [2] is string)"},
      {"return Size.New(1, 2) + 1", "bad argument #2 to 'Size.__add' (Size expected, got number)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // The whole message must match. Each snippet is a single line, hence the constant "test:1: "
    // prefix.
    EXPECT_EQ(Fail(row.code), std::string("test:1: ") + row.message);
  }
}

// Value classes are copies with fields and operators.
TEST_F(LuaClassTest, ValueClassesHaveFieldsAndOperators) {
  // `a == Size(1, 2)` compares two separate objects, so it relies on __eq. Setting a.w last shows
  // that b, computed earlier from a, keeps its own 4.
  Run("local a = Size(1, 2)\n"
      "local b = a + Size(3, 4)\n"
      "assert(b.w == 4 and b.h == 6)\n"
      "assert((a * 2).w == 2 and (2 * a).h == 4)\n"
      "assert(a == Size(1, 2) and a ~= b)\n"
      "assert(tostring(b) == '4x6')\n"
      "a.w = 10\n"
      "assert(a.w == 10 and b.w == 4)\n");
}

// Lists and maps pass where native code takes containers, and come back as tables.
TEST_F(LuaClassTest, ListsAndMaps) {
  Run("assert(Calc.Sum({1, 2, 3}) == 6)\n"
      "local r = Calc.Range(3)\n"
      "assert(#r == 3 and r[3] == 3)\n"
      "assert(Calc.Keys({b = 2, a = 1}) == 'a=1;b=2;')\n"
      "local inv = Calc.Inverse({x = 1, y = 2})\n"
      "assert(inv[1] == 'x' and inv[2] == 'y')\n");
}

// Registration mistakes are reported to the native caller.
TEST_F(LuaClassTest, RegistrationMistakesThrow) {
  // The fixture has already bound Size, so binding the same type again under a second name throws.
  EXPECT_THROW(LuaClass<Size>(env, "Other", LuaKind::Value), std::logic_error);
  // Taken holds a number, so it cannot serve as the enclosing table for Taken.Other. The local
  // struct is a type not bound before, which keeps the repeated-type error out of this check.
  env.SetGlobal("Taken", 1);
  struct Other {};
  EXPECT_THROW(LuaClass<Other>(env, "Taken.Other"), std::logic_error);
}

}  // namespace
}  // namespace fv::platform::test
