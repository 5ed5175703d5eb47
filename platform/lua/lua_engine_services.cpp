/*
 * Publishes the engine's static services to scripts as bound classes, and the enums that go with
 * them as global tables of plain integers. BindEngineServices runs once for a VM and fills in all
 * of them. Properties are bound to native getters and setters rather than to values, so nothing is
 * stored here. Enum values cross as integers, which is why the functions that take a key or a
 * touch phase are lambdas that cast before they call the engine.
 */
#include "platform/lua/lua_engine_services.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/layer_mask.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"

namespace fv::platform {

// Builds the table on the stack and then assigns it to the global, which pops it again, so the
// stack ends at the height it had. An existing global of the same name is replaced.
void BindEnumTable(LuaEnv& env, std::string_view name, std::initializer_list<std::pair<const char*, int>> values) {
  lua_State* L = env.State();
  lua_createtable(L, 0, static_cast<int>(values.size()));
  for (const auto& [key, value] : values) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key);
  }
  // A string_view need not end in a zero byte, and lua_setglobal wants a C string, hence the copy.
  lua_setglobal(L, std::string(name).c_str());
}

namespace {

void BindInput(LuaEnv& env) {
  // Touch is registered before Input because GetTouch and touches hand touches to scripts. The
  // Value kind makes it a plain copy: a script that changes a field changes its own copy.
  LuaClass<Touch>(env, "Touch", LuaKind::Value)
      .Constructor<>()
      .Field("fingerId", &Touch::fingerId)
      .Field("position", &Touch::position)
      .Field("rawPosition", &Touch::rawPosition)
      .Field("deltaPosition", &Touch::deltaPosition)
      .Field("deltaTime", &Touch::deltaTime)
      .Field("tapCount", &Touch::tapCount)
      .Field("pressure", &Touch::pressure)
      .Field("phase", &Touch::phase);
  LuaClass<Input>(env, "Input")
      .Function("GetKey", [](int key) { return Input::GetKey(static_cast<KeyCode>(key)); })
      .Function("GetKeyDown", [](int key) { return Input::GetKeyDown(static_cast<KeyCode>(key)); })
      .Function("GetKeyUp", [](int key) { return Input::GetKeyUp(static_cast<KeyCode>(key)); })
      .Function("GetMouseButton", &Input::GetMouseButton)
      .Function("GetMouseButtonDown", &Input::GetMouseButtonDown)
      .Function("GetMouseButtonUp", &Input::GetMouseButtonUp)
      .StaticProperty("anyKey", &Input::anyKey)
      .StaticProperty("anyKeyDown", &Input::anyKeyDown)
      .StaticProperty("mousePosition", &Input::mousePosition)
      .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
      .StaticProperty("touchCount", &Input::touchCount)
      // Out of range raises a Lua error (the native out_of_range).
      .Function("GetTouch", &Input::GetTouch)
      .StaticProperty("touches", [] { return Input::touches(); })
      .StaticProperty("touchSupported", &Input::touchSupported)
      .StaticProperty("multiTouchEnabled", &Input::multiTouchEnabled, &Input::set_multiTouchEnabled)
      .StaticProperty("simulateMouseWithTouches", &Input::simulateMouseWithTouches,
                      &Input::set_simulateMouseWithTouches)
      .Function("GetAxis", [](const std::string& name) { return Input::GetAxis(name); })
      .Function("GetAxisRaw", [](const std::string& name) { return Input::GetAxisRaw(name); })
      .StaticProperty("acceleration", &Input::acceleration)
      // Queued input, read from the next frame on: what a scripted walk-through (the demo
      // tour) or a development tool feeds the game in place of a finger or a mouse.
      .Function("QueueTouch",
                [](int finger, int phase, const Vector2& position) {
                  // The check has to come before the cast, since static_cast would accept an
                  // integer that names no phase. Phase 4 (Canceled) passes, while 5 and -1 throw.
                  if (phase < 0 || phase > 4) throw std::invalid_argument("touch phase outside 0..4");
                  Input::QueueTouch(finger, static_cast<TouchPhase>(phase), position);
                })
      .Function("QueueMouseButtonDown", &Input::QueueMouseButtonDown)
      .Function("QueueMouseButtonUp", &Input::QueueMouseButtonUp)
      .Function("SetMousePosition", &Input::SetMousePosition)
      .Function("QueueKeyDown", [](int key) { Input::QueueKeyDown(static_cast<KeyCode>(key)); })
      .Function("QueueKeyUp", [](int key) { Input::QueueKeyUp(static_cast<KeyCode>(key)); });
  // QueueTouch casts these numbers straight to the native TouchPhase, so they must agree with that
  // enum. A new phase also needs the 0..4 check above widened, or scripts could name it but not
  // queue it.
  BindEnumTable(env, "TouchPhase", {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});
  // KeyCode is filled by hand rather than by BindEnumTable because many names are made at run
  // time, and that function takes a fixed list of C string pointers. The Input lambdas cast these
  // numbers to the native KeyCode, so both must keep the same numbering.
  std::vector<std::pair<std::string, int>> keys = {
      {"None", 0},         {"Backspace", 8},      {"Tab", 9},           {"Return", 13},
      {"Pause", 19},       {"Escape", 27},        {"Space", 32},        {"Delete", 127},
      {"UpArrow", 273},    {"DownArrow", 274},    {"RightArrow", 275},  {"LeftArrow", 276},
      {"Home", 278},       {"End", 279},          {"PageUp", 280},      {"PageDown", 281},
      {"RightShift", 303}, {"LeftShift", 304},    {"RightControl", 305}, {"LeftControl", 306},
      {"RightAlt", 307},   {"LeftAlt", 308},
  };
  // Alpha0 is 48 and Alpha9 is 57, the ASCII codes of the digits.
  for (int i = 0; i <= 9; ++i) keys.emplace_back("Alpha" + std::to_string(i), 48 + i);
  // The names are upper case but the values are the lower case ASCII codes: KeyCode.A is 97 and
  // KeyCode.Z is 122.
  for (int i = 0; i < 26; ++i) keys.emplace_back(std::string(1, static_cast<char>('A' + i)), 97 + i);
  // Counting starts at 1, so F1 is 282, right after PageDown at 281, and F12 is 293.
  for (int i = 1; i <= 12; ++i) keys.emplace_back("F" + std::to_string(i), 281 + i);
  // Mouse0 is 323 and Mouse6 is 329.
  for (int i = 0; i <= 6; ++i) keys.emplace_back("Mouse" + std::to_string(i), 323 + i);
  lua_State* L = env.State();
  lua_createtable(L, 0, static_cast<int>(keys.size()));
  for (const auto& [key, value] : keys) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key.c_str());
  }
  lua_setglobal(L, "KeyCode");
}

void BindScreenAndTime(LuaEnv& env) {
  LuaClass<Screen>(env, "Screen")
      .StaticProperty("width", &Screen::width)
      .StaticProperty("height", &Screen::height)
      .Function("SetResolution", &Screen::SetResolution)
      .StaticProperty("dpi", &Screen::dpi)
      .StaticProperty("safeArea", &Screen::safeArea)
      .StaticProperty("orientation", &Screen::orientation, &Screen::set_orientation)
      .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::set_sleepTimeout);
  BindEnumTable(env, "ScreenOrientation",
                {{"Portrait", 1}, {"PortraitUpsideDown", 2}, {"LandscapeLeft", 3}, {"LandscapeRight", 4},
                 {"AutoRotation", 5}});
  // Taken from the native constants, so this table follows a change there, unlike the literal
  // numbers above.
  BindEnumTable(env, "SleepTimeout",
                {{"NeverSleep", SleepTimeout::NeverSleep}, {"SystemSetting", SleepTimeout::SystemSetting}});

  // A property with a second accessor, such as timeScale, can be assigned by scripts; one with a
  // getter alone, such as deltaTime, is there to be read.
  LuaClass<Time>(env, "Time")
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("smoothDeltaTime", &Time::smoothDeltaTime)
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::set_fixedDeltaTime)
      .StaticProperty("timeScale", &Time::timeScale, &Time::set_timeScale)
      .StaticProperty("maximumDeltaTime", &Time::maximumDeltaTime, &Time::set_maximumDeltaTime)
      .StaticProperty("frameCount", &Time::frameCount)
      .StaticProperty("time", &Time::time)
      .StaticProperty("unscaledTime", &Time::unscaledTime)
      .StaticProperty("fixedTime", &Time::fixedTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("timeSinceLevelLoad", &Time::timeSinceLevelLoad)
      .StaticProperty("inFixedTimeStep", &Time::inFixedTimeStep);

  LuaClass<LayerMask>(env, "LayerMask")
      .Function("NameToLayer", [](const std::string& name) { return LayerMask::NameToLayer(name); })
      .Function("LayerToName", &LayerMask::LayerToName)
      // LayerMask.GetMask('Ground', 'Water', ...): any number of names.
      .Function("GetMask", [](lua_State* L) {
        int mask = 0;
        for (int i = 1, n = lua_gettop(L); i <= n; ++i) {
          // Tests the actual type, because lua_isstring would also accept a number. Anything but a
          // string is skipped without an error.
          if (lua_type(L, i) != LUA_TSTRING) continue;
          const int layer = LayerMask::NameToLayer(lua_tostring(L, i));
          // A layer outside 0..31 adds no bit. The shift is done unsigned so that layer 31 can
          // reach the top bit; layers 4 and 8 together give 16 | 256 = 272.
          if (layer >= 0 && layer < 32) mask |= static_cast<int>(1u << static_cast<unsigned>(layer));
        }
        return mask;
      });
}

}  // namespace

void BindEngineServices(LuaEnv& env) {
  BindInput(env);
  BindScreenAndTime(env);
}

}  // namespace fv::platform
