#include "engine/core/shortcut_listener.h"

#include "platform/core/input.h"

namespace fv {

int ShortcutListener::Update() {
  using platform::Input;
  using platform::KeyCode;
  if (!Input::GetKey(KeyCode::LeftShift)) return -1;
  for (int code = static_cast<int>(KeyCode::A); code <= static_cast<int>(KeyCode::Y); ++code) {
    if (Input::GetKeyDown(static_cast<KeyCode>(code))) return code;
  }
  return -1;
}

}  // namespace fv
