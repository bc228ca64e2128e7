/*
 * Holds the currency balances, lifetime coin earnings and session count in static memory and
 * mirrors them to the player prefs. Awake first repairs the stored boss-race value and then loads
 * the counters, replacing whatever the statics held. After that a grant or spend goes through one
 * of the Get functions, which change the static, store it and redraw the display in that order.
 * Update hands the lifetime earnings to the leaderboard hook on a timer and sends a released
 * escape key to a single back button.
 */
#include "game/core/GameController.h"

#include "engine/core/Dump.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "game/core/BackButton.h"
#include "game/core/CoreHooks.h"
#include "game/core/GameClock.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <fmt/format.h>
#include <limits>
#include <string>
#include <vector>

namespace pitlane::game {

std::int32_t GameController::numSessions = 0;
double GameController::numCoins = 0;
double GameController::numGems = 0;
double GameController::numUltraCurrency = 0;
double GameController::totalCoinEarnings = 0;

// The statics outlive every instance, so this callback puts them back to the values of their
// definitions. It leaves the stored values alone.
const bool GameController::_resetRegistered = engine::RegisterProcessReset([] {
    numSessions = 0;
    numCoins = 0;
    numGems = 0;
    numUltraCurrency = 0;
    totalCoinEarnings = 0;
});

namespace {
// Stored ints are outside input: an edited or damaged store must not overflow the arithmetic on them.
int SaturatingAdd(int a, int b) {
    int sum = 0;
    // The builtin returns true on overflow. That needs two operands of the same sign, so the sign
    // of b alone tells which limit was passed: the int maximum plus 1 stays at the maximum.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// The runner's and the tests' view of the counters.
const bool g_dumpRegistered = [] {
    // The callback reads the statics when it is called, not when it is registered, so a dump shows
    // the current values.
    engine::RegisterDumpSection("currencies", [](nlohmann::ordered_json& out) {
        out["coins"] = GameController::numCoins;
        out["gems"] = GameController::numGems;
        out["ultra"] = GameController::numUltraCurrency;
        out["totalCoinEarnings"] = GameController::totalCoinEarnings;
        out["numSessions"] = GameController::numSessions;
    });
    return true;
}();
} // namespace

void GameController::GetCoins(double amount) {
    // A spend must not lower the lifetime sum: GetCoins(500) followed by GetCoins(-200) raises it
    // by 500 but the balance by only 300.
    if (amount > 0) {
        totalCoinEarnings += amount;
        ZeltPlayerPrefs::SetDouble(keys::TOTAL_COIN_EARNINGS, totalCoinEarnings);
    }
    numCoins = engine::RoundMoney(numCoins + amount);
    ZeltPlayerPrefs::SetDouble(keys::NUM_COINS, numCoins);
    RedrawCurrencyDisplay();
}

void GameController::GetGems(double amount) {
    numGems = engine::RoundMoney(numGems + amount);
    ZeltPlayerPrefs::SetDouble(keys::NUM_GEMS, numGems);
    RedrawCurrencyDisplay();
}

void GameController::GetUltraCurrency(double amount) {
    numUltraCurrency = engine::RoundMoney(numUltraCurrency + amount);
    ZeltPlayerPrefs::SetDouble(keys::NUM_ULTRA_CURRENCY, numUltraCurrency);
    RedrawCurrencyDisplay();
}

void GameController::RedrawCurrencyDisplay() {
    CurrencyDisplayHook::updateUI();
}

void GameController::GiveVipGems() {
    // numGems is not touched here. The amount is left to the display hook, and a false result
    // leads only to the warning.
    if (CurrencyDisplayHook::giveRewardedGems(100, 1, 0.65f, 50, 1.5f, 0, 360, 1, true)) return;
    engine::LogSink::Warning("GiveVipGems: no currency display to fly the 100 gems in; nothing granted");
}

void GameController::ScoresTest(const LeaderboardScore* own, const std::vector<LeaderboardScore>& scores,
                                int /*badScoresCount*/) const {
    if (own) Util::LogFormat("Leaderboard MY score: {0}. {1} = {2}", own->rank, own->userID, own->value);
    for (const LeaderboardScore& score : scores)
        Util::LogFormat("Leaderboard OTHER score: {0}. {1} = {2}", score.rank, score.userID, score.value);
}

void GameController::RepairBossRace() {
    const int highestTrack = ZeltPlayerPrefs::GetInt(keys::HIGHEST_TRACK, 0);
    const int beatBossRace = ZeltPlayerPrefs::GetInt(keys::BEAT_BOSS_RACE, -1);
    // Keeps the beaten boss race below the highest track: with track 3 and a stored 5 it becomes
    // 2. With nothing stored, -1 is already below 0 and no write happens.
    if (beatBossRace >= highestTrack) ZeltPlayerPrefs::SetInt(keys::BEAT_BOSS_RACE, SaturatingAdd(highestTrack, -1));
}

void GameController::LoadCounters() {
    // The first run finds no count and becomes session 1. The new count is stored at once, and a
    // count at the int maximum stays there.
    numSessions = SaturatingAdd(ZeltPlayerPrefs::GetInt(keys::NUM_SESSIONS, 0), 1);
    ZeltPlayerPrefs::SetInt(keys::NUM_SESSIONS, numSessions);
    // A player without a stored balance starts with 1000 coins, while the other currencies start
    // at 0.
    numCoins = engine::RoundMoney(ZeltPlayerPrefs::GetDouble(keys::NUM_COINS, 1000));
    numGems = engine::RoundMoney(ZeltPlayerPrefs::GetDouble(keys::NUM_GEMS, 0));
    numUltraCurrency = engine::RoundMoney(ZeltPlayerPrefs::GetDouble(keys::NUM_ULTRA_CURRENCY, 0));
    totalCoinEarnings = engine::RoundMoney(ZeltPlayerPrefs::GetDouble(keys::TOTAL_COIN_EARNINGS, 0));
    RedrawCurrencyDisplay();
}

void GameController::Awake() {
    Singleton<GameController>::Awake();
    // A duplicate runs these too: the session count rises and the counters are read again.
    RepairBossRace();
    LoadCounters();
}

void GameController::Start() {
    engine::LogSink::Info(std::string(49, '>') + " Unbiased now is " +
                          GameClock::UnbiasedNow().ToGeneralText());
}

void GameController::Update() {
    const double now = engine::Time::timeAsDouble();
    // The deadline starts at 0, so the first update posts straight away. Each later one counts
    // from the actual post: after a post at 12.4 the next comes in the first frame at or after
    // 42.4, and a long stall gives one post, not a burst.
    if (now >= _nextLeaderboardPost) {
        LeaderboardPostHook::postLifetimeEarnings(totalCoinEarnings);
        _nextLeaderboardPost = now + LEADERBOARD_POST_PERIOD;
    }
    if (engine::Input::GetKeyUp(engine::KeyCode::ESCAPE)) PressBackButton();
}

void GameController::PressBackButton() {
    BackButton* winner = nullptr;
    for (BackButton* candidate : engine::GameObject::FindObjectsOfType<BackButton>()) {
        // Buttons that cannot be pressed now do not compete, whatever their priority. Of pressable
        // ones with priorities 1, 5 and 5, the first 5 wins.
        if (!candidate->IsPressable()) continue;
        // Strictly greater: of equal priorities the first one found stays.
        if (!winner || candidate->priority > winner->priority) winner = candidate;
    }
    // The press waits until the search is over, so one key release presses one button at most, and
    // none if no candidate was pressable.
    if (winner) winner->Press();
}

} // namespace pitlane::game
