// Extension methods: reachable on subclasses, overloads beside a subclass's own member of the
// same name whichever is registered first (the own member tried first), and a destroyed self
// reaching the extension as null.

#include "platform/lua/lua_extension.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/lua/lua_class.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform::test {
namespace {

class LuaExtensionTest : public LuaTest {
 protected:
  std::string Eval(const std::string& expr) {
    Run("r_ = tostring(" + expr + ")");
    return env.GetGlobal<std::string>("r_").value_or("?");
  }
  std::unique_ptr<TestNode> node = std::make_unique<TestNode>("root");
  std::unique_ptr<TestLeaf> leaf = std::make_unique<TestLeaf>("leaf");
};

TEST_F(LuaExtensionTest, OwnMembersComeFirstWhicheverIsRegisteredFirst) {
  // Leaf's own Describe(number) is registered before Node's extension Describe(string), and
  // Leaf's own Tag(string) after Node's extension Tag(string): both fit the second one.
  LuaClass<TestNode>(env, "Node");
  LuaClass<TestLeaf>(env, "Leaf").Base<TestNode>().Method("Describe", [](TestLeaf&, int n) {
    return "own:" + std::to_string(n);
  });
  LuaExtensions<TestNode>(env)
      .Method("Describe", [](TestNode* n, const std::string& s) { return "ext:" + s + (n ? "" : ":null"); })
      .Method("Tag", [](TestNode*, const std::string& s) { return "ext:" + s; })
      .Method("Plain", [](TestNode* n) { return n ? n->name() : std::string("null"); });
  LuaClass<TestLeaf>(env, "Leaf").Method("Tag", [](TestLeaf&, const std::string& s) { return "own:" + s; });
  env.SetGlobal("node", node.get());
  env.SetGlobal("leaf", leaf.get());
  const struct {
    const char* expr;
    const char* value;
  } rows[] = {{"leaf:Describe(3)", "own:3"},  {"leaf:Describe('x')", "ext:x"}, {"node:Describe('x')", "ext:x"},
              {"leaf:Tag('t')", "own:t"},     {"node:Tag('t')", "ext:t"},      {"leaf:Plain()", "leaf"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    EXPECT_EQ(Eval(row.expr), row.value);
  }
  leaf->Kill();
  EXPECT_EQ(Eval("leaf:Plain()"), "null");
  EXPECT_EQ(Eval("leaf:Describe('x')"), "ext:x:null");
}

TEST_F(LuaExtensionTest, AnExtensionCannotTakeAPropertysName) {
  LuaClass<TestNode>(env, "Node").Field("depth", &TestNode::depth);
  EXPECT_THROW(LuaExtensions<TestNode>(env).Method("depth", [](TestNode*) { return 1; }), std::logic_error);
}

}  // namespace
}  // namespace fv::platform::test
