#pragma once
// What the garage sells time and currency for, as assets/boosts.json holds it: the speed boost (its
// length, gem price and the menu's ceiling), the 5x boost's length, the time warps (hours of earnings
// for gems or a video) and the exchange's coins per unit of ultra currency. Read through the checked
// reader: a missing entry or a price of zero or less is an error naming the file and the entry, and the
// game then keeps the built-in values below.

#include "engine/data/JsonReader.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pitlane::menus {

struct TimeWarpOffer {
    double hours = 0;
    int gems = 0;       // the price in gems; 0 for the video warp
    bool video = false; // paid by a rewarded video instead of gems

    bool operator==(const TimeWarpOffer&) const = default;
};

struct BoostsData {
    static constexpr const char* FILE_NAME = "boosts.json";

    // The speed boost: seconds added per purchase, its gem price, the meter's full scale, and the time
    // left from which the menu stops selling (so a purchase never lifts it past the meter).
    double speedBoostSeconds = 150;
    int speedBoostGems = 3;
    double speedBoostMeterSeconds = 1800;
    double speedBoostSellBelowSeconds = 1650;
    // Seconds added by one 5x boost.
    double fiveXSeconds = 60;
    // Buttons 0 to 2 for gems, button 3 for a video.
    std::vector<TimeWarpOffer> timeWarps{{4, 55, false}, {24, 270, false}, {48, 480, false}, {1, 0, true}};
    // Coins per unit of ultra currency.
    double ultraCost = 5000;

    bool operator==(const BoostsData&) const = default;

    // Reads a text; on any error the report says why and the built-in values are returned.
    static BoostsData Parse(std::string_view text, engine::LoadReport& report);
    static BoostsData Load(const std::filesystem::path& file, engine::LoadReport& report);
    // The shipped file, read once per process (its report logged); the built-in values if it is bad.
    static const BoostsData& Assets();
};

} // namespace pitlane::menus
