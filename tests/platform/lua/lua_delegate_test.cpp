#include "platform/lua/lua_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/lua/lua_class.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform::test {
namespace {

// An engine object whose event is added to by id, as the engine's own events are.
class Operation : public Object {
 public:
  int AddCompleted(std::function<void(Operation&)> handler) {
    handlers.emplace_back(++lastId, std::move(handler));
    return lastId;
  }
  void RemoveCompleted(int id) { std::erase_if(handlers, [id](const auto& h) { return h.first == id; }); }
  void Complete() {
    auto copy = handlers;
    for (auto& [id, h] : copy) h(*this);
  }
  std::vector<std::pair<int, std::function<void(Operation&)>>> handlers;
  int lastId = 0;
};

// A native task with a multicast event and a single script callback slot.
struct Task {
  MulticastAction<std::any> FinishedEvent;
  ACTION onFinished;
  std::string name = "task";
};

// A record read from a script table (like a facade of script functions).
struct Facade {
  ACTION_STRING onStart;
  Func<bool, int> check;
  float updateInterval = 1.0f;
};

// A native interface that a script table can implement.
class IScorer {
 public:
  virtual ~IScorer() = default;
  virtual int Score(const std::string& word) = 0;
};
class ScriptScorer final : public IScorer {
 public:
  explicit ScriptScorer(LuaTable t) : m_Table(std::move(t)) {}
  int Score(const std::string& word) override { return m_Table.Call<int>("Score", word); }

 private:
  LuaTable m_Table;
};

class LuaDelegateTest : public LuaTest {
 protected:
  LuaDelegateTest() {
    LuaClass<Task>(env, "Task")
        .Constructor<>()
        .Field("name", &Task::name)
        .Field("onFinished", &Task::onFinished)
        .Event("FinishedEvent", &Task::FinishedEvent);
    LuaClass<Facade>(env, "Facade", LuaKind::Value)
        .Field("onStart", &Facade::onStart)
        .Field("check", &Facade::check)
        .Field("updateInterval", &Facade::updateInterval)
        .ReadFromTable();
    LuaClass<IScorer>(env, "IScorer").ImplementedByTable([](LuaTable t) { return std::make_shared<ScriptScorer>(std::move(t)); });
    LuaNamespace(env, "Native")
        .Function("Task", [this] { return task; })
        .Function("Later", [this](ACTION_STRING_FLOAT cb) { later = std::move(cb); })
        .Function("Adder", [](int k) { return Func<int, int>([k](int x) { return x + k; }); })
        .Function("UseScorer", [](std::shared_ptr<IScorer> s) { return s ? s->Score("lua") : -1; });
  }
  std::shared_ptr<Task> task = std::make_shared<Task>();
  ACTION_STRING_FLOAT later;
};

// Script functions become typed native callbacks of each shape.
TEST_F(LuaDelegateTest, ScriptFunctionsAsTypedCallbacks) {
  Run("Native.Later(function(name, p) got = name .. ':' .. p end)");
  ASSERT_TRUE(later);
  later("scene", 0.5f);
  EXPECT_EQ(env.GetGlobal<std::string>("got"), "scene:0.5");
  Run("Native.Later(nil)");
  EXPECT_FALSE(later);
}

// A failing callback is reported with its traceback and gives the default result.
TEST_F(LuaDelegateTest, FailingCallbackIsReportedNotThrown) {
  Run("function bad(n) if n > 1 then error('too big: ' .. n) end return n end");
  auto fn = env.GetFunction<Func<int, int>>("bad");
  EXPECT_EQ(fn(1), 1);
  EXPECT_EQ(fn(5), 0);
  const auto lines = console.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().type, LogType::Exception);
  EXPECT_NE(lines.back().message.find("too big: 5"), std::string::npos) << lines.back().message;
  EXPECT_NE(lines.back().stack.find("in function 'bad'"), std::string::npos) << lines.back().stack;
  // A result of the wrong type is reported too.
  Run("function word() return 'x' end");
  EXPECT_EQ(env.GetFunction<Func<int>>("word")(), 0);
  EXPECT_TRUE(console.Contains("a script callback returned string where integer was expected"));
}

// A record native code holds by value: bound as a shared class, so it cannot be lent to a
// script by pointer.
struct Held {
  int n = 0;
};
struct NotBound {};

// An argument a script cannot be given fails that one call with an error line, as a failing
// script would, instead of raising past the native caller; the VM and the delegate go on.
TEST_F(LuaDelegateTest, ArgumentsThatCannotReachAScriptFailTheCallOnly) {
  LuaClass<Held>(env, "Held");
  Run("calls = 0 function take(x) calls = calls + 1 return 7 end");
  Held held;
  NotBound loose;
  auto lend = env.GetFunction<Action<Held*>>("take");
  auto unbound = env.GetFunction<Func<int, std::string, NotBound*>>("take");
  lend(&held);
  EXPECT_TRUE(console.Contains("cannot be lent to scripts by pointer"));
  EXPECT_EQ(unbound("x", &loose), 0);
  EXPECT_EQ(console.Messages(LogType::Exception).size(), 2u);
  EXPECT_EQ(env.GetGlobal<int>("calls"), 0);
  // Null reaches the script as nil, and the stack was left as it was.
  EXPECT_EQ(unbound("x", nullptr), 7);
  lend(nullptr);
  EXPECT_EQ(env.GetGlobal<int>("calls"), 2);
}

// Native callbacks handed to scripts are callable functions; script callbacks go back as
// the same function.
TEST_F(LuaDelegateTest, CallbacksCrossBothWays) {
  Run("local add5 = Native.Adder(5)\n"
      "assert(add5(1) == 6)\n"
      "local t = Native.Task()\n"
      "local f = function() done = true end\n"
      "t.onFinished = f\n"
      "assert(rawequal(t.onFinished, f))\n");
  task->onFinished();
  EXPECT_EQ(env.GetGlobal<bool>("done"), true);
}

// Events take handlers from scripts and remove them by function identity.
TEST_F(LuaDelegateTest, EventsAddAndRemoveByIdentity) {
  std::vector<std::string> order;
  task->FinishedEvent.Add([&](const std::any&) { order.push_back("native"); });
  Run("log = {}\n"
      "local t = Native.Task()\n"
      "function a(sender) log[#log + 1] = 'a:' .. sender.name end\n"
      "function b() log[#log + 1] = 'b' end\n"
      "t.FinishedEvent:Add(a)\n"
      "t.FinishedEvent:Add(b)\n"
      "t.FinishedEvent:Add(a)\n"
      "assert(t.FinishedEvent:Remove(a))\n"
      "assert(not t.FinishedEvent:Remove(function() end))\n");
  EXPECT_EQ(task->FinishedEvent.Count(), 3u);
  task->FinishedEvent.Raise(task);
  EXPECT_EQ(order, std::vector<std::string>{"native"});
  Run("assert(#log == 2 and log[1] == 'a:task' and log[2] == 'b', table.concat(log, ','))\n"
      "local t = Native.Task()\n"
      "assert(t.FinishedEvent:Remove(a) and t.FinishedEvent:Remove(b))\n");
  EXPECT_EQ(task->FinishedEvent.Count(), 1u);
  EXPECT_NE(Fail("Native.Task().FinishedEvent = print").find("cannot assign event 'Task.FinishedEvent'"),
            std::string::npos);
}

// Events that native code adds to by id are still removed by function from scripts.
TEST_F(LuaDelegateTest, IdEventsAddAndRemoveByFunction) {
  Operation op;
  LuaClass<Operation>(env, "Operation").Event("completed", &Operation::AddCompleted, &Operation::RemoveCompleted);
  LuaNamespace(env, "Ops").Function("Get", [&op] { return &op; });
  Run("hits = 0\n"
      "function onDone(o) hits = hits + (rawequal(o, Ops.Get()) and 1 or 100) end\n"
      "Ops.Get().completed:Add(onDone)\n"
      "Ops.Get().completed:Add(onDone)\n");
  op.Complete();
  EXPECT_EQ(env.GetGlobal<int>("hits"), 2);
  Run("assert(Ops.Get().completed:Remove(onDone))\n"
      "assert(Ops.Get().completed:Remove(onDone))\n"
      "assert(not Ops.Get().completed:Remove(onDone))\n");
  EXPECT_TRUE(op.handlers.empty());
}

// std::function parameters and results cross like callbacks.
TEST_F(LuaDelegateTest, StdFunctionsCross) {
  std::function<int(int)> kept;
  LuaNamespace(env, "Fn")
      .Function("Keep", [&kept](std::function<int(int)> f) { kept = std::move(f); })
      .Function("Triple", [] { return std::function<int(int)>([](int x) { return 3 * x; }); });
  Run("Fn.Keep(function(x) return x + 1 end) assert(Fn.Triple()(2) == 6)");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept(4), 5);
}

// A handler that changes the event while it is raised affects the next raise only.
TEST_F(LuaDelegateTest, ChangingAnEventDuringRaiseIsSafe) {
  Run("count = 0\n"
      "local t = Native.Task()\n"
      "function once() count = count + 1; t.FinishedEvent:Remove(once); t.FinishedEvent:Add(function() count = count + 10 end) end\n"
      "t.FinishedEvent:Add(once)\n");
  task->FinishedEvent.Raise({});
  EXPECT_EQ(env.GetGlobal<int>("count"), 1);
  task->FinishedEvent.Raise({});
  EXPECT_EQ(env.GetGlobal<int>("count"), 11);
}

// Senders of any type reach scripts as what they are.
TEST_F(LuaDelegateTest, AnySendersReachScripts) {
  Run("function show(v) seen = v == nil and 'nil' or (type(v) == 'userdata' and v.name or tostring(v)) end");
  auto show = env.GetFunction<ACTION_SYSOBJECT>("show");
  struct Row {
    std::any value;
    const char* seen;
  };
  TestNode node("obj");
  const Row rows[] = {
      {std::any(), "nil"},
      {std::any(std::string("text")), "text"},
      {std::any(3), "3"},
      {std::any(task), "task"},
      {std::any(std::vector<std::string>{"a"}), "table"},
  };
  LuaClass<TestNode>(env, "Node");
  for (const Row& row : rows) {
    show(row.value);
    SCOPED_TRACE(row.seen);
    const std::string seen = env.GetGlobal<std::string>("seen").value_or("?");
    EXPECT_EQ(seen.substr(0, 5), std::string(row.seen).substr(0, 5));
  }
  show(std::any(Ref<TestNode>(&node)));
  EXPECT_EQ(env.GetGlobal<std::string>("seen"), "obj");
}

// A global table reads into a native record: functions become callbacks, missing fields keep
// their defaults, and a field of the wrong type fails the whole read.
TEST_F(LuaDelegateTest, GlobalTableReadsIntoRecord) {
  Run("Facade_ = { onStart = function(s) started = s end, check = function(n) return n > 2 end }\n"
      "BadFacade = { updateInterval = 'soon' }\n");
  std::optional<Facade> f = env.GetGlobal<Facade>("Facade_");
  ASSERT_TRUE(f.has_value());
  f->onStart("go");
  EXPECT_EQ(env.GetGlobal<std::string>("started"), "go");
  EXPECT_TRUE(f->check(3));
  EXPECT_FALSE(f->check(1));
  EXPECT_EQ(f->updateInterval, 1.0f);
  EXPECT_FALSE(env.GetGlobal<Facade>("BadFacade").has_value());
  EXPECT_FALSE(env.GetGlobal<Facade>("NoSuchFacade").has_value());
}

// A script table implements a native interface.
TEST_F(LuaDelegateTest, ScriptTableImplementsInterface) {
  Run("local scorer = { bonus = 10 }\n"
      "function scorer:Score(word) return #word + self.bonus end\n"
      "assert(Native.UseScorer(scorer) == 13)\n"
      "assert(Native.UseScorer(nil) == -1)\n");
}

}  // namespace
}  // namespace fv::platform::test
