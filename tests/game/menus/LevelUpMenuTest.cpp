// The level-up menu in the whole garage: a merge that crosses a level opens it, its prize is paid
// once (5 gems, 25 after a video), the board and the track grow to the sizes the prize rows give,
// levels past the prize table, a save larger than its level, and the onboarding's check-in cue.

#include "game/menus/LevelUpMenu.h"

#include "engine/core/Seams.h"
#include "engine/platform/PlatformMode.h"
#include "game/core/Util.h"
#include "game/garage/RaceArea.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/LevelTable.h"
#include "game/menus/XPManager.h"
#include "tests/game/menus/GarageMenusFixture.h"

#include <cmath>
#include <string>

namespace pitlane::game::test {
namespace {

using menus::LevelUpMenu;
using menus::SubmenuType;
using menus::XPManager;
using GC = GameController;

constexpr const char* PANEL = "Garage/Menus/Submenu/LevelUp";

class LevelUpMenuTest : public GarageMenusFixture {
  protected:
    // A game whose player has this much experience (no old-save cut) and two level-0 cars on the
    // board, level 1 unlocked already so their merge is no first unlock.
    void StartWith(int playerXP, int numSpaces = 4) {
        store.SetInt("xpFix", 1);
        store.SetInt("playerXP", playerXP);
        store.SetInt("highestMergeUnlock", 1);
        store.SetInt("numSpaces", numSpaces);
        std::string spaces;
        for (int i = 0; i < numSpaces; ++i)
            spaces += std::string(i ? "," : "") + R"({"lvl":)" + (i < 2 ? "0" : "-1") +
                      R"(,"recall":false,"crateState":0})";
        store.SetString("mergeAreaState", R"({"spaceStates":[)" + spaces + "]}");
        StartGarage();
        ASSERT_EQ(board()->Spaces().size(), static_cast<size_t>(numSpaces));
    }
    // The total at which a level begins, by the shipped table.
    static int LevelStart(int level) {
        return static_cast<int>(menus::XPCurve(menus::LevelTable::Shipped().levelUpValues).LevelStart(level));
    }
    static garage::MergeArea* board() { return garage::MergeArea::Instance(); }
    static garage::RaceArea* track() { return engine::GameObject::FindObjectOfType<garage::RaceArea>(); }
    static LevelUpMenu* menu() { return engine::GameObject::FindObjectOfType<LevelUpMenu>(true); }
    // Merges the two level-0 cars (2 experience) and waits for the menu's delay and its buttons.
    void MergeAndWaitForTheMenu() {
        Drag("Garage/Canvas/Board/Space1", "Garage/Canvas/Board/Space0");
        RunSeconds(0.6);
        ASSERT_EQ(submenus()->CurrentSubmenu(), SubmenuType::LEVEL_UP);
        RunSeconds(LevelUpMenu::BUTTONS_DELAY);
    }
};

TEST_F(LevelUpMenuTest, AMergeToLevelOneOpensTheMenuAndTakingThePrizeWidensTheBoard) {
    StartWith(LevelStart(1) - 1);
    Drag("Garage/Canvas/Board/Space1", "Garage/Canvas/Board/Space0");
    RunSeconds(0.4);
    EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::COUNT) << "half a second after the merge";
    RunSeconds(0.2);
    ASSERT_EQ(submenus()->CurrentSubmenu(), SubmenuType::LEVEL_UP);
    EXPECT_TRUE(Shown(PANEL));
    EXPECT_FALSE(Shown("Garage/Menus/Submenu/XButton")) << "the prize is taken, not closed";
    EXPECT_FALSE(Shown(std::string(PANEL) + "/Buttons")) << "the buttons come after a while";
    EXPECT_EQ(TextOf(std::string(PANEL) + "/Badge/Number"), "1");
    EXPECT_EQ(TextOf(std::string(PANEL) + "/Prize/Gems/Amount"), "5");
    EXPECT_TRUE(Shown(std::string(PANEL) + "/NewParkingSpot"));
    EXPECT_FALSE(Shown(std::string(PANEL) + "/NewRacingSpot"));
    // Stored at once; the board switches when the prize is taken.
    EXPECT_EQ(store.GetInt("numSpaces"), 6);
    EXPECT_EQ(board()->Spaces().size(), 4u);

    RunSeconds(LevelUpMenu::BUTTONS_DELAY);
    ASSERT_TRUE(Shown(std::string(PANEL) + "/Buttons/AcceptButton"));
    Tap(std::string(PANEL) + "/Buttons/AcceptButton");
    RunUntilPaid();
    EXPECT_EQ(GC::numGems, 5);
    EXPECT_EQ(board()->Spaces().size(), 6u);
    EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::COUNT);
    EXPECT_FALSE(LevelUpMenu::ShowNewSpace()) << "read by the navigator as the menu went";
    // The cars stay where they were.
    EXPECT_EQ(board()->Spaces()[0]->Level(), 1);
}

TEST_F(LevelUpMenuTest, LevelTwoGivesARacingSpotTheTrackTakesWhenThePrizeIsTaken) {
    StartWith(LevelStart(2) - 1);
    ASSERT_EQ(track()->Capacity(), 2);
    MergeAndWaitForTheMenu();
    EXPECT_TRUE(Shown(std::string(PANEL) + "/NewRacingSpot"));
    EXPECT_FALSE(Shown(std::string(PANEL) + "/NewParkingSpot"));
    EXPECT_EQ(store.GetInt("trackCapacity"), 3);
    EXPECT_EQ(store.GetInt("numSpaces"), 6) << "level 2 keeps level 1's board";
    Tap(std::string(PANEL) + "/Buttons/AcceptButton");
    EXPECT_EQ(track()->Capacity(), 3);
}

TEST_F(LevelUpMenuTest, APrizeIsPaidOnceAndAVideoAddsTwenty) {
    struct Case {
        bool video;
        double gems;
    };
    for (const Case c : {Case{false, 5}, Case{true, 25}}) {
        SCOPED_TRACE(c.video ? "video" : "accept");
        TearDown();
        store.DeleteAll();
        SetUp();
        // In the editor a video is always ready and finishes at once.
        platform = engine::PlatformMode::EDITOR;
        StartWith(LevelStart(1) - 1);
        MergeAndWaitForTheMenu();
        Tap(std::string(PANEL) + (c.video ? "/Buttons/VideoButton" : "/Buttons/AcceptButton"));
        RunSeconds(0.5);
        // A second press of either (a late tap, a late video answer) pays nothing more.
        menu()->DoLevelUp();
        menu()->WatchDoubleLevelUp();
        RunUntilPaid();
        EXPECT_EQ(GC::numGems, c.gems);
        EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::COUNT);
    }
}

TEST_F(LevelUpMenuTest, PastThePrizeTableTheCoinsDoubleAndTheGemsAlternate) {
    const auto& rows = menus::LevelTable::Shipped().levelUpPrizes;
    const int firstBeyond = static_cast<int>(rows.size()) + 1;
    const double lastCoins = engine::RoundMoney(rows.back().numCoins * LevelUpMenu::COIN_RISE);
    struct Case {
        int level;
        const char* gems;
        double coins;
    };
    StartWith(0);
    for (const Case c :
         {Case{firstBeyond - 1, "5", lastCoins}, Case{firstBeyond, "0", lastCoins * 2},
          Case{firstBeyond + 1, "1", lastCoins * 4}, Case{firstBeyond + 2, "0", lastCoins * 8}}) {
        SCOPED_TRACE(c.level);
        store.SetInt("playerXP", LevelStart(c.level));
        submenus()->OpenLevelUpMenu();
        EXPECT_EQ(TextOf(std::string(PANEL) + "/Prize/Gems/Amount"), c.gems);
        EXPECT_EQ(menu()->coinsText->text(), Util::FormattedCurrency(c.coins, true)) << "kept, not shown";
        EXPECT_FALSE(Shown(std::string(PANEL) + "/Prize/Coins"));
        EXPECT_FALSE(Shown(std::string(PANEL) + "/NewParkingSpot"));
        EXPECT_EQ(store.GetInt("numSpaces"), menus::LevelTable::MAX_PARKING_SPOTS);
        EXPECT_EQ(store.GetInt("trackCapacity"), menus::LevelTable::MAX_RACING_SPOTS);
        submenus()->Dismiss();
    }
}

TEST_F(LevelUpMenuTest, ABoardLargerThanItsLevelGivesKeepsItsSpaces) {
    StartWith(LevelStart(1) - 1, 9);
    MergeAndWaitForTheMenu();
    EXPECT_EQ(store.GetInt("numSpaces"), 9);
    Tap(std::string(PANEL) + "/Buttons/AcceptButton");
    EXPECT_EQ(board()->Spaces().size(), 9u);
    EXPECT_FALSE(LevelUpMenu::ShowNewSpace());
}

TEST_F(LevelUpMenuTest, TheCheckInCueMovesOnFromLevelSix) {
    for (const int level : {5, 6}) {
        SCOPED_TRACE(level);
        TearDown();
        store.DeleteAll();
        SetUp();
        int cues = 0;
        StartWith(LevelStart(level) - 1);
        // After the garage's onboarding has started (it answers the cue itself).
        engine::HookOverride<void()> cue(guidance::TutorialManager::checkIn, [&] { ++cues; });
        MergeAndWaitForTheMenu();
        Tap(std::string(PANEL) + "/Buttons/AcceptButton");
        EXPECT_EQ(cues, level > 5 ? 1 : 0);
    }
}

} // namespace
} // namespace pitlane::game::test
