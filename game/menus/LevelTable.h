#pragma once
// The experience levels' editor data (assets/levels.json): the experience each level of the table
// needs, and the level-up prize rows with the board and track sizes they lead to. XPCurve turns a
// table into levels; past its end every level needs 1450 more than the one before.

#include "engine/data/JsonReader.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::menus {

// The prize of one level (row k is the prize for reaching level k + 1).
struct LevelUpPrize {
    bool addParkingSpot = false;
    bool addRacingSpot = false;
    std::int32_t numGems = 0;
    double numCoins = 0; // shown only: no level-up pays coins

    bool operator==(const LevelUpPrize&) const = default;
};

// The experience curve of a table T of n entries: R(L) = T[L] inside the table, T[n-1] + (L - n + 1) x
// extraLevelsXp past it. Sums are kept in 64 bits, so no total of an int overflows them.
class XPCurve {
  public:
    static constexpr int extraLevelsXp = 1450;

    explicit XPCurve(std::span<const int> table) : _table(table) {}

    // R(level); a negative level counts as 0. An empty table needs extraLevelsXp per level step.
    long long RequiredXP(int level) const;
    // The largest L with R(0) + ... + R(L - 1) <= total (0 below R(0) and for a negative total).
    int LevelOf(long long total) const;
    // R(0) + ... + R(level - 1): the total at which the level begins.
    long long LevelStart(int level) const;

  private:
    std::span<const int> _table;
};

struct LevelTable {
    static constexpr const char* FILE_NAME = "levels.json";
    // Board and track sizes the prize rows may lead to.
    static constexpr int FIRST_PARKING_SPOTS = 4;
    static constexpr int MAX_PARKING_SPOTS = 15;
    static constexpr int FIRST_RACING_SPOTS = 2;
    static constexpr int MAX_RACING_SPOTS = 10;

    std::vector<int> levelUpValues;
    std::vector<LevelUpPrize> levelUpPrizes;
    // Errors and warnings of the load, also logged. With an error the table is the stand-in below.
    std::vector<std::string> errors;

    static LevelTable Parse(std::string_view jsonText, std::string_view sourceName = FILE_NAME);
    static LevelTable Load(const std::filesystem::path& file);
    static LevelTable Read(const std::optional<engine::Json>& json, engine::LoadReport& report);
    // A table that keeps the game playable when the file is unusable: one level step of 1450 and one
    // prize row that adds nothing.
    static LevelTable StandIn();

    // The shipped table, loaded once from the assets folder.
    static const LevelTable& Shipped();

    // Parking and racing spots per prize row: 4 plus the parking rows before it (a running count of 5
    // becomes 6: there is no board of 5), 2 plus the racing rows before it.
    static std::vector<int> ParkingSpots(std::span<const LevelUpPrize> rows);
    static std::vector<int> RacingSpots(std::span<const LevelUpPrize> rows);
};

} // namespace pitlane::menus
