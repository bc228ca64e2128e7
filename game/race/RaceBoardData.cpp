/*
 * Reads the race board's JSON into a RaceBoardData and checks it on the way. Parse goes through
 * the slots, the boss ladder, the tutorial race, the reward sprites and the colour lists, with
 * ReadRecord reading the race record wherever one appears. Problems are collected in a shared
 * LoadReport instead of stopping at the first, and an error anywhere makes the result an empty
 * board rather than a partial one. Assets loads the shipped file once and hands out the same board
 * afterwards.
 */
#include "game/race/RaceBoardData.h"

#include "engine/core/Seams.h"
#include "game/core/GamePaths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/format.h>
#include <memory>
#include <optional>

namespace pitlane::race {

using engine::JsonEntry;
using engine::LoadReport;
using engine::Range;

namespace {

// The order must match RewardType's numbering: positions are cast to the enum and back, and they
// also index rewardSprites. Moving a name here without the enum would silently change what a
// record means.
constexpr std::array<std::string_view, 9> REWARD_NAMES = {
    "NEW_TRACK",        "GEMS", "COINS", "ULTRA", "EARNINGS_5X", "PRICE_DISCOUNT", "CAR_SPEED",
    "OFFLINE_EARNINGS", "NONE"};
constexpr std::array<std::string_view, 5> RACE_NAMES = {"BOSS", "AD", "FREE", "MISSION", "VIP"};

// The position of the name becomes the enum value, so "COINS", third in REWARD_NAMES, gives 2. An
// unknown name falls back to value 0, which is why callers pass names that OneOf has already
// checked.
template <class E, size_t N> E EnumOf(const std::array<std::string_view, N>& names, const std::string& name) {
    int i = 0;
    for (std::string_view n : names) {
        if (n == name) return static_cast<E>(i);
        ++i;
    }
    return static_cast<E>(0);
}

// Takes the bare digits in either case: "ff8800" passes, while "#ff8800" fails because it has
// seven characters.
bool IsHex6(const std::string& text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c); });
}

// Reads one race record, going on past a bad field so that its other problems are reported too.
std::optional<RaceInfo> ReadRecord(const JsonEntry& e) {
    if (!e.ExpectObject()) return std::nullopt;
    e.OnlyKeys(
        {"raceType",        "hardRace",           "costAmount",     "costSprite",        "reward1Type",
         "reward1Amount",   "reward2Type",        "reward2Amount",  "carLevel",          "difficulty",
         "bossSprite",      "bossHeadshotSprite", "bossTextId",     "bossNameId",        "introCarLevel",
         "introTrackLevel", "bossCharacterType",  "bossIntroTexts", "bossEarningString", "canResetEarly",
         "reverse"});
    // The report is shared by the whole file and may already hold errors from earlier records.
    // Comparing the count at the end with this one rejects the record only for problems in its own
    // fields.
    const size_t errors = e.report().errors.size();
    RaceInfo r;
    if (auto v = e.OneOf("raceType", RACE_NAMES)) r.raceType = EnumOf<RaceType>(RACE_NAMES, *v);
    if (auto v = e.Bool("hardRace", false)) r.hardRace = *v;
    if (auto v = e.Number("costAmount", 0, Range::AtLeast(0))) r.costAmount = *v;
    if (auto v = e.Text("costSprite", std::string())) r.costSprite = *v;
    if (auto v = e.OneOf("reward1Type", REWARD_NAMES)) r.reward1Type = EnumOf<RewardType>(REWARD_NAMES, *v);
    if (auto v = e.Number("reward1Amount", 0, Range::AtLeast(0))) r.reward1Amount = *v;
    // The second reward is optional and OneOf is given no fallback, so the field is read only when
    // present; otherwise the record keeps its default type.
    if (e.Has("reward2Type")) {
        if (auto v = e.OneOf("reward2Type", REWARD_NAMES))
            r.reward2Type = EnumOf<RewardType>(REWARD_NAMES, *v);
    }
    if (auto v = e.Number("reward2Amount", 0, Range::AtLeast(0))) r.reward2Amount = *v;
    if (auto v = e.Integer("carLevel", 0, Range::Between(0, 1000))) r.carLevel = static_cast<int>(*v);
    if (auto v = e.Number("difficulty", 0, Range::Between(0, 1))) r.difficulty = static_cast<float>(*v);
    if (auto v = e.Text("bossSprite", std::string())) r.bossSprite = *v;
    if (auto v = e.Text("bossHeadshotSprite", std::string())) r.bossHeadshotSprite = *v;
    if (auto v = e.Text("bossTextId", std::string())) r.bossTextId = *v;
    if (auto v = e.Text("bossNameId", std::string())) r.bossNameId = *v;
    // -1 is the value when the field is left out, one below the lowest real level; the ladder's
    // order check starts from the same figure.
    if (auto v = e.Integer("introCarLevel", -1, Range::Between(-1, 1000)))
        r.introCarLevel = static_cast<int>(*v);
    if (auto v = e.Integer("introTrackLevel", -1, Range::Between(-1, 1000)))
        r.introTrackLevel = static_cast<int>(*v);
    if (auto v = e.Text("bossCharacterType", std::string("BOSS_1"))) r.bossCharacterType = *v;
    if (auto texts = e.OptionalList("bossIntroTexts"))
        for (const JsonEntry& t : texts->Items("text"))
            if (auto s = t.AsText()) r.bossIntroTexts.push_back(*s);
    if (auto v = e.Text("bossEarningString", std::string("some"))) r.bossEarningString = *v;
    if (auto v = e.Bool("canResetEarly", false)) r.canResetEarly = *v;
    if (auto v = e.Bool("reverse", false)) r.reverse = *v;
    if (e.report().errors.size() != errors) return std::nullopt;
    return r;
}

// Entries that fail are reported and left out, so one bad colour also makes the list short and
// brings the count error below.
std::vector<std::string> ReadColors(const JsonEntry& root, std::string_view field) {
    std::vector<std::string> colors;
    auto list = root.List(field);
    if (!list) return colors;
    for (const JsonEntry& item : list->Items("level", true)) {
        auto text = item.AsText();
        if (!text) continue;
        if (!IsHex6(*text)) {
            item.Error("must be six hex digits");
            continue;
        }
        colors.push_back(*text);
    }
    // The position in the list is the car level, so a missing entry would shift the colours of the
    // levels after it.
    if (colors.size() != RaceBoardData::COLOR_LEVELS)
        list->Error(fmt::format("must hold {} colours, one per car level", RaceBoardData::COLOR_LEVELS));
    return colors;
}

} // namespace

// Gives "?" for a value outside the enum instead of reading past the table. The names are string
// literals, so data() is null-terminated.
const char* RewardTypeName(RewardType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < REWARD_TYPE_COUNT ? REWARD_NAMES[static_cast<size_t>(i)].data() : "?";
}
const char* RaceTypeName(RaceType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < static_cast<int>(RACE_NAMES.size()) ? RACE_NAMES[static_cast<size_t>(i)].data()
                                                             : "?";
}

// Each section is read even when an earlier one failed, so one load can report faults from several
// sections.
RaceBoardData RaceBoardData::Parse(const engine::Json& json, LoadReport& report) {
    RaceBoardData data;
    JsonEntry root = engine::RootEntry(json, report);
    if (!root.ExpectObject()) return {};
    root.OnlyKeys({"slots", "bossRaces", "tutorialRace", "rewardSprites", "carColors", "carSpeedColors"});

    if (auto slots = root.List("slots")) {
        for (const JsonEntry& s : slots->Items("slot", true)) {
            if (!s.ExpectObject()) continue;
            s.OnlyKeys({"raceEventId", "bossEvent", "record"});
            RaceSlotDef def;
            if (auto id = s.Integer("raceEventId", Range::Between(0, 23)))
                def.raceEventId = static_cast<int>(*id);
            if (auto boss = s.Bool("bossEvent", false)) def.bossEvent = *boss;
            if (!s.Has("record")) {
                s.Error("has no 'record': every slot needs its race record");
                continue;
            }
            auto record = s.Object("record");
            if (!record) continue;
            // A record with errors leaves the slot with a default record. The slot still counts in
            // the checks below, and the reported errors empty the board at the end.
            if (auto r = ReadRecord(*record)) def.record = *r;
            data.slots.push_back(def);
        }
        // The boss popup asks the navigator for slot 0, so the boss has to come first. The empty
        // test also guards front().
        if (data.slots.empty() || !data.slots.front().bossEvent)
            slots->Error("slot 0 must be the boss slot ('bossEvent': true)");
        for (size_t i = 1; i < data.slots.size(); ++i)
            if (data.slots[i].bossEvent) slots->Error(fmt::format("slot {} is a second boss slot", i));
    }

    if (auto bosses = root.List("bossRaces")) {
        // Holds the highest introCarLevel so far, so the ladder must not go down; equal levels are
        // accepted.
        int lastIntro = -1;
        for (const JsonEntry& b : bosses->Items("boss", true)) {
            auto r = ReadRecord(b);
            if (!r) continue;
            if (r->raceType != RaceType::BOSS) b.Error("must be a BOSS race");
            if (r->bossSprite.empty()) b.Error("needs a 'bossSprite' (the key that finds a slot's boss)");
            // Compares with earlier bosses only, so a shared key is reported on the later one. An
            // empty key is skipped here because it already has its own error.
            for (const RaceInfo& earlier : data.bossRaces)
                if (!r->bossSprite.empty() && earlier.bossSprite == r->bossSprite)
                    b.Error("shares its 'bossSprite' with an earlier boss");
            if (r->introCarLevel < lastIntro)
                b.Error(fmt::format("is out of order: 'introCarLevel' {} comes after {}", r->introCarLevel,
                                    lastIntro));
            // Taking the maximum keeps one low entry from lowering the bar: after 3, 8 and 5, a 6
            // is still reported against 8.
            lastIntro = std::max(lastIntro, r->introCarLevel);
            data.bossRaces.push_back(*r);
        }
        if (data.bossRaces.empty()) bosses->Error("the boss ladder is empty");
    }

    if (auto tutorial = root.Object("tutorialRace"))
        if (auto r = ReadRecord(*tutorial)) data.tutorialRace = *r;

    if (auto sprites = root.Object("rewardSprites")) {
        // Each member's name is looked up among the reward names and its position picks the
        // element to fill. Rewards the file doesn't mention keep their default sprite, and an
        // unknown name is an error.
        for (auto& [name, entry] : sprites->Members("reward")) {
            bool known = false;
            int i = 0;
            for (std::string_view n : REWARD_NAMES) {
                if (n == name) {
                    known = true;
                    if (auto id = entry.AsText()) data.rewardSprites[static_cast<size_t>(i)] = *id;
                }
                ++i;
            }
            if (!known) entry.Error("is not a reward type");
        }
    }
    data.carColors = ReadColors(root, "carColors");
    data.carSpeedColors = ReadColors(root, "carSpeedColors");
    // Callers get a complete board or an empty one, so they needn't cope with half-read sections.
    if (!report.ok()) return {};
    return data;
}

// The report is named after the file without its folder. A file that can't be read gives an empty
// board, as a failed Parse does.
RaceBoardData RaceBoardData::Load(const std::filesystem::path& file, LoadReport& report) {
    report.source = file.filename().string();
    auto json = engine::ReadJsonFile(file.string(), report);
    if (!json) return {};
    return Parse(*json, report);
}

const RaceBoardData& RaceBoardData::Assets() {
    static engine::ProcessStatic<std::shared_ptr<const RaceBoardData>> cached;
    // Tests the pointer, not the content: a load that failed is cached as an empty board too, so
    // the file is read and its report logged once.
    if (!*cached) {
        LoadReport report;
        auto data = std::make_shared<RaceBoardData>(Load(game::GamePaths::AssetsDir() / FILE_NAME, report));
        report.Log();
        *cached = data;
    }
    return **cached;
}

// Levels outside the list take the nearest end: -1 gives the first colour and a level past the
// last gives the last. The fallback is static because a reference to it is returned.
const std::string& RaceBoardData::CarColor(int level) const {
    static const std::string white = "FFFFFF";
    if (carColors.empty()) return white;
    return carColors[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(carColors.size()) - 1))];
}

// Clamps as CarColor does, but an empty list, as on a board that failed to load, gives black
// instead of white.
const std::string& RaceBoardData::CarSpeedColor(int level) const {
    static const std::string black = "000000";
    if (carSpeedColors.empty()) return black;
    return carSpeedColors[static_cast<size_t>(
        std::clamp(level, 0, static_cast<int>(carSpeedColors.size()) - 1))];
}

} // namespace pitlane::race
