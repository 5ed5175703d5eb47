#pragma once
// Start-up of audio and video: the "audioclip" and "videoclip" asset types and the content
// names of `AudioSource`, `AudioListener` and `VideoPlayer` (docs/content-format.md).
// Called once by the program before content loads; again is harmless.

namespace fv::platform {

void RegisterMediaComponentTypes();

}  // namespace fv::platform
