#pragma once
// The editor data of the garage's small reward menus, in assets/rewards.json: the mission rows, the
// prize wheel's slots in artwork order, the daily check-in's cells and the leaderboard ids. Read through
// the checked reader; a file with errors falls back to no missions, the built-in wheel and check-in
// (the values the game ships with) and empty leaderboard ids.

#include "engine/data/JsonReader.h"
#include "game/core/CurrencyType.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pitlane::menus {

enum class MissionType;

// One mission row: what it counts, its tier thresholds (ascending) and one prize per tier.
struct MissionRow {
    MissionType type{};
    int level = 0; // the car level to obtain for RACE rows (counted from 1); 0 for the others
    std::vector<int> amounts;
    game::CurrencyType rewardType = game::CurrencyType::COMMON;
    std::vector<int> rewardAmounts;
    bool isDaily = false;
};

// The wheel's prize kinds; slot i of the table stops at 60 x i degrees.
enum class DrawType {
    OfflineEarningsX2 = 0, // 2 hours of the track's coins
    OfflineEarningsX4 = 1, // 4 hours
    DiamondReward5 = 2,    // the small gem prize
    DiamondReward20 = 3,   // the big gem prize
    RacingRewardx2 = 4,    // the next race's coins doubled
    RacingRewardx3 = 5,    // tripled
    Null = 6,
};
const char* DrawTypeName(DrawType type);

struct WheelSlot {
    DrawType drawType = DrawType::Null;
    int chance = 0;      // percent; the slots' chances add up to 100
    int amount = 0;      // hours of coins, gems, or the race multiplier, by kind
    std::string caption; // localisation id of the prize popup's text
};

struct RewardsData {
    static constexpr const char* FILE_NAME = "rewards.json";
    static constexpr int WHEEL_SLOTS = 6;
    static constexpr int CHECKIN_CELLS = 7;

    std::vector<MissionRow> dailyMissions;
    std::vector<MissionRow> staticMissions;
    std::vector<WheelSlot> wheel;    // WHEEL_SLOTS entries
    std::vector<int> checkinRewards; // CHECKIN_CELLS gem amounts, in cell order
    std::string leaderboardIdAndroid;
    std::string leaderboardIdIOS;

    // The values the game ships with, for a file that cannot be used (no missions).
    static RewardsData BuiltIn();
    static RewardsData Read(const engine::Json& root, engine::LoadReport& report);
    static RewardsData Parse(std::string_view jsonText, std::string_view sourceName = FILE_NAME);
    static RewardsData Load(const std::filesystem::path& file, engine::LoadReport& report);
    // The shipped file, read once per process (errors logged).
    static const RewardsData& Assets();
};

} // namespace pitlane::menus
