// Speed boosts and time warps in the whole garage: the stored end times that the flags follow (across a
// relaunch and while the game is closed), purchases and their ceiling, an extension at and just after
// the end, and the time warps' pay from the cars on the track.

#include "game/core/GameClock.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/RaceArea.h"
#include "game/menus/BoostsData.h"
#include "game/menus/BoostsMenu.h"
#include "game/menus/SpeedBoostMenu.h"
#include "tests/game/menus/GarageMenusFixture.h"

#include <fmt/format.h>

namespace pitlane::game::test {
namespace {

using engine::DateTime;
using menus::BoostsMenu;
using menus::SpeedBoostMenu;

// BUY and AD repeat this path in full because plain character constants cannot be joined with +.
// If the menu moves in the widget tree, all three have to change.
constexpr const char* SPEED = "Garage/Menus/Submenu/SpeedBoost";
constexpr const char* BUY = "Garage/Menus/Submenu/SpeedBoost/BuyButton";
constexpr const char* AD = "Garage/Menus/Submenu/SpeedBoost/AdButton";
constexpr const char* WARPS = "Garage/Menus/Submenu/Boosts";
constexpr const char* TOAST = "Garage/Menus/Toast/Panel/Label";

// Adds helpers that fill the store before StartGarage and read the outcome afterwards, from the
// stored end times or through the menus' own buttons.
class BoostsTest : public GarageMenusFixture {
  protected:
    // Must run before StartGarage, which restores the board from the store. The cars are marked as
    // recallable, so they are out on the track and earn; levels 0 and 1 bring 4 and 8 a second,
    // the 12 that the tests below count with.
    void StoreLentCars(const std::vector<int>& levels) {
        std::string entries;
        for (int level : levels)
            entries += fmt::format("{}{{\"lvl\":{},\"recall\":true,\"crateState\":0}}",
                                   entries.empty() ? "" : ",", level);
        store.SetString("mergeAreaState", "{\"spaceStates\":[" + entries + "]}");
        store.SetInt("highestMergeUnlock", 1);
        // The track holds exactly as many cars as are lent, so none of them is left without a
        // place.
        store.SetInt("trackCapacity", static_cast<int>(levels.size()));
    }
    // Reads the stored end time and not the menu's flags, which may lag behind it. The result is
    // negative once the end has passed.
    static double SecondsLeft(const char* key) {
        return ZeltPlayerPrefs::GetTime(key, DateTime()).SecondsSince(GameClock::UnbiasedNow());
    }
    static SpeedBoostMenu* Speed() { return SpeedBoostMenu::Instance(); }
    // The cast gives null when the slot holds another type of menu, so use this in tests that have
    // opened the time warps.
    static BoostsMenu* Warps() { return dynamic_cast<BoostsMenu*>(submenus()->boostsMenu.Get()); }
    // Builds the path from the warp's index: TapWarp(3) taps
    // Garage/Menus/Submenu/Boosts/Warp3/Button, the warp paid for with a video.
    void TapWarp(int i) { Tap(fmt::format("{}/Warp{}/Button", WARPS, i)); }
};

TEST_F(BoostsTest, BoostsFollowTheirStoredEndsAcrossARelaunchAndRunOnWhileClosed) {
    StoreLentCars({0, 1});
    store.SetString("boostTime", deviceClock.Now().AddSeconds(90).ToStoredText());
    store.SetString("5xTime", deviceClock.Now().AddSeconds(30).ToStoredText());
    StartGarage();
    EXPECT_TRUE(SpeedBoostMenu::InBoostTime());
    EXPECT_TRUE(SpeedBoostMenu::In5xTime());
    EXPECT_FALSE(SpeedBoostMenu::InMultiplierTime());
    // (4 + 8) x 2 for the speed boost x 5 for the 5x period.
    EXPECT_DOUBLE_EQ(garage::RaceArea::earningsPerSecond, 12 * 2 * 5);
    // The 5x period ends while the game runs: within a second its flag and the earnings follow.
    deviceClock.Advance(31.0);
    // Moving the clock changes no flag by itself. The game has to run for a little over a second
    // before it compares the stored ends with the time again.
    RunSeconds(1.1);
    EXPECT_FALSE(SpeedBoostMenu::In5xTime());
    EXPECT_TRUE(SpeedBoostMenu::InBoostTime());
    EXPECT_DOUBLE_EQ(garage::RaceArea::earningsPerSecond, 12 * 2);
    // The boost was stored with 90 s and 31 have passed, which leaves 59. The tolerance takes up
    // the part of a second that is cut off in the stored text.
    EXPECT_NEAR(SpeedBoostMenu::time(), 90 - 31, 1.01);
    // Away past the speed boost's end: it ended while the game was paused.
    runtime().SendApplicationPause(true);
    // The hour passes between the pause and the resume, so no frame sees the end go by. The game
    // has to notice it from the stored time afterwards.
    deviceClock.Advance(3600.0);
    runtime().SendApplicationPause(false);
    RunSeconds(1.1);
    EXPECT_FALSE(SpeedBoostMenu::InBoostTime());
    EXPECT_DOUBLE_EQ(garage::RaceArea::earningsPerSecond, 12);
    // The time left stops at 0 and does not turn negative, although the end is long past.
    EXPECT_DOUBLE_EQ(SpeedBoostMenu::time(), 0);
}

TEST_F(BoostsTest, PurchasesAddTimeForGemsUntilTheMenuStopsSelling) {
    store.SetString("numGems", "100.00");
    StartGarage();
    submenus()->OpenSpeedBoostMenu();
    Step();
    ASSERT_TRUE(Shown(SPEED));
    EXPECT_EQ(TextOf(std::string(SPEED) + "/TimeLeft"), "00:00:00");
    for (int i = 0; i < 3; ++i)
        Tap(BUY);
    EXPECT_NEAR(SecondsLeft("boostTime"), 450, 1) << "three purchases add 150 s each";
    // Each purchase costs 3 gems, so three of them take 9 from the 100.
    EXPECT_DOUBLE_EQ(GameController::numGems, 91);
    EXPECT_TRUE(*SpeedBoostMenu::newBoost);
    // Up to 1650 s left the menu sells; from there it hides both buttons.
    for (int i = 0; i < 8 && Shown(BUY); ++i)
        Tap(BUY);
    // The loop presses as long as the button is there. From 450 s, eight more purchases of 150 s
    // lead to 1650, and the button goes at that very value. At 1500 it must still sell.
    EXPECT_NEAR(SecondsLeft("boostTime"), 1650, 1);
    EXPECT_FALSE(Shown(BUY));
    EXPECT_FALSE(Shown(AD));
    // Three purchases and then eight make 11, so 33 gems are gone and 67 are left.
    EXPECT_DOUBLE_EQ(GameController::numGems, 100 - 11 * 3);
    // Dismissing the menu shows the new boost on the HUD's badge.
    submenus()->Dismiss();
    EXPECT_FALSE(*SpeedBoostMenu::newBoost);
}

TEST_F(BoostsTest, TooFewGemsBuyNothing) {
    // One gem short of the price of 3. Neither the boost nor the balance may change.
    store.SetString("numGems", "2.00");
    StartGarage();
    submenus()->OpenSpeedBoostMenu();
    Tap(BUY);
    EXPECT_FALSE(SpeedBoostMenu::InBoostTime());
    EXPECT_DOUBLE_EQ(GameController::numGems, 2);
}

TEST_F(BoostsTest, AVideoAddsTimeOnlyWhenWatched) {
    // On this platform the tap on the video button is enough to earn the time, with no further
    // step for the test to play. It is set before the garage starts.
    platform = engine::PlatformMode::EDITOR;
    StartGarage();
    submenus()->OpenSpeedBoostMenu();
    Tap(AD);
    EXPECT_NEAR(SecondsLeft("boostTime"), 150, 1);
}

TEST_F(BoostsTest, AnExtensionStartsFromTheLaterOfNowAndTheStoredEnd) {
    StartGarage();
    const DateTime now = GameClock::UnbiasedNow();
    const struct {
        double storedEndFromNow;
        double newEndFromNow;
    } cases[] = {{600, 750}, {0.5, 150.5}, {0, 150}, {-0.5, 150}, {-3600, 150}};
    // The new end is the later of the two times plus 150 s. With 600 s left that gives 750, and
    // with 0.5 s left 150.5. An end that has passed, by half a second or by an hour, counts as now
    // and gives 150.
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedBoostMenu::ExtendedEnd(now.AddSeconds(c.storedEndFromNow), now, 150),
                  now.AddSeconds(c.newEndFromNow))
            << c.storedEndFromNow;
    }
    // In the game: the boost ran out 0.9 s ago and the flags have not caught up yet.
    store.SetString("boostTime", now.AddSeconds(1).ToStoredText());
    RunSeconds(1.1);
    ASSERT_TRUE(SpeedBoostMenu::InBoostTime());
    // No frame runs after this jump, so the flag still says that the boost is on while its stored
    // end is 0.9 s past. AddTime has to go by the times and not by the flag.
    deviceClock.Advance(1.9);
    Speed()->AddTime();
    // Stored in whole seconds: 150 s from now, less the fraction cut off (from the past end: 148.1).
    EXPECT_NEAR(SecondsLeft("boostTime"), 150, 0.95) << "a full boost from now, not from the past end";
}

TEST_F(BoostsTest, ABoughtSpeedBoostMakesTheTrackEarnFaster) {
    StoreLentCars({0, 1});
    StartGarage();
    EXPECT_DOUBLE_EQ(garage::RaceArea::earningsPerSecond, 12);
    Speed()->AddTime();
    // A tenth of a second is enough after a purchase, so the new boost reaches the flag and the
    // earnings without waiting for the check made each second.
    RunSeconds(0.1);
    EXPECT_TRUE(SpeedBoostMenu::InBoostTime());
    EXPECT_DOUBLE_EQ(garage::RaceArea::earningsPerSecond, 24);
}

// ---- time warps ----

TEST_F(BoostsTest, AWarpPaysItsHoursOfTheTracksRawEarningsOnce) {
    StoreLentCars({0, 1});
    store.SetString("numGems", "100.00");
    StartGarage();
    submenus()->OpenBoostsMenu();
    Step();
    // Two cars earn 12 a second, so four hours are worth 12 x 3600 x 4 = 172800 coins, and the 48
    // hours of the third warp 2073600.
    EXPECT_EQ(TextOf(std::string(WARPS) + "/Warp0/Payout"), Util::FormattedCurrency(12 * 3600 * 4, true));
    EXPECT_EQ(TextOf(std::string(WARPS) + "/Warp2/Payout"), Util::FormattedCurrency(12 * 3600 * 48, true));
    const double coins = GameController::numCoins;
    TapWarp(0);
    TapWarp(0); // during the show: no second charge
    TapWarp(1);
    // The first warp costs 55 of the 100 gems. The charge is taken at the tap, long before the
    // coins arrive, and the two taps that follow add nothing to it.
    EXPECT_DOUBLE_EQ(GameController::numGems, 45);
    // The pending state spans the time from the charge to the payment, and it is what the tests
    // watch to know whether a warp is still owed.
    EXPECT_TRUE(Warps()->warpPending());
    EXPECT_EQ(TextOf(std::string(WARPS) + "/Clock").substr(0, 2), "03") << "the clock runs down from 04:00";
    RunSeconds(1.5);
    EXPECT_DOUBLE_EQ(GameController::numCoins, coins) << "paid at the end of the show";
    RunSeconds(0.5);
    RunUntilPaid();
    EXPECT_FALSE(Warps()->warpPending());
    // The raw earnings: boosts and the track's multiplier do not count.
    EXPECT_DOUBLE_EQ(GameController::numCoins, coins + 12 * 3600 * 4);
    EXPECT_EQ(TextOf(std::string(WARPS) + "/Clock"), "00:00");
}

TEST_F(BoostsTest, AWarpWithNoCarOnTheTrackIsRefusedAndKeepsTheGems) {
    // There are gems enough for the warp, so the refusal can come from the empty track alone.
    store.SetString("numGems", "100.00");
    StartGarage();
    submenus()->OpenBoostsMenu();
    TapWarp(0);
    EXPECT_EQ(TextOf(TOAST), Localizer::String(BoostsMenu::NO_CAR_TEXT_ID));
    // Gives a show that had started after all the time to end, so a late charge would be seen in
    // the balance.
    RunSeconds(3);
    EXPECT_DOUBLE_EQ(GameController::numGems, 100);
    EXPECT_FALSE(Warps()->warpPending());
}

TEST_F(BoostsTest, AWarpShortOfGemsOffersTheGemsMenu) {
    StoreLentCars({0});
    // One gem below the price of 55, with a car on the track, so the shortage is the one reason
    // left for a refusal.
    store.SetString("numGems", "54.00");
    StartGarage();
    submenus()->OpenBoostsMenu();
    TapWarp(0);
    EXPECT_DOUBLE_EQ(GameController::numGems, 54);
    EXPECT_EQ(submenus()->CurrentSubmenu(), menus::SubmenuType::PREMIUM_CURRENCY);
    EXPECT_EQ(TextOf(TOAST), Localizer::String("qz_197"));
}

TEST_F(BoostsTest, TheVideoWarpPaysAnHourAndAClosedMenuStillPaysItsWarp) {
    StoreLentCars({0, 1});
    platform = engine::PlatformMode::EDITOR;
    StartGarage();
    submenus()->OpenBoostsMenu();
    const double coins = GameController::numCoins;
    TapWarp(3);
    ASSERT_TRUE(Warps()->warpPending());
    // The menu is closed while the warp is still owed. The payment must not depend on the menu
    // being open, or the player would lose what was paid for.
    submenus()->Dismiss();
    submenus()->OpenRaceMenu(); // every other menu closes the time warps
    RunSeconds(0.5);
    RunUntilPaid();
    // The video warp is worth one hour: 12 x 3600 = 43200 coins.
    EXPECT_DOUBLE_EQ(GameController::numCoins, coins + 12 * 3600);
}

TEST(WarpClockTest, TheCountDownShowsWholeHoursAndMinutes) {
    EXPECT_EQ(BoostsMenu::WarpClock(48 * 60, 1), "48:00");
    EXPECT_EQ(BoostsMenu::WarpClock(48 * 60, 0.5), "24:00");
    // The arguments are the warp's length in minutes and the share still left. 240 x 0.99 is
    // 237.6, the fraction is cut off, and 237 minutes show as 03:57.
    EXPECT_EQ(BoostsMenu::WarpClock(4 * 60, 0.99), "03:57");
    EXPECT_EQ(BoostsMenu::WarpClock(60, 0), "00:00");
}

// ---- the data ----

TEST(BoostsDataTest, TheShippedFileIsValid) {
    engine::LoadReport report("boosts.json");
    const menus::BoostsData data =
        menus::BoostsData::Load(GamePaths::AssetsDir() / menus::BoostsData::FILE_NAME, report);
    EXPECT_TRUE(report.ok()) << report.Text();
    // The file must equal the default values in the code, so a changed price or time has to be
    // changed in both places.
    EXPECT_EQ(data, menus::BoostsData{}) << "the file holds the game's rules";
}

TEST(BoostsDataTest, BadEntriesAreErrorsNamingTheEntry) {
    // Each text breaks one rule: a price of 0, a negative price, three warps instead of four, an
    // exchange cost of 0, and no fiveX section. The fragment is what the report must contain;
    // warps are counted from 0, so the faulty second one is "time warp 1".
    const struct {
        const char* text;
        const char* fragment;
    } cases[] = {
        {R"({"speedBoost":{"seconds":150,"gems":0,"meterSeconds":1800,"sellBelowSeconds":1650},"fiveX":{"seconds":60},
            "timeWarps":[{"hours":4,"gems":55},{"hours":24,"gems":270},{"hours":48,"gems":480},{"hours":1,"video":true}],
            "exchange":{"ultraCost":5000}})",
         "'gems'"},
        {R"({"speedBoost":{"seconds":150,"gems":3,"meterSeconds":1800,"sellBelowSeconds":1650},"fiveX":{"seconds":60},
            "timeWarps":[{"hours":4,"gems":55},{"hours":24,"gems":-1},{"hours":48,"gems":480},{"hours":1,"video":true}],
            "exchange":{"ultraCost":5000}})",
         "time warp 1"},
        {R"({"speedBoost":{"seconds":150,"gems":3,"meterSeconds":1800,"sellBelowSeconds":1650},"fiveX":{"seconds":60},
            "timeWarps":[{"hours":4,"gems":55},{"hours":24,"gems":270},{"hours":1,"video":true}],
            "exchange":{"ultraCost":5000}})",
         "must list 4 warps"},
        {R"({"speedBoost":{"seconds":150,"gems":3,"meterSeconds":1800,"sellBelowSeconds":1650},"fiveX":{"seconds":60},
            "timeWarps":[{"hours":4,"gems":55},{"hours":24,"gems":270},{"hours":48,"gems":480},{"hours":1,"video":true}],
            "exchange":{"ultraCost":0}})",
         "'ultraCost'"},
        {R"({"speedBoost":{"seconds":150,"gems":3,"meterSeconds":1800,"sellBelowSeconds":1650},
            "timeWarps":[{"hours":4,"gems":55},{"hours":24,"gems":270},{"hours":48,"gems":480},{"hours":1,"video":true}],
            "exchange":{"ultraCost":5000}})",
         "'fiveX'"},
    };
    for (const auto& c : cases) {
        // Parse is given the text alone, so the file name in the messages has to come from the
        // report.
        engine::LoadReport report("boosts.json");
        const menus::BoostsData data = menus::BoostsData::Parse(c.text, report);
        EXPECT_FALSE(report.ok()) << c.fragment;
        EXPECT_NE(report.Text().find(c.fragment), std::string::npos) << report.Text();
        EXPECT_NE(report.Text().find("boosts.json"), std::string::npos) << "the file is named";
        // One bad entry discards the whole file. Values that were read correctly before the fault
        // are not kept, so the game does not run on a mix of file and defaults.
        EXPECT_EQ(data, menus::BoostsData{}) << "the built-in values stand in";
    }
}

} // namespace
} // namespace pitlane::game::test
