#pragma once
// The registration of the video and sprite components: their component-factory types and
// their script bindings. Called once by the presentation services.

namespace fv {
void RegisterVideoAndSpriteComponents();
}  // namespace fv
