/*
 * Checks the car catalogue from its JSON text up to the cars made from it, together with the rules
 * for unlocking, merging, crates and lap payment. Catalogue entries become prefabs, a factory
 * holds the prefabs, and cars come out of Create, CreateRandom or TryMerge. The stored number
 * "highestMergeUnlock" links these parts: it decides which levels can be made or bought and what a
 * crate holds, so a test that needs higher cars sets it first. The curve and loading tests run
 * without a scene, while the others use the game fixture. Side effects of a merge are gathered in
 * one list, so their order can be compared as well as their content.
 */
#include "engine/platform/Log.h"
#include "engine/render/LayerMask.h"
#include "engine/render/Renderer.h"
#include "game/core/Localizer.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/CarScrollStore.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/menus/MissionsManager.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/menus/XPManager.h"
#include "tests/game/GameFixture.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace pitlane::garage::test {
namespace {

using game::ZeltPlayerPrefs;
using menus::MissionType;

// Stands in for the missions menu, the experience system and the shop, recording what reaches them.
class Recorder : public engine::Component {
  public:
    // Fills the three static hooks through which a merge reports to the rest of the game. They all
    // append to the same list, which is what lets a test see that the shop redraw comes before the
    // missions.
    void Awake() override {
        menus::MissionsManager::incrementMission.Set(this, [this](MissionType missionType, int level) {
            events.push_back(
                std::string(missionType == MissionType::MERGE ? "mission MERGE " : "mission RACE ") +
                std::to_string(level));
        });
        menus::XPManager::gotXP.Set(this, [this](int amount, bool doNotLevelUp) {
            events.push_back("xp " + std::to_string(amount) + (doNotLevelUp ? " no-level-up" : " level-up"));
            return false;
        });
        CarScrollStore::redraw.Set(this, [this](bool forceAdUpdate) {
            events.push_back(std::string("shop ") + (forceAdUpdate ? "true" : "false"));
        });
    }
    std::vector<std::string> events;
};

class CatalogueTest : public game::test::GameFixture {
  protected:
    // A factory without prefabs has no levels and creates nothing, so the catalogue's prefabs are
    // handed over while it is being spawned.
    MergeableObjectFactory* SpawnFactory() {
        return Spawn<MergeableObjectFactory>(
            "Factory", [](MergeableObjectFactory& f) { f.mergeablePrefabs = CarTemplates::Prefabs(); });
    }
    void SetHighest(int level) { store.SetInt("highestMergeUnlock", level); }
    // The default of -100 is no possible level, so a key that was never written cannot be mistaken
    // for a stored 0.
    int StoredHighest() { return store.GetInt("highestMergeUnlock", -100); }
};

TEST(CatalogueCurveTest, EarningsPerSecondRoundsHalfToEvenBeforeEveryStep) {
    // The values fit a factor of 2.1 per level with rounding at each step: 4 gives 8.4, so 8; 8
    // gives 16.8, so 17; 17 gives 35.7, so 36. Rounding only once at the end would give 163 at
    // level 5 instead of 160, so the steps cannot be replaced by a single power.
    const std::vector<std::pair<int, double>> table = {
        {0, 4},   {1, 8},     {2, 17},          {3, 36},           {4, 76},
        {5, 160}, {10, 6539}, {20, 10907041.0}, {25, 445454572.0}, {30, 18192814624.0},
        {-3, 4}, // no steps below level 0
    };
    for (const auto& [level, expected] : table)
        EXPECT_EQ(MergeableObject::EarningsPerSecondOfLevel(level), expected) << "level " << level;
    // The expected value is given with six digits only, so the ratio is compared and not the
    // number. At this size a double can no longer hold every whole number either.
    EXPECT_NEAR(MergeableObject::EarningsPerSecondOfLevel(49) / 2.41027e16, 1.0, 1e-5);
}

TEST(CatalogueCurveTest, GemCostClampsToTheTable) {
    // Levels below 0 cost the same as level 0, and from level 29 on the price stays at 500, so no
    // level can read outside the table.
    const std::vector<std::pair<int, int>> table = {{-1, 1},   {0, 1},    {1, 2},    {10, 6},
                                                    {11, 8},   {12, 10},  {20, 100}, {28, 450},
                                                    {29, 500}, {30, 500}, {100, 500}};
    for (const auto& [level, expected] : table)
        EXPECT_EQ(MergeableObject::GemCost(level), expected) << "level " << level;
}

TEST(CatalogueCurveTest, RandomCarLevelForEveryHighestUpToThirtyAndBeyond) {
    // The index is the highest unlocked level: entry 10 is 2, so a player who has reached level 10
    // gets crates based on level 2. The curve is not strictly rising, as 23 and 24 both give 12.
    // The extra level that a crate can get is not part of this function.
    const std::vector<int> upToThirty = {0, 0, 0, 0, 0, 1,  1,  1,  2,  2,  2,  3,  3,  4,  4, 5,
                                         6, 6, 7, 8, 9, 10, 11, 12, 12, 14, 15, 16, 17, 18, 19};
    for (int highest = 0; highest <= 30; ++highest)
        EXPECT_EQ(MergeableObjectFactory::RandomCarLevel(highest), upToThirty[static_cast<size_t>(highest)])
            << "highest " << highest;
    // Exact halves in single precision go to the even neighbour; above 30 the crate is 11 levels down.
    const std::vector<std::pair<int, int>> table = {{4, 0},   {14, 4},  {24, 12}, {31, 20},
                                                    {40, 29}, {49, 38}, {-7, 0}};
    for (const auto& [highest, expected] : table)
        EXPECT_EQ(MergeableObjectFactory::RandomCarLevel(highest), expected) << "highest " << highest;
}

TEST_F(CatalogueTest, ANewGameHasOnlyLevelZeroUnlocked) {
    MergeableObjectFactory* factory = SpawnFactory();
    EXPECT_EQ(MergeableObject::HighestUnlockLevel(), 0);
    EXPECT_TRUE(MergeableObject::IsUnlocked(0));
    // Negative levels count as unlocked. That alone does not yield a car, because Create still
    // finds no template for them.
    EXPECT_TRUE(MergeableObject::IsUnlocked(-2));
    EXPECT_FALSE(MergeableObject::IsUnlocked(1));
    EXPECT_EQ(MergeableObject::HighestPurchasableLevel(), 0);
    EXPECT_EQ(factory->MaxUnlockedLevel(), 0);
    EXPECT_EQ(factory->MaxUnlockedEarningsPerSecond(), 4);
    EXPECT_EQ(factory->MaxLevel(), 49);
}

TEST_F(CatalogueTest, StoredHighestUnlockDrivesTheShopAndRaceLevels) {
    MergeableObjectFactory* factory = SpawnFactory();
    // The shop stays two levels behind the highest unlock and never goes below level 0: 7 gives 5,
    // while 1 and 2 both give 0.
    const std::vector<std::pair<int, int>> purchasable = {{1, 0}, {2, 0}, {3, 1}, {7, 5}, {49, 47}};
    for (const auto& [highest, expected] : purchasable) {
        SetHighest(highest);
        EXPECT_EQ(MergeableObject::HighestPurchasableLevel(), expected) << "highest " << highest;
        EXPECT_EQ(factory->MaxUnlockedLevel(), highest);
    }
    // The stored number may exceed the catalogue. MaxUnlockedLevel looks for the best existing
    // template, so 60 gives 49 and the factory never answers with a level it cannot make.
    SetHighest(60); // beyond the catalogue: the best template is the top one
    EXPECT_EQ(factory->MaxUnlockedLevel(), 49);
    // A corrupt negative value must not lock level 0 (every new car would be refused).
    SetHighest(-4);
    EXPECT_EQ(MergeableObject::HighestUnlockLevel(), 0);
    EXPECT_TRUE(MergeableObject::IsUnlocked(0));
    EXPECT_EQ(factory->MaxUnlockedLevel(), 0);
}

TEST_F(CatalogueTest, UnlockOnlyRaisesAndRedrawsTheShop) {
    auto* recorder = Spawn<Recorder>("Recorder");
    MergeableObject::Unlock(3);
    EXPECT_EQ(StoredHighest(), 3);
    MergeableObject::Unlock(2);
    MergeableObject::Unlock(3);
    EXPECT_EQ(StoredHighest(), 3);
    // Three calls give one redraw. Unlocking a lower level, or the same one again, neither writes
    // a smaller value nor bothers the shop.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"shop false"}));
}

TEST_F(CatalogueTest, CreateRefusesLockedLevelsWithoutAFlag) {
    MergeableObjectFactory* factory = SpawnFactory();
    // The three flags after the level are fromMerge, forMergeScene and force, in that order. With
    // none of them set, a level above the stored unlock is refused.
    EXPECT_EQ(factory->Create(1, false, false, false), nullptr);
    // A refused request must not unlock the level on the way.
    EXPECT_EQ(ZeltPlayerPrefs::GetInt("highestMergeUnlock", 0), 0);

    MergeableObject* car0 = factory->Create(0, false, false, false);
    ASSERT_NE(car0, nullptr);
    EXPECT_EQ(car0->level, 0);
    EXPECT_EQ(car0->gameObject()->name(), "Car00");

    // force and forMergeScene make a locked car without unlocking it; fromMerge unlocks.
    MergeableObject* forced = factory->Create(5, false, false, true);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->level, 5);
    MergeableObject* shown = factory->Create(6, false, true, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(MergeableObject::HighestUnlockLevel(), 0);
    // A merge result is unlocked whatever the stored level was: it goes from 0 straight to 4, with
    // no steps between.
    MergeableObject* merged = factory->Create(4, true, false, false);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(StoredHighest(), 4);

    // No template: nothing, whatever the flags.
    EXPECT_EQ(factory->Create(50, true, true, true), nullptr);
    EXPECT_EQ(factory->Create(-1, true, true, true), nullptr);
    EXPECT_EQ(StoredHighest(), 4);
}

TEST_F(CatalogueTest, CreatePutsCarsOnTheirLayers) {
    MergeableObjectFactory* factory = SpawnFactory();
    const int revealLayer = engine::LayerMask::NameToLayer("MergeScene");
    ASSERT_GT(revealLayer, 0);
    MergeableObject* regular = factory->Create(0, false, false, false);
    MergeableObject* reveal = factory->Create(0, false, true, false);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(regular->gameObject()->layer(), engine::LayerMask::DEFAULT);
    EXPECT_EQ(reveal->gameObject()->layer(), revealLayer);
    // The layer belongs to each object and is not inherited from the parent, so the visible parts
    // have to be moved along with the root.
    for (engine::Transform* child : reveal->visual_full->transform()->children())
        EXPECT_EQ(child->gameObject()->layer(), revealLayer) << child->gameObject()->name();
    // A pooled reveal car made again for the grid goes back to the regular layer.
    game::ObjectPoolManager::DestroyPooled(reveal->gameObject());
    MergeableObject* again = factory->Create(0, false, false, false);
    // Getting the same pointer back proves that the pool reused the car. Its layer is then left
    // over from the reveal, so Create has to set the layer on every call and not only on a new
    // instance.
    EXPECT_EQ(again, reveal);
    EXPECT_EQ(again->gameObject()->layer(), engine::LayerMask::DEFAULT);
}

TEST_F(CatalogueTest, TryMergeRefusesTheSameCarAndDifferentLevels) {
    MergeableObjectFactory* factory = SpawnFactory();
    auto* recorder = Spawn<Recorder>("Recorder");
    SetHighest(2);
    MergeableObject* a = factory->Create(1, false, false, false);
    MergeableObject* b = factory->Create(2, false, false, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The flag starts as true, so the check shows that a refused merge really writes false and
    // does not just leave the caller's value alone.
    bool isNewUnlock = true;
    EXPECT_EQ(a->TryMerge(a, isNewUnlock), nullptr);
    EXPECT_FALSE(isNewUnlock);
    isNewUnlock = true;
    EXPECT_EQ(a->TryMerge(b, isNewUnlock), nullptr);
    EXPECT_FALSE(isNewUnlock);
    EXPECT_EQ(a->TryMerge(nullptr, isNewUnlock), nullptr);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(StoredHighest(), 2);
}

TEST_F(CatalogueTest, TryMergeOfTheTopLevelGivesNoCarAndCountsNothing) {
    MergeableObjectFactory* factory = SpawnFactory();
    auto* recorder = Spawn<Recorder>("Recorder");
    // The unlock is at the top, so it cannot be the reason for the refusal: two level-49 cars
    // would need level 50, which has no template.
    SetHighest(49);
    MergeableObject* a = factory->Create(49, false, false, false);
    MergeableObject* b = factory->Create(49, false, false, false);
    ASSERT_NE(b, nullptr);
    bool isNewUnlock = true;
    EXPECT_EQ(a->TryMerge(b, isNewUnlock), nullptr);
    EXPECT_FALSE(isNewUnlock);
    // The new car must exist before missions and experience are told, otherwise a merge that gives
    // nothing would still be counted.
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(StoredHighest(), 49);
}

TEST_F(CatalogueTest, FirstUnlockMergeRaisesTheStoredLevelAndHoldsTheLevelUp) {
    MergeableObjectFactory* factory = SpawnFactory();
    auto* recorder = Spawn<Recorder>("Recorder");
    MergeableObject* a = factory->Create(0, false, false, false);
    MergeableObject* b = factory->Create(0, false, false, false);
    bool isNewUnlock = false;
    MergeableObject* merged = a->TryMerge(b, isNewUnlock);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->level, 1);
    EXPECT_NE(merged, a);
    EXPECT_NE(merged, b);
    EXPECT_TRUE(isNewUnlock);
    EXPECT_EQ(StoredHighest(), 1);
    // The shop redraws inside the unlock, before the missions and the experience.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"shop false", "mission MERGE 0", "mission RACE 2",
                                                          "xp 2 no-level-up"}));
    // The old cars are left to the caller.
    EXPECT_TRUE(a->gameObject()->activeSelf());
    // TryMerge makes the new car but does not remove its two sources, so the caller has to put
    // them away once it has the result.
    EXPECT_TRUE(b->gameObject()->activeSelf());
}

TEST_F(CatalogueTest, MergeIntoAnUnlockedLevelAllowsTheLevelUp) {
    MergeableObjectFactory* factory = SpawnFactory();
    auto* recorder = Spawn<Recorder>("Recorder");
    // Level 4 lies below this unlock, so the merge is no discovery: no shop redraw is recorded and
    // the level-up is allowed. The number is again the new level plus one, 4 + 1 = 5.
    SetHighest(6);
    MergeableObject* a = factory->Create(3, false, false, false);
    MergeableObject* b = factory->Create(3, false, false, false);
    bool isNewUnlock = true;
    MergeableObject* merged = a->TryMerge(b, isNewUnlock);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->level, 4);
    EXPECT_FALSE(isNewUnlock);
    EXPECT_EQ(StoredHighest(), 6);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"mission MERGE 0", "mission RACE 5", "xp 5 level-up"}));
}

TEST_F(CatalogueTest, MergeWithoutMissionsExperienceOrShopStillMakesTheCar) {
    MergeableObjectFactory* factory = SpawnFactory();
    MergeableObject* a = factory->Create(0, false, false, false);
    MergeableObject* b = factory->Create(0, false, false, false);
    bool isNewUnlock = false;
    // No Recorder is spawned here, so the hooks are empty. A merge must test each one before
    // calling it and still return the car and the unlock flag.
    MergeableObject* merged = a->TryMerge(b, isNewUnlock);
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(isNewUnlock);
    // Without a listener the call gives false, the same answer as when no level-up took place.
    EXPECT_FALSE(menus::XPManager::GotXP(5, false));
}

// Counts the levels of many crates, returning each car to its pool.
std::vector<int> CrateLevels(MergeableObjectFactory* factory, int draws) {
    // One counter for each level from 0 to 49, so a car's level can be used directly as the index.
    std::vector<int> counts(50, 0);
    for (int i = 0; i < draws; ++i) {
        MergeableObject* car = factory->CreateRandom();
        // Skipped draws are not made up for, so a test that expects the counts to add up to the
        // number of draws also finds crates that came out empty.
        if (!car) continue;
        ++counts[static_cast<size_t>(car->level)];
        // Returning each car before the next draw keeps one instance per level in use, however
        // many crates are drawn.
        game::ObjectPoolManager::DestroyPooled(car->gameObject());
    }
    return counts;
}

TEST_F(CatalogueTest, RandomCrateGetsTheExtraLevelOnlyAboveThree) {
    MergeableObjectFactory* factory = SpawnFactory();
    constexpr int DRAWS = 6000;
    SetHighest(3);
    std::vector<int> counts = CrateLevels(factory, DRAWS);
    // The base level is 0 for an unlock of 3 and also for 4, so the only difference between the
    // two runs is the extra level, which starts at 4.
    EXPECT_EQ(counts[0], DRAWS);

    SetHighest(4);
    counts = CrateLevels(factory, DRAWS);
    EXPECT_EQ(counts[0] + counts[1], DRAWS);
    const double rate = static_cast<double>(counts[1]) / DRAWS;
    // With 6000 draws and a chance of 1/6, one standard deviation is sqrt(1/6 * 5/6 / 6000), about
    // 0.0048, so 0.02 is wide enough for normal scatter and still tells 1/6 from 1/5.
    EXPECT_NEAR(rate, 1.0 / 6.0, 0.02); // about four standard deviations

    SetHighest(30);
    counts = CrateLevels(factory, 600);
    // An unlock of 30 gives base level 19, so each crate holds a 19 or, with the extra level, a
    // 20.
    EXPECT_EQ(counts[19] + counts[20], 600);
    EXPECT_GT(counts[20], 0);
    // All of it came from two pools, reused: no car piles up in the scene.
    EXPECT_EQ(game::ObjectPoolManager::instance()->PoolOf(factory->mergeablePrefabs[19].prefab)->Count(), 1u);
}

TEST_F(CatalogueTest, RandomCrateFollowsTheSeededStream) {
    MergeableObjectFactory* factory = SpawnFactory();
    SetHighest(10);
    auto draw = [&] {
        std::vector<int> levels;
        for (int i = 0; i < 40; ++i) {
            MergeableObject* car = factory->CreateRandom();
            // A failed draw is kept as -1 so that the positions in the two sequences still line
            // up.
            levels.push_back(car ? car->level : -1);
            if (car) game::ObjectPoolManager::DestroyPooled(car->gameObject());
        }
        return levels;
    };
    // The same seed must give the same 40 levels, which works only while CreateRandom takes its
    // numbers from the seeded generator. The cars go back to their pools, and that must not affect
    // the draw.
    random.Reseed(77);
    const std::vector<int> first = draw();
    random.Reseed(77);
    EXPECT_EQ(draw(), first);
    EXPECT_NE(std::count(first.begin(), first.end(), 3), 0); // RandomCarLevel(10) is 2: some get +1
}

TEST_F(CatalogueTest, LapPaymentOverMeasuredTimeWithStackingBoosts) {
    MergeableObjectFactory* factory = SpawnFactory();
    SetHighest(3);
    MergeableObject* car = factory->Create(3, false, false, false); // 36 coins per second
    ASSERT_NE(car, nullptr);
    struct Case {
        bool boost, multiplier, fiveX;
        double factor;
    };
    // The boosts multiply and do not add: the first doubles, the other two give five times each,
    // and all three together give 2 * 5 * 5 = 50.
    const std::vector<Case> cases = {{false, false, false, 1}, {true, false, false, 2},
                                     {false, false, true, 5},  {false, true, false, 5},
                                     {true, false, true, 10},  {true, true, true, 50}};
    for (const Case& c : cases) {
        menus::SpeedBoostMenu::SetBoostStates(c.boost, c.multiplier, c.fiveX);
        // The clock is reset after the boosts are set, so that the time from the case before is
        // not paid with the new factor.
        car->ResetLastEarningsTime();
        RunSeconds(1.5); // 90 frames
        // 36 coins for 1.5 s are 54, and with all boosts 2700. The comparison can be exact because
        // payments are whole coins.
        EXPECT_EQ(car->Earn(), 36 * 1.5 * c.factor) << "factor " << c.factor;
        // The clock restarted: nothing more is owed at once.
        EXPECT_EQ(car->Earn(), 0);
    }
}

TEST_F(CatalogueTest, LapPaymentRoundsAndCountsFromTheEarningClock) {
    MergeableObjectFactory* factory = SpawnFactory();
    MergeableObject* car = factory->Create(0, false, false, false); // 4 coins per second
    RunSeconds(0.5);
    car->ResetLastEarningsTime();
    // The clock holds the game time of the last reset or payment, as a single-precision number of
    // seconds.
    EXPECT_FLOAT_EQ(car->lastEarningsTime(), 0.5f);
    Step(7); // 7/60 s: 0.4667 coins
    // Payments are rounded to the nearest coin and not cut off: 0.4667 gives nothing, while the
    // 0.5333 below gives a full coin.
    EXPECT_EQ(car->Earn(), 0);
    Step(8); // 8/60 s: 0.5333 coins
    EXPECT_EQ(car->Earn(), 1);
    // When the time is passed in, the clock is not used: 10.5 s at 4 coins are 42, right after a
    // payment that had emptied the clock.
    EXPECT_EQ(car->Earn(10.5, false), 42);
    EXPECT_EQ(car->Earn(10.5, true), 42);
    EXPECT_EQ(car->Earn(0.625, false), 2); // 2.5 goes to the even 2
}

TEST_F(CatalogueTest, FactoryLookupsClampAndTellTheUtilityLibraryTheTopEarnings) {
    // The hook is empty until a factory with templates exists, so a caller has to test it before
    // use. The car's own function covers this case by returning 0.
    EXPECT_FALSE(game::Util::maxEarningsPerSecond);
    EXPECT_EQ(MergeableObject::MaxEarningsPerSecond(), 0);
    MergeableObjectFactory* factory = SpawnFactory();
    EXPECT_EQ(factory->MaxLevel(), 49);
    ASSERT_TRUE(game::Util::maxEarningsPerSecond);
    EXPECT_EQ(game::Util::maxEarningsPerSecond(), MergeableObject::EarningsPerSecondOfLevel(49));
    EXPECT_EQ(MergeableObject::MaxEarningsPerSecond(), MergeableObject::EarningsPerSecondOfLevel(49));

    // Earnings clamp at both ends: -5 is paid as level 0 and 100 as level 49.
    EXPECT_EQ(factory->CarEarningsPerSecond(-5), 4);
    EXPECT_EQ(factory->CarEarningsPerSecond(10), 6539);
    EXPECT_EQ(factory->CarEarningsPerSecond(100), MergeableObject::EarningsPerSecondOfLevel(49));
    EXPECT_EQ(factory->GetSprite(3), "car_03");
    // Sprites do not clamp. A level beyond the catalogue gives an empty name and not the top car's
    // icon.
    EXPECT_EQ(factory->GetSprite(50), "");
}

TEST_F(CatalogueTest, AnEmptyFactoryHasNoLevels) {
    auto* factory = Spawn<MergeableObjectFactory>("Factory");
    // The top level is asked for while the list is still empty. If that -1 were cached, the check
    // at the end of the test would fail.
    EXPECT_EQ(factory->MaxLevel(), -1);
    EXPECT_EQ(factory->MaxUnlockedLevel(), -1);
    EXPECT_EQ(factory->MaxUnlockedEarningsPerSecond(), 0);
    EXPECT_EQ(factory->CarEarningsPerSecond(3), 0);
    // Even with every flag set there is no template to copy, so the caller gets null and has to
    // handle it.
    EXPECT_EQ(factory->Create(0, true, true, true), nullptr);
    EXPECT_EQ(factory->CreateRandom(), nullptr);
    EXPECT_FALSE(game::Util::maxEarningsPerSecond);
    // Templates added later are seen: the top level is not kept while there were none.
    factory->mergeablePrefabs = CarTemplates::Prefabs();
    EXPECT_EQ(factory->MaxLevel(), 49);
}

TEST_F(CatalogueTest, ACarCachesItsEarningsAndParksInvisibly) {
    MergeableObjectFactory* factory = SpawnFactory();
    SetHighest(2);
    MergeableObject* car = factory->Create(2, false, false, false);
    EXPECT_EQ(car->EarningsPerSecond(), 17);
    // Earnings are read once per instance. Changing the level afterwards still pays 17 and not the
    // 160 of level 5, so a car of another level has to be made by the factory and not by editing
    // this field.
    car->level = 5; // an instance keeps the cache of its level for life
    EXPECT_EQ(car->EarningsPerSecond(), 17);

    engine::GameObject* space = engine::GameObject::Create("Space");
    car->transform()->SetParent(space->transform(), false);
    // Position and rotation start away from zero, so the checks below show that parking really
    // resets them.
    car->transform()->SetLocalPosition({1, 2, 3});
    car->transform()->SetLocalEulerAngles({0, 90, 0});
    // A null space is accepted. The car takes over its parent's position and shrinks to scale 0,
    // which hides it while the object itself stays active for its scripts.
    car->OccupyMergeSpace(nullptr);
    EXPECT_EQ(car->transform()->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(car->transform()->localScale(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(car->transform()->localRotation(), engine::IdentityQuaternion());
}

TEST_F(CatalogueTest, TheShippedCatalogueHasLevelsZeroToFortyNineWithNamedTexts) {
    const CarCatalogue& catalogue = CarTemplates::Catalogue();
    EXPECT_TRUE(catalogue.errors.empty());
    ASSERT_EQ(catalogue.cars.size(), 50u);
    EXPECT_EQ(catalogue.TopLevel(), 49);
    for (size_t i = 0; i < catalogue.cars.size(); ++i) {
        const CarTemplateData& car = catalogue.cars[i];
        // The index in the list has to equal the level, since code such as mergeablePrefabs[19]
        // picks a car by its position.
        EXPECT_EQ(car.level, static_cast<int>(i));
        EXPECT_FALSE(game::Localizer::String(car.nameKey).empty()) << car.nameKey;
        EXPECT_FALSE(car.icon.empty());
        EXPECT_NE(car.icon, car.iconFade);
        EXPECT_GT(car.boxSize.x * car.boxSize.y * car.boxSize.z, 0);
        if (i > 0) {
            // Only neighbours are compared, because a merge turns a car into the next level and
            // the two must be told apart. Colours may repeat further along.
            EXPECT_NE(car.color, catalogue.cars[i - 1].color) << "level " << i;
        }
    }
}

TEST_F(CatalogueTest, ACarPrefabCarriesWhatTheDrivableRigNeeds) {
    const CarCatalogue& catalogue = CarTemplates::Catalogue();
    ASSERT_GT(catalogue.cars.size(), 7u);
    const CarTemplateData& data = catalogue.cars[7];
    engine::GameObject* root = engine::Instantiate(CarTemplates::MakePrefab(data));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Car07");
    auto* car = root->GetComponent<MergeableObject>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->level, 7);
    EXPECT_EQ(car->icon_full, data.icon);
    EXPECT_EQ(car->icon_fade, data.iconFade);
    ASSERT_TRUE(car->visual_full);

    // Passing true includes inactive objects, so parts that are hidden at first are counted too.
    std::vector<engine::MeshRenderer*> meshes = root->GetComponentsInChildren<engine::MeshRenderer>(true);
    // An assert and not an expect, because front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(meshes.empty());
    // The body is the first mesh under the car: the coloured box of the catalogue.
    EXPECT_EQ(meshes.front()->shape, "box");
    EXPECT_EQ(meshes.front()->size, data.boxSize);
    EXPECT_EQ(meshes.front()->color(), data.color);
    int tires = 0, front = 0;
    for (engine::MeshRenderer* mesh : meshes) {
        std::string name = mesh->gameObject()->name();
        for (char& ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        if (name.rfind("tire", 0) == 0) ++tires;
        if (name.rfind("tire", 0) == 0 && name.find("front") != std::string::npos) ++front;
    }
    EXPECT_EQ(tires, 4);
    EXPECT_EQ(front, 2);
    EXPECT_NE(car->visual_full->transform()->Find("Exhaust"), nullptr);
}

TEST(CatalogueLoadTest, BadFilesGiveAClearErrorAndKeepTheConsistentStart) {
    // This entry leaves out the box and the alpha digits, while the next one has both, so the two
    // together cover the optional parts of the format.
    const std::string good0 = R"({"level":0,"name":"qz_400","color":"#FF0000","icon":"car_00"})";
    const std::string good1 =
        R"({"level":1,"name":"qz_401","color":"#00FF00CC","icon":"car_01","box":[2,1,4]})";
    struct Case {
        std::string text;
        size_t kept;
        std::string errorPart;
    };
    // Reading stops at the first bad template and keeps those before it. In the case with level 3
    // at index 2 the levels 0 and 1 are kept, because a gap would break the rule that index and
    // level are equal. The number 1e400 is well formed but too large for a double, which the JSON
    // library reports with another exception than a syntax error, and it has to end in the same
    // message.
    const std::vector<Case> cases = {
        {"{not json", 0, "not valid JSON"},
        {R"({"cars": [{"level": 1e400}]})", 0, "not valid JSON"},
        {R"({"cars": 3})", 0, "no \"cars\" list"},
        {R"([1, 2])", 0, "no \"cars\" list"},
        {R"({"cars": []})", 0, "empty"},
        {R"({"cars": [)" + good0 + "," + good1 +
             R"(,{"level":3,"name":"qz_403","color":"#000000","icon":"c"}]})",
         2, "template 2: has level 3"},
        {R"({"cars": [)" + good0 + R"(,{"level":1,"name":"","color":"#000000","icon":"c"}]})", 1,
         "template 1"},
        {R"({"cars": [)" + good0 + R"(,{"level":1,"name":"qz_1","color":"red","icon":"c"}]})", 1, "color"},
        {R"({"cars": [)" + good0 +
             R"(,{"level":1,"name":"qz_1","color":"#000000","icon":"c","box":[1,0,2]}]})",
         1, "box"},
        {R"({"cars": [)" + good0 + R"(,{"level":"1","name":"qz_1","color":"#000000","icon":"c"}]})", 1,
         "level"},
        {R"({"cars": [7]})", 0, "template 0: must be an object"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        CarCatalogue catalogue = CarCatalogue::Parse(c.text, "cars.json");
        EXPECT_EQ(catalogue.cars.size(), c.kept) << c.text;
        // Exactly one error per text: the first fault ends the reading, so no follow-up messages
        // appear.
        ASSERT_EQ(catalogue.errors.size(), 1u) << c.text;
        EXPECT_NE(catalogue.errors[0].find(c.errorPart), std::string::npos) << catalogue.errors[0];
        // Each message starts with the source name given to Parse, so a log line tells which file
        // to look at.
        EXPECT_EQ(catalogue.errors[0].rfind("cars.json: ", 0), 0u) << catalogue.errors[0];
        EXPECT_TRUE(log.Contains(catalogue.errors[0])) << "the fault is logged";
    }

    CarCatalogue good = CarCatalogue::Parse(R"({"cars": [)" + good0 + "," + good1 + "]}");
    EXPECT_TRUE(good.errors.empty());
    ASSERT_EQ(good.cars.size(), 2u);
    // The entry names only its icon; the faded one is derived by adding "_fade".
    EXPECT_EQ(good.cars[0].iconFade, "car_00_fade");
    // Eight hex digits carry an alpha value: CC is 204, so 204 / 255 = 0.8.
    EXPECT_EQ(good.cars[1].color, (engine::Color{0, 1, 0, 204.0f / 255.0f}));
    EXPECT_EQ(good.cars[1].boxSize, engine::Vector3(2, 1, 4));
    // Find returns a pointer into the catalogue's own vector, so it is valid only while that
    // catalogue lives and its list is unchanged. A level that is not there gives null.
    EXPECT_EQ(good.Find(1), &good.cars[1]);
    EXPECT_EQ(good.Find(2), nullptr);
}

TEST(CatalogueLoadTest, AMissingFileGivesAnEmptyCatalogueAndAnError) {
    // The capture has to exist before the load, because the message is written during it.
    engine::LogCapture log;
    CarCatalogue catalogue = CarCatalogue::Load("no-such-folder/cars.json");
    EXPECT_TRUE(log.Contains("no-such-folder/cars.json: cannot be read"));
    EXPECT_TRUE(catalogue.cars.empty());
    ASSERT_EQ(catalogue.errors.size(), 1u);
    EXPECT_NE(catalogue.errors[0].find("cannot be read"), std::string::npos);
    // An empty catalogue gives an empty prefab list, which leads to a factory without levels and
    // not to a failure at start-up.
    EXPECT_TRUE(CarTemplates::BuildPrefabs(catalogue).empty());
}

} // namespace
} // namespace pitlane::garage::test
