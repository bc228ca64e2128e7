// The race loop from an empty data folder: the garage's race button opens the race menu, a FREE
// slot hands its race to the race scene, the race's result comes back as the race scene stores it,
// and in the garage the rewards popup pays exactly what it showed, into the stored coins.

#include "game/core/GameController.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "tests/game/menus/GarageMenusFixture.h"

namespace pitlane::game::test {
namespace {

class RaceLoopScenarioTest : public GarageMenusFixture {};

TEST_F(RaceLoopScenarioTest, AFreeSlotIsRacedAndItsRewardPaidAsShown) {
    StartGarage();
    Tap("Garage/Canvas/RaceButton");
    ASSERT_TRUE(Shown(RACE_MENU));
    EXPECT_FALSE(garage::MergeArea::allowInput) << "the board waits under the race menu";
    const std::string shown = TextOf(std::string(RACE_MENU) + "/Slot1/Reward1/Amount");
    const double reward = slot(1)->info.reward1Amount;
    ASSERT_GT(reward, 0);
    EXPECT_EQ(shown, Util::FormattedCurrency(reward, true));

    Tap(std::string(RACE_MENU) + "/Slot1/RaceButton");
    const race::RaceLaunch& launch = race::RaceMenu::lastLaunch();
    EXPECT_EQ(launch.eventIndx, 1);
    EXPECT_EQ(launch.type, race::RaceType::FREE);
    EXPECT_EQ(launch.reward1Amount, reward);
    EXPECT_EQ(launch.scene, 2) << "a new player races on the first track";

    // The race scene's end dialog stores the result: a win in first place, no doubling video.
    store.SetInt("wonRaceEventIndx", launch.eventIndx);
    store.SetInt("firstPlaceBonus", 1);
    store.SetInt("doubleRaceReward", 0);
    ReloadGarage();

    ASSERT_TRUE(Shown("Garage/Menus/RaceRewards/AcceptWindow"));
    EXPECT_EQ(TextOf("Garage/Menus/RaceRewards/AcceptWindow/Reward1/Amount"), shown);
    EXPECT_EQ(TextOf("Garage/Menus/RaceRewards/AcceptWindow/Reward3/Amount"), "1");
    const double coins = GameController::numCoins;
    const double gems = GameController::numGems;
    Tap("Garage/Menus/RaceRewards/AcceptWindow/AcceptButton");
    RunUntilPaid();
    EXPECT_DOUBLE_EQ(GameController::numCoins, coins + reward);
    EXPECT_DOUBLE_EQ(GameController::numGems, gems + 1);
    ZeltPlayerPrefs::Save();
    EXPECT_EQ(store.GetString("numCoins"), ZeltPlayerPrefs::DoubleToText(coins + reward));
    EXPECT_EQ(store.GetInt("wonRaceEventIndx"), -1);
    EXPECT_FALSE(Shown("Garage/Menus/RaceRewards"));
    EXPECT_TRUE(garage::MergeArea::allowInput);
}

} // namespace
} // namespace pitlane::game::test
