// Scene 3, the scripted first race.

#include "game/scenes/GameScenes.h"

namespace pitlane::game {

void BuildRaceTutorialScene(const engine::Scene&) {}

} // namespace pitlane::game
