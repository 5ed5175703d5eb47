#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/lua/lua_class.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform::test {
namespace {

class LuaObjectTest : public LuaTest {
 protected:
  LuaObjectTest() {
    LuaClass<TestNode>(env, "Node")
        .Method("Depth", &TestNode::Depth)
        .Field("depth", &TestNode::depth);
    LuaClass<TestLeaf>(env, "Leaf").Base<TestNode>().Method("Colour", &TestLeaf::Colour);
    LuaNamespace(env, "World")
        .Function("Node", [this] { return node.get(); })
        .Function("LeafAsNode", [this]() -> TestNode* { return leaf.get(); })
        .Function("NodeRef", [this] { return Ref<TestNode>(node.get()); })
        .Function("NameOf", [](TestNode* n) { return n ? n->name() : std::string("<null>"); })
        .Function("Same", [](TestNode& a, TestNode& b) { return &a == &b; });
  }
  std::unique_ptr<TestNode> node = std::make_unique<TestNode>("root");
  std::unique_ptr<TestLeaf> leaf = std::make_unique<TestLeaf>("leaf");
};

// The same object always gives the same userdata, also after a collection.
TEST_F(LuaObjectTest, SameObjectSameUserdata) {
  Run("local a = World.Node()\n"
      "collectgarbage()\n"
      "assert(rawequal(a, World.Node()) and rawequal(a, World.NodeRef()))\n"
      "assert(a.name == 'root' and a:GetInstanceID() > 0)\n"
      "assert(tostring(a) == 'root (Node)')\n"
      "assert(not IsNull(a))\n");
}

// An object handed out under a base type still shows its own class's members.
TEST_F(LuaObjectTest, DerivedClassMembersAndBaseMethods) {
  Run("local l = World.LeafAsNode()\n"
      "assert(l:Colour() == 'green')\n"
      "l.depth = 4\n"
      "assert(l:Depth() == 4 and l.name == 'leaf')\n"
      "assert(tostring(l) == 'leaf (Leaf)')\n");
  EXPECT_EQ(leaf->depth, 4);
}

// Once destroyed, an object reads as null: IsNull, tostring, nil for nullable parameters,
// and a clear error for any use.
TEST_F(LuaObjectTest, DestroyedObjectReadsAsNull) {
  Run("held = World.Node()");
  node->Kill();
  Run("assert(IsNull(held))\n"
      "assert(tostring(held) == 'null')\n"
      "assert(World.NameOf(held) == '<null>')\n"
      "assert(World.Node() == nil)\n");
  struct Row {
    const char* code;
    const char* message;
  };
  const Row rows[] = {
      {"held:Depth()", "attempt to use a destroyed Node ('Node.Depth'); test it with IsNull"},
      {"return held.depth", "attempt to use a destroyed Node ('Node.depth'); test it with IsNull"},
      {"held.name = 'x'", "attempt to use a destroyed Node ('Object.name'); test it with IsNull"},
      {"World.Same(held, held)", "bad argument #1 to 'World.Same' (Node expected, got destroyed Node)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(Fail(row.code), std::string("test:1: ") + row.message);
  }
}

// An object freed by native code while a script holds it never reaches freed memory.
TEST_F(LuaObjectTest, FreedObjectIsSafeToTouch) {
  Run("held = World.Node()");
  node.reset();
  Run("assert(IsNull(held))");
  EXPECT_NE(Fail("held:Depth()").find("destroyed Node"), std::string::npos);
}

// Anything that is not ours is refused where an object is expected, without reading it.
TEST_F(LuaObjectTest, ForeignValuesAreRefused) {
  Run("assert(World.NameOf(nil) == '<null>')");
  EXPECT_EQ(Fail("World.NameOf(io.stdout)"), "test:1: bad argument #1 to 'World.NameOf' (Node expected, got userdata)");
  EXPECT_EQ(Fail("World.NameOf({})"), "test:1: bad argument #1 to 'World.NameOf' (Node expected, got table)");
  EXPECT_EQ(Fail("World.Node().Depth(io.stdout)"),
            "test:1: bad self to 'Node.Depth' (Node expected, got userdata; call methods with ':')");
  Run("assert(getmetatable(World.Node()) == 'Node')");
}

}  // namespace
}  // namespace fv::platform::test
