// The earning track's slots: a lower "trackCapacity" takes back the lowest cars a few per refresh, a car
// no space takes back is owed to the board instead of being tried forever, saved lent cars come back
// only while there is room, and the boss-information handler survives garage reloads.

#include "game/core/EventManager.h"
#include "tests/game/track/TrackFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

// Sorted, so a comparison doesn't depend on the order in which LentCars() lists the cars.
// Duplicates stay in, which makes each comparison check the number of lent cars as well as their
// levels.
std::vector<int> LentLevels(const garage::ActionArea* area) {
    std::vector<int> levels;
    for (const MergeableObject* car : area->LentCars())
        levels.push_back(car->level);
    std::sort(levels.begin(), levels.end());
    return levels;
}

std::string Label(const engine::Ref<engine::Text>& text) {
    return text ? text->text() : std::string("<none>");
}

TEST_F(TrackFixture, LoweringTheCapacityFromFiveToTwoTakesBackTheLowestCarsAFewPerRefresh) {
    StartGarage();
    MergeArea::SetLayout(6);
    board->SwitchToCurLayout();
    // The capacity goes up before the cars are lent, so all five fit. A car of level n is lent
    // from space n - 1, and the mixed order 4, 1, 5, 2, 3 keeps the lowest cars from also being
    // the first ones lent.
    SetTrackCapacity(5);
    for (int level : {4, 1, 5, 2, 3})
        Lend(static_cast<size_t>(level - 1), level);
    ASSERT_EQ(LentLevels(Track()), (std::vector<int>{1, 2, 3, 4, 5}));

    // Three cars are too many, but one refresh recalls at most two: level 1 goes at 5 > 2, level 2
    // at 4 > 2, and the label is left at "3/2" with the track still overfull. Each log line
    // carries the count from before its own recall.
    SetTrackCapacity(2);
    EXPECT_EQ(LentLevels(Track()), (std::vector<int>{3, 4, 5}))
        << "one refresh recalls at most capacity cars";
    EXPECT_EQ(Label(Area()->activeCarsText), "3/2");
    EXPECT_EQ(Space(0)->Level(), 1);
    EXPECT_FALSE(Space(0)->HasRecallObject()) << "the recalled car is parked in the space that lent it";
    EXPECT_FALSE(Space(1)->HasRecallObject());
    EXPECT_TRUE(LogHas("Recalled 1 (5 > 2)"));
    EXPECT_TRUE(LogHas("Recalled 2 (4 > 2)"));

    // The second refresh starts at 3 > 2 and stops after the level 3 car, because the count then
    // equals the capacity, although its limit of two would allow another recall.
    Area()->RefreshActiveCarsCapacity();
    EXPECT_EQ(LentLevels(Track()), (std::vector<int>{4, 5}));
    EXPECT_EQ(Label(Area()->activeCarsText), "2/2");
    EXPECT_EQ(Space(2)->Level(), 3);
    EXPECT_FALSE(Space(2)->HasRecallObject());

    // Slot icons: one per slot, the rest hidden.
    for (size_t i = 0; i < Area()->activeCarIcons.size(); ++i)
        EXPECT_EQ(Area()->activeCarIcons[i]->activeSelf(), i < 2) << "slot " << i;
}

TEST_F(TrackFixture, ACarNoSpaceTakesBackLeavesTheTrackAndIsOwedToTheBoard) {
    StartGarage();
    SetTrackCapacity(2);
    // Lent without a placeholder on the board, so no space can take it back.
    MergeableObject* stray = Car(1);
    Area()->AddMergeableObject(stray, true);
    // This second car fills both slots. The stray has the lower level, so it is the one picked
    // when the capacity drops to 1.
    Lend(0, 3);

    SetTrackCapacity(1);

    EXPECT_EQ(LentLevels(Track()), (std::vector<int>{3}));
    // Fatal on failure, because the next line reads the first entry. The entry keeps the stray's
    // level, so the board owes a car of level 1.
    ASSERT_EQ(board->queue.queuedObjectsList.size(), 1u);
    EXPECT_EQ(board->queue.queuedObjectsList[0].level, 1);
    EXPECT_TRUE(LogHas("owed to the board"));
    // One car at capacity 1 leaves nothing to recall, so neither the track nor the queue may
    // change.
    Area()->RefreshActiveCarsCapacity();
    EXPECT_EQ(LentLevels(Track()), (std::vector<int>{3}));
    EXPECT_EQ(board->queue.queuedObjectsList.size(), 1u) << "nothing is owed twice";
}

TEST_F(TrackFixture, SavedLentCarsComeBackOnlyWhileTheTrackHasRoom) {
    // The saved state has to be stored before StartGarage, which restores the board from it.
    // Spaces 0 and 1 both claim a lent car while the track has one slot: the level 2 car takes it,
    // and the level 4 car finds the track full and stays in its space.
    prefs.SetString("mergeAreaState", R"({"spaceStates":[{"lvl":2,"recall":true,"crateState":0},)"
                                      R"({"lvl":4,"recall":true,"crateState":0},)"
                                      R"({"lvl":1,"recall":false,"crateState":0}]})");
    prefs.SetInt("trackCapacity", 1);
    prefs.SetInt("highestMergeUnlock", 4);
    StartGarage();

    EXPECT_EQ(LentLevels(Track()), (std::vector<int>{2}));
    EXPECT_TRUE(Space(0)->HasRecallObject());
    EXPECT_EQ(Space(1)->Level(), 4);
    EXPECT_FALSE(Space(1)->HasRecallObject()) << "parked as a normal car, not a placeholder of nothing";
    EXPECT_FALSE(Space(1)->IsCrated());
    EXPECT_EQ(Space(2)->Level(), 1);
    EXPECT_TRUE(LogHas("finds the track full"));
}

TEST_F(TrackFixture, TheBossInfoHandlerOfTheCurrentGarageAnswersAfterTwoLoads) {
    StartGarage();
    // These references don't keep their objects alive: once the second load has replaced the
    // garage, both must test false.
    engine::Ref<garage::RaceArea> first(Area());
    engine::Ref<engine::GameObject> firstButton(Area()->challengeBtn);
    // A listener that goes with the first garage, as the first track's handler does.
    int staleCalls = 0;
    // The listener is registered with the first track as its owner, so it has to fall silent when
    // that track goes. The counter lives in the test and can still be read after the reload.
    EventManager::Instance().AddEventListener(
        EventManager::RACE_AREA_BOSS_INFO,
        EventHandlerDelegate(first.Get(), "stale", [&](const EventParam&) { ++staleCalls; }));
    StartGarage();
    ASSERT_FALSE(first) << "the first garage's track is gone";
    ASSERT_FALSE(firstButton);
    engine::GameObject* button = Area()->challengeBtn.Get();
    ASSERT_NE(button, nullptr);
    auto* press = button->GetComponent<engine::Button>();

    // The two dispatches ask for opposite states, on and then off with a caption, so a button that
    // ignored the event would fail one of them.
    EventManager::Instance().DispatchEvent(EventManager::RACE_AREA_BOSS_INFO, EventInfo{true, {}, ""});
    EXPECT_TRUE(press->interactable());
    EXPECT_EQ(staleCalls, 0) << "only the live track answers";

    EventManager::Instance().DispatchEvent(EventManager::RACE_AREA_BOSS_INFO, EventInfo{false, {}, "3:00"});
    EXPECT_FALSE(press->interactable());
    const auto* caption = button->GetComponentInChildren<engine::Text>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "3:00");
}

TEST_F(TrackFixture, AStoredHighestTrackIsTheCurrentOneAndAnUnknownOneLeavesTrackZero) {
    // 3 is a valid index, while 42 lies past the end and -5 below the start, so both of those must
    // fall back to track 0.
    for (int stored : {3, 42, -5}) {
        prefs.SetInt("highestTrack", stored);
        StartGarage();
        const int expected = stored >= 0 && stored < static_cast<int>(Area()->tracks.size()) ? stored : 0;
        // Without a track at index 3 the expected value would fall back to 0, and the valid case
        // would no longer differ from the invalid ones.
        ASSERT_GT(Area()->tracks.size(), 3u);
        EXPECT_EQ(Road(), Area()->tracks[static_cast<size_t>(expected)].Get()) << stored;
        for (size_t i = 0; i < Area()->tracks.size(); ++i)
            EXPECT_EQ(Area()->tracks[i]->gameObject()->activeSelf(), static_cast<int>(i) == expected);
    }
}

TEST_F(TrackFixture, SwitchingTracksReaddsEveryCarAtTheStartOfTheNewRoad) {
    StartGarage();
    garage::Car* a = Lend(0, 1);
    garage::Car* b = Lend(1, 2);
    // The cars must have left the start, or a position of 0 after the switch would prove nothing.
    RunSeconds(2);
    ASSERT_GT(a->arcLengthPosition, 0.0f);
    // Drops the sounds of the two Lend calls, so the count below covers the switch alone.
    timeline.Clear();
    Area()->CycleTracks();
    EXPECT_EQ(Road(), Area()->tracks[1].Get());
    EXPECT_EQ(LentLevels(Track()), (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(a->arcLengthPosition, 0.0f);
    EXPECT_FLOAT_EQ(b->arcLengthPosition, 0.0f);
    EXPECT_EQ(timeline.Count("sound AddToTrack"), 1u) << "one add for the whole switch";
}

TEST_F(TrackFixture, TheReadOutShowsBoostedEarningsAndTheBadges) {
    StartGarage();
    Lend(0, 0); // 4 coins a second
    Road()->earningsMultiplier = 1.5;
    menus::SpeedBoostMenu::SetBoostStates(true, false, false);
    Step();
    EXPECT_DOUBLE_EQ(garage::RaceArea::earningsPerSecond_raw, 4);
    // The raw value stays at the car's own 4, while the boosted one is 4 x 2 for the speed boost x
    // 1.5 for the road = 12.
    EXPECT_DOUBLE_EQ(garage::RaceArea::earningsPerSecond, 4 * 2 * 1.5);
    EXPECT_TRUE(Area()->speedMultiplierObj->activeSelf());
    EXPECT_EQ(Label(Area()->speedMultiplierText), "x2");

    // The third flag is the x5 boost. The label shows it combined with the road's multiplier, 5 x
    // 1.5 = 7.5, and the x5 badge takes the place of the ordinary earnings badge.
    menus::SpeedBoostMenu::SetBoostStates(false, false, true);
    Area()->RefreshEarningsMultiplier();
    EXPECT_TRUE(Area()->x5MultiplierObj->activeSelf());
    EXPECT_FALSE(Area()->earningsMultiplierObj->activeSelf());
    EXPECT_EQ(Label(Area()->x5MultiplierText), "x7.5");
    EXPECT_EQ(Label(Area()->x5MultiplierTimerText).find('-'), std::string::npos) << "never a negative time";
}

} // namespace
} // namespace pitlane::game::test
