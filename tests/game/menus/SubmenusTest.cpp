// The garage's submenu navigator on the real garage: which menus a change opens, the close button,
// the backdrop, the currency bar and the board's input; dismissals with and without a cue; the
// level-up and new-car reveal waiting for each other; the exit menu from the back key's quit button;
// the debounced race requests; the toasts.

#include "engine/anim/Animator.h"
#include "game/core/QuitButtons.h"
#include "game/menus/InfoAnimController.h"
#include "tests/game/menus/GarageMenusFixture.h"

#include <map>

namespace pitlane::game::test {
namespace {

using menus::SubmenuType;

// The helpers read the scene through widget paths and the currency bar's own parts, so a test can
// set what is on screen against what the navigator reports about itself.
class SubmenusTest : public GarageMenusFixture {
  protected:
    // The menu panels the navigator switches, by widget name.
    static std::vector<std::string> OpenPanels() {
        // The result follows the order of this list, not the order of opening. A panel left open
        // by mistake turns up as an extra entry, while a panel missing from the list goes unseen.
        std::vector<std::string> open;
        for (const char* name : {"RaceMenu", "Leaderboard", "Boosts", "PrizeWheel", "SpeedBoost", "Missions",
                                 "Profile", "LevelUp", "NewCar", "CheckIn", "FreeGems", "Exit"})
            if (Shown(std::string("Garage/Menus/Submenu/") + name)) open.push_back(name);
        return open;
    }
    // This is the animator's parameter, so it gives the state the bar is heading for and can be
    // read before the movement has ended.
    static bool BarOpen() { return menus::CurrencyUI::Instance()->anim->GetBool("open"); }
    static bool CoinCounterShown() {
        // An unset reference counts as not shown. activeSelf looks at the counter's own switch and
        // ignores hidden parents.
        engine::GameObject* coins = menus::CurrencyUI::Instance()->coinUI.Get();
        return coins && coins->activeSelf();
    }
};

TEST_F(SubmenusTest, EachTypeOpensItsMenuWithItsCloseButtonBackdropAndBar) {
    // The first two fields are the arguments of OpenSubmenu and the rest is what must follow.
    // withX is what the caller asks for and x is what appears; they differ for the side panels.
    struct Case {
        SubmenuType type;
        bool withX;
        std::vector<std::string> open;
        bool x;
        bool backdropClear;
        bool bar;
    };
    // RACES stands here twice to show that the close button follows the argument for an ordinary
    // menu. An empty open list means that none of the panels known to OpenPanels may show.
    const std::vector<Case> cases = {
        {SubmenuType::RACES, true, {"RaceMenu"}, true, false, true},
        {SubmenuType::RACES, false, {"RaceMenu"}, false, false, true},
        {SubmenuType::LEADERBOARDS, false, {"Leaderboard"}, false, false, false},
        {SubmenuType::BOOSTS, true, {"Boosts"}, true, false, true},
        {SubmenuType::VIP, true, {"PrizeWheel"}, true, false, false},
        {SubmenuType::SPEED_BOOST, true, {"SpeedBoost"}, true, false, true},
        {SubmenuType::MISSIONS, true, {"Missions"}, true, false, true},
        {SubmenuType::PROFILE_MENU, true, {"Profile"}, true, false, true},
        {SubmenuType::LEVEL_UP, false, {"LevelUp"}, false, false, false},
        {SubmenuType::NEW_CAR, false, {"NewCar"}, false, false, true},
        {SubmenuType::EXIT, true, {"Exit"}, true, false, true},
        // The side panels hide the close button whatever was asked, and clear the backdrop.
        {SubmenuType::CHECHIN, true, {"CheckIn"}, false, true, false},
        {SubmenuType::PREMIUM_CURRENCY, true, {"FreeGems"}, false, true, false},
        {SubmenuType::TYCOON_BOOSTER, true, {}, true, false, false},
    };
    StartGarage();
    for (const Case& c : cases) {
        SCOPED_TRACE(menus::SubmenuTypeName(c.type));
        // Each case starts from a closed navigator; the side panels stay open once shown, so close them.
        submenus()->Dismiss();
        submenus()->checkin->ui->SetActive(false);
        submenus()->watchads->ui->SetActive(false);
        submenus()->OpenSubmenu(c.type, c.withX);
        Step();
        // The whole list is compared, so a panel still open from the case before fails as surely
        // as a missing one.
        EXPECT_EQ(OpenPanels(), c.open);
        EXPECT_EQ(Shown("Garage/Menus/Submenu/XButton"), c.x);
        // Clear means an alpha of exactly zero. For the other menus this proves just that the
        // backdrop is not fully transparent, not how dark it is.
        EXPECT_EQ(submenus()->backdrop->color().a == 0, c.backdropClear);
        EXPECT_EQ(BarOpen(), c.bar);
        // On opening, the coin counter goes with the bar. They part on a dismissal, where the bar
        // stays open and the counter goes.
        EXPECT_EQ(CoinCounterShown(), c.bar);
        EXPECT_FALSE(garage::MergeArea::allowInput) << "the board waits under a submenu";
        EXPECT_TRUE(submenus()->SubMenuOpen());
        // The navigator reports the type it was asked for, even when no listed panel opened for
        // it.
        EXPECT_EQ(submenus()->CurrentSubmenu(), c.type);
    }
}

TEST_F(SubmenusTest, TheSpeedBoostShortcutsOpenTheSpeedBoostMenu) {
    StartGarage();
    // Both entry points are called through member pointers. Without the Dismiss in between, the
    // second could pass on the menu that the first had left open.
    for (auto open : {&menus::Submenus::OpenPopupPrizeMenu, &menus::Submenus::OpenTycoonBoosterMenu}) {
        submenus()->Dismiss();
        (submenus()->*open)();
        EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::SPEED_BOOST);
        EXPECT_EQ(OpenPanels(), std::vector<std::string>{"SpeedBoost"});
    }
}

TEST_F(SubmenusTest, DismissClosesOrOpensTheCuedMenuWithItsCloseButton) {
    StartGarage();
    // The menu is opened and closed through the real buttons here, so their wiring is tested along
    // with the navigator.
    Tap("Garage/Canvas/RaceButton");
    ASSERT_EQ(submenus()->CurrentSubmenu(), SubmenuType::RACES);
    Tap("Garage/Menus/Submenu/XButton");
    // COUNT is the value for no submenu, for the current menu as well as for the cued one.
    EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::COUNT);
    EXPECT_FALSE(submenus()->SubMenuOpen());
    EXPECT_FALSE(Shown("Garage/Menus/Submenu")) << "the container goes";
    EXPECT_TRUE(garage::MergeArea::allowInput);
    EXPECT_TRUE(BarOpen());
    EXPECT_FALSE(CoinCounterShown()) << "the bar stays, the submenus' coin counter goes";

    submenus()->OpenSubmenu(SubmenuType::MISSIONS, true);
    submenus()->CueSubmenu(SubmenuType::PROFILE_MENU, false);
    submenus()->Dismiss();
    EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::PROFILE_MENU);
    EXPECT_TRUE(Shown("Garage/Menus/Submenu/XButton")) << "a cued menu always has its close button";
    // The cue is used up by the dismissal that opens it. If it stayed, the next Dismiss would
    // bring the profile back instead of closing the navigator.
    EXPECT_EQ(submenus()->CuedSubmenu(), SubmenuType::COUNT);
    // The board stays blocked while one menu hands over to the next; it is freed when a dismissal
    // finds no cue.
    EXPECT_FALSE(garage::MergeArea::allowInput);
    submenus()->Dismiss();
    EXPECT_FALSE(submenus()->SubMenuOpen());
}

TEST_F(SubmenusTest, LevelUpAndNewCarWaitForEachOther) {
    struct Case {
        SubmenuType first;
        SubmenuType second;
    };
    StartGarage();
    // Both orders are run because each menu has its own opening method, and each of them has to
    // notice the other on screen.
    for (const Case& c : {Case{SubmenuType::NEW_CAR, SubmenuType::LEVEL_UP},
                          Case{SubmenuType::LEVEL_UP, SubmenuType::NEW_CAR}}) {
        SCOPED_TRACE(menus::SubmenuTypeName(c.first));
        // The lambda captures nothing, so it relies on submenus() being callable without the
        // fixture object.
        auto open = [](SubmenuType t) {
            if (t == SubmenuType::NEW_CAR)
                submenus()->OpenNewCarMenu();
            else
                submenus()->OpenLevelUpMenu();
        };
        open(c.first);
        open(c.second);
        EXPECT_EQ(submenus()->CurrentSubmenu(), c.first) << "the one on screen is not interrupted";
        EXPECT_FALSE(Shown("Garage/Menus/Submenu/XButton"));
        submenus()->Dismiss();
        // The second request was held, not lost: dismissing the first menu opens it.
        EXPECT_EQ(submenus()->CurrentSubmenu(), c.second);
        // The waiting menu comes up with a close button, as a cued menu does, although the first
        // one opened without it.
        EXPECT_TRUE(Shown("Garage/Menus/Submenu/XButton"));
        submenus()->Dismiss();
        // This also leaves the navigator closed for the other order, which starts without a
        // Dismiss of its own.
        EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::COUNT);
    }
}

TEST_F(SubmenusTest, EveryMenuChangeRefreshesTheRaceSlotsThroughTheLevelUpMenu) {
    StartGarage();
    // A slot whose stored record was changed behind the menu's back is made anew by any menu change.
    store.SetInt("raceEvent1CarLevel", 17);
    // The missions have nothing to do with races, so the refresh cannot come from opening the race
    // menu.
    submenus()->OpenSubmenu(SubmenuType::MISSIONS, true);
    EXPECT_EQ(store.GetInt("raceEvent1CarLevel"), 0) << "regenerated for the best car (none: level 0)";
    // The slot in memory has to agree with the stored record. Slot 1 races two levels below the
    // best car, which would be negative for a new player, so the level stops at 0.
    EXPECT_EQ(slot(1)->info.carLevel, 0);
}

TEST_F(SubmenusTest, TheBackKeysQuitButtonOpensTheExitMenuAndStayCloses) {
    StartGarage();
    // The garage start has to fill this hook. The test calls it directly in place of a press on
    // the back key, so it must be set first.
    ASSERT_TRUE(BackQuitButton::openExitMenu.IsSet());
    BackQuitButton::openExitMenu();
    Step();
    EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::EXIT);
    EXPECT_TRUE(Shown("Garage/Menus/Submenu/Exit/QuitButton"));
    Tap("Garage/Menus/Submenu/Exit/StayButton");
    EXPECT_EQ(submenus()->CurrentSubmenu(), SubmenuType::COUNT);
    // Checked before the menu is opened again, so that the request seen at the end can come from
    // nothing but the quit button.
    EXPECT_FALSE(runtime().quitRequested());
    BackQuitButton::openExitMenu();
    Step();
    Tap("Garage/Menus/Submenu/Exit/QuitButton");
    EXPECT_TRUE(runtime().quitRequested());
}

TEST_F(SubmenusTest, RaceRequestsWithinTwoSecondsStartOnlyTheFirst) {
    StartGarage();
    // The argument is a race kind, not a slot index: kind 2 starts the race with event index 1.
    submenus()->StartRaceHandle(std::any(2));
    EXPECT_EQ(race::RaceMenu::lastLaunch().eventIndx, 1) << "the normal slot raced";
    // The hand-over loads a race scene; back in a fresh garage the debounce starts over, so ask the
    // same navigator twice within 2 s instead.
    ReloadGarage();
    submenus()->StartRaceHandle(std::any(1)); // the advert slot: no video, nothing happens
    const int launched = race::RaceMenu::lastLaunch().eventIndx;
    RunSeconds(1);
    submenus()->StartRaceHandle(std::any(2));
    EXPECT_EQ(race::RaceMenu::lastLaunch().eventIndx, launched) << "ignored within 2 s";
    // With the second before, this is 2.1 s after the advert request and so outside the 2 s
    // window. Kind 7 is then turned down for its value, not for its timing.
    RunSeconds(1.1);
    submenus()->StartRaceHandle(std::any(7)); // not a race kind: nothing
    // The garage is still the active scene, so no request since the reload has led into a race.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, SCENE_GARAGE);
}

TEST_F(SubmenusTest, ToastsShowTheirLocalisedTexts) {
    StartGarage();
    menus::InfoAnimController* toast = menus::InfoAnimController::Instance();
    ASSERT_NE(toast, nullptr);
    // The map is keyed by function pointer, so the toasts come in the order of the pointers, not
    // in the order written here. No step may depend on which comes first.
    const std::map<void (*)(), std::string> shortcuts = {
        {&menus::InfoAnimController::ShowNotEnoughCoins, "金币不足！"},
        {&menus::InfoAnimController::ShowNotEnoughGems, "宝石不足！"},
        {&menus::InfoAnimController::ShowNoVideoAvailable, "抱歉，暂时没有可观看的视频"},
    };
    for (const auto& [show, text] : shortcuts) {
        // Each toast is asked for without waiting for the one before to go, so its text has to
        // replace the old one.
        show();
        Step();
        EXPECT_EQ(TextOf("Garage/Menus/Toast/Panel/Label"), text);
    }
    RunSeconds(2);
    EXPECT_FALSE(Shown("Garage/Menus/Toast/Panel")) << "the toast goes by itself";
}

} // namespace
} // namespace pitlane::game::test
