// The reward menus in the real garage, through taps: the check-in's and the free-gems panel's close
// buttons give the board back (the navigator goes with the panel), and the wheel, missions and
// leaderboard buttons open their menus.

#include "game/menus/LeaderboardMenu.h"
#include "game/menus/MissionsManager.h"
#include "game/menus/PrizeWheelMenu.h"
#include "tests/game/menus/GarageMenusFixture.h"

namespace pitlane::game::test {
namespace {

using menus::SubmenuType;

class RewardMenusTest : public GarageMenusFixture {};

TEST_F(RewardMenusTest, TheSidePanelsCloseButtonsGiveTheBoardBack) {
    StartGarage();
    Tap("Garage/Canvas/CheckInButton");
    Step();
    ASSERT_EQ(submenus()->CurrentSubmenu(), SubmenuType::CHECHIN);
    ASSERT_FALSE(garage::MergeArea::allowInput);
    RunSeconds(0.5); // the panel slides in
    Tap("Garage/Menus/Submenu/CheckIn/Window/X");
    Step();
    EXPECT_FALSE(Shown("Garage/Menus/Submenu/CheckIn"));
    EXPECT_FALSE(submenus()->SubMenuOpen());
    EXPECT_TRUE(garage::MergeArea::allowInput) << "no invisible menu keeps the board paused";

    submenus()->OpenPremiumCurrencyMenu();
    RunSeconds(0.5);
    Tap("Garage/Menus/Submenu/FreeGems/Window/XBtn");
    Step();
    EXPECT_FALSE(Shown("Garage/Menus/Submenu/FreeGems"));
    EXPECT_FALSE(submenus()->SubMenuOpen());
    EXPECT_TRUE(garage::MergeArea::allowInput);
}

TEST_F(RewardMenusTest, TheGarageButtonsOpenTheirMenus) {
    StartGarage();
    struct Case {
        const char* button;
        SubmenuType type;
        const char* panel;
    };
    for (const Case& c :
         {Case{"Garage/Canvas/MissionsButton", SubmenuType::MISSIONS, "Missions"},
          Case{"Garage/Canvas/PrizeWheelButton", SubmenuType::VIP, "PrizeWheel"}}) {
        SCOPED_TRACE(c.panel);
        Tap(c.button);
        Step();
        EXPECT_EQ(submenus()->CurrentSubmenu(), c.type);
        EXPECT_TRUE(Shown(std::string("Garage/Menus/Submenu/") + c.panel));
        submenus()->Dismiss();
        Step();
    }
    // The onboarding never shows the leaderboard's garage button; the menu still opens through the
    // navigator, without the navigator's close button, and closes with its own.
    EXPECT_FALSE(Shown("Garage/Canvas/LeaderboardButton"));
    submenus()->OpenLeaderboardMenu();
    Step();
    EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::LEADERBOARDS);
    EXPECT_TRUE(Shown("Garage/Menus/Submenu/Leaderboard/Loading"));
    RunSeconds(5.2);
    EXPECT_TRUE(Shown("Garage/Menus/Submenu/Leaderboard/LoadFailed")) << "the stand-in service never answers";
    Tap("Garage/Menus/Submenu/Leaderboard/X");
    Step();
    EXPECT_FALSE(submenus()->SubMenuOpen());
}

} // namespace
} // namespace pitlane::game::test
