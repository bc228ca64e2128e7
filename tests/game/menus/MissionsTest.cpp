// Mission rows on the real runtime: counting by type and level, the prize tiers and what a row shows,
// claiming through the fly-ins, a reached tier replacing one still waiting, the daily reset by full
// date (across months, and from an old day-of-month value), and the manager's rows and badge.

#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/core/Localizer.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/menus/Mission.h"
#include "game/menus/MissionsManager.h"
#include "tests/game/GameFixture.h"

namespace pitlane::game::test {
namespace {

using menus::Mission;
using menus::MissionsManager;
using menus::MissionType;

// Mission rows built by hand and driven through the static MissionsManager::IncrementMission,
// which reaches the rows given to the spawned manager. Progress lives in the prefs store under
// "mission" plus type and level, so the tests read it both there and through the row's labels. The
// usual order is rows, then a manager holding them, then Step, and then the counting, because a
// row settles its stored state (such as the daily reset) by the end of that first Step.
class MissionsTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        Spawn<ZeltPlayerPrefs>("Prefs");
    }

    // A row with its labels, bar and claim button, as the missions menu builds it.
    Mission* Row(MissionType type, int level, std::vector<int> amounts, std::vector<int> prizes,
                 CurrencyType reward = CurrencyType::PREMIUM, bool daily = false) {
        // amounts and prizes run in parallel, one tier per index: {5, 10} with {20, 50} pays 20 at
        // a count of 5 and 50 at a count of 10.
        return Spawn<Mission>("Row", [&](Mission& row) {
            row.type = type;
            row.level = level;
            row.amounts = std::move(amounts);
            row.rewardAmounts = std::move(prizes);
            row.rewardType = reward;
            row.isDaily = daily;
            // Labels hang under the row's own transform, so destroying or hiding the row takes
            // them along. The lambda holds row by reference and must not outlive this callback.
            auto label = [&row](const char* name) {
                return engine::GameObject::CreateWith<engine::RectTransform>(name, row.transform())
                    ->AddComponent<engine::Text>();
            };
            row.descriptionText = label("Description");
            row.amountText = label("Amount");
            row.amountSpaceText = label("AmountSpace");
            row.rewardText = label("Reward");
            row.rewardSpaceText = label("RewardSpace");
            row.barFill = engine::GameObject::CreateWith<engine::RectTransform>("Bar", row.transform())
                              ->AddComponent<engine::Image>();
            row.claimButton = engine::GameObject::CreateWith<engine::RectTransform>("Claim", row.transform())
                                  ->AddComponent<engine::Button>();
        });
    }

    // Daily and static rows go into separate lists, because the banner follows the daily ones
    // while the limit on visible rows applies to the static ones.
    MissionsManager* Manager(std::vector<Mission*> daily, std::vector<Mission*> rows) {
        return Spawn<MissionsManager>("Missions", [&](MissionsManager& m) {
            for (Mission* row : daily)
                m.dailyMissions.emplace_back(row);
            for (Mission* row : rows)
                m.staticMissions.emplace_back(row);
        });
    }

    // Joins progress and prize, so that one comparison such as "5/5 x20" also proves that both
    // labels speak of the same tier.
    static std::string Shown(const Mission* row) {
        return row->amountText->text() + " " + row->rewardText->text();
    }
    // Pass -1 as the default for an UnclaimedPrizeTier key: tier 0 is a real waiting tier, so a
    // missing key read as 0 would look like a prize.
    int Stored(const std::string& key, int def = 0) { return store.GetInt(key, def); }
};

TEST_F(MissionsTest, TiersWaitShowTheirThresholdAndPayWhenClaimed) {
    Mission* row = Row(MissionType::MERGE, 0, {5, 10}, {20, 50});
    MissionsManager* manager = Manager({}, {row});
    Step();
    // Five merges land exactly on the first threshold, so the tier with index 0 starts to wait;
    // the next threshold is 10.
    for (int i = 0; i < 5; ++i)
        MissionsManager::IncrementMission(MissionType::MERGE, 0);
    manager->UpdateUI();
    EXPECT_EQ(Stored("missionMERGE0UnclaimedPrizeTier", -1), 0);
    EXPECT_EQ(Shown(row), "5/5 x20");
    EXPECT_TRUE(row->claimButton->interactable());
    EXPECT_TRUE(manager->HasCompletedUnclaimedMissions());

    // A sixth merge counts, but the row keeps showing the waiting tier.
    MissionsManager::IncrementMission(MissionType::MERGE, 0);
    manager->UpdateUI();
    EXPECT_EQ(Stored("missionMERGE0"), 6);
    EXPECT_EQ(Shown(row), "5/5 x20");

    // Kept before the claim so the checks measure the difference and do not depend on the balance
    // the test began with.
    const double gems = GameController::numGems;
    row->ClaimPrize();
    EXPECT_EQ(GameController::numGems, gems + 20) << "no currency bar here: the grant is credited at once";
    // -1 is both the default passed here and the value for "nothing waits", so this holds whether
    // the claim stores -1 or removes the key.
    EXPECT_EQ(Stored("missionMERGE0UnclaimedPrizeTier", -1), -1);
    // Claiming does not restart the count: the six merges carry over to the second tier, whose
    // threshold is 10 and prize 50.
    EXPECT_EQ(Shown(row), "6/10 x50");
    EXPECT_FALSE(row->claimButton->interactable());
    EXPECT_FALSE(manager->HasCompletedUnclaimedMissions());
    // Nothing waits: a second claim pays nothing.
    row->ClaimPrize();
    EXPECT_EQ(GameController::numGems, gems + 20);
}

TEST_F(MissionsTest, AReachedTierReplacesOneStillWaitingAndAFullRowCountsNoMore) {
    Mission* row = Row(MissionType::WATCH_ADS, 0, {1, 2}, {3, 7}, CurrencyType::COMMON);
    Manager({}, {row});
    Step();
    // The first count reaches threshold 1 and the second reaches threshold 2 with no claim between
    // them, so the waiting tier moves from 0 to 1 and the first prize of 3 is given up.
    MissionsManager::IncrementMission(MissionType::WATCH_ADS, 0);
    MissionsManager::IncrementMission(MissionType::WATCH_ADS, 0);
    EXPECT_EQ(row->UnclaimedPrizeTier(), 1);
    EXPECT_TRUE(row->IsMissionFullyCompleted());
    MissionsManager::IncrementMission(MissionType::WATCH_ADS, 0);
    EXPECT_EQ(row->GetCurrentAmount(), 2) << "a fully completed row counts nothing";
    const double coins = GameController::numCoins;
    row->ClaimPrize();
    // 7 and not 3 + 7 = 10. The COMMON reward goes to the coins, where the other tests pay PREMIUM
    // into gems.
    EXPECT_EQ(GameController::numCoins, coins + 7) << "only the tier reached last pays";
    EXPECT_TRUE(row->IsMissionFullyCompletedAndClaimed());
}

TEST_F(MissionsTest, EachEventCountsOnTheRowsOfItsTypeAndLevelOnly) {
    // Two rows of the same type with different levels, plus a daily row, show that an event is
    // matched on type and level together and looks through both of the manager's lists.
    Mission* race7 = Row(MissionType::RACE, 7, {1, 3}, {1, 2});
    Mission* race8 = Row(MissionType::RACE, 8, {1}, {1});
    Mission* merge = Row(MissionType::MERGE, 0, {10}, {1}, CurrencyType::PREMIUM, true);
    Manager({merge}, {race7, race8});
    Step();
    // A merge that makes a level-6 car (levels counted from 0) and a crate opened on one.
    MissionsManager::IncrementMission(MissionType::MERGE, 0);
    MissionsManager::IncrementMission(MissionType::RACE, 7);
    // The second race brings the count to 2, still below the threshold of 3, so tier 0 stays the
    // waiting one.
    MissionsManager::IncrementMission(MissionType::RACE, 7);
    EXPECT_EQ(Stored("missionRACE7"), 2);
    EXPECT_EQ(Stored("missionRACE8"), 0);
    EXPECT_EQ(Stored("missionMERGE0"), 1);
    // The arguments are the threshold and then the level. The count is already 2, but the text
    // still says 1 until the claim moves the row on to 3.
    EXPECT_EQ(race7->GetDescription(), game::Localizer::String("qz_226", false, {"1", "7"}))
        << "a RACE row quotes the threshold of the tier it shows (the waiting one)";
    race7->ClaimPrize();
    EXPECT_EQ(race7->GetDescription(), game::Localizer::String("qz_226", false, {"3", "7"}));
}

TEST_F(MissionsTest, TheDigitBackdropsAreEightsOfTheSameWidth) {
    Mission* row = Row(MissionType::MERGE, 0, {250}, {20});
    Manager({}, {row});
    Step();
    row->UpdateUI();
    // The count is padded to the three digits of its threshold: "0/250" stands on "888/888", so
    // the backdrop need not change as the count grows to 250.
    EXPECT_EQ(row->amountSpaceText->text(), "888/888");
    // The reward label carries an "x" before its number, so "x20" is three characters wide and
    // gets three eights.
    EXPECT_EQ(row->rewardSpaceText->text(), "888");
    EXPECT_EQ(row->amountText->text(), "0/250");
}

// A daily row compares a full date stamp, year, month and day in one number (3 March 2026 is
// 20260303), so the same day of another month or year differs. An old value of 3 matches no such
// stamp and therefore resets as well.
TEST_F(MissionsTest, ADailyRowStartsAgainOnANewDateNotOnTheSameDayOfAnotherMonth) {
    struct Case {
        const char* what;
        int storedDay; // the stored last reset (-1: none)
        engine::DateTime now;
        bool reset;
    };
    const std::vector<Case> cases = {
        {"a fresh install", -1, engine::DateTime::FromYMDHMS(2026, 3, 3, 9, 0, 0), true},
        {"later the same day", 20260303, engine::DateTime::FromYMDHMS(2026, 3, 3, 23, 59, 59), false},
        {"the next day", 20260303, engine::DateTime::FromYMDHMS(2026, 3, 4, 0, 0, 0), true},
        {"the 3rd of the next month", 20260303, engine::DateTime::FromYMDHMS(2026, 4, 3, 9, 0, 0), true},
        {"the same date a year on", 20260303, engine::DateTime::FromYMDHMS(2027, 3, 3, 9, 0, 0), true},
        {"an old save's day of the month, on that day", 3, engine::DateTime::FromYMDHMS(2026, 4, 3, 9, 0, 0),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.DeleteAll();
        // A count of 4 is past the first threshold of 3, so tier 0 waits unclaimed; a reset has to
        // clear both keys.
        store.SetInt("missionMERGE0", 4);
        store.SetInt("missionMERGE0UnclaimedPrizeTier", 0);
        // For -1 the key stays absent, which is how a first launch looks.
        if (c.storedDay >= 0) store.SetInt("dailymissionMERGE0", c.storedDay);
        // The clock has to be set before the row is spawned and stepped, since the row decides
        // about the reset in that time. No manager is involved.
        deviceClock.Set(c.now);
        Mission* row = Row(MissionType::MERGE, 0, {3, 10}, {1, 2}, CurrencyType::PREMIUM, true);
        Step();
        EXPECT_EQ(Stored("missionMERGE0"), c.reset ? 0 : 4);
        EXPECT_EQ(Stored("missionMERGE0UnclaimedPrizeTier", -1), c.reset ? -1 : 0)
            << "a prize left waiting is lost";
        // Holds in every case: a reset writes today's stamp, and without one the stored stamp
        // already is today's.
        EXPECT_EQ(Stored("dailymissionMERGE0"), Mission::DateStamp(c.now));
        // The row is removed, with a Step to complete it, so that it cannot write to the keys the
        // next case prepares.
        engine::Destroy(row->gameObject());
        Step();
    }
}

TEST_F(MissionsTest, TheMenuHidesFinishedRowsShowsSixStaticRowsAndTheBadgeFollowsPrizes) {
    Mission* daily = Row(MissionType::MERGE, 0, {1}, {1}, CurrencyType::PREMIUM, true);
    std::vector<Mission*> rows;
    // Eight rows for six places: rows[0] to rows[5] show at first, while rows[6] and rows[7] wait
    // behind them.
    for (int level = 2; level <= 9; ++level)
        rows.push_back(Row(MissionType::RACE, level, {1}, {1}));
    MissionsManager* manager = Manager({daily}, rows);
    engine::GameObject* badge = engine::GameObject::Create("Badge");
    manager->alertBadge = badge;
    engine::GameObject* banner = engine::GameObject::Create("Banner");
    manager->dailyMissionsBanner = banner;
    Step();
    manager->UpdateUI();
    EXPECT_TRUE(banner->activeSelf());
    int shown = 0;
    for (Mission* row : rows)
        shown += row->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, MissionsManager::STATIC_ROWS_SHOWN);
    EXPECT_FALSE(rows[6]->gameObject()->activeSelf());

    // From here on UpdateUI is not called again: counting and claiming must refresh the badge, the
    // rows and the banner by themselves.
    MissionsManager::IncrementMission(MissionType::RACE, 2);
    EXPECT_TRUE(badge->activeSelf());
    rows[0]->ClaimPrize();
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_FALSE(rows[0]->gameObject()->activeSelf()) << "fully completed and claimed";
    EXPECT_TRUE(rows[6]->gameObject()->activeSelf()) << "the next row moves up into the six";

    // The daily row has a single tier, so one merge completes it and the claim finishes it. With
    // it gone the banner has nothing to head.
    MissionsManager::IncrementMission(MissionType::MERGE, 0);
    daily->ClaimPrize();
    EXPECT_FALSE(daily->gameObject()->activeSelf());
    EXPECT_FALSE(banner->activeSelf()) << "no daily row left to show";
}

} // namespace
} // namespace pitlane::game::test
