// Offline earnings from the whole game's start: the board restored with cars on the track, an absence
// since "lastEarnTime", and the track crediting the coins or offering them in the HUD popup, whose
// three choices pay once. Level-0 and level-1 cars earn 4 and 8 coins a second; offline they earn half,
// for at most three hours, on the first track's multiplier of 1.

#include "engine/core/Scene.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameController.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MainMenu.h"
#include "game/race/RaceController.h"
#include "tests/game/menus/GarageMenusFixture.h"

#include <fmt/format.h>
#include <ostream>
#include <variant>

namespace pitlane::game::test {
namespace {

using garage::MainMenu;

constexpr const char* POPUP = "Garage/Hud/OfflineEarnings";
constexpr const char* COLLECT = "Garage/Hud/OfflineEarnings/Window/CollectButton";
constexpr const char* GEMS = "Garage/Hud/OfflineEarnings/Window/GemsButton";
constexpr const char* VIDEO = "Garage/Hud/OfflineEarnings/Window/VideoButton";

class OfflineEarningsTest : public GarageMenusFixture {
  protected:
    // A saved board whose cars of these levels were on the track.
    void StoreLentCars(const std::vector<int>& levels) {
        std::string entries;
        int highest = 0;
        for (int level : levels) {
            entries += fmt::format("{}{{\"lvl\":{},\"recall\":true,\"crateState\":0}}",
                                   entries.empty() ? "" : ",", level);
            highest = std::max(highest, level);
        }
        store.SetString("mergeAreaState", "{\"spaceStates\":[" + entries + "]}");
        store.SetInt("highestMergeUnlock", highest);
        store.SetInt("trackCapacity", static_cast<int>(levels.size()));
    }
    void StoreAway(double seconds) {
        store.SetString("lastEarnTime", deviceClock.Now().AddSeconds(-seconds).ToStoredText());
    }
    // The game's start is also its first check; the coins are read before any lap pays.
    void Start() {
        StartGarage();
        coinsAfterStart = GameController::numCoins;
    }
    static MainMenu* Menu() { return MainMenu::Instance(); }
    static bool PopupUp() { return Menu() && Menu()->PopupOpen(); }
    // The value a kill would leave: what the store committed last.
    std::string Committed(const std::string& key) const {
        for (const engine::PrefsEntry& e : store.CommittedEntries())
            if (e.key == key) {
                if (const auto* text = std::get_if<std::string>(&e.value)) return *text;
                if (const auto* number = std::get_if<int>(&e.value)) return std::to_string(*number);
            }
        return "<none>";
    }

    double coinsAfterStart = 0;
};

struct AbsenceCase {
    const char* name;
    double away;
    std::vector<int> lent;
    double cached;   // left by an earlier popup
    bool boosting;   // a speed boost and a 5x period running: they do not count offline
    double credited; // silently, at once
    double offered;  // in the popup

    friend void PrintTo(const AbsenceCase& c, std::ostream* os) { *os << c.name; }
};

class OfflineAbsenceTest : public OfflineEarningsTest, public ::testing::WithParamInterface<AbsenceCase> {};

TEST_P(OfflineAbsenceTest, AnAbsenceIsCreditedOrOffered) {
    const AbsenceCase& c = GetParam();
    StoreLentCars(c.lent);
    StoreAway(c.away);
    if (c.cached > 0) store.SetString("cachedOfflineEarnings", ZeltPlayerPrefs::DoubleToText(c.cached));
    if (c.boosting) {
        const std::string later = deviceClock.Now().AddSeconds(600).ToStoredText();
        store.SetString("boostTime", later);
        store.SetString("5xTime", later);
    }
    Start();
    EXPECT_DOUBLE_EQ(coinsAfterStart, 1000 + c.credited);
    EXPECT_EQ(PopupUp(), c.offered > 0);
    if (c.offered > 0) {
        EXPECT_DOUBLE_EQ(Menu()->earningAmount, c.offered);
        EXPECT_DOUBLE_EQ(garage::ActionArea::cachedOfflineEarnings, c.offered);
        EXPECT_DOUBLE_EQ(ZeltPlayerPrefs::GetDouble("cachedOfflineEarnings"), c.offered)
            << "kept for a restart";
        EXPECT_EQ(TextOf(std::string(POPUP) + "/Window/Amount/Label"),
                  "+" + Util::FormattedCurrency(c.offered, true));
    } else {
        EXPECT_DOUBLE_EQ(ZeltPlayerPrefs::GetDouble("cachedOfflineEarnings"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Absences, OfflineAbsenceTest,
                         ::testing::Values(
                             // (4 + 8) x 10800 x 0.5: five hours count as three.
                             AbsenceCase{"FiveHoursCappedAtThree", 5 * 3600, {0, 1}, 0, false, 0, 64800},
                             AbsenceCase{"ThreeHoursExactly", 3 * 3600, {0, 1}, 0, false, 0, 64800},
                             AbsenceCase{"BoostsDoNotCountOffline", 3600, {0, 1}, 0, true, 0, 21600},
                             AbsenceCase{"HundredSecondsSilently", 100, {0, 1}, 0, false, 600, 0},
                             AbsenceCase{"TwoMinutesExactlySilently", 120, {0, 1}, 0, false, 720, 0},
                             AbsenceCase{"JustOverTwoMinutesOffered", 121, {0, 1}, 0, false, 0, 726},
                             // A waiting amount is always shown again, grown by the new earnings.
                             AbsenceCase{"WaitingAmountGrows", 100, {0, 1}, 500, false, 0, 1100},
                             AbsenceCase{"NoCarNothing", 3600, {}, 0, false, 0, 0}),
                         [](const ::testing::TestParamInfo<AbsenceCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(OfflineEarningsTest, AnAbsenceOfHoursRightAfterACheckIsStillPaid) {
    StoreLentCars({0, 1});
    StoreAway(60);
    Start();
    ASSERT_DOUBLE_EQ(coinsAfterStart, 1000 + 360) << "the start's own check";
    ASSERT_FALSE(PopupUp());
    // Gone within a second of game time after the check, for two hours; back with a resume and a focus
    // in the same moment.
    runtime().SendApplicationPause(true);
    runtime().SendApplicationFocus(false);
    deviceClock.Advance(2 * 3600.0);
    runtime().SendApplicationPause(false);
    runtime().SendApplicationFocus(true);
    RunSeconds(1);
    ASSERT_TRUE(PopupUp());
    EXPECT_DOUBLE_EQ(Menu()->earningAmount, 12 * 7200 * 0.5) << "offered once, not once per callback";
}

TEST_F(OfflineEarningsTest, ABriefPauseIsCreditedOnce) {
    StoreLentCars({0, 1});
    Start();
    const double before = GameController::numCoins;
    runtime().SendApplicationPause(true);
    deviceClock.Advance(50.0);
    runtime().SendApplicationPause(false);
    runtime().SendApplicationFocus(true);
    RunSeconds(0.45);
    EXPECT_DOUBLE_EQ(GameController::numCoins, before) << "the check waits half a second";
    Step(10);
    EXPECT_DOUBLE_EQ(GameController::numCoins, before + 12 * 50 * 0.5);
    EXPECT_FALSE(PopupUp());
}

TEST_F(OfflineEarningsTest, AfterARaceTheRacingTimeIsDoubledWithoutPopup) {
    StoreLentCars({0, 1});
    Start();
    // A race scene starts (it arms the doubling and leaves "lastEarnTime" alone), and the player comes
    // back three hours later.
    race::RaceController::SetParameters(0, 0, 0, 0.5f, "", 0, "", 0, "", "", false, false, nullptr,
                                        race::RaceType::FREE, 0);
    engine::SceneManager::LoadScene(SCENE_RACE);
    RunSeconds(1);
    StoreAway(3 * 3600);
    race::RaceController::InRaceMode = false;
    engine::SceneManager::LoadScene(SCENE_GARAGE);
    const double before = GameController::numCoins;
    RunSeconds(1);
    EXPECT_DOUBLE_EQ(GameController::numCoins, before + 2 * 64800);
    EXPECT_FALSE(PopupUp());
}

// ---- the popup's choices ----

class OfflinePopupTest : public OfflineEarningsTest {
  protected:
    void OpenPopup() {
        StoreLentCars({0, 1});
        StoreAway(5 * 3600);
        Start();
        ASSERT_TRUE(PopupUp());
        ASSERT_DOUBLE_EQ(Menu()->earningAmount, 64800);
    }
    void ExpectPaid(double coins) {
        RunUntilPaid();
        EXPECT_FALSE(PopupUp());
        EXPECT_DOUBLE_EQ(GameController::numCoins, coinsAfterStart + coins);
        EXPECT_DOUBLE_EQ(garage::ActionArea::cachedOfflineEarnings, 0);
        // What a kill right now would keep: the coins paid and nothing waiting.
        EXPECT_EQ(Committed("cachedOfflineEarnings"), "0.00");
        EXPECT_DOUBLE_EQ(ZeltPlayerPrefs::TextToDouble(Committed("numCoins")), coinsAfterStart + coins);
    }
};

TEST_F(OfflinePopupTest, CollectPaysTheAmountAtOnce) {
    OpenPopup();
    Tap(COLLECT);
    EXPECT_FALSE(PopupUp()) << "collect closes without the accept animation";
    EXPECT_DOUBLE_EQ(GameController::numCoins, coinsAfterStart + 64800) << "credited before the icons fly";
    EXPECT_EQ(Committed("cachedOfflineEarnings"), "0.00");
    ExpectPaid(64800);
}

TEST_F(OfflinePopupTest, TheGemChoicePaysTwiceTheAmountForTenGemsOnce) {
    store.SetString("numGems", "25.00");
    OpenPopup();
    Tap(GEMS);
    ASSERT_TRUE(PopupUp()) << "the accept animation plays";
    // More taps while it plays: nothing more is charged or paid.
    Tap(GEMS);
    Tap(COLLECT);
    ExpectPaid(2 * 64800);
    EXPECT_DOUBLE_EQ(GameController::numGems, 15);
}

TEST_F(OfflinePopupTest, TheGemChoiceWithoutTheGemsDoesNothing) {
    store.SetString("numGems", "9.00");
    OpenPopup();
    Tap(GEMS);
    RunSeconds(2);
    EXPECT_TRUE(PopupUp());
    EXPECT_DOUBLE_EQ(GameController::numGems, 9);
    EXPECT_DOUBLE_EQ(GameController::numCoins, coinsAfterStart);
}

TEST_F(OfflinePopupTest, TheVideoChoicePaysThreeTimesTheAmountOnce) {
    platform = engine::PlatformMode::EDITOR; // a video is ready and finishes at once
    OpenPopup();
    Tap(VIDEO);
    Tap(VIDEO);
    Tap(GEMS);
    ExpectPaid(3 * 64800);
}

TEST_F(OfflinePopupTest, WithoutAVideoTheVideoChoiceLeavesThePopupOpen) {
    OpenPopup(); // platform "other": no video is ever ready
    Tap(VIDEO);
    RunSeconds(2);
    EXPECT_TRUE(PopupUp());
    EXPECT_DOUBLE_EQ(GameController::numCoins, coinsAfterStart);
    EXPECT_DOUBLE_EQ(ZeltPlayerPrefs::GetDouble("cachedOfflineEarnings"), 64800);
}

} // namespace
} // namespace pitlane::game::test
