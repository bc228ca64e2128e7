#pragma once
// Registers every scene of the game by build index.

namespace pitlane::game {

void RegisterGameScenes();

} // namespace pitlane::game
