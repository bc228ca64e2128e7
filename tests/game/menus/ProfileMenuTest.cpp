// The profile menu in the whole garage: opened from the level badge, it shows the level, the
// experience, the earnings; its switches are stored and applied to the mixer (sound effects, music)
// and to the idle hints; and each opening reads the stored switches again, the lap-coin one included.

#include "game/menus/ProfileMenu.h"

#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/garage/RaceArea.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/XPManager.h"
#include "tests/game/menus/GarageMenusFixture.h"

#include <string>

namespace pitlane::game::test {
namespace {

using menus::ProfileMenu;
using menus::SubmenuType;

// The tests tap the real badge and rows, found by widget paths under this panel, and then compare
// the places a switch reaches: the stored number, the mixer parameter or static flag, and the
// knob's animator. Stored values are read when the garage starts and again when the menu opens, so
// a test writes them before one of those moments. The store lives on through a reload of the
// garage, which is how the tests see that a switch holds.
constexpr const char* PANEL = "Garage/Menus/Submenu/Profile";

class ProfileMenuTest : public GarageMenusFixture {
  protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so the later checks of
    // that test still run.
    void OpenFromTheBadge() {
        Tap("Garage/Canvas/TrackArea/Level");
        ASSERT_EQ(submenus()->CurrentSubmenu(), SubmenuType::PROFILE_MENU);
        ASSERT_TRUE(Shown(PANEL));
    }
    // This counts all the button clicks played since the recording began, so a test notes the
    // number before a tap and compares the difference.
    int Clicks() const {
        int clicks = 0;
        for (const auto& call : audio.CallsOf(engine::AudioCallKind::PLAY))
            if (call.clipId == "sfx_button_press") ++clicks;
        return clicks;
    }
    // The 1 is what comes back if GetFloat leaves the value untouched.
    static float Mixer(const char* parameter) {
        float value = 1;
        EnsureGameMixer()->GetFloat(parameter, value);
        return value;
    }
    // The knob's state is read from the animator's bool, not from its picture, and a row that is
    // not found reads as off.
    static bool KnobOn(const std::string& row) {
        engine::RectTransform* control = engine::FindWidget(std::string(PANEL) + "/" + row + "/Switch");
        return control && control->GetComponent<engine::Animator>()->GetBool(ProfileMenu::ON_BOOL);
    }
};

TEST_F(ProfileMenuTest, TheBadgeOpensTheMenuWithTheLevelExperienceAndEarnings) {
    store.SetInt("xpFix", 1);
    store.SetInt("playerXP", menus::XPManager::GetRequiredXP(0) + 3); // level 1, 3 in
    StartGarage();
    GameController::totalCoinEarnings = 1234567;
    OpenFromTheBadge();
    EXPECT_EQ(TextOf(std::string(PANEL) + "/Level/Number"), "1");
    // The stored experience is a running total. What level 0 required is taken off it, and the 3
    // left over are shown against what level 1 requires.
    EXPECT_EQ(TextOf(std::string(PANEL) + "/XP/Amount"),
              "3/" + std::to_string(menus::XPManager::GetRequiredXP(1)));
    EXPECT_EQ(TextOf(std::string(PANEL) + "/TotalEarnings/Amount"), Util::FormattedCurrency(1234567, true));
    EXPECT_EQ(TextOf(std::string(PANEL) + "/EarningsPerSecond/Amount"),
              Util::FormattedCurrency(garage::RaceArea::earningsPerSecond, true));
    Tap("Garage/Menus/Submenu/XButton");
    EXPECT_FALSE(Shown(PANEL));
}

TEST_F(ProfileMenuTest, SwitchesAreStoredAndAppliedToTheMixerAndTheHints) {
    StartGarage();
    OpenFromTheBadge();
    EXPECT_TRUE(KnobOn("Sound") && KnobOn("Music") && KnobOn("Hints"));

    int clicks = Clicks();
    Tap(std::string(PANEL) + "/Sound");
    // The default of -1 tells a switch that was never stored from one stored as 0.
    EXPECT_EQ(store.GetInt("soundOn", -1), 0);
    EXPECT_EQ(Mixer(MASTER_VOLUME_PARAM), MUTED_DB);
    // The switch takes effect before the click is due, so turning sound off is silent and turning
    // it on clicks.
    EXPECT_EQ(Clicks(), clicks) << "switched off: no click";
    EXPECT_FALSE(KnobOn("Sound"));
    Tap(std::string(PANEL) + "/Sound");
    EXPECT_EQ(store.GetInt("soundOn", -1), 1);
    EXPECT_EQ(Mixer(MASTER_VOLUME_PARAM), SOUND_ON_DB);
    EXPECT_EQ(Clicks(), clicks + 1) << "switched on: the click";

    // The count is taken afresh because switching the sound back on has added a click. Music has
    // its own mixer parameter, so muting it leaves the click to be heard.
    clicks = Clicks();
    Tap(std::string(PANEL) + "/Music");
    EXPECT_EQ(store.GetInt("musicOn", -1), 0);
    EXPECT_EQ(Mixer(MUSIC_VOLUME_PARAM), MUTED_DB);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_FALSE(KnobOn("Music"));

    Tap(std::string(PANEL) + "/Hints");
    EXPECT_EQ(store.GetInt("hintsOn", -1), 0);
    EXPECT_FALSE(*ProfileMenu::hintsOn);
    EXPECT_FALSE(KnobOn("Hints"));

    // Back in a fresh garage the stored switches hold.
    ReloadGarage();
    // This is checked before the menu is opened, so it is the garage's start that applies the
    // stored switch to the mixer.
    EXPECT_EQ(Mixer(MUSIC_VOLUME_PARAM), MUTED_DB);
    OpenFromTheBadge();
    EXPECT_FALSE(KnobOn("Music"));
    EXPECT_TRUE(KnobOn("Sound"));
    EXPECT_FALSE(*ProfileMenu::hintsOn);
}

TEST_F(ProfileMenuTest, OpeningReadsTheStoredSwitchesAgainSoLapCoinsStoredOffLandAtOnce) {
    StartGarage();
    ASSERT_TRUE(*ProfileMenu::lapCoinsOn) << "nothing stored: on";
    // These go straight into the store behind the running garage, and it is the opening of the
    // menu below that carries them into the static flags.
    store.SetInt("lapCoinsOn", 0);
    store.SetInt("hintsOn", 0);
    OpenFromTheBadge();
    EXPECT_FALSE(*ProfileMenu::lapCoinsOn);
    EXPECT_FALSE(KnobOn("Hints"));
    const double before = GameController::numCoins;
    menus::CurrencyUI::GiveRewardedCoins(40, menus::flyins::LAP_COINS);
    // No frame runs between the call and this check, so the coins cannot have waited for an
    // animation.
    EXPECT_EQ(GameController::numCoins, before + 40) << "no icons: credited at once";
}

} // namespace
} // namespace pitlane::game::test
