/*
 * Builds small routines that wait and then call back, and starts some of them on a lazily made
 * hidden component. The public functions check or choose, then hand over to coroutines that take
 * their callbacks by value, so the callbacks live in the coroutine frame for as long as the wait
 * lasts.
 */
#include "engine/tasks/delay_to_invoke.h"

#include "engine/core/misuse_errors.h"
#include "platform/core/scene_object.h"

namespace fv {

namespace {
platform::Routine CallAfter(DelayToInvoke::Action action, float delay) {
  co_await platform::WaitForSeconds(delay);
  action();
}

platform::Routine CallNextFrame(DelayToInvoke::Action action) {
  co_await nullptr;
  action();
}
}  // namespace

DelayToInvoke* DelayToInvoke::Instance() {
  // The reference gives null once the component is destroyed, which leads to a new host being made
  // below.
  if (DelayToInvoke* live = instance.Get()) return live;
  platform::SceneObject* host = platform::SceneObject::Create("DelayInvoker");
  host->set_hideFlags(platform::HideFlags::HideAndDontSave);
  platform::SceneObject::DontDestroyOnLoad(host);
  DelayToInvoke* made = host->AddComponent<DelayToInvoke>();
  instance = made;
  return made;
}

platform::Routine DelayToInvoke::DelayToInvokeDo(Action action, float delay) {
  // Checked in this plain function, not in the coroutine, so the caller gets the exception at the
  // call itself.
  if (!action) throw ArgumentNullException("action");
  return CallAfter(std::move(action), delay);
}

platform::Routine DelayToInvoke::InvokeNextFrame(Action action) {
  if (!action) throw ArgumentNullException("action");
  return CallNextFrame(std::move(action));
}

platform::Coroutine DelayToInvoke::StartWait(Action action, float delay) {
  return StartCoroutine(DelayToInvokeDo(std::move(action), delay));
}

platform::Coroutine DelayToInvoke::StartWaitUntill(Action action, Condition condition) {
  return StartCoroutine(WaitUntilHolds(std::move(action), std::move(condition)));
}

platform::Routine DelayToInvoke::WaitUntilHolds(Action action, Condition condition) {
  if (!condition) co_return;
  // Capturing by reference holds up because `condition` is a parameter kept in this coroutine's
  // frame across the wait.
  co_await platform::WaitUntil([&condition] { return condition(); });
  if (action) action();
}

platform::Coroutine DelayToInvoke::StartUpdate(Action update, Action finished, float interval,
                                               float duration) {
  // Equal values take the immediate path: interval 1 and duration 1 give one `update`, then
  // `finished`, and an empty handle.
  if (interval < duration) {
    return StartCoroutine(Repeat(std::move(update), std::move(finished), interval, duration));
  }
  if (update) update();
  if (finished) finished();
  return {};
}

platform::Routine DelayToInvoke::Repeat(Action update, Action finished, float interval,
                                        float duration) {
  if (!update) {
    co_await platform::WaitForSeconds(duration);
    if (finished) finished();
    co_return;
  }
  // The count adds the nominal interval, not the time that really passed, in single
  // precision as the callers' durations are given.
  float elapsed = 0.0f;
  // Tested before each wait, so the last interval may overshoot: interval 0.5 and duration 1.2
  // give updates at nominal 0.5, 1.0 and 1.5, then `finished`.
  while (elapsed < duration) {
    co_await platform::WaitForSeconds(interval);
    elapsed += interval;
    update();
  }
  if (finished) finished();
}

}  // namespace fv
