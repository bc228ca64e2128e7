#pragma once
// One score as the social leaderboard service hands it over: whose it is, its value and its rank.

#include <cstdint>
#include <string>

namespace pitlane::game {

struct LeaderboardScore {
    std::string userID;
    std::int64_t value = 0;
    int rank = 0;
};

} // namespace pitlane::game
