/*
 * Turns the boosts JSON into a BoostsData, all or nothing. Parse and Load differ just in where the
 * text comes from; both pass the parsed root to Read, which gathers errors in the report and gives
 * no value if there are any, so the callers fall back to the built-in values. Assets keeps the
 * result of one Load for the whole process.
 */
#include "game/menus/BoostsData.h"

#include "engine/core/Seams.h"
#include "game/core/GamePaths.h"

#include <fmt/format.h>
#include <optional>

namespace pitlane::menus {

using engine::JsonEntry;
using engine::Range;

namespace {

constexpr size_t TIME_WARP_COUNT = 4;

// Goes on after a bad entry so that one run can report several errors. The value_or defaults
// merely keep the reading going: once the report holds an error, the values read are thrown away
// at the end.
std::optional<BoostsData> Read(const engine::Json& root, engine::LoadReport& report) {
    JsonEntry e = engine::RootEntry(root, report);
    if (!e.ExpectObject()) return std::nullopt;
    e.OnlyKeys({"speedBoost", "fiveX", "timeWarps", "exchange"});
    BoostsData d;
    if (auto speed = e.Object("speedBoost")) {
        speed->OnlyKeys({"seconds", "gems", "meterSeconds", "sellBelowSeconds"});
        d.speedBoostSeconds = speed->Number("seconds", Range::Above0()).value_or(d.speedBoostSeconds);
        d.speedBoostGems =
            static_cast<int>(speed->Integer("gems", Range::AtLeast(1)).value_or(d.speedBoostGems));
        d.speedBoostMeterSeconds =
            speed->Number("meterSeconds", Range::Above0()).value_or(d.speedBoostMeterSeconds);
        d.speedBoostSellBelowSeconds =
            speed->Number("sellBelowSeconds", Range::Above0()).value_or(d.speedBoostSellBelowSeconds);
        // The built-in 1650 passes against a meter of 1800; 1801 would be an error. Equal values
        // are allowed.
        if (d.speedBoostSellBelowSeconds > d.speedBoostMeterSeconds)
            speed->Error("'sellBelowSeconds' must not exceed 'meterSeconds'");
    }
    if (auto fiveX = e.Object("fiveX")) {
        fiveX->OnlyKeys({"seconds"});
        d.fiveXSeconds = fiveX->Number("seconds", Range::Above0()).value_or(d.fiveXSeconds);
    }
    if (auto warps = e.List("timeWarps")) {
        std::vector<TimeWarpOffer> offers;
        for (const JsonEntry& w : warps->Items("time warp", true)) {
            if (!w.ExpectObject()) continue;
            w.OnlyKeys({"hours", "gems", "video"});
            TimeWarpOffer offer;
            // The 0 stands in for a bad entry and does not reach the game, since the error behind
            // it fails the whole read.
            offer.hours = w.Number("hours", Range::Above0()).value_or(0);
            offer.video = w.Bool("video", false).value_or(false);
            if (offer.video) {
                if (w.Has("gems")) w.Error("a video warp has no gem price");
            } else {
                offer.gems = static_cast<int>(w.Integer("gems", Range::AtLeast(1)).value_or(0));
            }
            // An offer with a bad field is still added, so the count below does not report a
            // second error for it.
            offers.push_back(offer);
        }
        // The count must be checked first, because the next test reads offers 0 to 3 by index.
        if (offers.size() != TIME_WARP_COUNT)
            warps->Error(fmt::format("must list {} warps (three for gems, then one for a video), not {}",
                                     TIME_WARP_COUNT, offers.size()));
        else if (offers[0].video || offers[1].video || offers[2].video || !offers[3].video)
            warps->Error("warps 0 to 2 are sold for gems and warp 3 for a video");
        d.timeWarps = std::move(offers);
    }
    if (auto exchange = e.Object("exchange")) {
        exchange->OnlyKeys({"ultraCost"});
        d.ultraCost = exchange->Number("ultraCost", Range::AtLeast(1)).value_or(d.ultraCost);
    }
    // A file with one bad price is refused as a whole, so its good values are never mixed with
    // built-in ones.
    if (!report.ok()) return std::nullopt;
    return d;
}

} // namespace

BoostsData BoostsData::Parse(std::string_view text, engine::LoadReport& report) {
    const auto root = engine::ParseJsonText(text, report);
    if (!root) return BoostsData{};
    return Read(*root, report).value_or(BoostsData{});
}

BoostsData BoostsData::Load(const std::filesystem::path& file, engine::LoadReport& report) {
    const auto root = engine::ReadJsonFile(file.string(), report);
    if (!root) return BoostsData{};
    return Read(*root, report).value_or(BoostsData{});
}

const BoostsData& BoostsData::Assets() {
    static engine::ProcessStatic<std::optional<BoostsData>> loaded;
    // A failed load also fills the optional, with the built-in values, so a bad file is read and
    // logged once and not tried again.
    if (!loaded->has_value()) {
        engine::LoadReport report(FILE_NAME);
        *loaded = Load(game::GamePaths::AssetsDir() / FILE_NAME, report);
        report.Log();
    }
    return **loaded;
}

} // namespace pitlane::menus
