#include "engine/platform/LeaderboardService.h"

#include "engine/core/Runtime.h"

namespace pitlane::engine {

LeaderboardService& LeaderboardService::Current() {
    if (Runtime::HasCurrent())
        if (LeaderboardService* service = Runtime::Current().GetService<LeaderboardService>())
            return *service;
    // One process-wide stand-in, fresh again at every process reset.
    static SilentLeaderboardService silent;
    static const bool resetRegistered = RegisterProcessReset([] { silent = SilentLeaderboardService(); });
    (void)resetRegistered;
    return silent;
}

} // namespace pitlane::engine
