// The car shop's rules that need no scene: the coin price progressions, the advert step, the
// upgrade offer's increments and gem prices, the carousel's snap positions, and the shop's data file
// checked on load (the shipped file and broken ones).

#include "engine/platform/Random.h"
#include "game/core/GamePaths.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/CarShopData.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/SnappingScrollView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace pitlane::garage::test {
namespace {

// The purchases field counts the cars of that level already bought, so 0 stands for the price of
// the first one.
struct PriceCase {
    int level;
    int purchases;
    double price;
};

TEST(ShopPricesTest, CoinPricesFollowTheProgressionsRoundedHalfToEven) {
    const ShopPrices prices;
    // The purchase steps build on the rounded price before them. For level 1, 1762 * 1.175 =
    // 2070.35 gives 2070 and 2070 * 1.175 = 2432.25 gives 2432, whereas 1500 * 1.175 * 1.175 =
    // 2070.94 in one go would give 2071. Prices are whole numbers, so they can be compared
    // exactly.
    const std::vector<PriceCase> cases{
        // Level 0: 100 twice, then 7 % more per purchase from the second on.
        {0, 0, 100},
        {0, 1, 100},
        {0, 2, 107},
        {0, 3, 114},
        {0, 4, 122},
        {0, 5, 131},
        // Higher levels: 1500 times 3.1 per level from 2 (44686.5 rounds to even) ...
        {1, 0, 1500},
        {2, 0, 4650},
        {3, 0, 14415},
        {4, 0, 44686},
        // ... then 17.5 % more per purchase of that level (1762.5 rounds to even).
        {1, 1, 1762},
        {1, 2, 2070},
        {1, 3, 2432},
        {2, 1, 5464}};
    for (const PriceCase& c : cases)
        EXPECT_EQ(prices.PriceOf(c.level, c.purchases), c.price)
            << "level " << c.level << " after " << c.purchases;
}

TEST(ShopPricesTest, TheShippedDataKeepsTheProgressionsAndHasACardPerLevel) {
    const CarCatalogue& catalogue = CarTemplates::Catalogue();
    const CarShopData data =
        CarShopData::Load(game::GamePaths::AssetsDir() / CarShopData::FILE_NAME, catalogue);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(data.errors.empty()) << data.errors.front();
    const ShopPrices standard;
    // The file's numbers must equal the built-in defaults exactly. Changing a price in one place
    // without the other fails here.
    EXPECT_EQ(data.prices.firstLevelBase, standard.firstLevelBase);
    EXPECT_EQ(data.prices.firstLevelGrowth, standard.firstLevelGrowth);
    EXPECT_EQ(data.prices.base, standard.base);
    EXPECT_EQ(data.prices.levelGrowth, standard.levelGrowth);
    EXPECT_EQ(data.prices.purchaseGrowth, standard.purchaseGrowth);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(data.cards.size(), catalogue.cars.size());
    for (size_t i = 0; i < data.cards.size(); ++i) {
        // Cards stand in level order from 0 without gaps, so a card's index is its level.
        EXPECT_EQ(data.cards[i].level, static_cast<int>(i));
        EXPECT_EQ(data.cards[i].icon, catalogue.cars[i].icon);
    }
}

// A catalogue of three levels, and shop files around it.
CarCatalogue ThreeLevels() {
    CarCatalogue catalogue;
    for (int level = 0; level < 3; ++level) {
        CarTemplateData car;
        car.level = level;
        // The catalogue's icons (car_00 to car_02) differ from the a, b and c of the good cards
        // below, so a card's icon tells whether it came from the catalogue or from the file.
        car.icon = "car_0" + std::to_string(level);
        catalogue.cars.push_back(car);
    }
    return catalogue;
}

// Both parts are raw JSON text, so a case can break one of them and keep the other whole.
std::string ShopText(const std::string& prices, const std::string& cards) {
    return R"({"prices": )" + prices + R"(, "cards": )" + cards + "}";
}

const std::string GOOD_PRICES =
    R"({"firstLevelBase": 100, "firstLevelGrowth": 1.07, "base": 1500, "levelGrowth": 3.1, "purchaseGrowth": 1.175})";
const std::string GOOD_CARDS =
    R"([{"level": 0, "icon": "a"}, {"level": 1, "icon": "b"}, {"level": 2, "icon": "c"}])";

TEST(ShopDataTest, ABrokenFileIsAnErrorNamingTheEntryAndTheShopTakesItsBuiltInCards) {
    // The key is text that the first error must contain, and the value holds the prices and cards
    // that cause it. Each case has one thing wrong: a zero or negative price number, a gap in the
    // levels, a missing last level or a card without an icon.
    const std::map<std::string, std::pair<std::string, std::string>> broken{
        {"'prices': 'base'",
         {R"({"firstLevelBase": 100, "firstLevelGrowth": 1.07, "base": 0, "levelGrowth": 3.1, "purchaseGrowth": 1.175})",
          GOOD_CARDS}},
        {"'prices': 'purchaseGrowth'",
         {R"({"firstLevelBase": 100, "firstLevelGrowth": 1.07, "base": 1500, "levelGrowth": 3.1, "purchaseGrowth": -1})",
          GOOD_CARDS}},
        {"card 1: has level 2; the card for level 1 is missing",
         {GOOD_PRICES, R"([{"level": 0, "icon": "a"}, {"level": 2, "icon": "c"}])"}},
        {"the card for level 2 is missing",
         {GOOD_PRICES, R"([{"level": 0, "icon": "a"}, {"level": 1, "icon": "b"}])"}},
        {"card 2: 'icon'",
         {GOOD_PRICES, R"([{"level": 0, "icon": "a"}, {"level": 1, "icon": "b"}, {"level": 2}])"}},
    };
    const CarCatalogue catalogue = ThreeLevels();
    for (const auto& [expected, parts] : broken) {
        const CarShopData data = CarShopData::Parse(ShopText(parts.first, parts.second), catalogue);
        ASSERT_FALSE(data.errors.empty()) << expected;
        EXPECT_NE(data.errors.front().find(expected), std::string::npos) << data.errors.front();
        // The entry at fault must come first, but the note about the built-in cards may stand
        // anywhere in the list.
        EXPECT_TRUE(std::any_of(data.errors.begin(), data.errors.end(), [](const std::string& e) {
            return e.find("built-in") != std::string::npos;
        }));
        ASSERT_EQ(data.cards.size(), 3u) << "the built-in cards: one per catalogue level";
        // The icon comes from the catalogue even in the two price cases, whose cards are good. One
        // error anywhere makes the shop drop the file's cards.
        EXPECT_EQ(data.cards[2].icon, "car_02");
        // In the first case the file says 0, so 1500 shows that the bad number was not kept.
        EXPECT_EQ(data.prices.base, 1500);
    }
    const CarShopData good = CarShopData::Parse(ShopText(GOOD_PRICES, GOOD_CARDS), catalogue);
    EXPECT_TRUE(good.errors.empty()) << good.errors.front();
    EXPECT_EQ(good.cards[1].icon, "b");
    // Text that cannot be parsed must come back as an error in the result, like a bad entry.
    EXPECT_FALSE(CarShopData::Parse("{", catalogue).errors.empty()) << "not JSON";
}

TEST(ShopRulesTest, TheAdvertStepGrowsFromOneToThreeWithTheLevelsForSale) {
    // The values lie on both sides of the two changes: 12 still gives 1 and 13 gives 2, 21 still
    // gives 2 and 22 gives 3.
    const std::vector<std::pair<int, int>> cases{{0, 1},  {10, 1}, {12, 1}, {13, 2},
                                                 {21, 2}, {22, 3}, {47, 3}};
    for (const auto& [h, step] : cases)
        EXPECT_EQ(CarScrollStore::AdStep(h), step) << "h " << h;
}

TEST(UpgradeOfferRulesTest, IncrementsStayInTheirRangesAndReachBothEnds) {
    // The fixed seed makes the draws the same on each run, so the check on both ends of a range
    // cannot fail by chance.
    engine::RandomStream random(7);
    // Keys are the headroom, values the lowest and highest increment. In these rows the top is the
    // headroom less 1, held between 1 and 4, and the bottom rises from 1 to 2 at headroom 6.
    const std::map<int, std::pair<int, int>> ranges{{9, {2, 4}}, {6, {2, 4}}, {5, {1, 4}}, {4, {1, 3}},
                                                    {3, {1, 2}}, {2, {1, 1}}, {0, {1, 1}}};
    for (const auto& [headroom, range] : ranges) {
        // Both start outside the possible range, so the first draw replaces them.
        int lo = 100, hi = -100;
        for (int i = 0; i < 400; ++i) {
            const int inc = CarUpgradePopup::IncrementFor(headroom, random);
            lo = std::min(lo, inc);
            hi = std::max(hi, inc);
        }
        EXPECT_EQ(lo, range.first) << "headroom " << headroom;
        EXPECT_EQ(hi, range.second) << "headroom " << headroom;
    }
    // Level 5 with h = 12: the better car is level 7, 8 or 9, for 3, 3 and 5 gems.
    EXPECT_EQ(CarUpgradePopup::GemsCostFor(7), 3);
    EXPECT_EQ(CarUpgradePopup::GemsCostFor(8), 3);
    EXPECT_EQ(CarUpgradePopup::GemsCostFor(9), 5);
}

TEST(SnapValuesTest, CardsSpreadEvenlyAndAValueGoesToTheNearestTiesUp) {
    // Five cards leave four gaps, hence steps of 1 / 4. A single card has no gap to divide by and
    // sits at 0, and no cards give no positions.
    EXPECT_EQ(SnappingScrollView::SnapValuesFor(5), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(SnappingScrollView::SnapValuesFor(1), std::vector<float>{0});
    EXPECT_TRUE(SnappingScrollView::SnapValuesFor(0).empty());
    SnappingScrollView view;
    view.snapValues = SnappingScrollView::SnapValuesFor(5);
    // 0.375 lies midway between 0.25 and 0.5 and goes up. 0.1 is below the midpoint 0.125 and goes
    // to 0, while 0.13 is above it and goes to 0.25. Values outside 0 to 1 end on the first or
    // last card.
    const std::vector<std::pair<float, float>> cases{
        {0.375f, 0.5f}, {0.3f, 0.25f}, {0.1f, 0}, {0.13f, 0.25f}, {-0.5f, 0}, {1.7f, 1}, {0.75f, 0.75f}};
    for (const auto& [value, snapped] : cases)
        EXPECT_EQ(view.ClosestSnapValue(value), snapped) << value;
}

} // namespace
} // namespace pitlane::garage::test
