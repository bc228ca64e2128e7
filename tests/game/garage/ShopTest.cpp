// The car shop and the upgrade offer on the real garage scene, through the buy button and the offer's
// buttons: coin purchases with their rising price saved at once, gem purchases and their refusal, the
// greyed button, a full board, the onboarding's block, the advert card and its five-minute wait, one
// pending quick refresh at most, and the upgrade offer's conditions and answers.

#include "engine/core/Seams.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/ScrollArrows.h"
#include "game/garage/ScrollEntry.h"
#include "game/garage/SnappingScrollView.h"
#include "game/menus/Submenus.h"
#include "game/services/AdController.h"
#include "game/ui/UiKit.h"
#include "tests/game/garage/BoardFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using garage::CarScrollStore;
using garage::CarUpgradePopup;
using garage::E_PURCHASETYPE;

// Paths of widgets in the garage scene. The tests append child names to them, so they must follow
// the scene's object names.
constexpr const char* SHOP = "Garage/Canvas/Shop";
constexpr const char* BUY = "Garage/Canvas/Shop/BuyButton";
constexpr const char* LABEL = "Garage/Canvas/Shop/BuyButton/Face/Label";
constexpr const char* POPUP = "Garage/Canvas/UpgradePopup/Window/Panel";

class ShopTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        runtime().BeginBuild();
        auto* ads = engine::GameObject::Create("AdController")->AddComponent<services::AdController>();
        // The flag keeps the controller alive when a scene load clears the objects around it.
        ads->dontDestroyOnLoad = true;
        runtime().EndBuild();
    }

    // The garage with the player's best car at level u (the shop sells up to u - 2).
    void Open(int highestUnlock, double coins = 1000, double gems = 0) {
        // The saved level and the money are in place before the garage starts, so the shop is
        // first built from them.
        prefs.SetInt("highestMergeUnlock", highestUnlock);
        GameController::numCoins = coins;
        GameController::numGems = gems;
        StartGarage();
        shop = CarScrollStore::Instance();
        ASSERT_NE(shop, nullptr);
        Step(CarScrollStore::FOCUS_FRAMES + 3); // the start centres the advert card's level
    }
    // Centres the card of a level as a player's swipe would leave it.
    void Centre(int level) {
        const float count = static_cast<float>(shop->scrollEntries.size());
        // The view's position runs from 0 at the first card to 1 at the last, so level n sits at n
        // / (count - 1). With 11 cards, level 5 would be at 0.5.
        shop->scrollRect->SetHorizontalNormalizedPosition(static_cast<float>(level) / (count - 1));
        // The shop picks its current entry as frames run, so the entry is read only after these
        // two.
        Step(2);
        ASSERT_EQ(shop->currentEntry->level, level);
    }
    // The base class must be named here: this fixture's Centre(int) hides the one that takes a
    // path.
    void Buy() { Tap(BoardFixture::Centre(BUY)); }
    // Game time and the clocks together.
    void Pass(double seconds) {
        // The clock jumps the whole way first, then the frames run for the same time. A refresh
        // during those frames already sees the later clock.
        deviceClock.Advance(seconds);
        RunSeconds(seconds);
    }
    static std::string Label() {
        return engine::FindWidget(LABEL)->gameObject()->GetComponent<engine::Text>()->text();
    }
    static bool Shown(const std::string& path) {
        engine::RectTransform* w = engine::FindWidget(path);
        // A widget that does not exist and one that is inactive, itself or through a parent, both
        // count as not shown.
        return w && w->gameObject()->activeInHierarchy();
    }
    std::string Committed(const std::string& key) const {
        // Only committed entries are searched, not values merely set. Numbers are turned into text
        // so that one return type serves both kinds, and an unknown key gives an empty string.
        for (const engine::PrefsEntry& e : prefs.CommittedEntries())
            if (e.key == key) {
                if (const auto* text = std::get_if<std::string>(&e.value)) return *text;
                if (const auto* number = std::get_if<int>(&e.value)) return std::to_string(*number);
            }
        return "";
    }
    int Purchases(int level) {
        // Each level keeps its own count, and a level never bought reads as 0.
        return prefs.GetInt("mergeObjectLevel" + std::to_string(level) + "Purchases", 0);
    }
    void FillBoard(int level) {
        // Occupied spaces keep their car, so this can follow earlier purchases.
        for (size_t i = 0; i < board->Spaces().size(); ++i)
            if (!Space(i)->IsOccupied()) Put(i, level);
    }
    // Empties a space as a sale would, so the next purchase lands there again.
    void Clear(size_t i) {
        Space(i)->Purge();
        // A purchase leaves the space marked as holding a bought crate, so the mark is taken back
        // along with the car.
        Space(i)->crateState = E_MERGESPACECRATESTATE::NORMAL;
    }
    // The timeline records a toast by its shown text, so the id goes through the localizer first.
    std::string Toast(const char* id) const { return "toast " + Localizer::String(id); }

    // Null until Open() has started the garage, so a test calls that first.
    CarScrollStore* shop = nullptr;
};

TEST_F(ShopTest, CoinPurchasesParkACrateAtARisingPriceAndAreSavedAtOnce) {
    Open(0);
    EXPECT_EQ(shop->currentEntry->level, 0);
    EXPECT_EQ(Label(), Util::FormattedCurrency(100, true));
    // Taken before the tap, so the commit found afterwards must come from the purchase and not
    // from the start.
    const int commitsBefore = prefs.CommitCount();
    Buy();
    EXPECT_EQ(GameController::numCoins, 900);
    EXPECT_EQ(Space(0)->Level(), 0);
    EXPECT_EQ(Space(0)->crateState, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    EXPECT_TRUE(timeline.Has("sound Menu_Coin_ChaChing"));
    // What a relaunch after a kill right now reads: the crate, the paid coins and the count.
    EXPECT_GT(prefs.CommitCount(), commitsBefore);
    EXPECT_NE(Committed("mergeAreaState").find(R"({"lvl":0,"recall":false,"crateState":2})"),
              std::string::npos)
        << Committed("mergeAreaState");
    // Coins are saved as text with two decimals. The purchase count below is an int that
    // Committed() turns into text.
    EXPECT_EQ(Committed("numCoins"), "900.00");
    EXPECT_EQ(Committed("mergeObjectLevel0Purchases"), "1");

    Buy();
    EXPECT_EQ(GameController::numCoins, 800) << "the second car costs the base too";
    EXPECT_EQ(Label(), Util::FormattedCurrency(107, true));
    // The third car costs 100 * 1.07 = 107, which takes 800 down to 693. The label then shows the
    // fourth price, 114.
    Buy();
    EXPECT_EQ(GameController::numCoins, 693);
    EXPECT_EQ(Purchases(0), 3);
    EXPECT_EQ(Label(), Util::FormattedCurrency(114, true));
}

TEST_F(ShopTest, GemCardsSellTheTwoHighestLevelsAndRefuseWhenShort) {
    Open(12, 1000, 10); // h = 10: gems for levels 9 and 10
    Centre(10);
    EXPECT_EQ(shop->currentPurchaseType, E_PURCHASETYPE::GEMS);
    // The expected price comes from the game's own gem table, so the test holds when that table
    // changes.
    EXPECT_EQ(Label(), std::to_string(garage::MergeableObject::GemCost(10)));
    EXPECT_TRUE(Shown(std::string(BUY) + "/Face/Gem"));
    Buy();
    EXPECT_EQ(GameController::numGems, 10 - garage::MergeableObject::GemCost(10));
    EXPECT_EQ(GameController::numCoins, 1000);
    EXPECT_EQ(Space(0)->Level(), 10);
    EXPECT_EQ(Purchases(10), 0) << "gem purchases leave the coin price alone";

    Centre(9);
    // One gem short is the closest case that must still be refused.
    GameController::numGems = garage::MergeableObject::GemCost(9) - 1;
    timeline.Clear();
    Buy();
    // The first purchase still occupies space 0, so a wrongly sold car would land in space 1.
    EXPECT_TRUE(!Space(1)->IsOccupied());
    EXPECT_TRUE(timeline.Has("sound ErrorCurrency"));
    EXPECT_TRUE(timeline.Has(Toast("qz_197")));
    EXPECT_EQ(menus::Submenus::Instance()->CurrentSubmenu(), menus::SubmenuType::PREMIUM_CURRENCY);
}

TEST_F(ShopTest, AGreyedCoinPriceBuysNothingAndAFullBoardOrTheOnboardingRefuses) {
    Open(0, 99);
    // The button's grey state is brought up to date as frames run, not when the coins change.
    Step(2);
    EXPECT_TRUE(Shown(std::string(BUY) + "/Face/GrayBack")) << "99 coins for a 100-coin car";
    // The greyed button still takes the tap. It sells nothing and opens a submenu instead.
    Buy();
    EXPECT_EQ(GameController::numCoins, 99);
    EXPECT_TRUE(!Space(0)->IsOccupied());
    menus::Submenus* submenus = menus::Submenus::Instance();
    ASSERT_NE(submenus, nullptr);
    EXPECT_EQ(submenus->CurrentSubmenu(), menus::SubmenuType::BOOSTS)
        << "the greyed button offers the boosts";
    // The submenu is dismissed and given 30 frames before the buy button is tapped again.
    submenus->Dismiss();
    Step(30);

    GameController::numCoins = 100;
    Step(2);
    EXPECT_FALSE(Shown(std::string(BUY) + "/Face/GrayBack"));
    {
        // The override ends with this block. Left in place, it could be what refuses the purchase
        // on the full board below.
        engine::HookOverride block(guidance::TutorialManager::blockCarPurchases, [] { return true; });
        Buy();
        EXPECT_EQ(GameController::numCoins, 100) << "the onboarding blocks the purchase";
    }
    // The 100 coins cover the price and the onboarding no longer blocks, so the full board is the
    // one reason left to refuse.
    FillBoard(1);
    timeline.Clear();
    Buy();
    EXPECT_EQ(GameController::numCoins, 100);
    EXPECT_TRUE(timeline.Has(Toast("qz_195")));
    EXPECT_TRUE(timeline.Has("sound ErrorParking"));
}

TEST_F(ShopTest, TheLockedCardShowsTheLockedButton) {
    Open(3); // h = 1
    Centre(2);
    EXPECT_TRUE(Shown(std::string(SHOP) + "/LockedButton"));
    EXPECT_FALSE(shop->buyButton->IsInteractable());
    // With this many coins the price cannot be what keeps the button off, so the check covers the
    // lock alone.
    GameController::numCoins = 1e9;
    Step(40); // the buy-button watcher looks at the centred card, which is not for sale
    EXPECT_FALSE(shop->buyButton->IsInteractable());
    // Moving to a level that is for sale brings the same button back, so the lock belongs to the
    // card and not to the shop.
    Centre(1);
    EXPECT_FALSE(Shown(std::string(SHOP) + "/LockedButton"));
    EXPECT_TRUE(shop->buyButton->IsInteractable());
}

TEST_F(ShopTest, TheAdvertCardIsFreeThenWaitsFiveMinutes) {
    // Set before Open(), so a video is already available when the shop first chooses its advert
    // card.
    platform = engine::PlatformMode::EDITOR; // a video is always ready and finishes at once
    Open(12);                                // h = 10, k = 1: the advert card is level 8
    EXPECT_EQ(shop->currentEntry->level, 8) << "the start centres the advert card";
    EXPECT_EQ(Label(), CarScrollStore::FREE_LABEL);
    EXPECT_TRUE(Shown(std::string(SHOP) + "/Carousel/View/Content/Card8/FreeRays"));
    Buy();
    EXPECT_EQ(Space(0)->Level(), 8);
    EXPECT_EQ(Space(0)->crateState, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    EXPECT_EQ(GameController::numCoins, 1000);
    // The level and time of the free car are saved together. The wait below is measured from that
    // time.
    EXPECT_EQ(prefs.GetInt("adCarLevel", -1), 8);
    EXPECT_EQ(prefs.GetString("adCarTime", ""), ZeltPlayerPrefs::TimeToText(cheatResistantClock.Now()));
    EXPECT_EQ(shop->currentPurchaseType, E_PURCHASETYPE::COINS) << "then the card shows its coin price";
    EXPECT_EQ(Label(), Util::FormattedCurrency(shop->currentEntry->GetPrice(), true));

    // 270 s is still short of the 300 s wait. The next 60 s make it 330 s, and they are long
    // enough for a refresh, due every 30 s, to notice.
    Pass(270);
    EXPECT_NE(Label(), CarScrollStore::FREE_LABEL) << "4.5 minutes later";
    Pass(60);
    EXPECT_EQ(Label(), CarScrollStore::FREE_LABEL) << "the quick refresh finds it free again after 5 minutes";
}

TEST_F(ShopTest, AtMostOneQuickRefreshIsPending) {
    Open(12); // no video ready: the advert card keeps asking for a quick refresh
    // Each of these calls could leave a pending refresh behind. Five chains side by side would
    // redraw about five times as often.
    for (int i = 0; i < 5; ++i)
        CarScrollStore::UpdateUI(false);
    // The count starts here, so the redraws of the five direct calls do not enter it.
    const int before = shop->redraws();
    Pass(300);
    // 300 s at one refresh per 30 s makes 10. One more or less is allowed, since the first refresh
    // can fall anywhere in its interval.
    EXPECT_LE(shop->redraws() - before, 11) << "one refresh every 30 s, not doubling";
    EXPECT_GE(shop->redraws() - before, 9);
}

TEST_F(ShopTest, TheUpgradeOfferComesOnlyForLevelFourUpWithAVideoAndItsSpacing) {
    platform = engine::PlatformMode::EDITOR;
    Open(14, 1e12, 100); // h = 12
    const auto lastOffer = [&] { return prefs.GetString("adCarUpgradeTime", ""); };
    // Puts the last offer ten minutes back, well past the four minutes that must lie between
    // offers.
    const auto spaceOut = [&] {
        prefs.SetString("adCarUpgradeTime",
                        ZeltPlayerPrefs::TimeToText(cheatResistantClock.Now().AddMinutes(-10)));
    };
    // A level-3 card is never offered, however long since the last offer.
    Centre(3);
    spaceOut();
    // Offers come by chance, so a single purchase without one would prove little. Thirty in a row
    // make the rule for the level visible.
    for (int i = 0; i < 30; ++i) {
        Buy();
        ASSERT_FALSE(CarUpgradePopup::IsOpen());
        // Freeing space 0 keeps the board from filling up, which would refuse later purchases and
        // end the test of the offer unnoticed.
        Clear(0);
    }
    // All 30 purchases went through, so the missing offer is not due to refused taps.
    EXPECT_EQ(Purchases(3), 30);
    // Level 5 with h = 12: an offer comes within a few purchases, of level 7 to 9.
    Centre(5);
    double coins = 0;
    int tries = 0;
    // The loop ends at the first offer or after 40 purchases, and the assertion below tells the
    // two apart.
    while (!CarUpgradePopup::IsOpen() && tries++ < 40) {
        // Noted before each tap, so after the loop it holds the coins from just before the
        // purchase that brought the offer.
        coins = GameController::numCoins;
        Buy();
        Clear(0);
    }
    ASSERT_TRUE(CarUpgradePopup::IsOpen());
    // The purchase that opened the offer is not counted yet. This number must stay the same after
    // the answer.
    const int bought = Purchases(5);
    EXPECT_EQ(lastOffer(), ZeltPlayerPrefs::TimeToText(cheatResistantClock.Now()));
    CarUpgradePopup* popup = CarUpgradePopup::Instance();
    const int upgraded = 5 + shop->_upgradeIncr;
    EXPECT_GE(upgraded, 7);
    EXPECT_LE(upgraded, 9);
    // Levels 7 and 8 cost 3 gems and level 9 costs 5, so the price follows from the increment
    // drawn.
    EXPECT_EQ(popup->gemsCost, upgraded < 9 ? 3 : 5);
    Step(2);
    EXPECT_TRUE(Shown(POPUP));
    // Read while the offer is open, because this is the coin price that the answer has to charge.
    const double price = shop->currentEntry->GetPrice();
    EXPECT_EQ(GameController::numCoins, coins) << "the offering purchase took nothing yet";

    // The gem answer: the better car, the coin price and the gems.
    const double gems = GameController::numGems;
    Tap(BoardFixture::Centre(std::string(POPUP) + "/GemsButton"));
    EXPECT_FALSE(CarUpgradePopup::IsOpen());
    EXPECT_EQ(Space(0)->Level(), upgraded);
    EXPECT_EQ(GameController::numGems, gems - popup->gemsCost);
    EXPECT_EQ(GameController::numCoins, coins - price);
    EXPECT_EQ(Purchases(5), bought) << "the offer's purchases leave the count alone";
    Clear(0);

    // For four minutes after an offer no purchase makes another.
    Pass(200);
    // 200 s have passed since the offer, less than the 240 s spacing. The same card that brought
    // an offer before must now sell 30 times without one.
    for (int i = 0; i < 30; ++i) {
        Buy();
        ASSERT_FALSE(CarUpgradePopup::IsOpen()) << "purchase " << i;
        Clear(0);
    }
}

TEST_F(ShopTest, DecliningBuysTheUsualCarAndAVideoOrShortCoinsGiveTheBetterOne) {
    platform = engine::PlatformMode::EDITOR;
    Open(14, 1e12, 0);
    Centre(6);
    // Brings up an offer for the centred card and leaves it open. The coins and the price change
    // with each plain purchase on the way, so callers read both after this returns.
    const auto offer = [&] {
        prefs.SetString("adCarUpgradeTime",
                        ZeltPlayerPrefs::TimeToText(cheatResistantClock.Now().AddMinutes(-10)));
        for (int tries = 0; tries < 60 && !CarUpgradePopup::IsOpen(); ++tries) {
            Buy();
            Clear(0);
        }
        ASSERT_TRUE(CarUpgradePopup::IsOpen());
        Step(2);
    };
    offer();
    double price = shop->currentEntry->GetPrice();
    double coins = GameController::numCoins;
    Tap(BoardFixture::Centre(std::string(POPUP) + "/DeclineButton"));
    EXPECT_FALSE(CarUpgradePopup::IsOpen());
    // Declining refuses only the better car. The purchase that was waiting goes through at level 6
    // for its usual price.
    EXPECT_EQ(Space(0)->Level(), 6);
    EXPECT_EQ(GameController::numCoins, coins - price);
    // Space 0 must be free again, since the next offer's car is expected there too.
    Clear(0);

    offer();
    // Read before the answer, so the expected level is the one that was on offer.
    const int upgraded = 6 + shop->_upgradeIncr;
    price = shop->currentEntry->GetPrice();
    coins = GameController::numCoins;
    Tap(BoardFixture::Centre(std::string(POPUP) + "/VideoButton"));
    EXPECT_FALSE(CarUpgradePopup::IsOpen());
    EXPECT_EQ(Space(0)->Level(), upgraded);
    EXPECT_EQ(GameController::numCoins, coins - price);
    EXPECT_EQ(prefs.GetString("adCarUpgradeTime", ""),
              ZeltPlayerPrefs::TimeToText(cheatResistantClock.Now()));
    Clear(0);

    offer();
    price = shop->currentEntry->GetPrice();
    // One coin less than the price. The gems are set as well, so that the gem answer can be paid.
    GameController::numCoins = price - 1;
    GameController::numGems = 5;
    Tap(BoardFixture::Centre(std::string(POPUP) + "/GemsButton"));
    EXPECT_EQ(Space(0)->Level(), 6 + shop->_upgradeIncr) << "short of coins: the car comes free";
    // The coins stay as they were: a player who is short is not charged the part he has.
    EXPECT_EQ(GameController::numCoins, price - 1);
}

TEST_F(ShopTest, WithoutAVideoNoOfferComes) {
    Open(14, 1e12); // no video on this phone
    Centre(6);
    // The spacing is met and level 6 is high enough, so the missing video is the one condition
    // left that can hold the offer back.
    prefs.SetString("adCarUpgradeTime",
                    ZeltPlayerPrefs::TimeToText(cheatResistantClock.Now().AddMinutes(-10)));
    for (int i = 0; i < 30; ++i) {
        Buy();
        ASSERT_FALSE(CarUpgradePopup::IsOpen());
        Clear(0);
    }
    // Proves that the 30 taps all bought a car, so the loop did test 30 chances of an offer.
    EXPECT_EQ(Purchases(6), 30);
}

TEST_F(ShopTest, TheSuggestedBuyIsTheHighestAffordableCardNearTheTop) {
    Open(12, 1e12); // h = 10, four spaces: cards 6 to 10 are looked at; gem cards never count
    Centre(6);
    EXPECT_TRUE(CarScrollStore::SnapToSuggestedBuy(false));
    // The carousel needs some frames to focus on a card, so the current entry is read after them.
    Step(CarScrollStore::FOCUS_FRAMES + 3);
    EXPECT_EQ(shop->currentEntry->level, 6) << "the centred card counts, so it stays";
    // Forcing leaves the centred card out of account. Levels 9 and 10 sell for gems, so level 8 is
    // the highest left.
    EXPECT_TRUE(CarScrollStore::SnapToSuggestedBuy(true));
    Step(CarScrollStore::FOCUS_FRAMES + 3);
    EXPECT_EQ(shop->currentEntry->level, 8) << "forced: the highest card bought with coins";
    GameController::numCoins = 0;
    EXPECT_FALSE(CarScrollStore::SnapToSuggestedBuy(true)) << "nothing affordable";
}

TEST_F(ShopTest, ShortOfGemsTheOfferStaysOpen) {
    platform = engine::PlatformMode::EDITOR;
    // No gems, but plenty of coins, so the gem price is the only thing the player cannot pay.
    Open(14, 1e12, 0);
    Centre(6);
    prefs.SetString("adCarUpgradeTime",
                    ZeltPlayerPrefs::TimeToText(cheatResistantClock.Now().AddMinutes(-10)));
    for (int tries = 0; tries < 60 && !CarUpgradePopup::IsOpen(); ++tries) {
        Buy();
        Clear(0);
    }
    ASSERT_TRUE(CarUpgradePopup::IsOpen());
    Step(2);
    // Drops the sounds and toasts of the purchases so far, so the error ones below must come from
    // the gem button.
    timeline.Clear();
    Tap(BoardFixture::Centre(std::string(POPUP) + "/GemsButton"));
    EXPECT_TRUE(CarUpgradePopup::IsOpen());
    EXPECT_TRUE(timeline.Has("sound ErrorCurrency"));
    EXPECT_TRUE(timeline.Has(Toast("qz_197")));
    // The refusal hands out neither the better car nor the usual one. The open offer still waits
    // for an answer.
    EXPECT_TRUE(!Space(0)->IsOccupied());
}

} // namespace
} // namespace pitlane::game::test

namespace pitlane::game::test {
namespace {

// The shop's carousel: a slow view glides onto the nearest card and stops exactly there, a fast one
// only once it has slowed, and a press ends the glide at once.
class CarouselTest : public ShopTest {
  protected:
    garage::SnappingScrollView* Snapper() const { return shop->snapper.Get(); }
    engine::ScrollRect* View() const { return shop->scrollRect.Get(); }
    // Takes fractions too, so a test can place the view between cards: 2.4 lies past card 2 on the
    // way to card 3.
    float Card(float index) const { return index / static_cast<float>(shop->scrollEntries.size() - 1); }
};

TEST_F(CarouselTest, ASlowViewGlidesOntoTheNearestCardAndRestsExactlyThere) {
    Open(0);
    View()->SetHorizontalNormalizedPosition(Card(2.4f));
    // Slow enough to be under the cut-off, so the glide begins in the first frame.
    View()->SetVelocity(engine::Vector2(-30, 0));
    Step(1);
    EXPECT_TRUE(Snapper()->snapping);
    RunSeconds(3);
    EXPECT_FALSE(Snapper()->snapping);
    // Compared without a tolerance, so the glide has to finish on the snap value itself. Easing
    // that only comes close would fail.
    EXPECT_EQ(View()->horizontalNormalizedPosition(), Card(2)) << "exactly on the card, not a hair short";
    EXPECT_EQ(View()->velocity(), engine::Vector2(0, 0));
    EXPECT_EQ(shop->currentEntry->level, 2);
}

TEST_F(CarouselTest, AFastFlingSnapsOnlyOnceSlowAndAPressStopsTheGlide) {
    Open(0);
    View()->SetVelocity(engine::Vector2(-2500, 0));
    Step(1);
    EXPECT_FALSE(Snapper()->snapping) << "faster than the cut-off";
    // The speed is the length of the velocity vector. Frame by frame, as the fling slows, no snap
    // may begin while it is above the cut-off.
    while (std::hypot(View()->velocity().x, View()->velocity().y) > Snapper()->velocityCutoff) {
        EXPECT_FALSE(Snapper()->snapping);
        Step(1);
    }
    Step(2);
    EXPECT_TRUE(Snapper()->snapping);
    const engine::Vector2 carousel = BoardFixture::Centre("Garage/Canvas/Shop/Carousel");
    // The press comes in mid-glide, so it has to cancel a snap that is already running and not
    // merely prevent one.
    Press(carousel);
    EXPECT_FALSE(Snapper()->snapping);
    EXPECT_TRUE(Snapper()->dragging);
    const float held = View()->horizontalNormalizedPosition();
    Step(10);
    EXPECT_EQ(View()->horizontalNormalizedPosition(), held) << "no glide while pressed";
    Release(carousel);
    EXPECT_FALSE(Snapper()->dragging);
    // A small push after the release gives the snapper a moving but slow view to bring to rest.
    View()->SetVelocity(engine::Vector2(10, 0));
    RunSeconds(3);
    EXPECT_FALSE(Snapper()->snapping);
    const float rest = View()->horizontalNormalizedPosition();
    // Only a snap position is its own nearest one, so this holds on whichever card the view has
    // come to rest.
    EXPECT_EQ(Snapper()->ClosestSnapValue(rest), rest) << "at rest on a card";
}

} // namespace
} // namespace pitlane::game::test

namespace pitlane::game::test {
namespace {

TEST_F(CarouselTest, TheEndArrowsShowWhileMoreCardsLieThatWay) {
    Open(0);
    const std::string carousel = std::string(SHOP) + "/Carousel/";
    EXPECT_FALSE(Shown(carousel + "MoreLeft")) << "at the first card";
    EXPECT_TRUE(Shown(carousel + "MoreRight"));
    // Position 1 is the far end, so the two arrows must swap their states.
    View()->SetHorizontalNormalizedPosition(1);
    Step(2);
    EXPECT_TRUE(Shown(carousel + "MoreLeft"));
    EXPECT_FALSE(Shown(carousel + "MoreRight")) << "at the last card";
}

// Content exactly as wide as its viewport, at rest: neither arrow.
class ScrollArrowsTest : public GameFixture {};

TEST_F(ScrollArrowsTest, ContentAsWideAsTheViewportShowsNoArrow) {
    runtime().BeginBuild();
    engine::Canvas* canvas = engine::Canvas::Create("Canvas", 0, engine::RenderMode::SCREEN_SPACE_OVERLAY);
    engine::RectTransform* viewport = ui::Placed("Viewport", canvas->transform(), engine::Vector2(0.5f, 0.5f),
                                                 engine::Vector2(0, 0), engine::Vector2(600, 200));
    engine::RectTransform* content = ui::Widget("Content", viewport);
    content->SetAnchors(engine::Vector2(0, 0), engine::Vector2(0, 1));
    // With anchors and pivot on the left edge the content grows only to the right. Widening it
    // later therefore leaves nothing hidden on the left.
    content->SetPivot(engine::Vector2(0, 0.5f));
    content->SetSizeDelta(engine::Vector2(600, 0));
    auto* arrows = viewport->gameObject()->AddComponent<garage::ScrollArrows>();
    // The references are set before EndBuild(), so the component has them when its first frame
    // runs.
    arrows->viewport = viewport;
    arrows->content = content;
    arrows->arrowLeft_Up = ui::Widget("Left", viewport)->gameObject();
    arrows->arrowRight_Down = ui::Widget("Right", viewport)->gameObject();
    runtime().EndBuild();
    Step(2);
    // 600 of content in a 600 viewport leaves nothing to scroll, the border case in which both
    // arrows must stay off.
    EXPECT_EQ(arrows->contentWidth, 600);
    EXPECT_FALSE(arrows->arrowLeft_Up->activeSelf());
    EXPECT_FALSE(arrows->arrowRight_Down->activeSelf());
    content->SetSizeDelta(engine::Vector2(1200, 0));
    // The width is held in a field, so it is measured again after the resize. 1200 - 600 leaves
    // 600 out of view on the right.
    arrows->Measure();
    Step(1);
    EXPECT_FALSE(arrows->arrowLeft_Up->activeSelf());
    EXPECT_TRUE(arrows->arrowRight_Down->activeSelf()) << "600 more to the right";
}

} // namespace
} // namespace pitlane::game::test
