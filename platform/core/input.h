#pragma once
// Scripted per-frame input: keys, mouse, touches, axes and the accelerometer.
//
// There is no device; a test or the program queues what the player does (the `Queue...`
// and `Set...` members, any thread), and the frame latches it once, first thing in the
// frame (FramePhase::BeginFrame), so every reading stays the same for the whole frame.
// `GetKeyDown`/`GetKeyUp` (and the mouse buttons' and touches' Began/Ended) are true for
// exactly the one frame in which the change was latched.
//
// Each key, button and finger changes at most once per frame: a second event for it queued
// before the same latch waits for the next frame, so a quick down-up shows Down in one frame
// and Up in the next, as a script expects, and no event is ever lost. Fingers that are down
// and got no event in a frame read as Stationary. While touches exist (and
// `simulateMouseWithTouches` is on) the mouse follows the first touch: its button 0 goes
// down when that touch begins and up when it ends, as on a phone.
//
// The reading members are for the main thread.

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace fv::platform {

// The engine's key codes, with the engine's numbering (the keys the system meets).
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Pause = 19,
  Escape = 27,
  Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Home = 278,
  End = 279,
  PageUp = 280,
  PageDown = 281,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  // Mouse buttons as keys: GetKey(Mouse0) == GetMouseButton(0).
  Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
};

// The engine's touch phases, with the engine's numbering.
enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;    // where the finger came down
  Vector2 deltaPosition;  // since the previous frame
  float deltaTime = 0.0f; // as queued; the scripted input has no clock
  int tapCount = 1;
  float pressure = 1.0f;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // ---- Reading (main thread; stable within a frame) ----
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Button 0 is the primary (left) button, 1 the secondary, 2 the middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Any key or button held; any went down this frame.
  static bool anyKey();
  static bool anyKeyDown();

  // Pixels from the bottom-left corner; z is 0.
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();

  static int touchCount();
  // The touch at `index` in [0, touchCount()); another index throws std::out_of_range.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool touchSupported() { return true; }
  // When off, only the first finger is reported. On unless set.
  static bool multiTouchEnabled();
  static void set_multiTouchEnabled(bool enabled);
  static bool simulateMouseWithTouches();
  static void set_simulateMouseWithTouches(bool simulate);

  // The scripted value of the named axis (0 when never set). Raw and smoothed are the same:
  // the script sets the value it wants read.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static Vector3 acceleration();

  // ---- Scripting (any thread; takes effect at the next latch) ----
  static void QueueKeyDown(KeyCode key);
  static void QueueKeyUp(KeyCode key);
  static void QueueMouseButtonDown(int button);
  static void QueueMouseButtonUp(int button);
  // Kept until set again.
  static void SetMousePosition(const Vector3& position);
  // Read for one frame, then back to zero; several before one latch add up.
  static void AddMouseScroll(const Vector2& delta);
  // A finger's event. Began adds the finger; Moved and Stationary for an unknown finger
  // begin it; Ended and Canceled for an unknown finger are ignored.
  static void QueueTouch(int fingerId, TouchPhase phase, const Vector2& position, float deltaTime = 0.0f);
  static void SetAxis(std::string name, float value);
  static void SetAcceleration(const Vector3& acceleration);

  // ---- Frame ----
  // Latches what was queued. The BeginFrame hook calls it; tests without a runtime may call
  // it (or run the BeginFrame phase) themselves. Main thread.
  static void Latch();
  // Forgets everything queued and latched and restores the switches. Main thread.
  static void Reset();
};

}  // namespace fv::platform
