// The onboarding in the real garage: the stored step resumed through its floor and the menu steps'
// resume map, each step's gate as the design gives it, kills at the steps that used to strand a
// player, the pop-up gate and the offer clock, the idle hints and the character talks.

#include "engine/core/Seams.h"
#include "game/core/StoredKeys.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/MergeCarScene.h"
#include "game/garage/MergeSpace.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/guidance/StepTable.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/Submenus.h"
#include "game/race/RaceController.h"
#include "tests/game/guidance/OnboardingFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using guidance::E_TUTORIALSTEP;
using guidance::StepTable;
using guidance::TutorialManager;

// ---- the stored step ----

TEST(OnboardingResumeTest, AStoredStepIsClampedAndTheMenuStepsResumeWhereTheirMenuOpens) {
    // Each pair is a stored number and the step it resumes at. Numbers below 0 become 0 and
    // numbers above 58 become 58, so 59 and 1000 both give 58. Among the steps between, 36 and 37
    // go back to 34 and 45 goes back to 44, while 52, 53 and 54 go forward to 55. The rest of the
    // list stays where it is.
    const std::vector<std::pair<int, int>> cases{{-5, 0},  {0, 0},   {2, 2},   {27, 27},  {34, 34}, {36, 34},
                                                 {37, 34}, {44, 44}, {45, 44}, {52, 55},  {53, 55}, {54, 55},
                                                 {55, 55}, {58, 58}, {59, 58}, {1000, 58}};
    for (const auto& [stored, resumed] : cases)
        EXPECT_EQ(+TutorialManager::ResumeStep(stored), resumed) << "stored " << stored;
}

using OnboardingTest = OnboardingFixture;

// With an empty store the start-up leads to step 2 within the three seconds that StartGarage runs.
// The same number is then in the store, so entering a step also saves it.
TEST_F(OnboardingTest, ANewPlayerStartsAtTheFirstTalkAndAGarageThatProvesMoreStartsLater) {
    StartGarage();
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(store.GetInt("tutorial_step"), 2);
}

TEST_F(OnboardingTest, TheResumeFloorComesFromTheRestoredBoard) {
    // A level-3 car was unlocked and two level-1 cars stand on the board, but the stored step is 4.
    store.SetInt("tutorial_step", 4);
    // The stored values must be in place before StartGarage, since the resume works them out
    // during start-up. The unlock of 3 is higher than either car on the board, and together with
    // the board it lifts the resume above the stored 4.
    store.SetInt("highestMergeUnlock", 3);
    store.SetString("mergeAreaState", Board({{1, 0}, {1, 0}, {-1, 0}, {-1, 0}}));
    StartGarage();
    EXPECT_EQ(step(), +E_TUTORIALSTEP::TRACK_3);
}

// The stored 52 is one of the numbers that ResumeStep sends forward to 55. The garage therefore
// opens on the boss talk and not on a button inside a closed menu, and boss races are already
// allowed at that point.
TEST_F(OnboardingTest, AStoredWheelPurchaseOrAFinishedRaceTalkMovesOn) {
    store.SetInt("tutorial_step", 52);
    StartGarage();
    EXPECT_EQ(step(), +E_TUTORIALSTEP::BOSS_CHALLENGE_2);
    EXPECT_TRUE(TutorialManager::CanRaceBosses());
}

TEST_F(OnboardingTest, TheRaceTalkResumesAtTheRewardAfterTheScriptedRace) {
    store.SetInt("tutorial_step", 27);
    store.SetInt("highestMergeUnlock", 4);
    RegisterGameScenes(); // the game's wiring: the onboarding hears the race set-up from the start
    race::RaceController::SetTutorialParameters();
    // Setting the scripted race's parameters raises this flag before a garage exists. The resume
    // below depends on it: a stored 27 with the flag up goes to the reward and not back to the
    // race talk.
    EXPECT_TRUE(TutorialManager::finishRaceTutorial());
    StartGarage();
    // No reward popup is up, so the reward step hands on to the gems talk.
    EXPECT_EQ(step(), +E_TUTORIALSTEP::GIVE_GEMS_1);
    // The garage start uses the flag up, so it stands for one finished race and is down again once
    // the step has moved on.
    EXPECT_FALSE(TutorialManager::finishRaceTutorial());
}

// No garage is started here, because the static call works on the stored number alone. A stored 27
// becomes 28, while 31 is already past the race talk and stays, so a won race cannot send a player
// back.
TEST_F(OnboardingTest, AWonRaceRewritesAStoredRaceTalkOnly) {
    store.SetInt("tutorial_step", 27);
    TutorialManager::ForceRaceTutorialDone();
    EXPECT_EQ(store.GetInt("tutorial_step"), 28);
    store.SetInt("tutorial_step", 31);
    TutorialManager::ForceRaceTutorialDone();
    EXPECT_EQ(store.GetInt("tutorial_step"), 31);
}

// ---- the table ----

TEST(StepTableTest, TheShippedTableHasOneRowPerStepAndEveryGateOfTheDesign) {
    engine::LoadReport report;
    // The table is read from the assets directory, so this test checks the data that ships and
    // fails when the file and the list below drift apart.
    const StepTable table =
        StepTable::Load(std::filesystem::path(PITLANE_ASSETS_DIR) / StepTable::FILE_NAME, report);
    ASSERT_TRUE(report.ok()) << report.Text();
    // There is one row for each step from 0 to 58, and the row's index is the step number. The
    // lookups below index the rows without a bounds check, which is why a wrong size has to end
    // the test here.
    ASSERT_EQ(table.rows.size(), 59u);
    // Steps, crate drops, board mask, track drops, whitelisted buttons.
    struct Gate {
        // One group of steps that share the same gate. A step belongs to exactly one group, which
        // the count at the end of the test checks.
        std::vector<int> steps;
        const char* drops;
        // The mask is 0 for a locked board and -1, with all bits set, for a free one. The values
        // 1, 2, 4 and 8 each have a single bit set and so leave just one part of the interactions
        // open.
        int board;
        bool track;
        std::vector<std::string> buttons;
    };
    // A change to a gate in the shipped table has to be made here as well. To give one step a
    // different gate, take its number out of its old group, or it is counted twice.
    const std::vector<Gate> design{
        {{0, 2, 3}, "off", -1, true, {}},
        {{4}, "off", 0, false, {"buyCarButton"}},
        {{5}, "off", 1, false, {}},
        {{6, 18}, "off", -1, true, {}},
        {{8}, "off", 2, true, {}},
        {{10, 12, 13}, "off", 2, false, {}},
        {{14}, "off", -1, true, {"buyCarButton"}},
        {{16}, "off", 4, true, {}},
        {{22}, "off", 8, true, {}},
        {{7, 9, 11, 15, 17, 21, 24, 25, 26, 27, 28, 29, 30, 31, 33, 35, 40, 43, 47, 49, 50, 56},
         "off",
         0,
         false,
         {}},
        {{34}, "off", 0, false, {"speedUpButton"}},
        {{36}, "off", 0, false, {"buySpeedUpButton_ads", "buySpeedUpButton_gems"}},
        {{37}, "off", 0, false, {"speedUpExitButton"}},
        {{41}, "off", 0, false, {"missionsButton"}},
        {{44}, "off", 0, false, {"CheckinBtn"}},
        {{45}, "off", -1, true, {"CheckinAdBtn", "CheckinDiamondBtn"}},
        {{48}, "off", 0, false, {"boostsButton"}},
        {{51}, "off", 0, false, {"vipButton"}},
        {{52}, "off", -1, true, {"buyVipButton_ads", "buyVipButton_gems"}},
        {{53}, "off", 0, false, {"buyVipButton_get"}},
        {{54}, "off", -1, true, {"buyVipButton_exit"}},
        {{55}, "wheel", 0, false, {}},
        {{1, 19, 20, 23, 32, 38, 39, 42, 46, 57, 58}, "on", -1, true, {}},
    };
    // Counts how often the groups name each step. A forgotten step stays at 0 and a step listed
    // twice reaches 2, and both fail the check for exactly 1 below.
    std::vector<int> seen(59, 0);
    for (const Gate& gate : design)
        for (int s : gate.steps) {
            ++seen[static_cast<size_t>(s)];
            const guidance::StepGate& g = table.rows[static_cast<size_t>(s)].gate;
            using D = guidance::StepGate::Drops;
            // Any text other than "on" and "off" falls through to the wheel case, so a misspelt
            // entry above shows up as a mismatch at its step and not as an error of its own.
            const D drops = std::string(gate.drops) == "on"    ? D::ON
                            : std::string(gate.drops) == "off" ? D::OFF
                                                               : D::WHILE_WHEEL_OPEN;
            EXPECT_EQ(g.drops, drops) << "step " << s;
            EXPECT_EQ(g.board, gate.board) << "step " << s;
            EXPECT_EQ(g.track, gate.track) << "step " << s;
            EXPECT_EQ(g.buttons, gate.buttons) << "step " << s;
        }
    // Without this pass a step missing from the groups would go unnoticed, because the loop above
    // looks at the listed steps alone.
    for (int s = 0; s <= 58; ++s)
        EXPECT_EQ(seen[static_cast<size_t>(s)], 1) << "step " << s << " is in the design's gate table once";
    // The open prize wheel frees the board at step 55.
    EXPECT_EQ(table.rows[55].gate.wheelBoard, -1);
    EXPECT_TRUE(table.rows[55].gate.wheelTrack);
}

TEST(StepTableTest, AFaultyTableIsRefusedWithTheEntryNamed) {
    // Each pair holds a table and a piece of the message it must cause. The faults are, in order,
    // an unknown verb, a malformed delay, a missing argument, a first row numbered 1, a name that
    // does not fit its step, an undeclared button and too few rows.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"buttons":{},"steps":[{"step":0,"name":"___OFFLINE_EARNINGS","kind":"pseudo","entry":["wave"]}]})",
         "'wave' is not a verb"},
        {R"({"buttons":{},"steps":[{"step":0,"name":"___OFFLINE_EARNINGS","kind":"pseudo","entry":["@x show"]}]})",
         "not a delay"},
        {R"({"buttons":{},"steps":[{"step":0,"name":"___OFFLINE_EARNINGS","kind":"pseudo","entry":["bubble"]}]})",
         "takes 1 argument"},
        {R"({"buttons":{},"steps":[{"step":1,"name":"NONE","kind":"none"}]})", "must run 0, 1, 2"},
        {R"({"buttons":{},"steps":[{"step":0,"name":"NONE","kind":"none"}]})", "is not the name of step 0"},
        {R"({"buttons":{},"steps":[{"step":0,"name":"___OFFLINE_EARNINGS","kind":"pseudo","gate":{"buttons":["x"]}}]})",
         "'x' is not one of the table's buttons"},
        {R"({"buttons":{},"steps":[{"step":0,"name":"___OFFLINE_EARNINGS","kind":"pseudo"}]})",
         "holds 1 rows"},
    };
    for (const auto& [text, why] : cases) {
        engine::LoadReport report{"onboarding.json"};
        const auto json = engine::ParseJsonText(text, report);
        // The texts are well-formed JSON, so the refusal has to come from StepTable::Parse and not
        // from the JSON reader.
        ASSERT_TRUE(json);
        const StepTable table = StepTable::Parse(*json, report);
        EXPECT_FALSE(table.usable()) << text;
        // The message is searched for and not compared whole. These tables have a single row each,
        // so a text may also be reported for its row count next to the fault it was written for.
        EXPECT_NE(report.Text().find(why), std::string::npos) << report.Text();
    }
}

TEST_F(OnboardingTest, EachStepsGateHoldsAfterItsEntry) {
    store.SetInt("tutorial_step", 58);
    StartGarage();
    const StepTable& table = StepTable::Assets();
    // The sample takes in the different kinds of gate: locked boards (4, 24), the single-bit masks
    // 1, 2, 4 and 8 (5, 8, 10, 16, 22), a free board without crate drops (45) and a free board
    // with them (57).
    for (int s : {4, 5, 8, 10, 16, 22, 24, 45, 57}) {
        tutorial()->SetStep(static_cast<E_TUTORIALSTEP>(s), false);
        const guidance::StepGate& g = table.rows[static_cast<size_t>(s)].gate;
        // The expected values come from the loaded table, which the design test checks separately.
        // Here the question is whether SetStep carries them to the board: step 16, for example,
        // must leave mask 4 and open track drops.
        EXPECT_EQ(board()->interactionMask(), g.board) << "step " << s;
        EXPECT_EQ(board()->allowActionInteractions(), g.track) << "step " << s;
        // The car shop is there, so its purchase steps bring no crates.
        const bool drops = g.drops == guidance::StepGate::Drops::ON;
        // Of the sampled steps, 57 is the one with drops on, so the other eight must answer false.
        EXPECT_EQ(TutorialManager::AllowDrops(), drops) << "step " << s;
        // The step is stored on the way back too: the first pass goes from 58 to 4 and the store
        // must follow.
        EXPECT_EQ(store.GetInt("tutorial_step"), s);
    }
}

// ---- kills at the steps that used to strand a player ----

TEST_F(OnboardingTest, AKillAfterTheGiftCrateKeepsItAndTheCrateStepFindsItAgain) {
    // Step 11 hands on to the crate step while the garage starts, and the gift goes into the first
    // empty space. In the saved board that is the second entry, which changes from {-1, 0} to {1,
    // 1}: a level-1 car in a crate.
    store.SetInt("tutorial_step", 11);
    store.SetInt("highestMergeUnlock", 1);
    store.SetString("mergeAreaState", Board({{1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}));
    StartGarage();
    ASSERT_EQ(step(), +E_TUTORIALSTEP::FREE_OPEN_1);
    EXPECT_EQ(prefs().GetString("mergeAreaState"), Board({{1, 0}, {1, 1}, {-1, 0}, {-1, 0}}))
        << "the gift crate is saved with the step";
    // KillAndRelaunch copies committed entries alone, so without this wait the crate could be
    // missing from the second run and the test would prove nothing about keeping it.
    RunGame(6); // the steady save reaches the disk
    KillAndRelaunch();
    // The crate came back with the board; two level-1 cars put the floor at the merge that follows.
    ASSERT_TRUE(board()->Spaces()[1]->IsCrated());
    // The crated car counts for the floor like an open one. The stored crate step is therefore
    // skipped although the crate is still shut, and the player must be able to open it during the
    // merge step.
    ASSERT_EQ(step(), +E_TUTORIALSTEP::MERGE_2);
    TapOn("Garage/Canvas/Board/Space1");
    RunGame(1);
    // The crate has to be open before the drag, since the merge needs two plain level-1 cars.
    ASSERT_FALSE(board()->Spaces()[1]->IsCrated());
    DragOn("Garage/Canvas/Board/Space1", "Garage/Canvas/Board/Space0");
    RunGame(1);
    ASSERT_EQ(step(), +E_TUTORIALSTEP::NEW_2) << "the new car's reveal is up";
    // The reveal is closed by a direct call here. The next test goes through the close control, so
    // both ways out of the reveal are covered.
    garage::MergeCarScene::Instance()->Close();
    RunGame(0.5);
    EXPECT_EQ(step(), +E_TUTORIALSTEP::GOOD_JOB_2);
}

TEST_F(OnboardingTest, TheCrateStepWithNoCrateOnTheBoardGivesItAgain) {
    // Stored by a kill between the step and the board's save: step 12 and no crate.
    store.SetInt("tutorial_step", 12);
    store.SetInt("highestMergeUnlock", 1);
    store.SetString("mergeAreaState", Board({{1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}));
    StartGarage();
    ASSERT_EQ(step(), +E_TUTORIALSTEP::FREE_OPEN_1);
    // The crate returns to the same space as in the first gift, which shows that the step checks
    // the board for a crate on entry and does not rely on the step before it having run.
    EXPECT_EQ(prefs().GetString("mergeAreaState"), Board({{1, 0}, {1, 1}, {-1, 0}, {-1, 0}}));
    TapOn("Garage/Canvas/Board/Space1");
    RunGame(1);
    ASSERT_EQ(step(), +E_TUTORIALSTEP::MERGE_2);
    DragOn("Garage/Canvas/Board/Space1", "Garage/Canvas/Board/Space0");
    RunGame(1);
    // The merged car stands on the space the drag ended on: two level-1 cars leave one of level 2
    // on Space0.
    EXPECT_EQ(board()->Spaces()[0]->Level(), 2);
    ASSERT_EQ(step(), +E_TUTORIALSTEP::NEW_2) << "the new car's reveal is up";
    RunGame(TutorialManager::FOCUS_HIDE_SECONDS); // the circle opens and its layer goes
    TapOn(REVEAL_CLOSE);
    RunGame(0.5);
    EXPECT_EQ(step(), +E_TUTORIALSTEP::GOOD_JOB_2) << "closing the reveal goes on";
}

TEST_F(OnboardingTest, AKillInsideTheSpeedBoostMenuResumesAtItsButtonAndGoesOnThroughTheMenu) {
    // A stored 36 resumes at 34, the step that waits for the menu's button. The rest of the test
    // walks forward from there with real taps, so it fails if a link between the steps is broken.
    store.SetInt("tutorial_step", 36);
    store.SetInt("highestMergeUnlock", 5);
    StartGarage();
    // The menu is shut after a restart: the player is taken back to the button that opens it.
    RunGame(TutorialManager::MISSING_BUTTON_GRACE + 0.5);
    ASSERT_EQ(step(), +E_TUTORIALSTEP::SPEED_BOOST_MENU);
    TapOn("Garage/Hud/SpeedBoostButton");
    RunGame(0.5);
    ASSERT_EQ(step(), +E_TUTORIALSTEP::SPEED_BOOST_EXPLANATION);
    EXPECT_EQ(menus::Submenus::Instance()->CurrentSubmenu(), menus::SubmenuType::SPEED_BOOST);
    RunGame(1.2);
    TapTalk();
    // The wait is longer than the grace for a missing button. Had the buy buttons not been found,
    // the onboarding would have gone back to the step that opens the menu, as it does for a menu
    // that is shut.
    RunGame(TutorialManager::MISSING_BUTTON_GRACE + 0.5);
    EXPECT_EQ(step(), +E_TUTORIALSTEP::SPEED_BOOST_BUY) << "its buy buttons are there to press";
}

TEST_F(OnboardingTest, AKillAtTheWheelsCollectStepResumesAtTheBossTalk) {
    // Stored 53 goes forward to 55, past the steps inside the wheel's menu, so the player does not
    // depend on a collect button that a restart has taken away.
    store.SetInt("tutorial_step", 53);
    store.SetInt("highestMergeUnlock", 9);
    StartGarage();
    ASSERT_EQ(step(), +E_TUTORIALSTEP::BOSS_CHALLENGE_2);
    RunGame(2.5); // the boss speaks 2 s after the entry
    // TapTalk itself waits 1.1 s before it presses, and it picks the boss's or the mascot's button
    // by the panel that is visible. The same call therefore works for each message here.
    TapTalk();
    EXPECT_EQ(step(), +E_TUTORIALSTEP::RACE_INFO_2);
    TapTalk();
    EXPECT_EQ(step(), +E_TUTORIALSTEP::DEFEAT_BOSS_1);
    // A boss race won moves the onboarding to its end.
    TutorialManager::BeatBossRace();
    EXPECT_EQ(step(), +E_TUTORIALSTEP::POST_ONBOARDING_0);
}

// ---- gates, pop-up gate, offer clock ----

TEST_F(OnboardingTest, TheShopSellsTheSecondCarOnlyWhileTheBoardHoldsOne) {
    store.SetInt("tutorial_step", 4);
    // One level-0 car stands on the board, so the player still needs a second one to merge and the
    // shop has to sell it.
    store.SetString("mergeAreaState", Board({{0, 0}, {-1, 0}, {-1, 0}, {-1, 0}}));
    StartGarage();
    ASSERT_EQ(step(), 4);
    EXPECT_FALSE(TutorialManager::BlockCarPurchases());
    tutorial()->SetStep(E_TUTORIALSTEP::MERGE_1, false);
    EXPECT_FALSE(TutorialManager::BlockCarPurchases());
    // The second car is parked directly, without the shop, so the change in the answer below comes
    // from the board alone. The step stays at MERGE_1.
    board()->Spaces()[1]->ParkMergeableObject(
        garage::MergeableObjectFactory::Instance()->Create(0, false, false, true),
        garage::E_MERGESPACECRATESTATE::NORMAL);
    EXPECT_TRUE(TutorialManager::BlockCarPurchases());
    tutorial()->SetStep(E_TUTORIALSTEP::NEW_1, false);
    // The board still holds two cars, so the block depends on the step as well as on the number of
    // cars.
    EXPECT_FALSE(TutorialManager::BlockCarPurchases());
}

TEST_F(OnboardingTest, NothingPopsUpDuringATalkAndCratesOpenByThemselvesFromTheFourthNewCar) {
    StartGarage();
    RunGame(2.5); // the first talk shows
    EXPECT_FALSE(TutorialManager::AllowInterruptions(false));
    // From here on the steps are set by hand. The crates' answer changes with the step, but a
    // focus circle on screen holds it back even at a step that allows it.
    tutorial()->SetStep(E_TUTORIALSTEP::RACE_MENU_DETAILS, false);
    EXPECT_FALSE(TutorialManager::AllowAutoCrateOpens());
    tutorial()->SetStep(E_TUTORIALSTEP::NEW_4, false);
    EXPECT_FALSE(TutorialManager::AllowAutoCrateOpens()) << "not while the focus circle is shown";
    RunGame(TutorialManager::FOCUS_HIDE_SECONDS + 0.1);
    EXPECT_TRUE(TutorialManager::AllowAutoCrateOpens());
    // The talk panel of the earlier step is still up until a step takes it down; at a free step with
    // nothing showing the gate opens.
    guidance::CharacterOverlayController::Instance()->PopOutCharacter();
    EXPECT_TRUE(TutorialManager::AllowInterruptions(false));
    EXPECT_TRUE(TutorialManager::ShouldShowOfflineEarnings());
    // Accepting starts the spacing between two offline popups. The question is answered with no
    // right away, and with yes again once the spacing is over; the extra 0.1 s below carries the
    // clock past the limit.
    TutorialManager::AcceptedOfflineEarnings();
    EXPECT_FALSE(TutorialManager::ShouldShowOfflineEarnings());
    RunGame(TutorialManager::OFFLINE_EARNINGS_SPACING + 0.1);
    EXPECT_TRUE(TutorialManager::ShouldShowOfflineEarnings());
}

TEST_F(OnboardingTest, TheOfferClockAsksFromStep32EveryTwoToFiveSeconds) {
    std::vector<double> asked;
    // The hook stands in for the real offer. It notes the game time of each question and answers
    // false, so the clock goes on asking through the whole test.
    engine::HookOverride<bool()> offers(TutorialManager::tryMakeOffer, [&] {
        asked.push_back(engine::Runtime::Current().time().time);
        return false;
    });
    // Step 31 lies just before the range in which offers are made. Twenty seconds is four times
    // the longest gap, so the silence is not a matter of chance.
    store.SetInt("tutorial_step", 31);
    StartGarage();
    RunGame(20);
    EXPECT_TRUE(asked.empty()) << "never before the fourth new car";
    tutorial()->SetStep(E_TUTORIALSTEP::NEW_4, false);
    // Taken before a frame has run at the new step, so the first gap is measured from the moment
    // the step was set.
    const double from = game().time().time;
    RunGame(1.9);
    EXPECT_TRUE(asked.empty()) << "the first frame only schedules";
    RunGame(20);
    // The gaps last at most about 5 s and 21.9 s have gone by since the step was set, so four
    // questions fit even when each gap is the longest: 4 x 5.1 = 20.4.
    ASSERT_GE(asked.size(), 4u);
    EXPECT_GE(asked[0] - from, 2.0);
    EXPECT_LE(asked[0] - from, 5.1);
    for (size_t i = 1; i < asked.size(); ++i) {
        EXPECT_GE(asked[i] - asked[i - 1], 2.0 - 1e-3);
        // A question falls on a frame and not on the exact time, so a gap may run over by a frame.
        // The lower limit allows for rounding alone.
        EXPECT_LE(asked[i] - asked[i - 1], 5.0 + 0.05);
    }
}

TEST_F(OnboardingTest, TheOfflinePopupParksTheStepAndHandsItBackWithItsEntry) {
    store.SetInt("tutorial_step", 13);
    store.SetInt("highestMergeUnlock", 1);
    // Two open level-1 cars fit step 13, so the resume leaves the stored step as it is and the
    // popup has a known step to park.
    store.SetString("mergeAreaState", Board({{1, 0}, {1, 0}, {-1, 0}, {-1, 0}}));
    StartGarage();
    ASSERT_EQ(step(), 13);
    // The popup takes over as step 0. The real step has to stay in the store meanwhile, so that a
    // kill while the popup is up resumes at 13.
    TutorialManager::DoOfflineEarnings();
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(store.GetInt("tutorial_step"), 13) << "the pseudo step is never stored";
    TutorialManager::AcceptedOfflineEarnings();
    EXPECT_EQ(step(), 13);
}

// ---- idle hints, nanny, talks ----

TEST_F(OnboardingTest, TheHintGapGrowsWithTheHighestCar) {
    store.SetInt("tutorial_step", 58);
    StartGarage();
    // The five points fit the level less 2, held between 2 and 10: level 8 gives 6, level 4 gives
    // 2, and level 20 gives 10 and not 18.
    for (const auto& [level, gap] :
         std::vector<std::pair<int, float>>{{0, 2}, {4, 2}, {8, 6}, {12, 10}, {20, 10}}) {
        // The store changes while the garage runs, so the gap must be worked out from the stored
        // value at each call and not kept from the start.
        store.SetInt("highestMergeUnlock", level);
        EXPECT_FLOAT_EQ(tutorial()->minSuggestionInactivity(), gap) << "level " << level;
    }
}

TEST_F(OnboardingTest, AnIdleHintComesAfterEightSecondsStaysAndATouchTakesItDown) {
    store.SetInt("tutorial_step", 58);
    // The two level-0 cars are the one pair that can merge, which gives the hint something to
    // point at. Space3 is empty and serves for the touch below.
    store.SetString("mergeAreaState", Board({{0, 0}, {0, 0}, {-1, 0}, {-1, 0}}));
    StartGarage();
    const guidance::CharacterOverlayController* overlay = guidance::CharacterOverlayController::Instance();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(tutorial()->suggestingAction());
    RunGame(TutorialManager::FIRST_SUGGESTION_SECONDS + 0.5);
    EXPECT_TRUE(tutorial()->suggestingAction()) << "the two cars of level 0 are shown to merge";
    EXPECT_TRUE(overlay->IsPointing());
    RunGame(30);
    EXPECT_TRUE(tutorial()->suggestingAction()) << "a showing hint stays";
    // The tap lands on an empty space and moves no car. The touch itself is what takes the hint
    // down.
    TapOn("Garage/Canvas/Board/Space3");
    EXPECT_FALSE(tutorial()->suggestingAction());
    EXPECT_FALSE(overlay->IsPointing());
    // With cars this low the gap is 2 s, so 2.5 s is enough here, while the first hint after the
    // start took eight.
    RunGame(2.5);
    EXPECT_TRUE(tutorial()->suggestingAction()) << "the next hint comes one gap after the touch";
}

TEST_F(OnboardingTest, ABeatenBossIntroducesTheNextTrackOnceTheOnboardingIsDone) {
    store.SetInt("tutorial_step", 58);
    store.SetInt("highestTrack", 1);
    StartGarage();
    ASSERT_EQ(step(), 58);
    EXPECT_FALSE(tutorial()->currentTalk());
    // The second boss is beaten (as the race board stores it); the next entry of the step introduces.
    ZeltPlayerPrefs::SetInt(keys::BEAT_BOSS_RACE, 1);
    // Setting the step that is already in force runs its entry again, and the entry is where the
    // new talk is found. Storing the beaten boss does not start the talk by itself.
    tutorial()->SetStep(E_TUTORIALSTEP::POST_ONBOARDING_0, false);
    ASSERT_TRUE(tutorial()->currentTalk());
    EXPECT_EQ(engine::FindWidget("Garage/Guidance/Boss/Box/Name")->GetComponent<engine::Text>()->text(),
              "氮气妮尔");
    EXPECT_EQ(board()->interactionMask(), 0) << "a talk locks the board until its last message";
    TapTalk();
    TapTalk();
    // The talk has three messages, and the new track is stored when the last one is tapped away.
    // After two taps the stored value must still be 1.
    EXPECT_EQ(prefs().GetInt("highestTrack"), 1);
    TapTalk();
    EXPECT_FALSE(tutorial()->currentTalk());
    EXPECT_EQ(prefs().GetInt("highestTrack"), 2);
}

TEST_F(OnboardingTest, TalksQueuedDuringTheOnboardingWaitAndTwinsAppearOnce) {
    store.SetInt("tutorial_step", 20);
    StartGarage();
    int ended = 0;
    // The same character with the same messages is queued twice. The second request is dropped
    // while the first waits, so the queue holds one talk.
    for (int i = 0; i < 2; ++i)
        tutorial()->EnqueueCharacterOverlay(guidance::E_CHARACTER::BOSS_3, [&] { ++ended; },
                                            {"qz_239", "qz_240"});
    EXPECT_EQ(tutorial()->queuedTalks(), 1u);
    EXPECT_FALSE(tutorial()->currentTalk());
    tutorial()->SetStep(E_TUTORIALSTEP::POST_ONBOARDING_0, false);
    ASSERT_TRUE(tutorial()->currentTalk());
    TapTalk();
    TapTalk();
    // Two messages take two taps. The callback runs once although it was handed over twice,
    // because the dropped twin takes its callback with it.
    EXPECT_EQ(ended, 1);
}

TEST_F(OnboardingTest, TheNannyShowsATalkAgainAfterTheTalkPanelWasTakenDown) {
    store.SetInt("tutorial_step", 9);
    store.SetInt("highestMergeUnlock", 1);
    store.SetString("mergeAreaState", Board({{1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}));
    StartGarage();
    ASSERT_EQ(step(), 9);
    guidance::CharacterOverlayController* overlay = guidance::CharacterOverlayController::Instance();
    // The panel goes without its button being tapped, so the step does not move on and the player
    // would be left with nothing to press.
    overlay->PopOutCharacter();
    EXPECT_FALSE(overlay->IsCharacterActive());
    // The check runs once per period, so a little more than one period is the longest the panel
    // can stay away.
    RunGame(TutorialManager::nannyLoopPeriod + 0.1);
    EXPECT_TRUE(overlay->IsCharacterActive());
    EXPECT_EQ(step(), 9);
}

} // namespace
} // namespace pitlane::game::test
