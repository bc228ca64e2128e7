// The garage played through the whole game: from the start-up scene into the garage, crates drop and
// are opened with a tap, two cars are dragged into one of the next level, a car goes to the track and
// comes back, and after a quit and a relaunch over what the store committed the board is the same.
// Every touch goes through the runtime's input at the screen point of the widget's rectangle.

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "engine/store/MemoryPrefsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeSpace.h"
#include "game/scenes/GameScenes.h"
#include "game/startup/LoadingScreen.h"
#include "tests/scenario/ScenarioFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace pitlane::game::test {
namespace {

using garage::MergeArea;

class GarageScenarioTest : public ScenarioFixture {
  protected:
    // Runs until the board holds this many cars and crates (at most the given seconds).
    bool RunUntilOccupied(int count, double seconds) {
        for (int frame = 0; frame < seconds * 60; ++frame) {
            if (MergeArea::Instance() && MergeArea::Instance()->NumMergeableObjects(-1) >= count) return true;
            Step();
        }
        return false;
    }
    size_t Plays(const std::string& clip) const {
        size_t n = 0;
        for (const auto& call : audio.CallsOf(engine::AudioCallKind::PLAY))
            if (call.clipId == clip) ++n;
        return n;
    }
};

TEST_F(GarageScenarioTest, CratesOpenCarsMergeAndTheBoardSurvivesARelaunch) {
    store.SetInt("tutorial_step", 58); // a player past the onboarding: crates drop from the start
    RegisterGameScenes();
    runtime().LoadFirstScene(SCENE_STARTUP);
    RunSeconds(3);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
    ASSERT_FALSE(LoadingScreen::IsLoadingScene());
    MergeArea* board = MergeArea::Instance();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->stateLoaded());
    EXPECT_EQ(board->Spaces().size(), 4u) << "a new game's board";

    // The first crate drops 5 s after the restore; a tap opens it.
    ASSERT_TRUE(RunUntilOccupied(1, 6));
    EXPECT_TRUE(board->Spaces()[0]->IsCrated());
    Tap("Garage/Canvas/Board/Space0");
    EXPECT_FALSE(board->Spaces()[0]->IsCrated());
    EXPECT_EQ(Plays("sfx_box_open"), 1u);

    // The second crate comes 20 s later.
    ASSERT_TRUE(RunUntilOccupied(2, 21));
    Tap("Garage/Canvas/Board/Space1");
    RunSeconds(0.7); // the opening animation
    ASSERT_EQ(board->Spaces()[1]->Level(), 0);

    Drag("Garage/Canvas/Board/Space1", "Garage/Canvas/Board/Space0");
    EXPECT_EQ(board->Spaces()[0]->Level(), 1);
    EXPECT_FALSE(board->Spaces()[1]->IsOccupied());
    EXPECT_EQ(store.GetInt("highestMergeUnlock"), 1);
    const std::string merged =
        R"({"spaceStates":[{"lvl":1,"recall":false,"crateState":0},{"lvl":-1,"recall":false,"crateState":0},)"
        R"({"lvl":-1,"recall":false,"crateState":0},{"lvl":-1,"recall":false,"crateState":0}]})";
    EXPECT_EQ(store.GetString("mergeAreaState"), merged);
    RunSeconds(0.6);

    // The first level-1 car is revealed over the board, which waits until the reveal is closed.
    ASSERT_NE(engine::FindWidget("Garage/Menus/Submenu/NewCar"), nullptr);
    Tap("Garage/Menus/Submenu/NewCar/Card/CloseButton");
    EXPECT_EQ(engine::FindWidget("Garage/Menus/Submenu/NewCar"), nullptr);

    // Lent to the track and called back with a tap on its placeholder.
    Drag("Garage/Canvas/Board/Space0", "Garage/Canvas/TrackArea");
    EXPECT_TRUE(board->Spaces()[0]->HasRecallObject());
    EXPECT_EQ(garage::ActionArea::Instance()->LentCars().size(), 1u);
    Tap("Garage/Canvas/Board/Space0");
    EXPECT_FALSE(board->Spaces()[0]->HasRecallObject());
    EXPECT_EQ(board->Spaces()[0]->Level(), 1);
    EXPECT_EQ(store.GetString("mergeAreaState"), merged);

    // The top car cannot be thrown away.
    Drag("Garage/Canvas/Board/Space0", "Garage/Canvas/Board/TrashCan");
    EXPECT_EQ(board->Spaces()[0]->Level(), 1);

    runtime().SendApplicationQuit();
    std::vector<engine::PrefsEntry> onDisk = store.CommittedEntries();
    ASSERT_FALSE(onDisk.empty());

    // A relaunch over what reached the disk.
    engine::ResetProcessState();
    engine::MemoryPrefsStore relaunched;
    for (const auto& entry : onDisk)
        std::visit(
            [&](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, int>) relaunched.SetInt(entry.key, value);
                if constexpr (std::is_same_v<V, float>) relaunched.SetFloat(entry.key, value);
                if constexpr (std::is_same_v<V, std::string>) relaunched.SetString(entry.key, value);
            },
            entry.value);
    {
        engine::Runtime second;
        second.SetService<engine::PrefsStore>(&relaunched);
        second.SetService<engine::Clock>(&deviceClock);
        second.SetService<engine::CheatResistantClock>(&cheatResistantClock);
        second.SetService<engine::RandomStreams>(&random);
        second.SetService<engine::PlatformMode>(&platform);
        RegisterGameScenes();
        second.LoadFirstScene(SCENE_STARTUP);
        second.RunSeconds(3);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
        MergeArea* again = MergeArea::Instance();
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(again->stateLoaded());
        std::vector<int> levels;
        for (const garage::MergeSpace* s : again->Spaces())
            levels.push_back(s->Level());
        EXPECT_EQ(levels, (std::vector<int>{1, -1, -1, -1}));
        EXPECT_EQ(relaunched.GetInt("highestMergeUnlock"), 1);
    }
    engine::ResetProcessState();
}

TEST_F(GarageScenarioTest, TouchesDuringTheLoadAreNotTakenByTheBoard) {
    store.SetString("mergeAreaState", R"({"spaceStates":[{"lvl":0,"recall":false,"crateState":1}]})");
    RegisterGameScenes();
    runtime().LoadFirstScene(SCENE_STARTUP);
    // Into the garage, with the loading screen still up.
    for (int frame = 0; frame < 600 && !(MergeArea::Instance() && MergeArea::Instance()->stateLoaded());
         ++frame)
        Step();
    MergeArea* board = MergeArea::Instance();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(LoadingScreen::IsLoadingScene());
    Tap("Garage/Canvas/Board/Space0");
    EXPECT_TRUE(board->Spaces()[0]->IsCrated()) << "the crate stays shut while the scene is still loading";
    RunSeconds(2);
    ASSERT_FALSE(LoadingScreen::IsLoadingScene());
    Tap("Garage/Canvas/Board/Space0");
    EXPECT_FALSE(board->Spaces()[0]->IsCrated());
}

} // namespace
} // namespace pitlane::game::test
