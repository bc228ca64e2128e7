/*
 * Connects the game's earnings hook and the leaderboard menu to the platform's leaderboard
 * service. Start runs a routine that names the board and then initialises the service, while posts
 * come in through the hook set in Awake. A load keeps its answer in this object before passing it
 * on to the caller.
 */
#include "game/menus/LeaderboardManager.h"

#include "game/core/CoreHooks.h"
#include "game/core/Util.h"
#include "game/services/AnalyticsManager.h"

namespace pitlane::menus {

using namespace pitlane::engine;

void LeaderboardManager::Awake() {
    game::Singleton<LeaderboardManager>::Awake();
    if (isDuplicate()) return;
    game::LeaderboardPostHook::postLifetimeEarnings.Set(
        this, [this](double earnings) { PostLifetimeEarnings(earnings); });
}

void LeaderboardManager::Start() {
    if (isDuplicate()) return;
    StartRoutine(StartService());
}

Routine LeaderboardManager::StartService() {
    // The id is set one frame before initialisation, so the service already knows its board when
    // it starts up.
    co_await Wait::NextFrame();
    LeaderboardService::Current().SetLeaderboardId(leaderboardId_android);
    co_await Wait::NextFrame();
    LeaderboardService& service = LeaderboardService::Current();
    if (!service.IsInitialised()) service.Initialise();
    co_await Wait::Seconds(SETTLE_SECONDS);
}

void LeaderboardManager::PostLifetimeEarnings(double earnings) {
    // The encoding gives 1 for any amount, so the check below sees the same score whatever was
    // earned; the denial report carries the real earnings.
    const int score = DoubleToLeaderboardEncoding(earnings);
    if (!game::Util::IsLegitimateLeaderboardRepresentation(score, true)) {
        services::AnalyticsManager::DeniedLeaderboardSubmission(earnings);
        return;
    }
    LeaderboardService& service = LeaderboardService::Current();
    // A score that arrives before the service is initialised is dropped, not queued.
    if (service.IsInitialised()) service.ReportScore(leaderboardId(), score);
}

void LeaderboardManager::LoadLifetimeEarnings(HandleScoresDelegate callback, std::function<void()> onFailure,
                                              bool /*silent*/) {
    // The answer can come after this manager is destroyed, so both handlers go through a Ref
    // instead of a raw this.
    Ref<LeaderboardManager> self(this);
    LeaderboardService::Current().LoadScores(
        leaderboardId(),
        [self, callback](const std::optional<LeaderboardScore>& own,
                         const std::vector<LeaderboardScore>& scores) {
            LeaderboardManager* manager = self.Get();
            if (!manager) return;
            // The stored results are replaced, not appended to, and are complete before the
            // callback runs, so a callback that reads the manager sees this load. The bad count
            // passed on is 0.
            manager->myScore = own;
            manager->realScores = scores;
            manager->userIds.clear();
            for (const LeaderboardScore& s : scores)
                manager->userIds.push_back(s.userID);
            manager->badScoresCount = 0;
            if (callback) callback(own, scores, 0);
        },
        [self, onFailure] {
            if (self && onFailure) onFailure();
        });
}

void LeaderboardManager::_DebugShowLeaderboard() {
    LeaderboardService::Current().ShowLeaderboardUI();
}

} // namespace pitlane::menus
