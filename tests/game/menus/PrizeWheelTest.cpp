// The prize wheel on the real runtime: the slot a draw value lands on, the proportions of many draws,
// a spin that really turns twenty times and stops on its slot, what each slot pays, the gem price,
// and the video draw's cooldown (kept off after a spin, across a relaunch, an unreadable stored time).

#include "engine/anim/Tweens.h"
#include "engine/platform/Log.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/core/ImageChangeComponent.h"
#include "game/core/Localizer.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/RaceArea.h"
#include "game/menus/PrizeWheelMenu.h"
#include "game/services/AdController.h"
#include "tests/game/GameFixture.h"

#include <cmath>

namespace pitlane::game::test {
namespace {

using menus::DrawType;
using menus::PrizeWheelMenu;

// Each test builds its own wheel menu out of bare widgets through Wheel() and then calls the
// menu's draw and reward methods directly, without taps. Coins, gems and the earnings rate are
// static fields, and the multiplier and the cooldown's end sit in the fixture's store, so all of
// these outlive a menu and have to be set for the case at hand. Frames are run to move the spin
// and the countdown, while deviceClock is advanced to stand for time spent away. Where a test
// needs another menu, it destroys the old one and runs a frame first.
class PrizeWheelTest : public GameFixture {
  protected:
    // The base set-up comes first, and the prefs and the ad controller are spawned here so that
    // both are there before a test body builds its menu.
    void SetUp() override {
        GameFixture::SetUp();
        platform = engine::PlatformMode::EDITOR; // a video is always ready and finishes at once
        Spawn<ZeltPlayerPrefs>("Prefs");
        Spawn<services::AdController>("AdController");
    }

    // The callback fills in the widget fields that the menu works on, each made as a bare object
    // under the menu's own transform. Tests end the returned menu with engine::Destroy, not with
    // delete.
    PrizeWheelMenu* Wheel() {
        return Spawn<PrizeWheelMenu>("PrizeWheel", [](PrizeWheelMenu& menu) {
            auto child = [&menu](const char* name) {
                return engine::GameObject::CreateWith<engine::RectTransform>(name, menu.transform());
            };
            menu.ui = child("Canvas");
            menu.wheel = child("Wheel")->transform();
            menu.popup = child("Popup");
            menu.drawVideoBtn = child("Video")->AddComponent<engine::Button>();
            menu.drawDiamondBtn = child("Gems")->AddComponent<engine::Button>();
            menu.timerText = child("Timer")->AddComponent<engine::Text>();
            menu.RewardText = child("Prize")->AddComponent<engine::Text>();
            // The prize item needs an image, the component that swaps its icon by ImageType, and a
            // text child. The spin test finds that text through GetComponentInChildren to read the
            // prize's caption.
            engine::GameObject* item = child("Item");
            item->AddComponent<engine::Image>();
            auto* swap = item->AddComponent<ImageChangeComponent>();
            swap->imageItems = {{ImageType::Type_1, "icon_coin"},
                                {ImageType::Type_2, "icon_gem"},
                                {ImageType::Type_3, "reward_multiplier"}};
            engine::GameObject::CreateWith<engine::RectTransform>("Caption", item->transform())
                ->AddComponent<engine::Text>();
            menu.rewardItem = swap;
        });
    }
    // The angle is in degrees and wraps at a full turn, so callers compare angles through
    // std::remainder and not by plain subtraction.
    static float WheelAngle(const PrizeWheelMenu* menu) {
        return engine::EulerAngles(menu->wheel->localRotation()).z;
    }
    // The extra tenth of a second puts the check after the end of the spin and not on its last
    // frame.
    void Spin() { RunSeconds(PrizeWheelMenu::SPIN_SECONDS + 0.1); }
};

TEST_F(PrizeWheelTest, ADrawValueLandsOnItsSlotAndManyDrawsKeepTheProportions) {
    PrizeWheelMenu* menu = Wheel();
    // Both ends of each slot's range are tried. The chances 15, 10, 10, 30, 30 and 5 add up to the
    // limits 15, 25, 35, 65, 95 and 100, so 24 is the last value of slot 1 and 25 the first of
    // slot 2.
    const std::vector<std::pair<int, int>> edges = {{0, 0},  {14, 0}, {15, 1}, {24, 1}, {25, 2}, {34, 2},
                                                    {35, 3}, {64, 3}, {65, 4}, {94, 4}, {95, 5}, {99, 5}};
    for (const auto& [r, slot] : edges)
        EXPECT_EQ(menu->SlotOfDraw(r), slot) << "draw " << r;
    // A slot number passed in comes back as it is, while the -1 used below asks for a random draw.
    EXPECT_EQ(menu->SetProbability(4), 4) << "a forced slot wins";

    std::vector<int> counts(6, 0);
    const int draws = 20000;
    engine::LogCapture quiet;
    for (int i = 0; i < draws; ++i)
        ++counts[static_cast<size_t>(menu->SetProbability(-1))];
    const std::vector<double> expected = {0.15, 0.10, 0.10, 0.30, 0.30, 0.05};
    // The margin of 0.015 is 300 draws out of 20000. For a chance of 0.30 the standard deviation
    // is about 0.0032, so chance alone hardly ever fails this, yet slots with 0.15 and 0.10
    // swapped would.
    for (size_t s = 0; s < 6; ++s)
        EXPECT_NEAR(counts[s] / static_cast<double>(draws), expected[s], 0.015) << "slot " << s;
}

TEST_F(PrizeWheelTest, ASpinTurnsTwentyTimesAndStopsOnItsSlotAndEverySlotPaysItsPrize) {
    // The coin prizes are an hour of earnings times 2 or 4: 3 a second makes 10,800 an hour, hence
    // the 21,600 and 43,200 in the captions.
    garage::RaceArea::earningsPerSecond_raw = 3;
    // The coins and gems are what GetReward must add to the balances. The multiplier is what the
    // store must hold afterwards, with 1 for a prize that is not a multiplier.
    struct Case {
        int slot;
        DrawType type;
        double coins;
        double gems;
        int multiplier;
        std::string caption;
    };
    // The numbers in the gem types' names are not the amounts paid: DiamondReward5 gives 10 gems
    // and DiamondReward20 gives 30.
    const std::vector<Case> cases = {
        // The coin caption is the money text with its blank before an (empty) suffix.
        {0, DrawType::OfflineEarningsX2, 3 * 3600 * 2, 0, 1, "x21,600 "},
        {1, DrawType::OfflineEarningsX4, 3 * 3600 * 4, 0, 1, "x43,200 "},
        {2, DrawType::DiamondReward5, 0, 10, 1, "x10"},
        {3, DrawType::RacingRewardx2, 0, 0, 2, "x2"},
        {4, DrawType::RacingRewardx3, 0, 0, 3, "x3"},
        {5, DrawType::DiamondReward20, 0, 30, 1, "x30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // The store is shared by all the cases. Without this reset the 3 stored by slot 4 would
        // still be there when slot 5 expects 1.
        store.SetInt("level_reward_amount", 1);
        PrizeWheelMenu* menu = Wheel();
        Step();
        // Setting the index fixes the slot that the coming draw lands on, so that each prize can
        // be checked without luck.
        menu->index = c.slot;
        GameController::numGems = 100;
        menu->Open(true);
        menu->DiamondDraw();
        EXPECT_EQ(GameController::numGems, 90);
        EXPECT_TRUE(menu->spinning());
        EXPECT_FALSE(menu->drawDiamondBtn->interactable()) << "no second draw while the wheel turns";
        RunSeconds(PrizeWheelMenu::SPIN_SECONDS / 2);
        // Half way through, the wheel has turned a long way, not the short way round.
        EXPECT_GT(engine::Tweens::ActiveCount(), 0);
        RunSeconds(PrizeWheelMenu::SPIN_SECONDS / 2 + 0.1);
        EXPECT_FALSE(menu->spinning());
        EXPECT_EQ(menu->endAngle, 60 * c.slot);
        // The wheel stops at minus 60 degrees per slot, give or take whole turns. For slot 5 an
        // angle of 60 plus 300 makes 360, which the remainder folds to 0.
        EXPECT_NEAR(std::remainder(WheelAngle(menu) + 60.0f * c.slot, 360.0f), 0, 0.5);
        EXPECT_TRUE(menu->popup->activeSelf());
        EXPECT_EQ(menu->currDrawType, c.type);
        EXPECT_EQ(menu->rewardItem->GetComponentInChildren<engine::Text>()->text(), c.caption);
        EXPECT_EQ(menu->RewardText->text(),
                  Localizer::String(menu->slots[static_cast<size_t>(c.slot)].caption));

        // The balances are taken after the spin, when the 10 gems are already paid, so the
        // differences below are the prize alone.
        const double coins = GameController::numCoins, gems = GameController::numGems;
        menu->GetReward();
        EXPECT_EQ(GameController::numCoins, coins + c.coins);
        EXPECT_EQ(GameController::numGems, gems + c.gems);
        EXPECT_EQ(store.GetInt("level_reward_amount", 1), c.multiplier);
        EXPECT_FALSE(menu->popup->activeSelf());
        menu->GetReward();
        EXPECT_EQ(GameController::numCoins, coins + c.coins) << "a prize pays once";
        EXPECT_EQ(GameController::numGems, gems + c.gems);
        // The old menu goes and a frame runs before the next case spawns its own, so that two
        // wheels are not at work together.
        engine::Destroy(menu->gameObject());
        Step();
    }
}

TEST_F(PrizeWheelTest, TheWheelTurnsTheLongWayRound) {
    PrizeWheelMenu* menu = Wheel();
    Step();
    // Slot 1 ends 60 degrees from the start, so a wheel taking the short way would barely move.
    menu->index = 1;
    GameController::numGems = 10;
    menu->Open(true);
    menu->DiamondDraw();
    // Sample the angle over the spin: it passes every direction many times.
    float travelled = 0, last = WheelAngle(menu);
    for (int frame = 0; frame < 60 * 5; ++frame) {
        Step();
        const float now = WheelAngle(menu);
        // The remainder folds each step into -180 to 180, so passing from 350 to 10 counts as 20
        // and not 340. A frame that turns 200 degrees counts as 160, which is why the limit below
        // is ten turns and not twenty.
        travelled += std::fabs(std::remainder(now - last, 360.0f));
        last = now;
    }
    // The fastest frames alias, so this counts low; the short way round would travel 60 degrees.
    EXPECT_GT(travelled, 3600) << "twenty turns, not a sixth of one";
}

TEST_F(PrizeWheelTest, AGemDrawNeedsTenGems) {
    PrizeWheelMenu* menu = Wheel();
    Step();
    // One gem below the price: the draw must be refused whole, with no spin and no gem taken.
    GameController::numGems = 9;
    menu->Open(true);
    menu->DiamondDraw();
    EXPECT_FALSE(menu->spinning());
    EXPECT_EQ(GameController::numGems, 9);
}

TEST_F(PrizeWheelTest, TheVideoDrawCoolsDownFiveMinutesEvenAfterSpinsAndAcrossARelaunch) {
    PrizeWheelMenu* menu = Wheel();
    Step();
    menu->Open(true);
    EXPECT_EQ(menu->timerText->text(), PrizeWheelMenu::FREE_TEXT);
    ASSERT_TRUE(menu->drawVideoBtn->interactable());
    // This one call starts both the spin and the cooldown, without a tap on the button.
    menu->PurchaseSuccess();
    EXPECT_TRUE(menu->spinning());
    EXPECT_TRUE(menu->isCountDown);
    // The store keeps the moment the cooldown ends, not the seconds left, so time spent away from
    // the menu counts towards it.
    EXPECT_EQ(store.GetString("tamsin_VIP_Timer", ""), deviceClock.Now().AddMinutes(5).ToStoredText());
    Spin();
    menu->GetReward();
    EXPECT_TRUE(menu->drawDiamondBtn->interactable());
    EXPECT_FALSE(menu->drawVideoBtn->interactable()) << "the end of a spin leaves the cooling video draw off";
    // A gem draw's spin does not switch it on either.
    GameController::numGems = 10;
    menu->DiamondDraw();
    Spin();
    menu->GetReward();
    EXPECT_FALSE(menu->drawVideoBtn->interactable());
    // The call goes past the disabled button, so it is the method's own check that has to refuse.
    menu->PurchaseSuccess();
    EXPECT_FALSE(menu->spinning()) << "a press while it cools down does nothing";

    // A relaunch two minutes later reads the stored end: three minutes are left.
    engine::Destroy(menu->gameObject());
    Step();
    deviceClock.Advance(120);
    menu = Wheel();
    Step();
    menu->Open(true);
    EXPECT_TRUE(menu->isCountDown);
    // Of the 300 seconds stored, the 120 that the clock was advanced are gone, which leaves 180.
    EXPECT_NEAR(menu->_timerSeconds, 180, 0.5);
    EXPECT_FALSE(menu->drawVideoBtn->interactable());

    // The count runs out on screen and the video draw comes back.
    RunSeconds(menu->_timerSeconds + 8);
    EXPECT_FALSE(menu->isCountDown);
    EXPECT_EQ(menu->timerText->text(), PrizeWheelMenu::FREE_TEXT);
    EXPECT_TRUE(menu->drawVideoBtn->interactable());
}

TEST_F(PrizeWheelTest, AnUnreadableStoredCooldownCountsAsOver) {
    // Each text is stored before its menu is built. A date in another layout than ToStoredText
    // writes is refused as much as a plain word, and the player gets the draw and not a lock that
    // cannot be timed.
    for (const char* text : {"12/26/2026 7:05:00 PM", "2026-12-26 07:05:00 PM", "", "soon"}) {
        SCOPED_TRACE(text);
        store.SetString("tamsin_VIP_Timer", text);
        PrizeWheelMenu* menu = Wheel();
        Step();
        menu->Open(true);
        EXPECT_FALSE(menu->isCountDown);
        EXPECT_TRUE(menu->drawVideoBtn->interactable());
        engine::Destroy(menu->gameObject());
        Step();
    }
}

} // namespace
} // namespace pitlane::game::test
