/*
 * Turns input queued from any thread into one steady picture per frame. Queueing calls write to a
 * pending store under its lock; Latch, hooked to the start of the frame, takes that store over and
 * folds it into the latched state, which the getters read without a lock on the main thread. A key
 * or a finger takes one change per latch, and further events return to the front of the queue, so
 * a press and release queued together show on two successive frames.
 */
#include "platform/core/input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/core/frame_hooks.h"

namespace fv::platform {

namespace {

constexpr int kKeyCount = 512;
constexpr int kMouseButtons = 7;
constexpr int kMouse0 = static_cast<int>(KeyCode::Mouse0);

// A press sets held, down and the mark: 1 + 2 + 8 = 11. Clearing the mark at the end of the latch
// leaves 3, and the next latch keeps just the held bit, 1. A release goes 12, 4, 0 in the same
// way.
enum KeyBits : std::uint8_t { kHeld = 1, kDown = 2, kUp = 4, kChangedThisLatch = 8 };

struct KeyEvent {
  int key;
  bool down;
};

struct TouchEvent {
  int fingerId;
  TouchPhase phase;
  Vector2 position;
  float deltaTime;
};

struct ActiveTouch {
  Touch touch;
  bool updated = false;  // got its one event of this latch
};

using AxisMap = std::map<std::string, float, std::less<>>;

// What the script queued since the last latch. Any thread, under `lock`.
struct Pending {
  std::mutex lock;
  std::vector<KeyEvent> keys;
  std::vector<TouchEvent> touches;
  Vector3 mousePosition;
  bool mouseMoved = false;
  Vector2 scroll;
  AxisMap axes;
  bool axesChanged = false;
  Vector3 acceleration;
};

// What this frame reads. Main thread only.
struct Latched {
  std::array<std::uint8_t, kKeyCount> keys{};
  std::vector<int> edgeKeys;  // keys whose Down/Up bits are set this frame
  int heldCount = 0;
  Vector3 mousePosition;
  Vector2 scroll;
  // Fingers being followed, oldest first. `reported` is the copy the getters show, cut to the
  // first finger when multi-touch is off.
  std::vector<ActiveTouch> active;
  std::vector<Touch> reported;
  AxisMap axes;
  Vector3 acceleration;
  bool multiTouch = true;
  bool simulateMouse = true;
  // Scratch, kept to reuse storage: a frame does not allocate once warmed up.
  std::vector<KeyEvent> keyBatch, keyCarry;
  std::vector<TouchEvent> touchBatch, touchCarry;
};

struct InputState {
  Pending pending;
  Latched latched;
};

InputState& State() {
  static InputState state;
  return state;
}

// Refuses zero and codes from 512 up, which keeps the index into `keys` within bounds.
bool ValidKey(int key) { return key > 0 && key < kKeyCount; }

std::uint8_t KeyBitsOf(int key) { return ValidKey(key) ? State().latched.keys[static_cast<std::size_t>(key)] : 0; }

// Applies one transition unless the key already changed in this latch. Returns false when
// the event must wait for the next frame.
bool ApplyKey(Latched& l, int key, bool down) {
  std::uint8_t& bits = l.keys[static_cast<std::size_t>(key)];
  // For down, up, down queued together, the first applies now and both others wait, since the mark
  // stays set for the whole latch. This keeps their order.
  if (bits & kChangedThisLatch) return false;
  const bool held = bits & kHeld;
  if (down == held) return true;  // already in that state: nothing to show
  bits = static_cast<std::uint8_t>(down ? (kHeld | kDown | kChangedThisLatch) : (kUp | kChangedThisLatch));
  l.heldCount += down ? 1 : -1;
  l.edgeKeys.push_back(key);
  return true;
}

void LatchKeys(Latched& l) {
  for (const KeyEvent& e : l.keyBatch) {
    if (!ApplyKey(l, e.key, e.down)) l.keyCarry.push_back(e);
  }
}

void LatchTouches(Latched& l) {
  // An ended touch stays for the frame that reports its end and leaves here, before new events are
  // read, so its finger id can begin afresh.
  std::erase_if(l.active, [](const ActiveTouch& a) {
    return a.touch.phase == TouchPhase::Ended || a.touch.phase == TouchPhase::Canceled;
  });
  for (ActiveTouch& a : l.active) {
    a.touch.phase = TouchPhase::Stationary;
    a.touch.deltaPosition = Vector2::zero();
    a.touch.deltaTime = 0.0f;
    a.updated = false;
  }
  for (const TouchEvent& e : l.touchBatch) {
    auto it = std::find_if(l.active.begin(), l.active.end(),
                           [&](const ActiveTouch& a) { return a.touch.fingerId == e.fingerId; });
    if (it == l.active.end()) {
      // An end for a finger that is not down has nothing to close and is dropped.
      if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) continue;
      Touch t;
      t.fingerId = e.fingerId;
      t.position = t.rawPosition = e.position;
      t.deltaTime = e.deltaTime;
      t.phase = TouchPhase::Began;
      l.active.push_back(ActiveTouch{t, true});
      continue;
    }
    // If a finger ends and begins again in one batch, the new begin waits here; by the next latch
    // the ended touch is gone and the begin starts a new one.
    if (it->updated) {
      l.touchCarry.push_back(e);
      continue;
    }
    Touch& t = it->touch;
    // A finger that is already down cannot begin again; the event moves it.
    t.phase = e.phase == TouchPhase::Began ? TouchPhase::Moved : e.phase;
    // Must come before the position is overwritten. Moving from x 10 to x 25 gives a delta of 15,
    // while rawPosition keeps the starting point.
    t.deltaPosition = e.position - t.position;
    t.position = e.position;
    t.deltaTime = e.deltaTime;
    it->updated = true;
  }
  l.reported.clear();
  for (const ActiveTouch& a : l.active) {
    l.reported.push_back(a.touch);
    if (!l.multiTouch) break;
  }
}

// The oldest finger drives the mouse position, over any scripted one, and button 0. Runs after
// both latches because it needs this frame's touch phase and the marks left by scripted button
// events.
void SimulateMouse(Latched& l) {
  if (!l.simulateMouse || l.active.empty()) return;
  const Touch& first = l.active.front().touch;
  l.mousePosition = Vector3(first.position.x, first.position.y, 0.0f);
  // A scripted button event in the same frame wins; the touch's transition then has no
  // event left to wait with, which matches a button that is already in that state.
  if (first.phase == TouchPhase::Began) ApplyKey(l, kMouse0, true);
  if (first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled) ApplyKey(l, kMouse0, false);
}

// Registered while the program starts (main thread, before any frame).
const int g_LatchHook = FrameHooks::Add(FramePhase::BeginFrame, [] { Input::Latch(); });

}  // namespace

bool Input::GetKey(KeyCode key) { return KeyBitsOf(static_cast<int>(key)) & kHeld; }
bool Input::GetKeyDown(KeyCode key) { return KeyBitsOf(static_cast<int>(key)) & kDown; }
bool Input::GetKeyUp(KeyCode key) { return KeyBitsOf(static_cast<int>(key)) & kUp; }

// Buttons 0 to 6 are stored as the key codes counting up from Mouse0, so button 2 is Mouse0 + 2
// and also counts for anyKey. Other numbers read as not pressed.
bool Input::GetMouseButton(int button) {
  return button >= 0 && button < kMouseButtons && (KeyBitsOf(kMouse0 + button) & kHeld);
}
bool Input::GetMouseButtonDown(int button) {
  return button >= 0 && button < kMouseButtons && (KeyBitsOf(kMouse0 + button) & kDown);
}
bool Input::GetMouseButtonUp(int button) {
  return button >= 0 && button < kMouseButtons && (KeyBitsOf(kMouse0 + button) & kUp);
}

bool Input::anyKey() { return State().latched.heldCount > 0; }
// The edge list holds releases as well as presses, hence the test of the down bit.
bool Input::anyKeyDown() {
  const Latched& l = State().latched;
  return std::any_of(l.edgeKeys.begin(), l.edgeKeys.end(),
                     [&](int key) { return l.keys[static_cast<std::size_t>(key)] & kDown; });
}

Vector3 Input::mousePosition() { return State().latched.mousePosition; }
Vector2 Input::mouseScrollDelta() { return State().latched.scroll; }

int Input::touchCount() { return static_cast<int>(State().latched.reported.size()); }
Touch Input::GetTouch(int index) {
  const std::vector<Touch>& touches = State().latched.reported;
  if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) {
    throw std::out_of_range("Input.GetTouch: index " + std::to_string(index) + " out of bounds");
  }
  return touches[static_cast<std::size_t>(index)];
}
// The list is rebuilt in place by each latch, so a caller that needs it beyond this frame must
// copy it.
const std::vector<Touch>& Input::touches() { return State().latched.reported; }

bool Input::multiTouchEnabled() { return State().latched.multiTouch; }
void Input::set_multiTouchEnabled(bool enabled) { State().latched.multiTouch = enabled; }
bool Input::simulateMouseWithTouches() { return State().latched.simulateMouse; }
void Input::set_simulateMouseWithTouches(bool simulate) { State().latched.simulateMouse = simulate; }

float Input::GetAxis(std::string_view name) {
  const AxisMap& axes = State().latched.axes;
  // The map's transparent comparison lets a string_view be looked up without building a string.
  const auto it = axes.find(name);
  return it == axes.end() ? 0.0f : it->second;
}
float Input::GetAxisRaw(std::string_view name) { return GetAxis(name); }
Vector3 Input::acceleration() { return State().latched.acceleration; }

void Input::QueueKeyDown(KeyCode key) {
  if (!ValidKey(static_cast<int>(key))) return;
  Pending& p = State().pending;
  std::lock_guard<std::mutex> guard(p.lock);
  p.keys.push_back(KeyEvent{static_cast<int>(key), true});
}
void Input::QueueKeyUp(KeyCode key) {
  if (!ValidKey(static_cast<int>(key))) return;
  Pending& p = State().pending;
  std::lock_guard<std::mutex> guard(p.lock);
  p.keys.push_back(KeyEvent{static_cast<int>(key), false});
}
void Input::QueueMouseButtonDown(int button) {
  if (button >= 0 && button < kMouseButtons) QueueKeyDown(static_cast<KeyCode>(kMouse0 + button));
}
void Input::QueueMouseButtonUp(int button) {
  if (button >= 0 && button < kMouseButtons) QueueKeyUp(static_cast<KeyCode>(kMouse0 + button));
}
void Input::SetMousePosition(const Vector3& position) {
  Pending& p = State().pending;
  std::lock_guard<std::mutex> guard(p.lock);
  p.mousePosition = position;
  // Without this flag, each latch would write the old scripted position over one left by a touch.
  p.mouseMoved = true;
}
void Input::AddMouseScroll(const Vector2& delta) {
  Pending& p = State().pending;
  std::lock_guard<std::mutex> guard(p.lock);
  // Scrolls queued between two latches add up: 1 and then 2 read as 3 for one frame, then 0.
  p.scroll += delta;
}
void Input::QueueTouch(int fingerId, TouchPhase phase, const Vector2& position, float deltaTime) {
  Pending& p = State().pending;
  std::lock_guard<std::mutex> guard(p.lock);
  p.touches.push_back(TouchEvent{fingerId, phase, position, deltaTime});
}
void Input::SetAxis(std::string name, float value) {
  Pending& p = State().pending;
  std::lock_guard<std::mutex> guard(p.lock);
  // Pending axes are kept after a latch, so a value holds until it is set again.
  p.axes[std::move(name)] = value;
  p.axesChanged = true;
}
void Input::SetAcceleration(const Vector3& acceleration) {
  Pending& p = State().pending;
  std::lock_guard<std::mutex> guard(p.lock);
  p.acceleration = acceleration;
}

void Input::Latch() {
  (void)g_LatchHook;
  InputState& s = State();
  Pending& p = s.pending;
  Latched& l = s.latched;
  // The batches are emptied before the swap, so the queues receive empty vectors that keep their
  // storage, and the lock is held only briefly.
  l.keyBatch.clear();
  l.touchBatch.clear();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    l.keyBatch.swap(p.keys);
    l.touchBatch.swap(p.touches);
    if (p.mouseMoved) l.mousePosition = p.mousePosition;
    p.mouseMoved = false;
    l.scroll = p.scroll;
    p.scroll = Vector2::zero();
    // Copying the map can allocate, so frames without an axis change skip it.
    if (p.axesChanged) l.axes = p.axes;
    p.axesChanged = false;
    l.acceleration = p.acceleration;
  }

  // Last frame's Down and Up end now.
  for (int key : l.edgeKeys) l.keys[static_cast<std::size_t>(key)] &= kHeld;
  l.edgeKeys.clear();

  l.keyCarry.clear();
  l.touchCarry.clear();
  // Keys go first so that a scripted change of button 0 has set its mark before the simulated
  // mouse tries to change it.
  LatchKeys(l);
  LatchTouches(l);
  SimulateMouse(l);
  // Done after the simulated mouse, which still relies on the marks. A mark left set would block
  // that key in the next latch.
  for (int key : l.edgeKeys) l.keys[static_cast<std::size_t>(key)] &= static_cast<std::uint8_t>(~kChangedThisLatch);

  if (l.keyCarry.empty() && l.touchCarry.empty()) return;
  // Events that must wait go back in front of whatever was queued meanwhile.
  std::lock_guard<std::mutex> guard(p.lock);
  // Going in front keeps each key's and finger's events in order, since anything queued during
  // this latch is newer.
  p.keys.insert(p.keys.begin(), l.keyCarry.begin(), l.keyCarry.end());
  p.touches.insert(p.touches.begin(), l.touchCarry.begin(), l.touchCarry.end());
}

// Drops queued events and the frame's state, and turns multi-touch and mouse simulation back on.
// The latch hook stays registered.
void Input::Reset() {
  InputState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.pending.lock);
    s.pending.keys.clear();
    s.pending.touches.clear();
    s.pending.mousePosition = Vector3();
    s.pending.mouseMoved = false;
    s.pending.scroll = Vector2::zero();
    s.pending.axes.clear();
    s.pending.axesChanged = false;
    s.pending.acceleration = Vector3();
  }
  s.latched = Latched{};
}

}  // namespace fv::platform
