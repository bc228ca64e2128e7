/*
 * The tests cover the session and currency counters loaded from the preferences store, the
 * operations that change them, the store repair on loading, the hooks to display and leaderboard,
 * and the back key. The counters are static, so they can be read and set without an instance, and
 * spawning a controller is what loads them. Loading is done by the time the spawn returns, whereas
 * start-up work, key input and destruction need a frame step. Changed balances wait in
 * ZeltPlayerPrefs as doubles before they reach the store as text.
 */
#include "game/core/GameController.h"

#include "engine/core/Dump.h"
#include "engine/platform/Log.h"
#include "game/core/BackButton.h"
#include "game/core/CoreHooks.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "tests/game/GameFixture.h"

#include <climits>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::game::test {
namespace {

using engine::LogCapture;
using GC = GameController;

class GameControllerTest : public GameFixture {
  protected:
    // The static counters hold their loaded values as soon as this returns. Calling it while an
    // earlier controller is alive yields a duplicate.
    GC* MakeController() { return Spawn<GC>("GameController"); }
};

TEST_F(GameControllerTest, FirstStartWithAnEmptyStore) {
    MakeController();
    EXPECT_EQ(GC::numSessions, 1);
    EXPECT_EQ(GC::numCoins, 1000);
    EXPECT_EQ(GC::numGems, 0);
    EXPECT_EQ(GC::numUltraCurrency, 0);
    EXPECT_EQ(GC::totalCoinEarnings, 0);
    EXPECT_EQ(store.GetInt("numSessions"), 1) << "the session count is stored at once";
    EXPECT_FALSE(store.HasKey("numCoins")) << "currency keys appear only after their first change";
}

TEST_F(GameControllerTest, LoadingRoundsHalfToEvenAndCountsTheSession) {
    store.SetInt("numSessions", 41);
    // Halves go to the even neighbour: 2.50 loads as 2, 3.50 as 4 and -2.50 as -2, where rounding
    // away from zero would give 3, 4 and -3.
    store.SetString("numCoins", "2.50");
    store.SetString("numGems", "3.50");
    store.SetString("numUltraCurrency", "-2.50");
    store.SetString("totalCoinEarnings", "garbage");
    MakeController();
    EXPECT_EQ(GC::numSessions, 42);
    EXPECT_EQ(GC::numCoins, 2);
    EXPECT_EQ(GC::numGems, 4);
    EXPECT_EQ(GC::numUltraCurrency, -2);
    EXPECT_EQ(GC::totalCoinEarnings, 0) << "an unparsable double reads as 0";
}

TEST_F(GameControllerTest, SessionCountSaturatesAtTheLargestInt) {
    // One more would overflow a signed int, which is undefined behaviour, so the count has to stay
    // where it is.
    store.SetInt("numSessions", INT_MAX);
    MakeController();
    EXPECT_EQ(GC::numSessions, INT_MAX);
    EXPECT_EQ(store.GetInt("numSessions"), INT_MAX);
}

TEST_F(GameControllerTest, StoredMoneyThatIsNoFiniteNumberTextReadsAsZeroWithAnError) {
    struct Case {
        const char* what;
        std::function<void(engine::PrefsStore&)> put;
    };
    // Besides unusable text, the table has rows stored as another type. Each must read as 0, not
    // as the 1000 that an absent key gives, and log exactly one error naming the key.
    const Case cases[] = {
        {"Infinity", [](auto& s) { s.SetString("numCoins", "Infinity"); }},
        {"-Infinity", [](auto& s) { s.SetString("numCoins", "-Infinity"); }},
        {"NaN", [](auto& s) { s.SetString("numCoins", "NaN"); }},
        {"garbage", [](auto& s) { s.SetString("numCoins", "lots"); }},
        {"int row", [](auto& s) { s.SetInt("numCoins", 5000); }},
        {"float row", [](auto& s) { s.SetFloat("numCoins", 5000.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.DeleteAll();
        c.put(store);
        LogCapture log;
        auto* controller = MakeController();
        EXPECT_EQ(GC::numCoins, 0);
        ASSERT_EQ(log.Count("\"numCoins\""), 1u);
        for (const auto& line : log.Lines())
            if (line.text.find("\"numCoins\"") != std::string::npos) {
                EXPECT_EQ(line.level, engine::LogLevel::ERROR);
            }
        // Without this the next pass would spawn a duplicate beside the living controller; the
        // step lets the destruction finish.
        engine::Destroy(controller->gameObject());
        Step();
    }
}

TEST_F(GameControllerTest, CurrencyOperations) {
    struct Case {
        CurrencyType currency;
        double start;
        double amount;
        double balance;
        double lifetime; // lifetime earnings afterwards, from 0
    };
    // The balance is rounded half to even, while the lifetime total takes the unrounded amount and
    // only from coins gained: 2.5 on 0 gives balance 2 and lifetime 2.5, and -500 on 300 gives
    // -200 and adds nothing. Balances may fall below zero, and 10 - 10.5 = -0.5 rounds to zero.
    const Case cases[] = {
        {CurrencyType::COMMON, 0, 2.5, 2, 2.5},
        {CurrencyType::COMMON, 300, -500, -200, 0},
        {CurrencyType::COMMON, 0, 3.5, 4, 3.5},
        {CurrencyType::COMMON, 0, -2.5, -2, 0},
        {CurrencyType::COMMON, 1e15, 1e15, 2e15, 1e15},
        {CurrencyType::PREMIUM, 0, 3.5, 4, 0},
        {CurrencyType::PREMIUM, 10, -10.5, 0, 0},
        {CurrencyType::ULTRA, 1, 1.5, 2, 0},
        {CurrencyType::ULTRA, 0, -3, -3, 0},
    };
    // Indexed by the value of CurrencyType, so the order has to follow the enum: COMMON, PREMIUM,
    // ULTRA.
    const char* keys[] = {"numCoins", "numGems", "numUltraCurrency"};
    for (const auto& c : cases) {
        GC::numCoins = GC::numGems = GC::numUltraCurrency = GC::totalCoinEarnings = 0;
        double* counter = c.currency == CurrencyType::COMMON    ? &GC::numCoins
                          : c.currency == CurrencyType::PREMIUM ? &GC::numGems
                                                                : &GC::numUltraCurrency;
        *counter = c.start;
        if (c.currency == CurrencyType::COMMON) GC::GetCoins(c.amount);
        if (c.currency == CurrencyType::PREMIUM) GC::GetGems(c.amount);
        if (c.currency == CurrencyType::ULTRA) GC::GetUltraCurrency(c.amount);
        EXPECT_EQ(*counter, c.balance) << c.start << " + " << c.amount;
        EXPECT_EQ(GC::totalCoinEarnings, c.lifetime) << c.start << " + " << c.amount;
        // The fallback -1 is no balance in the table, so a missing key cannot pass for a result.
        EXPECT_EQ(ZeltPlayerPrefs::GetDouble(keys[static_cast<int>(c.currency)], -1), c.balance)
            << "the new value is queued for the store";
    }
}

TEST_F(GameControllerTest, CurrencyChangesReachTheStoreWithinFiveSeconds) {
    // This component writes the queued values out as frames pass. Right after GetCoins the store
    // still lacks the key; five seconds later it holds 1000 + 250 as text with two decimals.
    Spawn<ZeltPlayerPrefs>("Prefs");
    MakeController();
    Step();
    GC::GetCoins(250);
    EXPECT_FALSE(store.HasKey("numCoins"));
    RunSeconds(5);
    EXPECT_EQ(store.GetString("numCoins"), "1250.00");
    EXPECT_EQ(store.GetString("totalCoinEarnings"), "250.00");
}

TEST_F(GameControllerTest, BossRepair) {
    struct Case {
        int highestTrack;
        std::optional<int> beatBossRace;
        std::optional<int> after; // none: key still absent
    };
    // The stored race is capped at highestTrack - 1: with track 3 a stored 3 becomes 2, while a
    // stored 1 is left alone. An absent key stays absent at track 0 but is written at INT_MIN,
    // where the cap cannot go any lower.
    const Case cases[] = {
        {3, 3, 2},
        {3, 1, 1},
        {2, 5, 1},
        {0, std::nullopt, std::nullopt},
        {0, 0, -1},
        {4, 3, 3},
        // A damaged store: the repair saturates instead of overflowing.
        {INT_MIN, std::nullopt, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        store.DeleteAll();
        store.SetInt("highestTrack", c.highestTrack);
        if (c.beatBossRace) store.SetInt("beatBossRace", *c.beatBossRace);
        auto* controller = MakeController();
        if (c.after) {
            // The fallback 99 differs from each expected value, so an absent key fails here.
            EXPECT_EQ(store.GetInt("beatBossRace", 99), *c.after) << c.highestTrack;
        } else {
            EXPECT_FALSE(store.HasKey("beatBossRace")) << c.highestTrack;
        }
        engine::Destroy(controller->gameObject());
        Step();
    }
}

TEST_F(GameControllerTest, DuplicateCountsTheSessionAgainAndReloads) {
    MakeController();
    GC::GetCoins(5);
    // The first controller is still alive, so this one is marked as a duplicate, yet its loading
    // runs in full and takes the session count from 1 to 2. The 5 coins have not been written to
    // the store, so the reload must find them among the pending values.
    GC* duplicate = MakeController();
    EXPECT_TRUE(duplicate->isDuplicate());
    EXPECT_EQ(GC::numSessions, 2);
    EXPECT_EQ(GC::numCoins, 1005) << "pending doubles are read back, so the counters stay";
    // The duplicate is gone after a frame, and Instance must then name a controller that is not
    // one.
    Step();
    EXPECT_NE(GC::Instance(), nullptr);
    EXPECT_FALSE(GC::Instance()->isDuplicate());
}

TEST_F(GameControllerTest, StartWritesTheUnbiasedTimeDirectly) {
    // The offset is subtracted from the device clock: midnight on 1 January 2020 less 90 seconds
    // is 23:58:30 on the day before.
    cheatResistantClock.SetOffsetSeconds(90);
    LogCapture log;
    MakeController();
    Step();
    EXPECT_EQ(log.Count(std::string(49, '>') + " Unbiased now is 12/31/2019 23:58:30"), 1u);
}

// Both hooks are set with this component as their owner, which ties them to its life; the lambdas
// capture this and must not run once it is destroyed. The arguments of a gem fly-in are joined
// into one string so that a single comparison covers all nine.
class RecordingDisplay : public engine::Component {
  public:
    // Answers the game core's display hooks.
    void Register() {
        CurrencyDisplayHook::updateUI.Set(this, [this] { ++redraws; });
        CurrencyDisplayHook::giveRewardedGems.Set(
            this, [this](double amount, int originIndx, float delay, int maxCurrencyShown,
                         float steeringSpeedMultiplier, float angleMin, float angleMax,
                         float velocityMultiplier, bool earnedParticles) {
                gemFlyIns.push_back(fmt::format("{} {} {} {} {} {} {} {} {}", amount, originIndx, delay,
                                                maxCurrencyShown, steeringSpeedMultiplier, angleMin, angleMax,
                                                velocityMultiplier, earnedParticles));
                return true;
            });
    }
    int redraws = 0;
    std::vector<std::string> gemFlyIns;
};

TEST_F(GameControllerTest, CurrencyDisplayIsToldToRedrawWhileItExists) {
    auto* display = Spawn<RecordingDisplay>("CurrencyUI");
    // Registration comes before the controller is built because loading causes the first redraw;
    // the three currency changes then take the count from 1 to 4.
    display->Register();
    MakeController();
    EXPECT_EQ(display->redraws, 1) << "after loading";
    GC::GetCoins(1);
    GC::GetGems(1);
    GC::GetUltraCurrency(1);
    EXPECT_EQ(display->redraws, 4);

    engine::Destroy(display->gameObject());
    Step();
    EXPECT_FALSE(CurrencyDisplayHook::updateUI.IsSet());
    GC::GetCoins(1); // no display: the step is skipped
    // The start value 1000 plus one coin before and one after the display went: the balance
    // changes with or without a display.
    EXPECT_EQ(GC::numCoins, 1002);
}

TEST_F(GameControllerTest, VipGemsFlyInThroughTheDisplayOrAreReportedMissing) {
    GC* controller = MakeController();
    {
        LogCapture log;
        // With no display the call leaves a log entry and credits nothing; the gems are not added
        // to the balance as a fallback.
        controller->GiveVipGems();
        EXPECT_TRUE(log.Contains("GiveVipGems"));
        EXPECT_EQ(GC::numGems, 0);
    }
    auto* display = Spawn<RecordingDisplay>("CurrencyUI");
    display->Register();
    controller->GiveVipGems();
    // In the order of the hook's parameters: amount 100, origin index 1, delay 0.65, at most 50
    // shown, steering multiplier 1.5, angles 0 to 360, velocity multiplier 1, particles on.
    EXPECT_EQ(display->gemFlyIns, (std::vector<std::string>{"100 1 0.65 50 1.5 0 360 1 true"}));
}

class RecordingPoster : public engine::Component {
  public:
    std::vector<double> posts;
};

TEST_F(GameControllerTest, LifetimeEarningsGoToTheLeaderboardOnTheFirstFrameThenEveryThirtySeconds) {
    auto* poster = Spawn<RecordingPoster>("Leaderboard");
    LeaderboardPostHook::postLifetimeEarnings.Set(
        poster, [poster](double earnings) { poster->posts.push_back(earnings); });
    MakeController();
    Step();
    GC::GetCoins(10);
    // This stops just short of the second post, so the next 5 coins still count: the post at about
    // 30 s carries 10 + 5 = 15, and the one 30 s later repeats 15 although nothing was earned in
    // between.
    RunSeconds(29.9);
    GC::GetCoins(5);
    RunSeconds(0.2);
    RunSeconds(30);
    EXPECT_EQ(poster->posts, (std::vector<double>{0, 15, 15}));
}

// A back-key target that records its presses; alpha stands in for its transparency group.
class TestBackButton : public BackButton {
  public:
    void Press() override { ++presses; }
    std::optional<float> GroupAlpha() override { return alpha; }
    // Empty means that there is no group, which leaves the button pressable; a value of 0 blocks
    // it.
    std::optional<float> alpha;
    int presses = 0;
};

TEST_F(GameControllerTest, BackKeyPressesTheHighestPriorityPressableTarget) {
    struct Button {
        int priority;
        bool active = true;
        std::optional<float> alpha = std::nullopt;
    };
    struct Case {
        const char* what;
        std::vector<Button> buttons;
        int pressed; // index, -1 for none
    };
    // Members left out of a button's braces keep their defaults, active and without a group. The
    // expected index follows spawn order, and on equal priority the button found first wins.
    const std::vector<Case> cases = {
        {"5 vs 7", {{5}, {7}}, 1},
        {"7 vs 5", {{7}, {5}}, 0},
        {"equal: first found", {{5}, {5}}, 0},
        {"inactive is never found", {{9, false}, {5}}, 1},
        {"transparent group is not pressable", {{9, true, 0.0f}, {5}}, 1},
        {"visible group is pressable", {{9, true, 0.5f}, {5}}, 0},
        {"none pressable", {{9, false}, {8, true, 0.0f}}, -1},
        {"negative priorities", {{-3}, {-1}}, 1},
    };
    MakeController();
    Step();
    for (const auto& c : cases) {
        std::vector<TestBackButton*> buttons;
        for (const auto& b : c.buttons) {
            auto* button = Spawn<TestBackButton>("Back");
            button->priority = b.priority;
            button->alpha = b.alpha;
            button->gameObject()->SetActive(b.active);
            buttons.push_back(button);
        }
        // Buttons answer the release of the key, not the press, so the first step must leave every
        // count at 0 and the second may raise only the expected one.
        TapKey(engine::KeyCode::ESCAPE);
        Step(); // pressed
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->presses, 0) << c.what << ": not on key down";
        Step(); // released
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->presses, static_cast<int>(i) == c.pressed ? 1 : 0)
                << c.what << " button " << i;
        // Buttons left over would compete with those of the next case: a 9 from one case would
        // beat the 5 and 7 of another.
        for (auto* b : buttons)
            engine::Destroy(b->gameObject());
        Step();
    }
}

TEST_F(GameControllerTest, ScoresTestLogsTheOwnScoreThenTheOthersThroughTheLogSwitch) {
    GC* controller = MakeController();
    // The initialisers are name, score and rank, but the log puts the rank first, so this one is
    // printed as "7. me = 123456".
    const LeaderboardScore own{"me", 123456, 7};
    const std::vector<LeaderboardScore> others = {{"ann", 900000, 1}, {"bo", 5, 2}};
    {
        LogCapture log;
        controller->ScoresTest(&own, others, 0);
        EXPECT_TRUE(log.Lines().empty()) << "the log switch is off";
    }
    // The switch is turned on only after the silent block, so the same call that logged nothing
    // before must now produce lines.
    Util::LogLevel = Util::E_LOGLEVEL::ON;
    LogCapture log;
    controller->ScoresTest(&own, others, 3);
    controller->ScoresTest(nullptr, {{"cy", 1, 3}}, 0);
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Leaderboard MY score: 7. me = 123456", "Leaderboard OTHER score: 1. ann = 900000",
                         "Leaderboard OTHER score: 2. bo = 5",
                         "Leaderboard OTHER score: 3. cy = 1", // without an own score, only the others
                     }));
}

TEST_F(GameControllerTest, DumpSectionShowsTheCounters) {
    store.SetInt("numSessions", 4);
    store.SetString("numGems", "12.00");
    MakeController();
    // No coins are stored, so the balance starts at 1000 and falls to 900, and a loss leaves the
    // lifetime total at 0. The stored 4 sessions plus this start give 5.
    GC::GetCoins(-100);
    auto sections = engine::DumpSections();
    ASSERT_TRUE(sections.contains("currencies"));
    const auto& c = sections["currencies"];
    EXPECT_EQ(c["coins"], 900);
    EXPECT_EQ(c["gems"], 12);
    EXPECT_EQ(c["ultra"], 0);
    EXPECT_EQ(c["totalCoinEarnings"], 0);
    EXPECT_EQ(c["numSessions"], 5);
}

} // namespace
} // namespace pitlane::game::test
