#pragma once
// The lifetime-earnings leaderboard over the platform's social leaderboard service: it initialises the
// service when the game starts, takes the lifetime coin earnings every 30 s from the game controller
// for posting, and loads the board's scores for the leaderboard menu. In this build every score fails
// the plausibility check, so a post only reports a denied submission to analytics.

#include "engine/core/Routine.h"
#include "engine/platform/LeaderboardService.h"
#include "game/core/Singleton.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::menus {

using LeaderboardScore = engine::LeaderboardService::Score;

// (own score, the board's scores, the number of scores left out as implausible).
using HandleScoresDelegate = std::function<void(const std::optional<LeaderboardScore>& own,
                                                const std::vector<LeaderboardScore>& scores, int badCount)>;

class LeaderboardManager : public game::Singleton<LeaderboardManager> {
  public:
    static constexpr float SETTLE_SECONDS = 5;

    const char* TypeName() const override { return "LeaderboardManager"; }

    // ---- scene data ----
    std::string leaderboardId_android;
    std::string leaderboardId_iOS;

    // ---- state ----
    bool _loadingLifetimeEarningsProgressive = false;
    std::optional<LeaderboardScore> myScore;
    std::vector<LeaderboardScore> realScores;
    std::vector<std::string> userIds;
    int badScoresCount = 0;

    const std::string& leaderboardId() const { return leaderboardId_android; }
    // The score form of lifetime earnings: a constant in this build.
    static int DoubleToLeaderboardEncoding(double) { return 1; }
    // And back to a money text: empty in this build.
    static std::string LeaderboardEncodingToFormattedCurrency(int) { return {}; }

    // Posts the lifetime earnings (the game controller calls this every 30 s).
    void PostLifetimeEarnings(double earnings);
    // Loads the board's scores; the callback gets them when the service answers, onFailure when it
    // fails (neither while it stays silent). Both are dropped if the manager is gone by then.
    void LoadLifetimeEarnings(HandleScoresDelegate callback, std::function<void()> onFailure, bool silent);
    // Asks the service to show its own board screen.
    void _DebugShowLeaderboard();

    void Awake() override;
    void Start() override;

  private:
    engine::Routine StartService();
};

} // namespace pitlane::menus
