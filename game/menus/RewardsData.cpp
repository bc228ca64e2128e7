/*
 * Turns the reward menus' JSON into one RewardsData, or falls back to the built-in values as a
 * whole. Load and Parse obtain the JSON root and hand it to Read, which fills missions, wheel,
 * check-in and leaderboard ids section by section. Problems are gathered in the LoadReport instead
 * of ending the load at the first one, and a single new error makes Read discard its partial
 * result. Assets wraps Load for callers that want the shipped data and keeps the outcome for the
 * life of the process.
 */
#include "game/menus/RewardsData.h"

#include "engine/core/Seams.h"
#include "game/core/GamePaths.h"
#include "game/menus/MissionsManager.h"

#include <fmt/format.h>
#include <memory>
#include <set>
#include <utility>

namespace pitlane::menus {

using engine::JsonEntry;
using engine::LoadReport;
using engine::Range;

// The names double as the JSON spellings: ReadSlot compares a slot's "drawType" with them, so a
// name changed here must change in its list too. The switch has no default, which lets a compiler
// warn about a forgotten enumerator; the last return covers a number that matches none.
const char* DrawTypeName(DrawType type) {
    switch (type) {
    case DrawType::OfflineEarningsX2:
        return "OfflineEarningsX2";
    case DrawType::OfflineEarningsX4:
        return "OfflineEarningsX4";
    case DrawType::DiamondReward5:
        return "DiamondReward5";
    case DrawType::DiamondReward20:
        return "DiamondReward20";
    case DrawType::RacingRewardx2:
        return "RacingRewardx2";
    case DrawType::RacingRewardx3:
        return "RacingRewardx3";
    case DrawType::Null:
        return "Null";
    }
    return "?";
}

namespace {

// Reads a list field as ints. A bad element does not end the loop, so one pass can report several,
// but it voids the whole result: [5, 2.5, 7] gives nullopt, not {5, 7}, which would shift later
// tiers against their prizes. An empty list passes, so callers check the length themselves.
std::optional<std::vector<int>> IntList(const JsonEntry& entry, std::string_view field, Range range) {
    std::optional<JsonEntry> list = entry.List(field);
    if (!list) return std::nullopt;
    std::vector<int> values;
    bool ok = true;
    for (const JsonEntry& item : list->Items("value")) {
        std::optional<double> v = item.AsNumber(range);
        // A whole number survives the trip through int, while 2.5 comes back as 2 and is refused.
        // The callers' upper limits, 1e9 at most, fit an int, which keeps the cast defined.
        if (!v || *v != static_cast<double>(static_cast<int>(*v))) {
            if (v) item.Error("must be a whole number");
            ok = false;
            continue;
        }
        values.push_back(static_cast<int>(*v));
    }
    if (!ok) return std::nullopt;
    return values;
}

std::optional<MissionRow> ReadMission(const JsonEntry& e, bool daily) {
    if (!e.ExpectObject()) return std::nullopt;
    e.OnlyKeys({"type", "level", "amounts", "reward", "rewardAmounts"});
    MissionRow row;
    row.isDaily = daily;
    std::optional<std::string> type = e.OneOf("type", {"WATCH_ADS", "MERGE", "RACE"});
    std::optional<std::string> reward = e.OneOf("reward", {"COMMON", "PREMIUM"});
    std::optional<std::vector<int>> amounts = IntList(e, "amounts", Range::Between(1, 1e9));
    std::optional<std::vector<int>> prizes = IntList(e, "rewardAmounts", Range::Between(0, 1e9));
    // Tested only after all four reads, so that one load can report problems in several fields of
    // the same row.
    if (!type || !reward || !amounts || !prizes) return std::nullopt;
    row.type = *type == "WATCH_ADS" ? MissionType::WATCH_ADS
               : *type == "MERGE"   ? MissionType::MERGE
                                    : MissionType::RACE;
    // RACE rows name a car level counted from 1; the other kinds count every event at level 0.
    const bool race = row.type == MissionType::RACE;
    // The range 0 to 0 pins the level of the other kinds, so in Read's duplicate check their type
    // alone tells their rows apart.
    std::optional<long long> level =
        race ? e.Integer("level", Range::Between(1, 50)) : e.Integer("level", 0, Range::Between(0, 0));
    if (!level) return std::nullopt;
    row.level = static_cast<int>(*level);
    row.rewardType = *reward == "PREMIUM" ? game::CurrencyType::PREMIUM : game::CurrencyType::COMMON;
    row.amounts = std::move(*amounts);
    row.rewardAmounts = std::move(*prizes);
    if (row.amounts.empty()) {
        e.Error("'amounts' needs at least one tier");
        return std::nullopt;
    }
    // Equal neighbours fail as well: {10, 20, 20} is refused at i = 2. The list is known to be
    // non-empty here, and starting at 1 keeps i - 1 valid.
    for (size_t i = 1; i < row.amounts.size(); ++i)
        if (row.amounts[i] <= row.amounts[i - 1]) {
            e.Error("'amounts' must rise from tier to tier");
            return std::nullopt;
        }
    if (row.rewardAmounts.size() != row.amounts.size()) {
        e.Error(fmt::format("'rewardAmounts' needs one prize per tier ({}), has {}", row.amounts.size(),
                            row.rewardAmounts.size()));
        return std::nullopt;
    }
    return row;
}

std::optional<WheelSlot> ReadSlot(const JsonEntry& e) {
    if (!e.ExpectObject()) return std::nullopt;
    e.OnlyKeys({"drawType", "chance", "amount", "caption"});
    std::optional<std::string> kind =
        e.OneOf("drawType", {"OfflineEarningsX2", "OfflineEarningsX4", "DiamondReward5", "DiamondReward20",
                             "RacingRewardx2", "RacingRewardx3"});
    std::optional<long long> chance = e.Integer("chance", Range::Between(1, 100));
    std::optional<long long> amount = e.Integer("amount", Range::Between(1, 1000));
    std::optional<std::string> caption = e.Text("caption");
    if (!kind || !chance || !amount || !caption) return std::nullopt;
    WheelSlot slot;
    // Finds the enumerator by its name: "RacingRewardx2" matches at t = 4. This relies on the
    // enumerators running from 0 without gaps and on Null being the last; a kind accepted above
    // but unknown to DrawTypeName would stay Null.
    for (int t = 0; t < static_cast<int>(DrawType::Null); ++t)
        if (*kind == DrawTypeName(static_cast<DrawType>(t))) slot.drawType = static_cast<DrawType>(t);
    slot.chance = static_cast<int>(*chance);
    slot.amount = static_cast<int>(*amount);
    slot.caption = *caption;
    // The general range lets amount be 1, but a multiplier of 1 would leave the race reward as it
    // is.
    if ((slot.drawType == DrawType::RacingRewardx2 || slot.drawType == DrawType::RacingRewardx3) &&
        slot.amount < 2) {
        e.Error("a race multiplier must be at least 2");
        return std::nullopt;
    }
    return slot;
}

} // namespace

RewardsData RewardsData::BuiltIn() {
    RewardsData data;
    // The order is the position on the wheel, not the enum value: RacingRewardx2 has value 4 but
    // stands at i = 3, so at 180 degrees. The gem count is the amount, not the number in the name:
    // DiamondReward5 holds 10. Read's checks do not run over this table, so an edit must itself
    // keep six slots and a sum of 100 (15 + 10 + 10 + 30 + 30 + 5).
    data.wheel = {
        {DrawType::OfflineEarningsX2, 15, 2, "qz_1401"}, {DrawType::OfflineEarningsX4, 10, 4, "qz_1402"},
        {DrawType::DiamondReward5, 10, 10, "qz_1403"},   {DrawType::RacingRewardx2, 30, 2, "qz_1404"},
        {DrawType::RacingRewardx3, 30, 3, "qz_1405"},    {DrawType::DiamondReward20, 5, 30, "qz_1406"}};
    data.checkinRewards = {5, 10, 15, 20, 25, 30, 50};
    return data;
}

RewardsData RewardsData::Read(const engine::Json& root, LoadReport& report) {
    // The caller's report may already hold errors; only those added from here on count against
    // this data.
    const size_t errorsBefore = report.errors.size();
    RewardsData data;
    JsonEntry top = engine::RootEntry(root, report);
    if (!top.ExpectObject()) return BuiltIn();
    top.OnlyKeys({"missions", "prizeWheel", "checkin", "leaderboard"});

    // Missions: two rows of one type and level would share their stored counts, so such data is refused.
    if (std::optional<JsonEntry> missions = top.Object("missions")) {
        missions->OnlyKeys({"daily", "static"});
        // Shared by both lists, so a daily MERGE row and a static MERGE row, both at level 0,
        // clash, while RACE rows can coexist at different levels.
        std::set<std::pair<int, int>> seen;
        for (const auto& [field, daily] : {std::pair{"daily", true}, std::pair{"static", false}}) {
            std::optional<JsonEntry> list = missions->List(field);
            if (!list) continue;
            for (const JsonEntry& item : list->Items(daily ? "daily row" : "static row")) {
                std::optional<MissionRow> row = ReadMission(item, daily);
                if (!row) continue;
                if (!seen.insert({static_cast<int>(row->type), row->level}).second) {
                    item.Error(fmt::format("a second row of type {} and level {} would share its stored keys",
                                           MissionTypeName(row->type), row->level));
                    continue;
                }
                (daily ? data.dailyMissions : data.staticMissions).push_back(std::move(*row));
            }
        }
    }

    if (std::optional<JsonEntry> wheel = top.Object("prizeWheel")) {
        wheel->OnlyKeys({"slots"});
        if (std::optional<JsonEntry> slots = wheel->List("slots")) {
            int total = 0;
            for (const JsonEntry& item : slots->Items("slot", true))
                if (std::optional<WheelSlot> slot = ReadSlot(item)) {
                    total += slot->chance;
                    data.wheel.push_back(std::move(*slot));
                }
            // A slot that ReadSlot refused was never appended, so it shows up here as a missing
            // one. The sum is judged only for a full wheel: chances of 15, 10, 10, 30, 30 and 10
            // are reported as 105.
            if (data.wheel.size() != WHEEL_SLOTS)
                slots->Error(fmt::format("the wheel has {} slots, not {}", data.wheel.size(), WHEEL_SLOTS));
            else if (total != 100)
                slots->Error(fmt::format("the slots' chances add up to {}, not 100", total));
        }
    }

    if (std::optional<JsonEntry> checkin = top.Object("checkin")) {
        checkin->OnlyKeys({"rewards"});
        if (std::optional<std::vector<int>> rewards = IntList(*checkin, "rewards", Range::Between(1, 1e6))) {
            // A wrong length is only reported; the list is still assigned below, and the error
            // count at the end discards it.
            if (rewards->size() != CHECKIN_CELLS)
                checkin->Error(
                    fmt::format("'rewards' needs {} cells, has {}", CHECKIN_CELLS, rewards->size()));
            data.checkinRewards = std::move(*rewards);
        }
    }

    if (std::optional<JsonEntry> board = top.Object("leaderboard")) {
        board->OnlyKeys({"leaderboardId_android", "leaderboardId_iOS"});
        data.leaderboardIdAndroid = board->Text("leaderboardId_android").value_or("");
        data.leaderboardIdIOS = board->Text("leaderboardId_iOS").value_or("");
    }

    // One error costs the sections that were read correctly too: a bad mission row also replaces
    // the file's wheel and drops its other missions.
    if (report.errors.size() != errorsBefore) return BuiltIn();
    return data;
}

// Logs its own report, whereas Load leaves that to the caller who passed the report in.
RewardsData RewardsData::Parse(std::string_view jsonText, std::string_view sourceName) {
    LoadReport report{std::string(sourceName)};
    std::optional<engine::Json> root = engine::ParseJsonText(jsonText, report);
    RewardsData data = root ? Read(*root, report) : BuiltIn();
    report.Log();
    return data;
}

RewardsData RewardsData::Load(const std::filesystem::path& file, LoadReport& report) {
    // Filled in before the read, so that errors from reading the file can already carry its name;
    // a source set by the caller is kept.
    if (report.source.empty()) report.source = file.filename().string();
    std::optional<engine::Json> root = engine::ReadJsonFile(file.string(), report);
    return root ? Read(*root, report) : BuiltIn();
}

const RewardsData& RewardsData::Assets() {
    static engine::ProcessStatic<std::shared_ptr<const RewardsData>> cached;
    // Whatever the first call gets is kept, the built-in fallback included, so a file corrected
    // while the game runs is not picked up. The cached pointer owns the data behind the returned
    // reference.
    if (!*cached) {
        LoadReport report;
        auto data = std::make_shared<RewardsData>(Load(game::GamePaths::AssetsDir() / FILE_NAME, report));
        report.Log();
        *cached = data;
    }
    return **cached;
}

} // namespace pitlane::menus
