#pragma once
// Start-up of audio and video: the content names of `AudioSource`, `AudioListener` and
// `VideoPlayer` (docs/content-format.md). The "audioclip" and "videoclip" asset types are in
// the built-in table of `AssetTypes`, so the packer types sound and video files too.
// Called once by the program before content loads; again is harmless.

namespace fv::platform {

void RegisterMediaComponentTypes();

}  // namespace fv::platform
