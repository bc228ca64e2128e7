// The end of a race on the real runtime: the result taken at the finish, the stored result keys, the end
// dialog's fill and its buttons (quit, retry, the revive and double rewards).

#include "engine/store/PrefsStore.h"
#include "game/core/Util.h"
#include "tests/game/race/RaceFixture.h"
#include "game/race/RacePresentation.h"

namespace pitlane::game::test {
namespace {

using RaceEndTest = RaceFixture;

// Plays whole races on the fake clock until the end dialog opens, then checks the preference
// store, the controller's static state and the dialog's widgets. The race parameters are set
// before the scene loads, through StartRace or directly, and the dialog must be open before a
// button is clicked or a video callback is called. Where the winner matters, the car levels decide
// it: 40 against 0 wins, 10 against 49 loses. The parameters outlive a scene load, and that is
// what the retry tests rely on.
TEST_F(RaceEndTest, TheResultIsTakenAtTheFinishAndStoredWhenTheDialogOpens) {
    const struct {
        int playerLevel, opponentLevel;
        bool won;
    } cases[] = {{40, 0, true}, {10, 49, false}};
    for (const auto& c : cases) {
        // Both keys start at 1, so a 0 read after the race must have been written by the race
        // itself.
        store.SetInt("doubleRaceReward", 1); // left over from an earlier race
        store.SetInt("firstPlaceBonus", 1);
        RaceController* race = StartRace(c.playerLevel, c.opponentLevel);
        bool sawFinish = false;
        bool aheadAtFinish = false;
        int placeAtFinish = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                // Latches on the first frame that shows the player finished; later frames may
                // reorder the cars before the dialog opens.
                if (!sawFinish && player().finishedRace) {
                    sawFinish = true;
                    aheadAtFinish = player().arcLength > opponent().arcLength;
                    const auto& list = race->racers;
                    // The list has the leader last, so among twelve cars index 11 gives place 1
                    // and index 0 gives place 12.
                    placeAtFinish =
                        12 - static_cast<int>(std::find(list.begin(), list.end(), &player()) - list.begin());
                }
                return race->DialogOpen();
            },
            120));
        EXPECT_EQ(race->won(), c.won);
        EXPECT_EQ(aheadAtFinish, c.won);
        EXPECT_EQ(race->place(), placeAtFinish);
        // The default of 7 is none of the expected values, so a missing key fails instead of
        // passing as 0 or -1. A win stores the event index StartRace passed, which is 0.
        EXPECT_EQ(store.GetInt("wonRaceEventIndx", 7), c.won ? 0 : -1);
        // Winning means beating the opponent only, so a won race can still end behind a filler;
        // the bonus needs place 1 as well.
        EXPECT_EQ(store.GetInt("firstPlaceBonus", 7), c.won && race->place() == 1 ? 1 : 0);
        EXPECT_EQ(store.GetInt("doubleRaceReward", 7), 0);
        EXPECT_EQ(store.HasKey("ad_race_count_down"), !c.won);
        EXPECT_EQ(*RaceController::adRaceTrigger, c.won);
        EXPECT_TRUE(race->endRaceDialog->activeSelf());
        EXPECT_FALSE(race->hud->racing);
        // A key left by a lost race would make a following won case fail its HasKey check.
        store.DeleteKey("ad_race_count_down");
    }
}

TEST_F(RaceEndTest, TheScriptedFirstRaceStoresItsOwnIndexAndEndsTheTutorial) {
    int forcedDone = 0;
    std::vector<bool> intents;
    // Subscribed before the scene opens, so the single signals expected below cover the set-up as
    // well as the finish.
    RaceController::raceTutorialCompletionIntent.Subscribe(nullptr, [&](bool v) { intents.push_back(v); });
    RaceController::raceTutorialForcedDone.Subscribe(nullptr, [&] { ++forcedDone; });
    RaceController::SetTutorialParameters();
    RaceController::parameters->playerLevel = 40; // sure to win
    RaceController* race = OpenRaceScene();
    // The first reward shows the default icon and 3000, so the new-track panel stays hidden.
    EXPECT_TRUE(race->reward1Obj->activeSelf());
    EXPECT_EQ(race->reward1Image->sprite(), race->defaultRewardSprite);
    EXPECT_FALSE(race->trackReward->activeSelf());
    ASSERT_TRUE(RunUntilDialog());
    EXPECT_TRUE(race->won());
    // The scripted race stores -999 where other wins store their event index.
    EXPECT_EQ(store.GetInt("wonRaceEventIndx", 7), -999);
    EXPECT_EQ(forcedDone, 1);
    EXPECT_EQ(intents, std::vector<bool>{true});
}

TEST_F(RaceEndTest, ABossRaceHidesTheRewardsAndTheDoubleButton) {
    RaceController::SetParameters(3, 40, 0, 0.5f, "", 0, "", 0, "boss_1", "Boss", false, false, nullptr,
                                  race::RaceType::BOSS, 0);
    std::vector<std::string> events;
    RaceController::trackingEvent.Subscribe(nullptr, [&](const std::string& e) { events.push_back(e); });
    RaceController* race = OpenRaceScene();
    EXPECT_FALSE(race->reward1Obj->activeSelf());
    EXPECT_FALSE(race->reward2Obj->activeSelf());
    EXPECT_TRUE(race->trackReward->activeSelf());
    ASSERT_TRUE(RunUntilDialog());
    EXPECT_FALSE(race->doubleButton->gameObject()->activeSelf());
    // Comparing the whole list also proves that the event is sent exactly once.
    EXPECT_EQ(events, std::vector<std::string>{"NO1_NO_RESURRECTION_SUCCESS"});
    EXPECT_EQ(store.GetInt("wonRaceEventIndx", 7), 3);
}

TEST_F(RaceEndTest, RetryKeepsTheParametersAndResetsTheLevelReward) {
    RaceController::SetParameters(2, 40, 0, 0.5f, "coins", 500, "gems", 5, "", "", false, false, nullptr,
                                  race::RaceType::AD, 0);
    // Scene 5 is used instead of the fixture's default, so the check after the retry shows that
    // the same scene was loaded again.
    RaceController* race = OpenRaceScene(5);
    EXPECT_EQ(race->reward1Text->text(), Util::FormattedCurrency(500, true));
    EXPECT_TRUE(race->reward2Obj->activeSelf());
    ASSERT_TRUE(RunUntilDialog());
    store.SetInt("level_reward_amount", 3);
    const float firstStart = race->raceStartTime;
    Click(race->retryButton.Get());
    EXPECT_EQ(store.GetInt("level_reward_amount", 0), 1);
    // Instance() may be null between the two scenes. The later start time identifies the new race,
    // since a new controller could be given the old one's address.
    ASSERT_TRUE(RunUntil(
        [&] { return RaceController::Instance() && RaceController::Instance()->raceStartTime > firstStart; },
        5));
    RaceController* again = RaceController::Instance();
    EXPECT_FALSE(again->RaceEnded());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 5);
    EXPECT_EQ(RaceController::parameters->raceEventIndx, 2);
    EXPECT_EQ(again->myRacer->level(), 40);
}

TEST_F(RaceEndTest, WithoutAVideoTheVideoButtonsDoNothing) {
    StartRace(40, 0);
    ASSERT_TRUE(RunUntilDialog());
    RaceController& race = controller();
    Click(race.ResurrectionBtn.Get());
    Click(race.doubleButton.Get());
    // Leaves enough frames for a reload to show if a click had asked for one.
    Step(30);
    EXPECT_EQ(RaceController::Instance(), &race); // no reload
    EXPECT_FALSE(RaceController::parameters->boost);
    EXPECT_EQ(store.GetInt("doubleRaceReward", 7), 0);
}

TEST_F(RaceEndTest, TheReviveVideoRetriesWithTheBoostAndTheNextRaceDrivesOneLevelHigher) {
    StartRace(20, 20);
    ASSERT_TRUE(RunUntilDialog());
    const float firstStart = controller().raceStartTime;
    // Calls the video's completion handler directly, so no ad has to play. The boost then lifts
    // the level from 20 to 21 in the reloaded race.
    controller().WatchedAdForBoost();
    ASSERT_TRUE(RunUntil(
        [&] { return RaceController::Instance() && RaceController::Instance()->raceStartTime > firstStart; },
        5));
    EXPECT_TRUE(RaceController::parameters->boost);
    EXPECT_EQ(player().level(), 21);
    EXPECT_TRUE(player().startBoost);
}

TEST_F(RaceEndTest, TheDoubleVideoPaysOnceAndShowsFiveTimesTheBonus) {
    // The bonus is set to 1 below, and the expected result is five times the stored level reward:
    // 3 gives 15.
    const struct {
        int levelReward;
        int bonus;
    } cases[] = {{1, 5}, {2, 10}, {3, 15}};
    for (const auto& c : cases) {
        RaceController::SetParameters(1, 49, 0, 0.5f, "coins", 1000, "", 0, "", "", false, false, nullptr,
                                      race::RaceType::FREE, 2);
        OpenRaceScene();
        ASSERT_TRUE(RunUntilDialog());
        RaceController& race = controller();
        store.SetInt("level_reward_amount", c.levelReward);
        race.bonusPrizeAmnt = 1; // a first place
        race.WatchedRewardedAd();
        race.WatchedRewardedAd(); // a second answer pays nothing more
        EXPECT_EQ(race.bonusPrizeAmnt, c.bonus);
        EXPECT_EQ(race.bonusPrizeAmount->text(), std::to_string(c.bonus));
        EXPECT_FALSE(race.doubleButton->gameObject()->activeSelf());
        EXPECT_EQ(store.GetInt("doubleRaceReward", 0), 1);
        race.DoubleRewardText(0);
        // Five times the 1000 coins, the same in all three cases, so the level reward does not
        // enter the coin text.
        EXPECT_EQ(race.reward1Text->text(), Util::FormattedCurrency(5000, true));
    }
}

TEST_F(RaceEndTest, QuitLoadsTheGarage) {
    StartRace(40, 0);
    ASSERT_TRUE(RunUntilDialog());
    Click(controller().quitButton.Get());
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::GetActiveScene().buildIndex == SCENE_GARAGE; }, 5));
    // Race mode is on once a race is set up, so false here shows that leaving turned it off.
    EXPECT_FALSE(*RaceController::InRaceMode);
}

} // namespace
} // namespace pitlane::game::test
