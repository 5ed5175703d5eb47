// Input, screen and time from scripts: touches injected by the test and read by a script
// on the virtual clock, and the services' members.

#include "platform/lua/lua_engine_services.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/input.h"
#include "platform/core/runtime.h"
#include "platform/core/screen.h"
#include "tests/platform/lua/lua_test_fixture.h"

namespace fv::platform::test {
namespace {

// Input and Screen hold static state shared by the whole process, so both are reset before and
// after each test; otherwise a queued touch or changed resolution could leak into the next one.
class LuaEngineServicesTest : public LuaTest {
 protected:
  LuaEngineServicesTest() {
    Input::Reset();
    Screen::ResetToDefaults();
  }
  ~LuaEngineServicesTest() override {
    Input::Reset();
    Screen::ResetToDefaults();
  }
  // Copies the string before the pop, because Lua may free it once it leaves the stack. Numbers
  // convert to text, while nil, booleans and tables come back as "(nil)". The pop keeps the stack
  // balance that TearDown checks.
  std::string Text(const char* global) {
    lua_getglobal(env.State(), global);
    const char* s = lua_tostring(env.State(), -1);
    std::string out = s ? s : "(nil)";
    lua_pop(env.State(), 1);
    return out;
  }
  Runtime runtime;
};

TEST_F(LuaEngineServicesTest, AScriptReadsInjectedTouchesFrameByFrame) {
  Run(R"(
    seen = {}
    function ReadTouches()
      local line = Input.touchCount .. ':'
      for i = 0, Input.touchCount - 1 do
        local t = Input.GetTouch(i)
        line = line .. ' ' .. t.fingerId .. '@' .. t.position.x .. ',' .. t.position.y .. '/' .. t.phase
      end
      if Input.GetMouseButtonDown(0) then line = line .. ' down' end
      seen[#seen + 1] = line
    end
  )");
  // The step must come before the read: queued events become visible to the script only once the
  // runtime has advanced a frame.
  auto frame = [&] {
    runtime.Step();
    Run("ReadTouches()");
  };
  Input::QueueTouch(0, TouchPhase::Began, {100, 200});
  frame();
  Input::QueueTouch(0, TouchPhase::Moved, {110, 200});
  Input::QueueTouch(1, TouchPhase::Began, {500, 50});
  frame();
  // Nothing is queued for this frame, so both fingers stay down at their last positions and report
  // phase 2.
  frame();
  Input::QueueTouch(0, TouchPhase::Ended, {110, 200});
  Input::QueueTouch(1, TouchPhase::Ended, {500, 50});
  frame();
  // An ended touch is still listed, with phase 3, in the frame that ends it; this extra frame
  // shows the count dropping to 0.
  frame();
  Run("result = table.concat(seen, '|')");
  EXPECT_EQ(
      "1: 0@100.0,200.0/0 down|2: 0@110.0,200.0/1 1@500.0,50.0/0|2: 0@110.0,200.0/2 1@500.0,50.0/2|"
      "2: 0@110.0,200.0/3 1@500.0,50.0/3|0:",
      Text("result"));
  // Out of range is a script error.
  EXPECT_NE(std::string::npos, Fail("Input.GetTouch(3)").find("GetTouch"));
}

TEST_F(LuaEngineServicesTest, KeysAxesScreenTimeAndLayers) {
  Input::QueueKeyDown(KeyCode::Space);
  Input::SetAxis("Horizontal", 0.5f);
  Screen::SetResolution(1024, 768);
  runtime.Step();
  Run(R"(
    r = tostring(Input.GetKeyDown(KeyCode.Space)) .. ',' .. tostring(Input.GetKey(KeyCode.A)) .. ',' ..
        Input.GetAxis('Horizontal') .. ',' .. Screen.width .. 'x' .. Screen.height .. ',' ..
        Screen.orientation .. ',' .. Time.frameCount .. ',' .. string.format('%.4f', Time.deltaTime) .. ',' ..
        LayerMask.GetMask('Default', 'UI', 'no such') .. ',' .. LayerMask.NameToLayer('Ignore Raycast')
    Time.timeScale = 0.5
    scale = Time.timeScale
  )");
  // One step gives frame count 1 and a delta of 1/60, printed as 0.0167. The mask joins layers 0
  // and 5, 1 + 32 = 33, and the unknown name adds nothing; NameToLayer gives the index 2, not a
  // bit.
  EXPECT_EQ("true,false,0.5,1024x768,3,1,0.0167,33,2", Text("r"));
  EXPECT_EQ("0.5", Text("scale"));
}

// Scripts may queue input themselves (the demo tour does): it is read from the next frame,
// exactly as input from the platform.
TEST_F(LuaEngineServicesTest, ScriptsQueueInputForTheNextFrame) {
  Run(R"(
    Input.simulateMouseWithTouches = false  -- the mouse keeps its own position here
    Input.QueueTouch(2, TouchPhase.Began, Vector2(30, 40))
    Input.SetMousePosition(Vector3(5, 6, 0))
    Input.QueueMouseButtonDown(0)
    Input.QueueKeyDown(KeyCode.Space)
    before = Input.touchCount .. ',' .. tostring(Input.GetMouseButtonDown(0))
  )");
  runtime.Step();
  // GetTouch takes a position in the list, not a finger id: the only touch is at index 0 though
  // its finger is 2.
  Run(R"(
    local t = Input.GetTouch(0)
    after = Input.touchCount .. ',' .. t.fingerId .. '@' .. t.position.x .. ',' .. t.position.y .. ',' ..
        tostring(Input.GetMouseButtonDown(0)) .. ',' .. Input.mousePosition.x .. ',' ..
        tostring(Input.GetKeyDown(KeyCode.Space))
  )");
  EXPECT_EQ("0,false", Text("before"));
  // The mouse x stays 5.0 rather than the touch's 30.0 because simulation is off.
  EXPECT_EQ("1,2@30.0,40.0,true,5.0,true", Text("after"));
  EXPECT_NE(std::string::npos, Fail("Input.QueueTouch(0, 9, Vector2(0, 0))").find("touch phase"));
}

}  // namespace
}  // namespace fv::platform::test
