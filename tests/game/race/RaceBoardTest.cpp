// The race board on the real garage: the board file's checks, slot generation (rollover hours on the
// cheat-resistant clock, opponent levels, coin rewards from the catalogue), the timer's rollovers,
// hard records and the track-switch purge, the boss ladder and its lock line, the launch, the payout
// through the rewards popup, the boss entry price and the advert-race offer.

#include "engine/math/Math.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/JsonHelper.h"
#include "game/core/Util.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/menus/InfoAnimController.h"
#include "tests/game/menus/GarageMenusFixture.h"

#include <fstream>

namespace pitlane::game::test {
namespace {

using engine::DateTime;
using race::RaceBoardData;
using race::RaceEvent;
using race::RaceType;
using race::RewardType;

// ---- the board file ----

engine::Json BoardJson() {
    // The shipped file is read afresh on each call, so a test can damage its copy without touching
    // another's.
    std::ifstream in(GamePaths::AssetsDir() / "race_board.json");
    return engine::Json::parse(in);
}

TEST(RaceBoardDataTest, TheGamesBoardLoadsWithABossSlotThreeTimedSlotsAndSixBosses) {
    engine::LoadReport report;
    const RaceBoardData data = RaceBoardData::Parse(BoardJson(), report);
    // Problems are gathered in the report, so its text is printed to show which entry was refused.
    ASSERT_TRUE(report.ok()) << report.Text();
    // An assertion, because the lines below index the slots without checking the size.
    ASSERT_EQ(data.slots.size(), 4u);
    EXPECT_TRUE(data.slots[0].bossEvent);
    std::vector<int> ids;
    for (size_t i = 1; i < data.slots.size(); ++i)
        ids.push_back(data.slots[i].raceEventId);
    // A timed slot's place in the list equals its id. The tests lean on this when they use one
    // number both for the slot and for its stored keys, such as raceEvent2CarLevel.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(data.slots[3].record.raceType, RaceType::AD);
    // A lower bound, so the ladder can grow without breaking this test.
    EXPECT_GE(data.bossRaces.size(), 6u);
    EXPECT_EQ(data.tutorialRace.reward1Type, RewardType::COINS);
    EXPECT_EQ(data.tutorialRace.reward1Amount, 3000);
    EXPECT_EQ(data.carColors.size(), 50u);
    EXPECT_EQ(data.carColors[1], "FFD637");
    EXPECT_EQ(data.carSpeedColors[7], "F0F0F0");
    EXPECT_EQ(data.carSpeedColors[49], "FFFFFF");
    // The colour tables are read clamped: no car (-1) and levels past 49 take the end rows.
    EXPECT_EQ(data.CarColor(-1), "EA476C");
    EXPECT_EQ(data.CarColor(120), "CF1314");
}

TEST(RaceBoardDataTest, ABrokenBoardIsRefusedNamingTheFileAndTheEntry) {
    // The change is made to a good copy of the board, and expected is a part of the report's text,
    // not the whole of it.
    struct Case {
        const char* what;
        std::function<void(engine::Json&)> change;
        std::string expected;
    };
    // Each case breaks one thing, so its message can be tied to one check. Boss 1 is introduced at
    // car level 5, so giving boss 2 level 1 breaks the rising order; erasing colour 49 leaves 49
    // of the 50.
    const std::vector<Case> cases = {
        {"boss ladder out of order", [](engine::Json& j) { j["bossRaces"][2]["introCarLevel"] = 1; },
         "race_board.json: 'bossRaces', boss 2: is out of order"},
        {"slot without a record", [](engine::Json& j) { j["slots"][2].erase("record"); },
         "race_board.json: 'slots', slot 2: has no 'record'"},
        {"unknown reward type", [](engine::Json& j) { j["slots"][1]["record"]["reward1Type"] = "CARS"; },
         "race_board.json: 'slots', slot 1, 'record': 'reward1Type' must be one of"},
        {"unknown reward picture", [](engine::Json& j) { j["rewardSprites"]["HATS"] = "hat"; },
         "race_board.json: 'rewardSprites', reward 'HATS': is not a reward type"},
        {"no boss slot first", [](engine::Json& j) { j["slots"][0]["bossEvent"] = false; },
         "slot 0 must be the boss slot"},
        {"short colour table", [](engine::Json& j) { j["carColors"].erase(49); }, "must hold 50 colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Json json = BoardJson();
        c.change(json);
        engine::LoadReport report;
        // Parse gets the parsed JSON and no path, so the file name in the messages has to come
        // from the report's source.
        report.source = "race_board.json";
        const RaceBoardData data = RaceBoardData::Parse(json, report);
        EXPECT_FALSE(report.ok());
        EXPECT_NE(report.Text().find(c.expected), std::string::npos) << report.Text();
        EXPECT_TRUE(data.slots.empty()) << "nothing of a broken board is used";
    }
}

// The hours for a slot are its id plus multiples of 3, and the result is the first one after the
// given hour. The hour itself does not count: slot 2 at 2 gives 5. Results from 24 up belong to
// the next day, so slot 2 at 23 gives 26, which is 02:00 tomorrow.
TEST(RaceBoardRulesTest, RolloverHoursStepByThreeFromTheSlotsId) {
    struct Case {
        int id, hour, expected;
    };
    for (const Case& c : std::vector<Case>{{1, 0, 1},
                                           {1, 1, 4},
                                           {1, 23, 25},
                                           {2, 1, 2},
                                           {2, 2, 5},
                                           {2, 23, 26},
                                           {3, 0, 3},
                                           {3, 3, 6},
                                           {3, 22, 24}}) {
        EXPECT_EQ(RaceEvent::RolloverHour(c.id, c.hour), c.expected) << c.id << " at " << c.hour;
    }
}

TEST(RaceBoardRulesTest, TheLaunchPicksTheRaceSceneOfTheTrack) {
    struct Case {
        int highestTrack, scene;
    };
    // Track 0 has scene 2, and the later tracks tried here have their number plus 3, so track 4
    // gives 7. A track outside the range, such as 7 or -1, falls back to scene 2.
    for (const Case& c : std::vector<Case>{{0, 2}, {1, 4}, {4, 7}, {6, 9}, {7, 2}, {-1, 2}})
        EXPECT_EQ(race::RaceMenu::RaceSceneFor(c.highestTrack), c.scene) << c.highestTrack;
}

TEST(RaceBoardRulesTest, TheAdvertCooldownReadsItsStoredTimeOrStartsNow) {
    const DateTime now = DateTime::FromYMDHMS(2021, 3, 4, 5, 6, 7);
    const DateTime earlier = DateTime::FromYMDHMS(2021, 3, 4, 4, 0, 0);
    // With no stored time the cooldown counts from now, so a new player is not offered the race at
    // once.
    EXPECT_EQ(race::AdRacePopup::ReadLastTime("", now), now);
    // The time is stored as JSON, so the text carries its quotation marks; dump adds them here.
    EXPECT_EQ(race::AdRacePopup::ReadLastTime(nlohmann::json(earlier).dump(), now), earlier);
    // Four ways to be unreadable: text that is not JSON, a JSON string with an impossible date, an
    // object and a number. Each must fall back to now without an exception.
    for (const char* bad : {"yesterday", "\"2021-13-40T99:00:00\"", "{}", "12"})
        EXPECT_EQ(race::AdRacePopup::ReadLastTime(bad, now), now) << bad;
    // The minutes are not padded but the seconds take two digits: 187 s reads 3:07 and 765 s reads
    // 12:45.
    EXPECT_EQ(race::AdRacePopup::ConvertTimeSpanToText(engine::TimeSpan::FromSeconds(3 * 60 + 7)), "3:07");
    EXPECT_EQ(race::AdRacePopup::ConvertTimeSpanToText(engine::TimeSpan::FromSeconds(12 * 60 + 45)), "12:45");
}

// ---- on the garage ----

class RaceBoardTest : public GarageMenusFixture {
  protected:
    static double CoinReward(int level) {
        // The catalogue is used without a null check, so call this after StartGarage.
        const garage::MergeableObjectFactory* factory = garage::MergeableObjectFactory::Instance();
        const int top = factory->MaxLevel();
        // The reward is what a car one level higher earns per second, times 420, times a factor
        // that grows from 1 at level 0 to 2 at the top level. Halfway up the factor is 1.5, which
        // makes 630 times the earnings. The tests compare the rounded result exactly, so the
        // fraction stays in float as written.
        const float t = std::clamp(static_cast<float>(level) / static_cast<float>(top), 0.0f, 1.0f);
        return engine::RoundHalfEven(factory->CarEarningsPerSecond(level + 1) * 420 *
                                     static_cast<double>(engine::Lerp(1.0f, 2.0f, t)));
    }
    // The player's best car becomes this level (the catalogue reads the stored unlock).
    void UnlockCar(int level) { store.SetInt("highestMergeUnlock", level); }
    // The stored race result as the race scene leaves it.
    void RaceResult(int index, bool doubled, int bonus) {
        // Indices 1 to 3 name a timed slot, 0 the boss slot, -1 no win and -999 the scripted race.
        // The garage reads the result while it starts, so call this before StartGarage or
        // ReloadGarage.
        store.SetInt("wonRaceEventIndx", index);
        store.SetInt("doubleRaceReward", doubled ? 1 : 0);
        store.SetInt("firstPlaceBonus", bonus);
    }
};

TEST_F(RaceBoardTest, SlotsRollOverAtTheirHoursOnTheCheatResistantClock) {
    StartGarage();
    // The time in each case is that of the cheat-resistant clock, not of the device.
    struct Case {
        int slot;
        DateTime at;
        DateTime rollover;
    };
    // Slot 2 at 23:30 gets hour 26, which becomes 02:00 on the next day. At 02:00 sharp it gets
    // 05:00, so a new race never ends at the moment it is made. At 01:59 it lasts one minute,
    // since minutes are left out of the choice. Slot 3 at 22:00 gets hour 24, midnight of the next
    // day.
    const std::vector<Case> cases = {
        {2, DateTime::FromYMDHMS(2020, 5, 1, 23, 30, 0), DateTime::FromYMDHMS(2020, 5, 2, 2, 0, 0)},
        {2, DateTime::FromYMDHMS(2020, 5, 1, 1, 59, 0), DateTime::FromYMDHMS(2020, 5, 1, 2, 0, 0)},
        {2, DateTime::FromYMDHMS(2020, 5, 1, 2, 0, 0), DateTime::FromYMDHMS(2020, 5, 1, 5, 0, 0)},
        {1, DateTime::FromYMDHMS(2020, 5, 1, 0, 10, 0), DateTime::FromYMDHMS(2020, 5, 1, 1, 0, 0)},
        {1, DateTime::FromYMDHMS(2020, 5, 1, 13, 0, 0), DateTime::FromYMDHMS(2020, 5, 1, 16, 0, 0)},
        {3, DateTime::FromYMDHMS(2020, 5, 1, 22, 0, 0), DateTime::FromYMDHMS(2020, 5, 2, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.ToStoredText());
        // The device runs a day and a half ahead of the cheat-resistant clock: hour and date both
        // come from the latter.
        cheatResistantClock.SetOffsetSeconds(36 * 3600);
        // In the first case the device shows 11:30 on 3 May. Taken from the device, slot 2 would
        // roll over at 14:00 that day instead of 02:00 on 2 May, so using the wrong clock for
        // either part fails.
        deviceClock.Set(c.at.AddHours(36));
        raceMenu()->CreateNewRaceEventInfo(c.slot);
        EXPECT_EQ(slot(static_cast<size_t>(c.slot))->raceEventRolloverTime, c.rollover);
    }
}

TEST_F(RaceBoardTest, OpponentsAndCoinRewardsFollowThePlayersBestCar) {
    // Stored before the garage starts, because the slots are made during the start from the best
    // car known then.
    UnlockCar(6);
    StartGarage();
    ASSERT_EQ(garage::MergeableObjectFactory::Instance()->MaxUnlockedLevel(), 6);
    // The race menu has to be open before the reward labels are read.
    Tap("Garage/Canvas/RaceButton");
    for (size_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // Opponents lie at or below the best car: with level 6 the three slots get 4, 5 and 6, so
        // slot 3 matches the player's own car.
        const int level = 6 + static_cast<int>(i) - 3;
        EXPECT_EQ(slot(i)->info.carLevel, level);
        EXPECT_EQ(store.GetInt("raceEvent" + std::to_string(i) + "CarLevel"), level);
        EXPECT_EQ(slot(i)->info.reward1Amount, CoinReward(level));
        // Drawn after being made: the slot shows the race it starts.
        EXPECT_EQ(TextOf(std::string(RACE_MENU) + "/Slot" + std::to_string(i) + "/Reward1/Amount"),
                  Util::FormattedCurrency(CoinReward(level), true));
        EXPECT_EQ(slot(i)->info.difficulty, 0.3f) << "stored 0.5, capped when loaded";
    }
    // Just the advert slot's second reward is checked here; it is a fixed 10 gems and does not
    // grow with the car.
    EXPECT_EQ(slot(3)->info.reward2Type, RewardType::GEMS);
    EXPECT_EQ(slot(3)->info.reward2Amount, 10);
    EXPECT_EQ(TextOf(std::string(RACE_MENU) + "/MyCar/Speed/Label").find("km/h") != std::string::npos, true);
}

TEST_F(RaceBoardTest, TheTimerRollsOverPastSlotsKeepsHardOnesUntilBeatenAndPurgesOnATrackSwitch) {
    StartGarage();
    RaceEvent* hard = slot(2);
    // The flag is set on the slot and the race made again, so that the stored record is written as
    // that of a hard race.
    hard->info.hardRace = true;
    raceMenu()->CreateNewRaceEventInfo(2);
    RunSeconds(1.1);
    // Kept for later: the best car does not change in this test, so making the race anew must give
    // this level again.
    const int hardLevel = store.GetInt("raceEvent2CarLevel");
    EXPECT_EQ(store.GetString("raceEvent2Difficulty"), "1.00") << "a hard race is stored at difficulty 1";

    // Past every rollover: the timed slot is made anew, the hard one is kept while not beaten.
    store.SetInt("raceEvent1CarLevel", 9);
    store.SetInt("raceEvent2CarLevel", 9);
    // Rollovers of one slot lie three hours apart, so four hours carry each timed slot past its
    // time, whatever hour the test starts at. The 9s written before mark the old records and show
    // which of them survive.
    deviceClock.Advance(4 * 3600.0);
    RunSeconds(1.1);
    EXPECT_EQ(store.GetInt("raceEvent1CarLevel"), 0) << "rolled over";
    EXPECT_EQ(store.GetInt("raceEvent2CarLevel"), 9) << "the hard record waits to be beaten";
    EXPECT_FALSE(store.GetInt("newRaceChecked")) << "the menu was not open";
    store.SetInt("raceEvent2Beaten", 1);
    // The clock is not advanced again. The hard slot's rollover time has already passed, so the
    // beaten flag alone releases it at the next tick.
    RunSeconds(1.1);
    EXPECT_EQ(store.GetInt("raceEvent2CarLevel"), hardLevel) << "beaten: made anew";

    // A track switch regenerates every timed slot at the next tick, ahead or not.
    for (int id : {1, 2, 3})
        store.SetInt("raceEvent" + std::to_string(id) + "CarLevel", 9);
    // The slots were made for another track. The next tick must notice this although their new
    // rollover times are still ahead.
    store.SetInt("highestTrack", 1);
    RunSeconds(1.1);
    for (int id : {1, 2, 3})
        EXPECT_EQ(store.GetInt("raceEvent" + std::to_string(id) + "CarLevel"), 0) << id;
    // The track the slots belong to is stored with them, and it must follow the switch.
    EXPECT_EQ(store.GetInt("racesTrack"), 1);
}

TEST_F(RaceBoardTest, TheBossLadderShowsTheNextBossAndItsLockLine) {
    StartGarage();
    race::RaceMenu* menu = raceMenu();
    // The first three numbers are written to the store and the rest is what the menu must show. An
    // empty lock text means that the wording is not checked.
    struct Case {
        const char* what;
        int available, beaten, bestCar;
        std::string bossSprite;
        bool lockShown;
        std::string lock;
    };
    // Levels count from 0 in the data and from 1 on screen, so an opponent of level 3 reads as 4
    // and one of level 8 as 9. The boss on show is the one after the last beaten, or the last one
    // when no other is left to introduce.
    const std::vector<Case> cases = {
        // Boss 0 waits from the start; its opponent (level 3) is beyond a level-0 car.
        {"new player", 0, -1, 0, "boss_0", true, "限4级"},
        // Boss 1 comes at car level 5; its opponent's level (8) is what the line shows last.
        {"boss 0 beaten, boss 1 not yet reached", 0, 0, 2, "boss_1", true, "限9级"},
        // Nobody left to introduce: the waiting text, then hidden since boss 2 is within reach.
        {"every boss above the last beaten one reachable", 2, 2, 40, "boss_2", false,
         "所有首领都在等你挑战！"},
        {"revealed boss available and reachable", 1, 0, 9, "boss_1", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetInt("availableBossRace", c.available);
        store.SetInt("beatBossRace", c.beaten);
        UnlockCar(c.bestCar);
        // UpdateUI takes the ladder and the best car from the store each time, so the cases can
        // share one garage.
        menu->UpdateUI();
        EXPECT_EQ(slot(0)->info.bossSprite, c.bossSprite);
        // The lock line's parent shows while a boss is locked (the menu itself may be closed).
        EXPECT_EQ(menu->bossComingSoonText->transform()->parent()->gameObject()->activeSelf(), c.lockShown);
        if (!c.lock.empty()) {
            EXPECT_EQ(menu->bossComingSoonText->text(), c.lock);
        }
    }
    store.SetInt("availableBossRace", -3);
    menu->UpdateUI();
    EXPECT_EQ(store.GetInt("availableBossRace"), 0) << "a negative ladder index is repaired";
}

TEST_F(RaceBoardTest, RevealNextBossGivesTheHighestReachableBoss) {
    StartGarage();
    int boss = -1;
    std::string character;
    std::vector<std::string> texts;
    UnlockCar(12);
    store.SetInt("highestTrack", 5);
    // The answers come back through the three references, and the return value tells whether there
    // is a boss to reveal.
    EXPECT_TRUE(raceMenu()->RevealNextBoss(boss, character, texts));
    EXPECT_EQ(boss, 2) << "bosses 1 and 2 are passed at once: the higher one";
    // The character names count from 1, so ladder index 2 is BOSS_3.
    EXPECT_EQ(character, "BOSS_3");
    // Once the higher boss is made available, nothing is left to reveal. The next call returns
    // false and sets the index to 0, so a caller must look at the return value first.
    raceMenu()->SetAvailableBossRace(2);
    EXPECT_FALSE(raceMenu()->RevealNextBoss(boss, character, texts));
    EXPECT_EQ(boss, 0);
    raceMenu()->SetAvailableBossRace(99);
    EXPECT_EQ(store.GetInt("availableBossRace"), 2) << "outside the ladder: ignored";
}

TEST_F(RaceBoardTest, AFreeSlotHandsItsRaceToTheRaceSceneOfTheTrack) {
    // Track 4 leads to scene 7, which is checked at the end.
    store.SetInt("highestTrack", 4);
    StartGarage();
    Tap("Garage/Canvas/RaceButton");
    // A copy, not a reference: the launch leaves the garage, and the slot may be gone when the
    // values are compared.
    const race::RaceInfo shown = slot(1)->info;
    Tap(std::string(RACE_MENU) + "/Slot1/RaceButton");
    const race::RaceLaunch& launch = race::RaceMenu::lastLaunch();
    EXPECT_EQ(launch.eventIndx, 1);
    EXPECT_EQ(launch.eventID, 1);
    EXPECT_EQ(launch.type, RaceType::FREE);
    EXPECT_EQ(launch.opponentLvl, shown.carLevel);
    EXPECT_EQ(launch.reward1Amount, shown.reward1Amount);
    EXPECT_EQ(launch.reward1Sprite, "icon_coin");
    // The launch carries the capped difficulty, not the 0.5 of the stored record.
    EXPECT_FLOAT_EQ(launch.diff, 0.3f);
    EXPECT_EQ(launch.scene, 7);
    EXPECT_FALSE(store.GetString("ver").empty()) << "saved before the load";
}

TEST_F(RaceBoardTest, ABossRaceNeedsTheUltraCurrencyItCostsAndIsPaidOnce) {
    // Boss 0 is beaten and boss 1 is on offer at a price of 5, while the player owns 3. The
    // balance is stored as text.
    store.SetInt("availableBossRace", 1);
    store.SetInt("beatBossRace", 0);
    store.SetString("numUltraCurrency", "3.00");
    UnlockCar(9);
    StartGarage();
    ASSERT_EQ(slot(0)->info.bossSprite, "boss_1");
    ASSERT_EQ(slot(0)->info.costAmount, 5);
    const int before = race::RaceMenu::lastLaunch().eventIndx;
    slot(0)->PressedRace();
    Step();
    EXPECT_EQ(GameController::numUltraCurrency, 3) << "refused: the balance never goes below zero";
    // Reading with a default of -1 shows that the refused press stored no payment.
    EXPECT_EQ(store.GetInt("paidForBoss", -1), -1);
    EXPECT_EQ(race::RaceMenu::lastLaunch().eventIndx, before) << "no race";
    EXPECT_EQ(menus::InfoAnimController::Instance()->lastText(), "超级币不足！");

    GameController::GetUltraCurrency(7);
    slot(0)->PressedRace();
    // 3 + 7 gives 10, and the price of 5 is taken once.
    EXPECT_EQ(GameController::numUltraCurrency, 5);
    EXPECT_EQ(store.GetInt("paidForBoss"), 1);
    // The event index is the slot's place on the board, so it is 0 for any boss; paidForBoss holds
    // the place on the ladder, here 1.
    EXPECT_EQ(race::RaceMenu::lastLaunch().eventIndx, 0);
    EXPECT_EQ(race::RaceMenu::lastLaunch().reward1Amount, 0) << "a boss race shows no slot reward";

    // The launch left the garage. After the reload the payment is known from the store alone, and
    // the balance must stay at 5.
    ReloadGarage();
    slot(0)->PressedRace();
    EXPECT_EQ(GameController::numUltraCurrency, 5) << "a boss paid for once is raced again free";
}

TEST_F(RaceBoardTest, ABossRaceIsRefusedWhileTheOnboardingHoldsIt) {
    // Far more than a boss costs, so the refusal cannot come from the price.
    store.SetString("numUltraCurrency", "100.00");
    StartGarage();
    // Set after the garage has started, so that nothing done during the start can replace this
    // answer.
    race::RaceMenu::canRaceBosses.Set(nullptr, [] { return false; });
    slot(0)->PressedRace();
    EXPECT_EQ(GameController::numUltraCurrency, 100);
    EXPECT_EQ(menus::InfoAnimController::Instance()->lastText(), "完成新手教程后才能挑战首领赛");
}

TEST_F(RaceBoardTest, TheRewardsPopupPaysWhatItShowsAfterADoubledWinALossAndAPlainWin) {
    store.SetInt("level_reward_amount", 3);
    RaceResult(1, true, 2);
    StartGarage();
    ASSERT_TRUE(popup()->gameObject()->activeInHierarchy());
    // Taken before the tap, so the amounts shown and the amounts paid are both measured against
    // the same payout.
    const race::RaceRewardsPopup::Payout first = popup()->payout();
    EXPECT_EQ(popup()->mult, 5);
    EXPECT_GT(first.reward1, 0);
    EXPECT_EQ(TextOf("Garage/Menus/RaceRewards/AcceptWindow/Reward1/Amount"),
              Util::FormattedCurrency(first.reward1, true));
    EXPECT_EQ(TextOf("Garage/Menus/RaceRewards/AcceptWindow/Reward3/Amount"), "2");
    EXPECT_EQ(store.GetInt("doubleRaceReward"), 0) << "cleared when shown";
    EXPECT_EQ(store.GetInt("firstPlaceBonus"), 0);
    EXPECT_TRUE(store.GetInt("raceEvent1Beaten") == 0) << "the garage start made the slot anew";
    // The balances before accepting are the base for the sums that follow.
    const double coins = GameController::numCoins, gems = GameController::numGems;

    // A double tap (or a tap meeting the animation's event) pays once.
    Tap("Garage/Menus/RaceRewards/AcceptWindow/AcceptButton");
    // The second accept comes before the payment has run its course. If it counted, the coins
    // would rise by twice the reward.
    popup()->PressedAccept(false);
    RunUntilPaid();
    EXPECT_DOUBLE_EQ(GameController::numCoins, coins + first.reward1);
    EXPECT_DOUBLE_EQ(GameController::numGems, gems + 2);
    // The result is cleared with the payment, so that the next garage start does not pay it again.
    EXPECT_EQ(store.GetInt("wonRaceEventIndx"), -1);
    // The stored amount goes back to 1, so the plain win further down is not multiplied by the old
    // 3.
    EXPECT_EQ(store.GetInt("level_reward_amount"), 1);
    EXPECT_FALSE(popup()->gameObject()->activeInHierarchy()) << "closed at the end of its animation";

    // A lost race: nothing shown, nothing paid.
    RaceResult(-1, false, 0);
    const double afterWin = GameController::numCoins;
    // The popup looks at the stored result when the garage starts, so each new result needs a
    // reload.
    ReloadGarage();
    EXPECT_FALSE(popup()->gameObject()->activeInHierarchy());
    EXPECT_DOUBLE_EQ(GameController::numCoins, afterWin);

    // A plain win: times 1, no bonus left over from the doubled one.
    RaceResult(2, false, 0);
    ReloadGarage();
    ASSERT_TRUE(popup()->gameObject()->activeInHierarchy());
    EXPECT_EQ(popup()->mult, 1);
    EXPECT_EQ(popup()->payout().bonusGems, 0);
    EXPECT_FALSE(Shown("Garage/Menus/RaceRewards/AcceptWindow/Reward3"));
    const double plain = popup()->payout().reward1;
    Tap("Garage/Menus/RaceRewards/AcceptWindow/AcceptButton");
    RunUntilPaid();
    EXPECT_DOUBLE_EQ(GameController::numCoins, afterWin + plain);
    // Still the 2 gems of the first win: neither the loss nor the plain win has added to them.
    EXPECT_DOUBLE_EQ(GameController::numGems, gems + 2);
}

TEST_F(RaceBoardTest, AStoredResultThatNamesNoSlotIsClearedAndPaysNothing) {
    // The board has slots 0 to 3, so 4 and 17 lie beyond it. The negative ones lie next to -1 and
    // -999, which do have a meaning, so a check for just any negative number would not do.
    for (int bad : {4, 17, -2, -998, -1000}) {
        SCOPED_TRACE(bad);
        // The result comes with a doubled reward and a bonus, so there would be something to pay
        // if the bad index got through.
        RaceResult(bad, true, 3);
        StartGarage();
        EXPECT_FALSE(popup()->gameObject()->activeInHierarchy());
        EXPECT_EQ(store.GetInt("wonRaceEventIndx"), -1);
        EXPECT_EQ(store.GetInt("firstPlaceBonus"), 0);
        EXPECT_DOUBLE_EQ(GameController::numGems, 0);
        // Each value needs a garage that starts anew. The loop ends with a SetUp, which pairs with
        // the TearDown that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(RaceBoardTest, TheScriptedRacesResultPaysTheTutorialRaceAndMarksNoSlot) {
    // This index stands for the scripted race. It is accepted although it names no slot, unlike
    // its neighbours -998 and -1000.
    RaceResult(-999, false, 0);
    StartGarage();
    ASSERT_TRUE(popup()->gameObject()->activeInHierarchy());
    // The amount comes from the board's tutorial race, so it is fixed and does not depend on the
    // player's best car.
    EXPECT_EQ(popup()->payout().reward1, 3000);
    for (int id : {1, 2, 3})
        EXPECT_EQ(store.GetInt("raceEvent" + std::to_string(id) + "Beaten"), 0);
    const double coins = GameController::numCoins;
    Tap("Garage/Menus/RaceRewards/AcceptWindow/AcceptButton");
    RunUntilPaid();
    EXPECT_DOUBLE_EQ(GameController::numCoins, coins + 3000);
}

TEST_F(RaceBoardTest, AWonBossRaceAdvancesTheLadderAndPaysAtOnce) {
    // Index 0 is the boss slot. The player has beaten no boss yet, so this win is the one over
    // boss 0.
    RaceResult(0, false, 0);
    StartGarage();
    EXPECT_EQ(store.GetInt("beatBossRace"), 0);
    EXPECT_EQ(store.GetInt("nextBossOffer"), 0);
    EXPECT_FALSE(popup()->gameObject()->activeInHierarchy()) << "accepted without the popup";
    EXPECT_EQ(store.GetInt("wonRaceEventIndx"), -1);
    // Even without the popup the coins arrive after a while, so the balance is read after the
    // wait.
    RunUntilPaid();
    EXPECT_GT(GameController::numCoins, 1000);
}

TEST_F(RaceBoardTest, TheAdvertRaceIsOfferedAfterItsCooldownOrAWinAndResetsWhenDismissed) {
    StartGarage();
    race::AdRacePopup* ad = submenus()->adRacePopup.Get();
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(*race::AdRacePopup::isTrigger);
    // One second short of the 300 s cooldown; the 2 s added below bring it to 301. The short runs
    // after each step give the timer time to look at the clock.
    deviceClock.Advance(299.0);
    RunSeconds(1.2);
    EXPECT_FALSE(*race::AdRacePopup::isTrigger);
    deviceClock.Advance(2.0);
    RunSeconds(1.2);
    EXPECT_TRUE(*race::AdRacePopup::isTrigger) << "due 300 s after the popup was made";

    // The next normal race request shows the offer instead of racing.
    const int before = race::RaceMenu::lastLaunch().eventIndx;
    Tap("Garage/Canvas/RaceButton");
    Tap(std::string(RACE_MENU) + "/Slot1/RaceButton");
    EXPECT_TRUE(ad->IsShown());
    EXPECT_EQ(race::RaceMenu::lastLaunch().eventIndx, before);
    RunSeconds(1.2);
    EXPECT_FALSE(Shown("Garage/Menus/AdRacePopup/NormalButton")) << "the normal race waits 1.7 s";
    // Together with the run before, this makes 3 s since the offer appeared, well past the 1.7 s
    // for which the normal race is held back.
    RunSeconds(1.8);
    EXPECT_TRUE(Shown("Garage/Menus/AdRacePopup/NormalButton"));
    // This closes the race menu under the offer; the offer itself stays and can still be tapped.
    submenus()->Dismiss();
    Tap("Garage/Menus/AdRacePopup/StartButton"); // no video ready: no race, the offer is dismissed
    EXPECT_FALSE(*race::AdRacePopup::isTrigger);
    // The cooldown starts over from the dismissal. The fallback is the earliest possible time, so
    // an unreadable stored value fails the comparison instead of passing as now.
    EXPECT_EQ(race::AdRacePopup::ReadLastTime(store.GetString("ad_race_count_down"), DateTime::MinValue()),
              deviceClock.Now());

    // A won race makes it due at once.
    *race::AdRacePopup::isTrigger = true;
    // StartRace is called directly here, so the offer has to step in there too and not just behind
    // the slot's button.
    submenus()->StartRace(2);
    EXPECT_TRUE(ad->IsShown());
}

TEST_F(RaceBoardTest, AnUnreadableCooldownTimeStartsTheCooldownOver) {
    // This text cannot be read as a time, so the cooldown counts from the garage start. A very old
    // time in its place would make the offer due at once.
    store.SetString("ad_race_count_down", "not a time");
    StartGarage();
    RunSeconds(2);
    EXPECT_FALSE(*race::AdRacePopup::isTrigger);
    // 301 s are just past the 300 s cooldown, which shows that it does run out and is not
    // restarted at each look.
    deviceClock.Advance(301.0);
    RunSeconds(1.2);
    EXPECT_TRUE(*race::AdRacePopup::isTrigger);
}

} // namespace
} // namespace pitlane::game::test
