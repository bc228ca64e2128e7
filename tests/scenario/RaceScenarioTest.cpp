// A whole race played through the game: start-up opens a free race (as the developer option does), the
// player swipes through the field, the race ends, the result is stored, and quitting goes to the garage.

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "game/race/RaceController.h"
#include "game/scenes/GameScenes.h"
#include "game/startup/CloudManager.h"
#include "tests/scenario/ScenarioFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using RaceScenarioTest = ScenarioFixture;

TEST_F(RaceScenarioTest, AFreeRaceWithSwipesEndsInTheDialogAndStoresItsResult) {
    using race::RaceController;
    RaceController::SetParameters(4, 25, 20, 0.5f, "coins", 800, "", 0, "", "", false, false, nullptr,
                                  race::RaceType::FREE, 1);
    CloudManager::firstScene = SCENE_RACE;
    RegisterGameScenes();
    runtime().LoadFirstScene(SCENE_STARTUP);
    RunSeconds(4);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_RACE);
    RaceController* race = RaceController::Instance();
    ASSERT_NE(race, nullptr);
    while (engine::Time::time() < race->raceStartTime + 2)
        Step();
    // Weave: right, then back left every few seconds.
    int lanesVisited = 0;
    int lastLane = race->myRacer->lane;
    for (int swipe = 0; swipe < 8 && !race->RaceEnded(); ++swipe) {
        const float dx = swipe % 2 == 0 ? 400.0f : -400.0f;
        const engine::Vector2 from(540, 800);
        runtime().input().Queue({Kind::POINTER_MOVE, from});
        runtime().input().Queue({Kind::POINTER_DOWN, from});
        Step();
        for (int i = 1; i <= 6; ++i) {
            runtime().input().Queue({Kind::POINTER_MOVE, from + engine::Vector2(dx * i / 6, 0)});
            Step();
        }
        runtime().input().Queue({Kind::POINTER_UP, from + engine::Vector2(dx, 0)});
        RunSeconds(3);
        if (race->myRacer->lane != lastLane) ++lanesVisited;
        lastLane = race->myRacer->lane;
    }
    EXPECT_GE(lanesVisited, 4);
    double waited = 0;
    while (!race->DialogOpen() && waited < 120) {
        RunSeconds(1);
        waited += 1;
    }
    ASSERT_TRUE(race->DialogOpen());
    EXPECT_EQ(store.GetInt("wonRaceEventIndx", 7), race->won() ? 4 : -1);
    EXPECT_EQ(store.GetInt("firstPlaceBonus", 7), race->won() && race->place() == 1 ? 1 : 0);
    EXPECT_EQ(store.GetInt("doubleRaceReward", 7), 0);
    Tap("Race/EndRaceDialog/Panel/QuitButton");
    RunSeconds(4);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    EXPECT_FALSE(*RaceController::InRaceMode);
}

} // namespace
} // namespace pitlane::game::test
