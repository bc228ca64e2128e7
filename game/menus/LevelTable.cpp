#include "game/menus/LevelTable.h"

#include "engine/core/Seams.h"
#include "game/core/GamePaths.h"
#include "game/garage/MergeLayoutTable.h"

#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <optional>

namespace pitlane::menus {

static_assert(LevelTable::MAX_PARKING_SPOTS == garage::MergeLayoutTable::MAX_SPACES,
              "the prize rows may grow the board to its largest layout");

namespace {

std::optional<LevelTable> g_shipped;
// The value itself is not needed; initialising it registers the reset. References handed out by
// Shipped end with that reset.
const bool g_resetRegistered = engine::RegisterProcessReset([] { g_shipped.reset(); });

// Bad items are reported and skipped so that one pass can list several problems. The table may
// therefore be left partly filled, and Read discards it when there are errors.
void ReadTable(const engine::JsonEntry& root, LevelTable& table) {
    if (!root.ExpectObject()) return;
    root.OnlyKeys({"levelUpValues", "levelUpPrizes"});
    if (auto values = root.List("levelUpValues")) {
        for (const engine::JsonEntry& item : values->Items("level", true)) {
            // A level needing nothing would make every total count as endless levels.
            const auto xp = item.AsNumber(engine::Range::Between(1, std::numeric_limits<int>::max()));
            if (!xp) continue;
            // The range keeps the value within int, so the cast cannot overflow. A value such as
            // 100.5 becomes 100, differs from the original and is refused.
            if (*xp != static_cast<double>(static_cast<int>(*xp))) {
                item.Error("must be a whole number");
                continue;
            }
            table.levelUpValues.push_back(static_cast<int>(*xp));
        }
        if (values->value().empty()) values->Error("must list at least one level");
    }
    if (auto prizes = root.List("levelUpPrizes")) {
        for (const engine::JsonEntry& item : prizes->Items("row", true)) {
            if (!item.ExpectObject()) continue;
            item.OnlyKeys({"addParkingSpot", "addRacingSpot", "numGems", "numCoins"});
            const auto parking = item.Bool("addParkingSpot");
            const auto racing = item.Bool("addRacingSpot");
            const auto gems = item.Integer("numGems", engine::Range::Between(0, 1000000));
            const auto coins = item.Number("numCoins", engine::Range::Between(0, 1e30));
            // All four fields are read before this test, so a row with several bad fields has each
            // of them reported.
            if (parking && racing && gems && coins)
                table.levelUpPrizes.push_back({*parking, *racing, static_cast<std::int32_t>(*gems), *coins});
        }
        if (prizes->value().empty()) prizes->Error("must list at least one row");
    }
    // Rows that would grow the board or the track past their largest size.
    const std::vector<int> parking = LevelTable::ParkingSpots(table.levelUpPrizes);
    const std::vector<int> racing = LevelTable::RacingSpots(table.levelUpPrizes);
    for (size_t i = 0; i < table.levelUpPrizes.size(); ++i) {
        const LevelUpPrize& row = table.levelUpPrizes[i];
        // Repeats the step of ParkingSpots, where a board of 4 grows to 6 and other sizes grow by
        // one. The two must change together, or the limit would be checked against the wrong size.
        const int nextParking = parking[i] + (row.addParkingSpot ? (parking[i] == 4 ? 2 : 1) : 0);
        const int nextRacing = racing[i] + (row.addRacingSpot ? 1 : 0);
        const std::string where = fmt::format("'levelUpPrizes', row {}", i);
        if (row.addParkingSpot && nextParking > LevelTable::MAX_PARKING_SPOTS)
            root.report().Error(where,
                                fmt::format("adds a parking spot to a board of {}, the largest there is",
                                            LevelTable::MAX_PARKING_SPOTS));
        if (row.addRacingSpot && nextRacing > LevelTable::MAX_RACING_SPOTS)
            root.report().Error(where, fmt::format("adds a racing spot to a track of {}, the most it shows",
                                                   LevelTable::MAX_RACING_SPOTS));
    }
    // The last row stands for every level past the table; a space there would be promised each time.
    if (!table.levelUpPrizes.empty()) {
        const LevelUpPrize& last = table.levelUpPrizes.back();
        // This is a warning and not an error, so the table stays in use.
        if (last.addParkingSpot || last.addRacingSpot)
            root.report().Warning(fmt::format("'levelUpPrizes', row {}", table.levelUpPrizes.size() - 1),
                                  "is the prize of every level past the table; its spots are never given");
    }
}

} // namespace

// ---- the curve ----

long long XPCurve::RequiredXP(int level) const {
    // Levels count from 0, and the result is the cost of leaving that level, not a running total.
    // A negative level is treated as 0.
    if (level < 0) level = 0;
    const long long n = static_cast<long long>(_table.size());
    if (n == 0) return static_cast<long long>(level + 1) * extraLevelsXp;
    if (level < n) return _table[static_cast<size_t>(level)];
    // Each level past the table costs 1450 more than the one before. With a table of 100 and 200,
    // level 2 needs 200 + 1450 = 1650 and level 3 needs 3100.
    return _table.back() + (level - n + 1) * static_cast<long long>(extraLevelsXp);
}

// Finds the highest level whose start the total has reached. With a table of 100 and 200, a total
// of 99 is level 0, 100 is level 1, 300 is level 2 and 1950 is level 3. A negative total gives
// level 0.
int XPCurve::LevelOf(long long total) const {
    int level = 0;
    long long start = 0;
    // Every step needs at least 1, and past the table at least 1450, so this ends quickly for any int.
    while (level < std::numeric_limits<int>::max()) {
        const long long next = start + RequiredXP(level);
        if (next > total) break;
        start = next;
        ++level;
    }
    return level;
}

// Sums the costs of all lower levels, the counterpart of LevelOf: with 100 and 200 in the table,
// level 2 starts at 300. Level 0 and below start at 0.
long long XPCurve::LevelStart(int level) const {
    long long start = 0;
    for (int l = 0; l < level; ++l)
        start += RequiredXP(l);
    return start;
}

// ---- the table ----

std::vector<int> LevelTable::ParkingSpots(std::span<const LevelUpPrize> rows) {
    std::vector<int> spots;
    spots.reserve(rows.size());
    int count = FIRST_PARKING_SPOTS;
    for (const LevelUpPrize& row : rows) {
        // Stored before the row is applied, so entry i is the board size on which row i's prize
        // lands.
        spots.push_back(count);
        // A board of 5 is skipped. From a count of 4, rows that add, do not add and add again give
        // 4, 6, 6, and the board then stands at 7.
        if (row.addParkingSpot && ++count == 5) count = 6;
    }
    return spots;
}

std::vector<int> LevelTable::RacingSpots(std::span<const LevelUpPrize> rows) {
    std::vector<int> spots;
    spots.reserve(rows.size());
    int count = FIRST_RACING_SPOTS;
    for (const LevelUpPrize& row : rows) {
        // Also the count before the row's own prize. No limit is applied here; ReadTable reports
        // rows that go past it.
        spots.push_back(count);
        if (row.addRacingSpot) ++count;
    }
    return spots;
}

LevelTable LevelTable::StandIn() {
    LevelTable table;
    table.levelUpValues = {XPCurve::extraLevelsXp};
    // The prize has no spots because a last row also stands for every level after it.
    table.levelUpPrizes = {LevelUpPrize{false, false, 5, 0}};
    return table;
}

LevelTable LevelTable::Parse(std::string_view jsonText, std::string_view sourceName) {
    engine::LoadReport report{std::string(sourceName)};
    const auto json = engine::ParseJsonText(jsonText, report);
    return Read(json, report);
}

LevelTable LevelTable::Load(const std::filesystem::path& file) {
    engine::LoadReport report{file.filename().string()};
    const auto json = engine::ReadJsonFile(file.string(), report);
    return Read(json, report);
}

LevelTable LevelTable::Read(const std::optional<engine::Json>& json, engine::LoadReport& report) {
    LevelTable table;
    if (json) ReadTable(engine::RootEntry(*json, report), table);
    // One error discards the good rows too, so a table never mixes file data with fallback data.
    if (!report.ok()) {
        report.errors.back() += "; the levels fall back to one step of 1450 and a prize row of 5 gems";
        table = StandIn();
    }
    report.Log();
    table.errors = report.errors;
    table.errors.insert(table.errors.end(), report.warnings.begin(), report.warnings.end());
    return table;
}

const LevelTable& LevelTable::Shipped() {
    if (!g_shipped) g_shipped = Load(game::GamePaths::AssetsDir() / FILE_NAME);
    return *g_shipped;
}

} // namespace pitlane::menus
