#pragma once
// The mini-games of the world (parkour, merge, vegetable cutting, mowing, size comparison,
// scene anchors): their content types and script classes.

namespace fv::minigame {

// Registers every mini-game component with the component factory and adds their script
// classes to every VM made from now on (start-up, main thread).
void RegisterMiniGames();

}  // namespace fv::minigame
