// Special offers: the checked data, the choice of a big offer by the spend profile, the small offers
// made from the player's state, the schedule across a relaunch and a clock jump, skips and purchases
// moving the profile, and the popup and the store paying once for each way to pay.

#include "engine/data/JsonReader.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/garage/MergeableObject.h"
#include "game/menus/OfferManager.h"
#include "game/menus/OfferPopup.h"
#include "game/menus/StoreMenu.h"
#include "tests/game/services/ServicesFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace pitlane::game::test {
namespace {

using menus::E_OFFER_CONTENT;
using menus::E_OFFER_COST;
using menus::OfferData;
using menus::OfferPtr;
using menus::SmallOfferRules;
using menus::SpecialOffer;
using menus::SpecialOfferManager;

// Runs the offer manager on a test store and clock. The manager's catalogue and rules are handed
// in at spawn, its profile, masks, schedule and active offers live in the store, and tests either
// ask it for an offer directly (GetNextOffer, GenerateSmallOffer) or let TryShowOffer choose one
// by the clock. Keys the manager loads when it starts, such as offerProfile, must be stored before
// it is spawned.
class SpecialOfferTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The balance is a static member and outlives the objects of a test, so it is set here for
        // the checks that compare absolute amounts.
        GameController::numGems = 0;
    }

    // Without arguments the manager gets the shipped data. An empty catalogue leaves the small
    // offers alone, and rules from OnlyKind settle which kind is made.
    SpecialOfferManager*
    SpawnManager(const std::vector<SpecialOffer>& catalogue = OfferData::Assets().bigOffers,
                 const SmallOfferRules& rules = OfferData::Assets().smallOffers) {
        auto* manager = Spawn<SpecialOfferManager>("Offers", [&](SpecialOfferManager& m) {
            m.bigOffers = catalogue;
            m.smallOfferRules = rules;
        });
        return manager;
    }

    // Ends the manager as a restart does (its object gone), then makes a new one from the same store.
    SpecialOfferManager* Relaunch(SpecialOfferManager* old) {
        // The Step lets the destruction finish before the new manager reads the store. The old
        // pointer is dead afterwards, so callers assign the result over it. The new manager has
        // the shipped catalogue and rules whatever the old one had; active offers still return,
        // because they are read from the store.
        engine::Destroy(old->gameObject());
        Step();
        return SpawnManager();
    }

    // One weight of 1 among zeros makes the weighted draw certain. The review offer is decided
    // apart from these weights and can still turn up.
    static SmallOfferRules OnlyKind(int kind) {
        SmallOfferRules r = OfferData::Assets().smallOffers;
        r.kindWeights = {0, 0, 0, 0, 0};
        r.kindWeights[static_cast<size_t>(kind)] = 1;
        return r;
    }

    // GenerateSmallOffer reads this key at each call, so a test may change it while the manager
    // lives.
    void SetBestCar(int level) { store.SetInt("highestMergeUnlock", level); }
    // Tests move time on deviceClock, but offers are measured on this clock, so expected expiry
    // times have to be worked out from it.
    engine::DateTime Now() const { return cheatResistantClock.Now(); }
};

// Positions in kindWeights, not values of E_OFFER_CONTENT: a speed boost has weight index 2 here
// but is stored as content 3.
constexpr int CAR = 0, TIME_WARP = 1, SPEED_BOOST = 2, MYSTERY_CARS = 3, EARNINGS_5X = 4;

// ---- data ----

TEST_F(SpecialOfferTest, ShippedDataReadsCleanAndHoldsAllThreeSpendLevelsAndThePacks) {
    // The file is read anew with a report of its own instead of through OfferData::Assets(), so
    // that warnings can be checked as well as errors.
    engine::LoadReport report("offers.json");
    const OfferData data = OfferData::Load((GamePaths::AssetsDir() / "offers.json").string(), report);
    EXPECT_TRUE(report.ok()) << report.Text();
    EXPECT_TRUE(report.warnings.empty()) << report.Text();
    std::set<menus::E_SPEND_LEVEL> levels;
    for (const SpecialOffer& o : data.bigOffers) {
        levels.insert(o.spendLevel);
        EXPECT_TRUE(o.bigOffer);
        EXPECT_TRUE(o.purchaseId && !o.purchaseId->empty());
    }
    EXPECT_EQ(levels.size(), 3u);
    // The payment tests below count on this order and these amounts: the first pack takes 15 gems
    // for 30 ultra, the second takes 50 gems.
    ASSERT_EQ(data.storePacks.size(), 3u);
    EXPECT_EQ(data.storePacks[0].gems, 15);
    EXPECT_EQ(data.storePacks[0].ultra, 30);
    EXPECT_EQ(data.storePacks[1].gems, 50);
    EXPECT_EQ(data.storePacks[2].ultra, 500);
    EXPECT_EQ(data.smallOffers.kindWeights, (std::vector<float>{3, 1, 2, 2, 2}));
}

TEST_F(SpecialOfferTest, FaultyDataIsRefusedWithTheEntryNamed) {
    // A faultless entry. Listed twice, the repeated purchaseId is the one thing wrong, which
    // matters because a purchase is reported by that id alone and must lead to a single entry.
    const std::string good = R"({"spendLevel":"LOW","content1":"GEMS","content1Amount":10,"cost1":"IAP",)"
                             R"("cost1Amount":5,"expiryDurationMinutes":60,"purchaseId":"a"})";
    struct Case {
        const char* name;
        std::string json;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"unknown content",
         R"({"bigOffers":[{"spendLevel":"LOW","content1":"COINS","content1Amount":1,"cost1":"IAP","cost1Amount":1,"expiryDurationMinutes":1,"purchaseId":"a"}]})",
         "big offer 0"},
        {"no way to pay",
         R"({"bigOffers":[{"spendLevel":"LOW","content1":"GEMS","content1Amount":1,"cost1":"NONE","cost1Amount":1,"expiryDurationMinutes":1,"purchaseId":"a"}]})",
         "cost1"},
        {"one product twice", "{\"bigOffers\":[" + good + "," + good + "]}", "already used"},
        {"four kind weights", R"({"smallOffers":{"kindWeights":[1,1,1,1]}})", "five weights"},
        {"a pack for nothing", R"({"storePacks":[{"gems":0,"ultra":5}]})", "gems"},
    };
    for (const Case& c : cases) {
        engine::LoadReport report("offers.json");
        const auto json = engine::ParseJsonText(c.json, report);
        // The text has to be valid JSON, so that a failure below comes from the offer rules and
        // not from the syntax.
        ASSERT_TRUE(json) << c.name;
        OfferData::Parse(*json, report);
        EXPECT_FALSE(report.ok()) << c.name;
        // Besides being refused, the data must be reported in words that lead to the faulty entry
        // or field and to the file.
        EXPECT_NE(report.Text().find(c.expected), std::string::npos) << c.name << ": " << report.Text();
        EXPECT_NE(report.Text().find("offers.json"), std::string::npos) << c.name;
    }
}

// ---- big offers ----

TEST_F(SpecialOfferTest, TheSpendProfileAndTheMasksChooseTheCandidates) {
    // The shipped catalogue: 0, 1 LOW; 2, 3 MEDIUM; 4, 5 HIGH.
    struct Case {
        int profile;
        // In both masks bit i stands for catalogue entry i, so 0b1000 marks entry 3. An entry
        // marked in either mask is no longer fresh.
        int buyMask;
        int skipMask;
        std::set<int> candidates;
    };
    // Profiles 0 and 2 look for LOW offers, 3 and 5 for MEDIUM, 7 and 9 for HIGH. When that level
    // has nothing fresh, the fresh entries of the levels below are taken together: at profile 7
    // with 4 and 5 skipped, 0 to 3 remain. If those are used up too, the masks are ignored.
    const std::vector<Case> cases{
        {0, 0, 0, {0, 1}},
        {2, 0, 0b1, {1}},
        {0, 0b1, 0b10, {0, 1, 2, 3, 4, 5}}, // nothing fresh at or below LOW: the whole catalogue
        {3, 0, 0, {2, 3}},
        {5, 0b100, 0b1000, {0, 1}}, // MEDIUM used up: the fresh ones below
        {9, 0, 0, {4, 5}},
        {7, 0, 0b110000, {0, 1, 2, 3}},
    };
    SpecialOfferManager* m = SpawnManager();
    for (const Case& c : cases) {
        m->offerProfile = c.profile;
        m->bigOfferBuyMask = c.buyMask;
        m->bigOfferSkipMask = c.skipMask;
        std::set<int> seen;
        // The choice is random, so the set is gathered from many draws. With six equally likely
        // candidates, the chance of missing one in 200 draws is about one in 10^15.
        for (int i = 0; i < 200; ++i) {
            bool isBig = false;
            OfferPtr offer = m->GetNextOffer(true, false, isBig);
            ASSERT_TRUE(offer && isBig);
            seen.insert(offer->idx);
        }
        EXPECT_EQ(seen, c.candidates) << "profile " << c.profile;
    }
}

TEST_F(SpecialOfferTest, AnEmptyCatalogueGivesNoBigOfferButStillASmallOne) {
    SpecialOfferManager* m = SpawnManager({}, OnlyKind(SPEED_BOOST));
    // Starts as true, so the check below proves that the call writes the flag even when it returns
    // no offer.
    bool isBig = true;
    EXPECT_EQ(m->GetNextOffer(true, false, isBig), nullptr);
    EXPECT_FALSE(isBig);
    // The second flag lets the manager fall back to a small offer; with it false the same empty
    // catalogue gave nothing.
    OfferPtr small = m->GetNextOffer(true, true, isBig);
    ASSERT_TRUE(small);
    EXPECT_FALSE(isBig);
    EXPECT_EQ(small->content1, E_OFFER_CONTENT::SPEED_BOOST);
}

TEST_F(SpecialOfferTest, AnActiveBigOfferIsACopyAndItsSkipFindsItsEntryAfterARestart) {
    // Boss 0 counts as beaten. Without this no big offer would be shown.
    store.SetInt("beatBossRace", 0);
    // Profile 2 keeps the choice to LOW, so idx is 0 or 1; which one is random, hence the checks
    // work with idx.
    store.SetInt("offerProfile", 2);
    SpecialOfferManager* m = SpawnManager();
    // One second past the 90 in which a new player gets no offer.
    deviceClock.Advance(engine::TimeSpan::FromSeconds(91));
    ASSERT_TRUE(m->TryShowOffer());
    ASSERT_EQ(m->activeOffers.size(), 1u);
    OfferPtr big = m->activeOffers[0];
    ASSERT_TRUE(big->bigOffer);
    const int idx = big->idx;
    EXPECT_GE(static_cast<int>(big->character), 1);
    m->UpdateOfferStates();
    // Shown, its store price became a gem price; the catalogue stays as the editor made it.
    EXPECT_EQ(big->cost1, E_OFFER_COST::GEMS);
    // Changes to the active offer must not reach the catalogue, or later offers made from the same
    // entry would begin with a changed price or an old expiry.
    EXPECT_EQ(m->bigOffers[static_cast<size_t>(idx)].cost1, E_OFFER_COST::IAP);
    EXPECT_EQ(m->bigOffers[static_cast<size_t>(idx)].expiryTime, engine::DateTime());

    m = Relaunch(m);
    ASSERT_EQ(m->activeOffers.size(), 1u);
    // idx is stored with the offer. It is the link by which the restored copy finds its catalogue
    // entry when it is skipped.
    EXPECT_EQ(m->activeOffers[0]->idx, idx);
    deviceClock.Advance(engine::TimeSpan::FromDays(2));
    m->UpdateOfferStates();
    EXPECT_TRUE(m->activeOffers.empty());
    // Running out unbought counts as a skip: bit idx is set (idx 1 gives 2) and the profile drops
    // by one, from 2 to 1.
    EXPECT_EQ(store.GetInt("bosm"), 1 << idx);
    EXPECT_EQ(store.GetInt("offerProfile"), 1);
    EXPECT_TRUE(m->WasSkipped(m->bigOffers[static_cast<size_t>(idx)]));
}

TEST_F(SpecialOfferTest, ABigOfferIsPresentedByTheBossBeatenLast) {
    store.SetInt("beatBossRace", 3);
    // nextBossOffer counts from 0, so 2 leads to BOSS_3.
    store.SetInt("nextBossOffer", 2);
    SpecialOfferManager* m = SpawnManager();
    bool isBig = false;
    OfferPtr offer = m->GetNextOffer(true, false, isBig);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->character, menus::E_CHARACTER::BOSS_3);
    // The first offer uses the boss up. Later offers may show any of the characters 1 to 4, but
    // never 0, hence the range check in the loop.
    EXPECT_EQ(store.GetInt("nextBossOffer"), -1);
    for (int i = 0; i < 50; ++i) {
        offer = m->GetNextOffer(true, false, isBig);
        EXPECT_GE(static_cast<int>(offer->character), 1);
        EXPECT_LE(static_cast<int>(offer->character), 4);
    }
}

TEST_F(SpecialOfferTest, SkipsLowerAndPurchasesRaiseTheProfileWithinItsBounds) {
    SpecialOfferManager* m = SpawnManager();
    SpecialOffer entry = m->bigOffers[1];
    m->ReportSkip(entry);
    EXPECT_EQ(m->offerProfile, 0); // already at the floor
    // The skip is recorded in bit 1 even though the profile could not go lower.
    EXPECT_EQ(store.GetInt("bosm"), 0b10);
    SpecialOffer generated;
    m->offerProfile = 1;
    m->ReportSkip(generated); // a generated offer counts for nothing
    EXPECT_EQ(m->offerProfile, 1);
    // Entry 4 is a HIGH offer and lifts the profile from 1 to 4, a rise of 3.
    m->ReportBuy(*m->bigOffers[4].purchaseId);
    EXPECT_EQ(m->offerProfile, 4);
    EXPECT_EQ(store.GetInt("bobm"), 0b10000);
    EXPECT_EQ(store.GetInt("offerProfile"), 4);
    // Three more rises of 3 would take 4 to 13; the profile stops at 9.
    for (int i = 0; i < 3; ++i)
        m->ReportBuy(*m->bigOffers[5].purchaseId);
    EXPECT_EQ(m->offerProfile, 9);
    // The bought entry's gems were paid (no currency bar here: credited at once).
    EXPECT_EQ(GameController::numGems, m->bigOffers[4].content1Amount);
}

// ---- small offers ----

TEST_F(SpecialOfferTest, ACarOfferSellsOneOfTheTopShopLevelsBelowItsPrice) {
    SpecialOfferManager* m = SpawnManager({}, OnlyKind(CAR));
    SetBestCar(1); // the shop sells level 0 only: nothing to discount
    // Repeated because the generator draws at random: one null result would not show that a car
    // offer is impossible at this level.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m->GenerateSmallOffer(), nullptr);
    SetBestCar(9); // the shop sells up to level 7
    // From best car 6 on a review offer could take the place of the car. Marking it shown and
    // accepted rules that out, so each draw below is a car.
    store.SetInt("reviewOfferShown", 1);
    store.SetInt("reviewOfferAccepted", 1);
    std::set<double> levels;
    for (int i = 0; i < 200; ++i) {
        OfferPtr o = m->GenerateSmallOffer();
        ASSERT_TRUE(o);
        levels.insert(o->content1Amount);
        const double full = pitlane::garage::MergeableObject::GemCost(static_cast<int>(o->content1Amount));
        EXPECT_EQ(o->cost1, E_OFFER_COST::GEMS);
        EXPECT_EQ(o->cost1Amount_noDiscount, full);
        // However large the discount, the price stays between 1 gem and just under the full cost.
        EXPECT_GE(o->cost1Amount, 1);
        EXPECT_LT(o->cost1Amount, full);
        EXPECT_NEAR(o->expiryTime.SecondsSince(Now()), 180, 1);
        EXPECT_FALSE(o->purchaseId.has_value());
    }
    // The two highest levels on sale, and both must turn up in the 200 draws.
    EXPECT_EQ(levels, (std::set<double>{6, 7}));
}

TEST_F(SpecialOfferTest, SmallOffersFollowTheirKindsRules) {
    struct Case {
        int kind;
        int bestCar;
        E_OFFER_CONTENT content;
        std::set<double> prices;
        E_OFFER_COST cost2;
        double lifetime;
    };
    // A speed boost has no second way to pay, while the other two kinds can also be had for a
    // video. Mystery cars cost 3 gems at best car 5 and 5 gems at best car 12.
    const std::vector<Case> cases{
        {SPEED_BOOST, 3, E_OFFER_CONTENT::SPEED_BOOST, {1, 2}, E_OFFER_COST::NONE, 40},
        {EARNINGS_5X, 3, E_OFFER_CONTENT::EARNINGS_5X, {3}, E_OFFER_COST::AD, 40},
        {MYSTERY_CARS, 5, E_OFFER_CONTENT::MYSTERY_CARS, {3}, E_OFFER_COST::AD, 40},
        {MYSTERY_CARS, 12, E_OFFER_CONTENT::MYSTERY_CARS, {5}, E_OFFER_COST::AD, 40},
    };
    for (const Case& c : cases) {
        SetBestCar(c.bestCar);
        store.SetInt("reviewOfferShown", 1);
        store.SetInt("reviewOfferAccepted", 1);
        SpecialOfferManager* m = SpawnManager({}, OnlyKind(c.kind));
        std::set<double> prices;
        for (int i = 0; i < 200; ++i) {
            OfferPtr o = m->GenerateSmallOffer();
            ASSERT_TRUE(o);
            EXPECT_EQ(o->content1, c.content);
            EXPECT_EQ(o->cost1, E_OFFER_COST::GEMS);
            EXPECT_EQ(o->cost2, c.cost2);
            EXPECT_NEAR(o->expiryTime.SecondsSince(Now()), c.lifetime, 1);
            prices.insert(o->cost1Amount);
        }
        EXPECT_EQ(prices, c.prices) << "kind " << c.kind << " best car " << c.bestCar;
        // The manager goes before the next case spawns its own, so two never run on the same
        // store.
        engine::Destroy(m->gameObject());
        Step();
    }
}

TEST_F(SpecialOfferTest, ATimeWarpPriceIsRoundedHalfToEven) {
    SmallOfferRules rules = OnlyKind(TIME_WARP);
    // Equal bounds take the chance out of the discount. 0.25 is exact in binary, so the product is
    // exactly 202.5, a true tie.
    rules.discountMin = rules.discountMax = 0.25f;
    // A single row makes the amount of 24 and the full price of 270 certain.
    rules.timeWarps = {{24, 1, 270}};
    SpecialOfferManager* m = SpawnManager({}, rules);
    OfferPtr o = m->GenerateSmallOffer();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->content1, E_OFFER_CONTENT::TIME_WARP);
    EXPECT_EQ(o->content1Amount, 24);
    // The tie goes to the even neighbour, 202; rounding halves up would give 203.
    EXPECT_EQ(o->cost1Amount, 202); // 0.75 x 270 = 202.5
    EXPECT_EQ(o->cost1Amount_noDiscount, 270);
}

TEST_F(SpecialOfferTest, TheFirstSmallOfferAtLevelSixAsksForAReviewAndThenOnlyByChance) {
    SmallOfferRules rules = OnlyKind(SPEED_BOOST);
    SetBestCar(5);
    SpecialOfferManager* m = SpawnManager({}, rules);
    EXPECT_EQ(m->GenerateSmallOffer()->cost1, E_OFFER_COST::GEMS);
    SetBestCar(6);
    // No draw is involved here: at best car 6, with no review offer shown yet, the next small
    // offer is the review one, whatever the kind weights say.
    OfferPtr review = m->GenerateSmallOffer();
    EXPECT_EQ(review->cost1, E_OFFER_COST::REVIEW);
    EXPECT_EQ(review->content1, E_OFFER_CONTENT::GEMS);
    EXPECT_EQ(review->content1Amount, 5);
    EXPECT_NEAR(review->expiryTime.SecondsSince(Now()), 300, 1);
    store.SetInt("reviewOfferShown", 1);
    int reviews = 0;
    for (int i = 0; i < 2000; ++i)
        reviews += m->GenerateSmallOffer()->cost1 == E_OFFER_COST::REVIEW;
    // Once shown but not accepted, the review returns by chance. The bounds allow 10 to 20 percent
    // of 2000 draws, wide enough around 300 that ordinary scatter does not fail the test.
    EXPECT_GT(reviews, 200);
    EXPECT_LT(reviews, 400);
    // Accepting ends it for good, so from here even one review in 200 draws is a fault.
    store.SetInt("reviewOfferAccepted", 1);
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(m->GenerateSmallOffer()->cost1, E_OFFER_COST::REVIEW);
}

// ---- schedule ----

TEST_F(SpecialOfferTest, ANewPlayerGetsSmallOffersOnTheirScheduleAcrossARelaunchAndAClockJump) {
    SpecialOfferManager* m = SpawnManager({}, OnlyKind(SPEED_BOOST));
    EXPECT_FALSE(m->TryShowOffer()); // the first 90 s
    deviceClock.Advance(engine::TimeSpan::FromSeconds(91));
    ASSERT_TRUE(m->TryShowOffer());
    ASSERT_EQ(m->activeOffers.size(), 1u);
    EXPECT_FALSE(m->activeOffers[0]->bigOffer); // no boss beaten: never a big one
    // Showing an offer also sets the time of the next small one, 5 to 10 minutes ahead; the extra
    // second on either side is tolerance.
    const double wait = m->nextSmallOfferTime.SecondsSince(Now());
    EXPECT_GE(wait, 5 * 60 - 1);
    EXPECT_LE(wait, 10 * 60 + 1);
    EXPECT_FALSE(m->TryShowOffer()); // one small offer at a time
    const std::string stored = store.GetString("specialOffers");
    // The content is stored as its number, 3 for SPEED_BOOST, so renumbering the enum would change
    // the meaning of saved offers.
    EXPECT_NE(stored.find("\"content1\":3"), std::string::npos) << stored;

    m = Relaunch(m);
    ASSERT_EQ(m->activeOffers.size(), 1u);
    EXPECT_EQ(m->activeOffers[0]->content1, E_OFFER_CONTENT::SPEED_BOOST);
    // The wait goes on after a relaunch; otherwise restarting the game would draw a new one.
    EXPECT_NEAR(m->nextSmallOfferTime.SecondsSince(Now()), wait, 1);

    // A day later: the offer has run out, the stored time is past and the clock starts 90 s from now.
    deviceClock.Advance(engine::TimeSpan::FromDays(1));
    m = Relaunch(m);
    // A stored time already past is replaced by now plus 90 seconds, so a player coming back after
    // a day does not meet an offer at once.
    EXPECT_NEAR(m->nextSmallOfferTime.SecondsSince(Now()), 90, 1);
    Step(2);
    EXPECT_TRUE(m->activeOffers.empty());
    // The emptied list is written back, so a further relaunch cannot restore the offer that ran
    // out.
    EXPECT_EQ(store.GetString("specialOffers"), R"({"offers":[]})");
}

TEST_F(SpecialOfferTest, StoredOffersThatDoNotReadAreDroppedAndABadExpiryCountsAsASkip) {
    // Text that does not parse leaves the manager with no offers, and it still starts.
    store.SetString("specialOffers", "{not json");
    SpecialOfferManager* m = SpawnManager();
    EXPECT_TRUE(m->activeOffers.empty());
    engine::Destroy(m->gameObject());
    Step();
    store.SetString("specialOffers",
                    R"({"offers":[{"content1":1,"content1Amount":60,"cost1":1,"cost1Amount":40,)"
                    R"("expiryTimeStr":"","purchaseId":"zelt_qz_specialoffer2","bigOffer":true,"idx":1}]})");
    // Stored before the spawn, because the manager takes its profile from the store when it
    // starts.
    store.SetInt("offerProfile", 5);
    m = SpawnManager();
    // The offer itself is loaded; an expiry that does not read makes it count as run out, so the
    // next frames drop it. Its idx of 1 sets bit 0b10, and the profile falls from 5 to 4.
    ASSERT_EQ(m->activeOffers.size(), 1u);
    Step(2);
    EXPECT_TRUE(m->activeOffers.empty());
    EXPECT_EQ(store.GetInt("bosm"), 0b10);
    EXPECT_EQ(store.GetInt("offerProfile"), 4);
}

// ---- paying ----

class OfferPaymentTest : public SpecialOfferTest {
  protected:
    void SetUp() override {
        SpecialOfferTest::SetUp();
        UsePlatform(engine::PlatformMode::EDITOR); // a video is always ready and finishes at once
        SpawnController();
        manager = SpawnManager();
        popup = Spawn<menus::SpecialOfferPopup>("Popup");
    }

    // Returns the same shared object the manager holds, so a test can change it after adding and
    // compare it by identity with what the popup or store shows. It runs out 5 minutes from now.
    OfferPtr AddOffer(E_OFFER_COST cost1, E_OFFER_COST cost2, double gems = 5, double price = 3) {
        auto offer = std::make_shared<SpecialOffer>();
        offer->content1 = E_OFFER_CONTENT::GEMS;
        offer->content1Amount = gems;
        offer->cost1 = cost1;
        offer->cost1Amount = price;
        offer->cost2 = cost2;
        offer->expiryTime = Now().AddMinutes(5);
        manager->activeOffers.push_back(offer);
        return offer;
    }

    SpecialOfferManager* manager = nullptr;
    menus::SpecialOfferPopup* popup = nullptr;
};

TEST_F(OfferPaymentTest, EachWayToPayPaysOnceEvenWhenTappedTwice) {
    struct Case {
        const char* name;
        E_OFFER_COST cost;
        // Gems: 10 - 3 + 5 = 12. A video or a review costs nothing: 10 + 5 = 15.
        double gemsAfter; // from 10 gems, for 5 gems bought at 3
    };
    for (const Case& c : {Case{"gems", E_OFFER_COST::GEMS, 12}, Case{"video", E_OFFER_COST::AD, 15},
                          Case{"review", E_OFFER_COST::REVIEW, 15}}) {
        GameController::numGems = 10;
        // A video is a second way to pay beside a gem price, so that case goes into cost2 with
        // GEMS as cost1. Its offer could thus also be bought for gems by the late tap below.
        OfferPtr offer = AddOffer(c.cost == E_OFFER_COST::AD ? E_OFFER_COST::GEMS : c.cost,
                                  c.cost == E_OFFER_COST::AD ? E_OFFER_COST::AD : E_OFFER_COST::NONE);
        manager->OpenOffer(offer);
        ASSERT_EQ(popup->currentOffer(), offer) << c.name;
        EXPECT_TRUE(offer->seen);
        // Both taps come before any time passes, so the second must be refused by the state the
        // first one left, not by a popup that has closed meanwhile.
        for (int tap = 0; tap < 2; ++tap) {
            if (c.cost == E_OFFER_COST::GEMS) popup->TryPurchase_Gems();
            if (c.cost == E_OFFER_COST::AD) popup->TryPurchase_Ad();
            if (c.cost == E_OFFER_COST::REVIEW) popup->TryPurchase_Review();
        }
        RunSeconds(1);
        // Late taps, through other ways to pay too, find no current offer and must change neither
        // the balance nor the list.
        popup->TryPurchase_Review();
        popup->TryPurchase_Gems();
        RunSeconds(1);
        EXPECT_EQ(GameController::numGems, c.gemsAfter) << c.name;
        EXPECT_TRUE(manager->activeOffers.empty()) << c.name;
        EXPECT_EQ(popup->currentOffer(), nullptr) << c.name;
    }
    EXPECT_TRUE(store.GetInt("reviewOfferAccepted") == 1);
}

TEST_F(OfferPaymentTest, TooFewGemsOrAFullBoardLeaveTheOfferAsItWas) {
    GameController::numGems = 2;
    OfferPtr offer = AddOffer(E_OFFER_COST::GEMS, E_OFFER_COST::NONE);
    manager->OpenOffer(offer);
    // The price is 3 against a balance of 2. The refusal takes nothing, keeps the offer open for
    // another try and tells the player by a toast.
    popup->TryPurchase_Gems();
    EXPECT_EQ(GameController::numGems, 2);
    EXPECT_EQ(manager->activeOffers.size(), 1u);
    EXPECT_EQ(popup->currentOffer(), offer);
    ASSERT_FALSE(menus->entries.empty());
    EXPECT_NE(menus->entries.back().find("toast"), std::string::npos);
}

TEST_F(OfferPaymentTest, AnOfferPriceOfZeroIsShownAndChargedAsOneGem) {
    GameController::numGems = 4;
    OfferPtr offer = AddOffer(E_OFFER_COST::GEMS, E_OFFER_COST::NONE, 5, 0);
    manager->OpenOffer(offer);
    // Opening raises the price in the offer itself, so the amount shown and the amount charged
    // cannot differ: 4 - 1 + 5 = 8.
    EXPECT_EQ(offer->cost1Amount, 1);
    popup->TryPurchase_Gems();
    EXPECT_EQ(GameController::numGems, 8);
}

TEST_F(OfferPaymentTest, ThePopupClosesWhenItsOfferRunsOut) {
    OfferPtr offer = AddOffer(E_OFFER_COST::GEMS, E_OFFER_COST::NONE);
    manager->OpenOffer(offer);
    // 360 seconds are past the offer's 300. The popup is not told; it has to notice while time
    // runs on, and the manager drops the offer too.
    deviceClock.Advance(engine::TimeSpan::FromSeconds(360));
    RunSeconds(1.5);
    EXPECT_EQ(popup->currentOffer(), nullptr);
    EXPECT_TRUE(manager->activeOffers.empty());
}

TEST_F(OfferPaymentTest, TheStoreSellsUltraCurrencyPacksOnlyForEnoughGems) {
    auto* storeMenu = Spawn<menus::StoreMenu>(
        "Store", [](menus::StoreMenu& s) { s.packs = OfferData::Assets().storePacks; });
    GameController::numGems = 49;
    GameController::numUltraCurrency = 0;
    // Packs are numbered from 1 here: 2 means packs[1], whose 50 gems are one more than the
    // balance.
    storeMenu->PressedBuyTokens(2);
    EXPECT_EQ(GameController::numGems, 49);
    storeMenu->PressedBuyTokens(1);
    // The first pack costs 15: 49 - 15 = 34, for 30 ultra.
    EXPECT_EQ(GameController::numGems, 34);
    EXPECT_EQ(GameController::numUltraCurrency, 30);
    // 0 and 4 lie on either side of the three packs. Since the number is turned into an index,
    // both must be ignored and not read outside the list.
    storeMenu->PressedBuyTokens(0);
    storeMenu->PressedBuyTokens(4);
    EXPECT_EQ(GameController::numGems, 34);
}

TEST_F(OfferPaymentTest, TheStoreShowsAndSellsTheBigOfferMarkedForIt) {
    auto* storeMenu = Spawn<menus::StoreMenu>("Store");
    storeMenu->UpdateUI();
    EXPECT_EQ(storeMenu->specialOffer(), nullptr);
    OfferPtr offer = AddOffer(E_OFFER_COST::GEMS, E_OFFER_COST::NONE, 60, 40);
    // Set after the offer was added, which works because the manager holds the same object; the
    // store picks it up at the next UpdateUI.
    offer->showInStore = true;
    offer->bigOffer = true;
    storeMenu->UpdateUI();
    ASSERT_EQ(storeMenu->specialOffer(), offer);
    GameController::numGems = 100;
    storeMenu->TryPurchaseSpecialOffer_Gems();
    // The second press pays nothing: one purchase gives 100 - 40 + 60 = 120, two would give 140.
    storeMenu->TryPurchaseSpecialOffer_Gems();
    EXPECT_EQ(GameController::numGems, 120);
    EXPECT_TRUE(manager->activeOffers.empty());
    // Empty without another UpdateUI, so the purchase itself clears the store's offer.
    EXPECT_EQ(storeMenu->specialOffer(), nullptr);
}

} // namespace
} // namespace pitlane::game::test
