/*
 * Checks how a native SysObject pointer reaches a Lua function held as an ACTION_SYSOBJECT. The
 * fixture binds the containers and lets a script hand its handler to native code; tests call that
 * handler with different senders and inspect what the script recorded. The last test goes through
 * a SysObjectEvent instead, with scripts subscribing and unsubscribing by function value.
 */
#include "engine/lua/sys_object_lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/tasks/action_sysobject.h"
#include "engine/containers/script_containers.h"
#include "engine/containers/script_containers_lua.h"
#include "platform/lua/lua_class.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::test {
namespace {

class Unregistered : public SysObject {};

// The path of an asset-load callback: a script function given where native code takes an
// ACTION_SYSOBJECT, then called with a container as sender.
class SysObjectLua : public platform::test::LuaTest {
 protected:
  SysObjectLua() {
    BindScriptContainers(env);
    RegisterLuaSender<Unregistered>();  // a sender class this VM has no LuaClass for
    platform::LuaNamespace(env, "Native").Function("Keep", [this](ACTION_SYSOBJECT cb) { callback = std::move(cb); });
    // A nil sender is stored as the string 'nil', because assigning nil would not lengthen the
    // table and later entries would shift down.
    Run(R"(
      received = {}
      Native.Keep(function(sender)
        received[#received + 1] = sender == nil and 'nil' or sender
        if sender ~= nil and sender.AddItem then sender:AddItem('from script') end
      end)
    )");
  }
  // `i` counts from 1 and must name a recorded entry, since indexing a missing one is a script
  // error. A StringList is recognised by its GetItemEx member.
  std::string Kind(int i) {
    Run("kind = type(received[" + std::to_string(i) + "]) == 'string' and received[" + std::to_string(i) +
        "] or (received[" + std::to_string(i) + "].GetItemEx and 'StringList' or 'other')");
    return env.GetGlobal<std::string>("kind").value_or("?");
  }
  ACTION_SYSOBJECT callback;
};

TEST_F(SysObjectLua, SharedSenderIsTheSameInstance) {
  auto names = std::make_shared<StringList>(StringList{"a"});
  callback(names.get());
  EXPECT_EQ(Kind(1), "StringList");
  EXPECT_EQ(names->GetItemCount(), 2);  // the script's AddItem reached the native list
  Run("assert(received[1]:GetItemEx(1) == 'a')");
}

// The script keeps its sender in `received`, which can outlast a stack object. Its AddItem changes
// the copy to 2 items while the native list stays at 1.
TEST_F(SysObjectLua, UnsharedSenderArrivesAsACopy) {
  StringList names{"a"};
  callback(&names);
  EXPECT_EQ(Kind(1), "StringList");
  EXPECT_EQ(names.GetItemCount(), 1);
  Run("assert(received[1]:GetItemCount() == 2)");
}

TEST_F(SysObjectLua, NullAndUnknownSendersArriveAsNil) {
  callback(nullptr);
  Unregistered other;
  callback(&other);
  EXPECT_EQ(Kind(1), "nil");
  EXPECT_EQ(Kind(2), "nil");
  EXPECT_TRUE(console.Contains("cannot reach scripts")) ;
  auto progress = std::make_shared<ObjectDictionary>();
  progress->SetValue("curNum", 1);
  callback(progress.get());
  // The two nil senders took entries 1 and 2, so the dictionary is the third; the callback still
  // works after them.
  Run("assert(received[3]:GetValue('curNum') == 1)");
}

}  // namespace
}  // namespace fv::test

namespace fv::test {
namespace {

class FakeTask : public SysObject, public std::enable_shared_from_this<FakeTask> {
 public:
  SysObjectEvent FinishedEvent;
  int done = 0;
};

// Scripts add to and remove from a task event by function; the handler gets the task.
TEST_F(SysObjectLua, TaskEventsAddAndRemoveByFunction) {
  platform::LuaClass<FakeTask> cls(env, "FakeTask");
  cls.Field("done", &FakeTask::done);
  // The event is added to the same class object that holds `done`, so scripts reach both through
  // `task`.
  AddSysObjectEvent(env, cls, "FinishedEvent", &FakeTask::FinishedEvent);
  RegisterLuaSender<FakeTask>();
  auto task = std::make_shared<FakeTask>();
  task->done = 7;
  env.SetGlobal("task", task);
  Run(R"(
    seen = {}
    function onDone(sender) seen[#seen + 1] = sender.done end
    task.FinishedEvent:Add(onDone)
    task.FinishedEvent:Add(onDone)
  )");
  // Adding onDone twice makes two subscriptions, so this raise records 2 entries. One Remove drops
  // one of them, the next raise brings the total to 3, the second Remove empties the event and a
  // third returns false.
  task->FinishedEvent.Raise(task.get());
  EXPECT_EQ(task->FinishedEvent.Count(), 2u);
  Run("assert(task.FinishedEvent:Remove(onDone)); assert(#seen == 2 and seen[1] == 7)");
  task->FinishedEvent.Raise(task.get());
  Run("assert(task.FinishedEvent:Remove(onDone)); assert(not task.FinishedEvent:Remove(onDone)); assert(#seen == 3)");
  EXPECT_EQ(task->FinishedEvent.Count(), 0u);
}

}  // namespace
}  // namespace fv::test
