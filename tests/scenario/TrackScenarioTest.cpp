// The idle loop played through the game: from the start-up scene into the garage, two cars on the board
// are dragged onto the track with the pointer, drive their laps (the second one waits at the visible
// stretch while the first is inside) and pay their lap coins; after a minute of game time the coins are
// what the laps earned: each car's coins per second times the time from its lending to its lap, times
// the track's multiplier, as the coin fly-in credits it.

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Audio.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"
#include "game/garage/MergeArea.h"
#include "game/garage/RaceArea.h"
#include "game/menus/CurrencyUI.h"
#include "game/scenes/GameScenes.h"
#include "game/track/Car.h"
#include "game/track/RaceTrack.h"
#include "tests/game/GameFixture.h"
#include "tests/scenario/ScenarioFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using TrackScenarioTest = ScenarioFixture;

TEST_F(TrackScenarioTest, TwoLentCarsPayTheirLapsIntoTheCoinCounter) {
    store.SetString("mergeAreaState", R"({"spaceStates":[{"lvl":0,"recall":false,"crateState":0},)"
                                      R"({"lvl":1,"recall":false,"crateState":0},)"
                                      R"({"lvl":-1,"recall":false,"crateState":0},)"
                                      R"({"lvl":-1,"recall":false,"crateState":0}]})");
    store.SetInt("highestMergeUnlock", 1);
    store.SetInt("tutorial_step", 58); // past the onboarding: both cars may go to the track
    RegisterGameScenes();
    runtime().LoadFirstScene(SCENE_STARTUP);
    RunSeconds(3);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    garage::MergeArea* board = garage::MergeArea::Instance();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->stateLoaded());
    auto* track = dynamic_cast<garage::RaceArea*>(garage::ActionArea::Instance());
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->currentTrack.Get(), nullptr);
    const double multiplier = track->CurrentEarningsMultiplier();
    const double coinsBefore = GameController::numCoins;

    Drag("Garage/Canvas/Board/Space0", "Garage/Canvas/TrackArea");
    Drag("Garage/Canvas/Board/Space1", "Garage/Canvas/TrackArea");
    const std::vector<garage::Car*> cars = track->Cars();
    ASSERT_EQ(cars.size(), 2u);
    EXPECT_TRUE(board->Spaces()[0]->HasRecallObject());
    EXPECT_TRUE(board->Spaces()[1]->HasRecallObject());
    std::vector<float> lentAt;
    for (const garage::Car* car : cars)
        lentAt.push_back(car->lastEarningsTime());

    bool someoneWaited = false;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        Step();
        someoneWaited = someoneWaited || static_cast<bool>(track->queuedCar);
    }
    EXPECT_TRUE(someoneWaited) << "the second car waits at the stretch while the first is inside";

    // Within a minute each car crosses the lap line once (a loop takes well over a minute at these
    // speeds): it pays its coins per second times the time since its lending, rounded, times the track's
    // multiplier (not rounded again), and the fly-in credits that amount in its rounded shares.
    double credited = 0;
    for (size_t i = 0; i < cars.size(); ++i) {
        const float lastLap = cars[i]->lastEarningsTime();
        ASSERT_GT(lastLap, lentAt[i]) << "car " << i << " drove its lap";
        const double coins = engine::RoundHalfEven(cars[i]->EarningsPerSecond() * (lastLap - lentAt[i]));
        const double lap = coins * multiplier;
        credited += menus::CurrencyUI::Plan(lap, garage::RaceTrack::LAP_COIN_ICONS).total;
    }
    EXPECT_DOUBLE_EQ(GameController::numCoins - coinsBefore, credited);
    EXPECT_GT(credited, 0);
}

TEST_F(TrackScenarioTest, TheCameraButtonFliesToTheNextViewOfTheTrack) {
    store.SetInt("tutorial_step", 58); // past the onboarding: its focus layer takes no press
    RegisterGameScenes();
    runtime().LoadFirstScene(SCENE_STARTUP);
    RunSeconds(3);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 before = camera->transform()->position();
    for (int tap = 1; tap <= 2; ++tap) {
        Tap("Garage/Canvas/TrackArea/CameraButton");
        EXPECT_EQ(store.GetInt("cameraAngle", -1), tap);
    }
    RunSeconds(3);
    EXPECT_GT(glm::length(camera->transform()->position() - before), 0.1f);
}

} // namespace
} // namespace pitlane::game::test
