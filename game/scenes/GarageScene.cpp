#include "engine/core/Runtime.h"
#include "game/scenes/GameScenes.h"

namespace pitlane::game {

// The garage is empty until the board and the track are built.
void BuildGarageScene(const engine::Scene&) { engine::GameObject::Create("Garage"); }

} // namespace pitlane::game
