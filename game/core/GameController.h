#pragma once
// The game's global counters: the three currencies, the lifetime coin earnings and the session count,
// class-wide so they stay valid across scene loads. Each frame it hands the lifetime earnings to the
// leaderboard poster (every 30 s) and answers the back key.

#include "game/core/CurrencyType.h"
#include "game/core/LeaderboardScore.h"
#include "game/core/Singleton.h"

#include <cstdint>
#include <vector>

namespace pitlane::game {

class GameController : public Singleton<GameController> {
  public:
    const char* TypeName() const override { return "GameController"; }

    static constexpr double LEADERBOARD_POST_PERIOD = 30.0;

    static std::int32_t numSessions;
    static double numCoins;
    static double numGems;
    static double numUltraCurrency;
    // The sum of every positive coin grant.
    static double totalCoinEarnings;

    // Add a signed amount (a spend is negative; the balance is not checked), round half to even, queue
    // the stored value and ask the currency display to redraw.
    static void GetCoins(double amount);
    static void GetGems(double amount);
    static void GetUltraCurrency(double amount);

    // 100 gems through the currency display's gem fly-in.
    void GiveVipGems();
    void RequestReview() {}
    // A leaderboard-result handler that only logs (through the log switch): the own score, when there
    // is one, then every other score in order, each as its rank, user id and value.
    void ScoresTest(const LeaderboardScore* own, const std::vector<LeaderboardScore>& scores,
                    int badScoresCount) const;

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    static void RepairBossRace();
    static void LoadCounters();
    static void RedrawCurrencyDisplay();
    void PressBackButton();

    double _nextLeaderboardPost = 0;
    static const bool _resetRegistered;
};

} // namespace pitlane::game
