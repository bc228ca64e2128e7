#include "game/scenes/GameScenes.h"

#include "engine/core/Runtime.h"

namespace pitlane::game {

void RegisterGameScenes() {
    engine::SceneManager::Register(SCENE_STARTUP, "Startup", BuildStartupScene);
    engine::SceneManager::Register(SCENE_GARAGE, "Garage", BuildGarageScene);
}

} // namespace pitlane::game
