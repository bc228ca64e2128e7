#include "game/scenes/GameScenes.h"

#include "engine/core/Runtime.h"
#include "game/guidance/TutorialManager.h"

#include <string>

namespace pitlane::game {

void RegisterGameScenes() {
    engine::SceneManager::Register(SCENE_STARTUP, "Startup", BuildStartupScene);
    engine::SceneManager::Register(SCENE_GARAGE, "Garage", BuildGarageScene);
    engine::SceneManager::Register(SCENE_RACE, "Race", BuildRaceScene);
    engine::SceneManager::Register(SCENE_RACE_TUTORIAL, "RaceTutorial", BuildRaceTutorialScene);
    for (int scene = SCENE_RACE_TRACK_FIRST; scene <= SCENE_RACE_TRACK_LAST; ++scene)
        engine::SceneManager::Register(
            scene, "RaceTrack" + std::to_string(scene - SCENE_RACE_TRACK_FIRST + 1), BuildRaceScene);
    // A race started straight from the command line still tells the onboarding how it went.
    guidance::TutorialManager::ListenToRaces();
}

} // namespace pitlane::game
