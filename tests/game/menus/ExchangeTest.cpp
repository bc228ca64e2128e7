// The ultra-currency exchange in the garage, through its own buttons: the price per unit from the
// boosts data (5000 coins), plus and minus repeating while held and speeding up, the minimum and the
// maximum, and an exchange that is refused when the coins do not cover it.

#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/menus/UltraCurrencyMenu.h"
#include "tests/game/menus/GarageMenusFixture.h"

namespace pitlane::game::test {
namespace {

using menus::UltraCurrencyMenu;

constexpr const char* OPEN = "Garage/Hud/ExchangeButton";
constexpr const char* PANEL = "Garage/Hud/Exchange";
constexpr const char* WINDOW = "Garage/Hud/Exchange/Window";

class ExchangeTest : public GarageMenusFixture {
  protected:
    void Start(const char* coins) {
        store.SetString("numCoins", coins);
        StartGarage();
        Tap(OPEN);
        ASSERT_TRUE(Shown(PANEL));
    }
    static UltraCurrencyMenu* Menu() { return engine::GameObject::FindObjectOfType<UltraCurrencyMenu>(); }
    static std::string Value(const char* row) { return TextOf(std::string(WINDOW) + "/" + row + "/Value"); }
    static std::string Units(double value) { return Util::FormattedCurrency(value, true); }
    void Hold(const char* button, double seconds) {
        const engine::Vector2 p = At(std::string(WINDOW) + "/" + button);
        runtime().input().Queue({Kind::POINTER_MOVE, p});
        runtime().input().Queue({Kind::POINTER_DOWN, p});
        Step();
        RunSeconds(seconds);
        runtime().input().Queue({Kind::POINTER_UP, p});
        Step();
    }
};

TEST_F(ExchangeTest, TheExchangeSpendsTheCostAndFliesTheUltraCurrencyIn) {
    Start("100000.00");
    EXPECT_EQ(Value("PerUnit"), Units(5000));
    EXPECT_EQ(Value("Amount"), Units(1));
    Hold("Plus", 0.9); // passes at once and after 0.5 s
    EXPECT_EQ(Value("Amount"), Units(3));
    EXPECT_EQ(Value("Cost"), Units(15000));
    Tap(std::string(WINDOW) + "/ExchangeButton");
    EXPECT_DOUBLE_EQ(GameController::numCoins, 85000);
    EXPECT_DOUBLE_EQ(GameController::numUltraCurrency, 3) << "credited with the spend";
    RunUntilPaid();
    // Exactly the three bought, although a plain fly-in would show (and pay) at least five icons.
    EXPECT_DOUBLE_EQ(GameController::numUltraCurrency, 3);
    EXPECT_EQ(Value("Amount"), Units(1)) << "back to one unit";
}

TEST_F(ExchangeTest, AnExchangeTheCoinsDoNotCoverIsRefused) {
    Start("4000.00");
    Tap(std::string(WINDOW) + "/Max");
    EXPECT_EQ(Value("Amount"), Units(1)) << "the maximum still offers one unit";
    Tap(std::string(WINDOW) + "/ExchangeButton");
    EXPECT_EQ(TextOf("Garage/Menus/Toast/Panel/Label"), Localizer::String("qz_196"));
    RunUntilPaid();
    EXPECT_DOUBLE_EQ(GameController::numCoins, 4000) << "no debt";
    EXPECT_DOUBLE_EQ(GameController::numUltraCurrency, 0);
}

TEST_F(ExchangeTest, HoldingPlusSpeedsUpAndStopsWhereTheCoinsEnd) {
    Start("125000.00"); // 25 units
    Hold("Plus", 20);
    // 21 steps of one reach 22; the step is then ten, and 32 units are not affordable.
    EXPECT_EQ(Value("Amount"), Units(22));
    EXPECT_FALSE(*UltraCurrencyMenu::changing);
    Tap(std::string(WINDOW) + "/Max");
    EXPECT_EQ(Value("Amount"), Units(25));
    Tap(std::string(WINDOW) + "/Min");
    EXPECT_EQ(Value("Amount"), Units(1));
    Hold("Minus", 2);
    EXPECT_EQ(Value("Amount"), Units(1)) << "minus stops at one";
}

TEST_F(ExchangeTest, ClosingThePanelMidHoldEndsTheRepeat) {
    Start("125000.00");
    const engine::Vector2 p = At(std::string(WINDOW) + "/Plus");
    runtime().input().Queue({Kind::POINTER_MOVE, p});
    runtime().input().Queue({Kind::POINTER_DOWN, p});
    Step();
    RunSeconds(1);
    ASSERT_TRUE(*UltraCurrencyMenu::changing);
    Menu()->Open(false); // closed under the finger: the release never reaches the button
    RunSeconds(1);
    EXPECT_FALSE(*UltraCurrencyMenu::changing);
    Tap(OPEN);
    RunSeconds(2);
    EXPECT_EQ(Value("Amount"), Units(1)) << "reopened without a repeat left running";
    // A new hold works again.
    Hold("Plus", 0.2);
    EXPECT_EQ(Value("Amount"), Units(2));
}

} // namespace
} // namespace pitlane::game::test
