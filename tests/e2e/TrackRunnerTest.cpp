// The idle loop through the headless runner with the shipped script: two crates opened, both cars lent
// to the earning track by pointer drags, and the final dump's coins are what the laps earned (each car's
// coins per second times the time from its lending, seen in the early dumps, to its last lap).

#include "engine/math/Math.h"
#include "game/garage/MergeableObject.h"
#include "game/menus/CurrencyUI.h"
#include "game/track/RaceTrack.h"
#include "tests/e2e/RunnerLaunch.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace pitlane::e2e;

const nlohmann::json& Drive(const nlohmann::json& dump) {
    return dump["game"]["board"]["track"]["drive"];
}

} // namespace

TEST(TrackRunnerTest, TheScriptsDumpAgreesWithTheLapArithmetic) {
    const fs::path script =
        fs::path(PITLANE_ASSETS_DIR).parent_path() / "tests" / "scenario" / "scripts" / "track_lend_two.txt";
    ASSERT_TRUE(fs::exists(script));
    const fs::path work = fs::path(PITLANE_TEST_TMP) / "e2e" / "track";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string cmd = "cd '" + work.string() + "' && '" + PITLANE_HEADLESS_BIN +
                            "' --quiet --data-dir '" + (work / "data").string() +
                            "' --seconds 80 --script '" + script.string() + "' --dump '" +
                            (work / "final.json").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    const nlohmann::json first = ReadJson(work / "lent_first.json");
    const nlohmann::json second = ReadJson(work / "lent_second.json");
    const nlohmann::json final = ReadJson(work / "final.json");
    ASSERT_FALSE(first.is_discarded());
    ASSERT_FALSE(second.is_discarded());
    ASSERT_FALSE(final.is_discarded());
    ASSERT_EQ(Drive(first).size(), 1u);
    ASSERT_EQ(Drive(final).size(), 2u);

    // Before its first lap a car's earning clock still shows when it was lent. The second dump lists
    // the cars by level, so the second car is the one whose clock is the later one.
    const double lentFirst = Drive(first)[0]["lastEarningsTime"];
    double lentSecond = 0;
    for (const auto& car : Drive(second))
        lentSecond = std::max(lentSecond, car["lastEarningsTime"].get<double>());
    ASSERT_GT(lentSecond, lentFirst);
    const double multiplier = final["game"]["board"]["track"]["earningsPerSecond"].get<double>() /
                              final["game"]["board"]["track"]["earningsPerSecond_raw"].get<double>();

    // One lap each within the run (a loop takes well over a minute): coins per second times the time
    // since the lending, rounded, times the multiplier (not rounded again), credited by the fly-in in its
    // rounded shares.
    double credited = 0;
    for (const auto& car : Drive(final)) {
        const float lastLap = car["lastEarningsTime"].get<float>();
        const float lent =
            lastLap >= lentSecond ? static_cast<float>(lentSecond) : static_cast<float>(lentFirst);
        ASSERT_GT(lastLap, lent) << "every car drove a lap";
        const double perSecond =
            pitlane::garage::MergeableObject::EarningsPerSecondOfLevel(car["level"].get<int>());
        const double lap = pitlane::engine::RoundHalfEven(perSecond * (lastLap - lent)) * multiplier;
        credited += pitlane::menus::CurrencyUI::Plan(lap, pitlane::garage::RaceTrack::LAP_COIN_ICONS).total;
    }
    const double coins = final["game"]["currencies"]["coins"];
    EXPECT_DOUBLE_EQ(coins - 1000, credited);
    ASSERT_TRUE(final["prefs"]["numCoins"].is_string());
    EXPECT_DOUBLE_EQ(std::stod(final["prefs"]["numCoins"].get<std::string>()), coins) << "the stored coins";
}
