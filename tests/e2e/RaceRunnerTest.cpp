// The runner's --race option: a free race opened straight after start-up, raced to its end dialog, the
// same race replayed from the same seed and swipes, and bad values refused.

#include "tests/e2e/RunnerLaunch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace pitlane::e2e;

TEST(RaceRunnerTest, TwelveCarsRaceWithoutInputToTheEndDialog) {
    fs::path dir = FreshDir("race_plain");
    ASSERT_EQ(RunRunnerKeepingErrors("--data-dir '" + dir.string() + "' --race 12,12 --seconds 110 --dump '" +
                                         (dir / "d.json").string() + "'",
                                     dir / "err.txt"),
              0)
        << ReadText(dir / "err.txt");
    const nlohmann::json d = ReadJson(dir / "d.json");
    ASSERT_FALSE(d.is_discarded());
    // With no third value in --race the scene is build index 2; the replay test below asks for
    // scene 5 by adding it.
    EXPECT_EQ(d["scene"]["buildIndex"], 2);
    const auto& race = d["game"]["race"];
    EXPECT_EQ(race["parameters"]["raceType"], "FREE");
    EXPECT_EQ(race["dialogOpen"], true);
    ASSERT_EQ(race["racers"].size(), 12u);
    // One racer is the player and one the opponent, so the other ten of the twelve must carry some
    // other type.
    int players = 0, opponents = 0;
    for (const auto& r : race["racers"]) {
        players += r["type"] == "PLAYER";
        opponents += r["type"] == "OPPONENT";
        EXPECT_EQ(r["finished"], true);
    }
    EXPECT_EQ(players, 1);
    EXPECT_EQ(opponents, 1);
    const auto& prefs = d["prefs"];
    // This has to stop the test when the key is absent, because reading a missing key from a const
    // json object is undefined.
    ASSERT_TRUE(prefs.contains("wonRaceEventIndx"));
    // The test does not fix who wins. It accepts either result, as long as the stored index agrees
    // with it: 0 after a win, -1 otherwise.
    EXPECT_EQ(prefs["wonRaceEventIndx"], race["won"] == true ? 0 : -1);
    EXPECT_TRUE(prefs.contains("firstPlaceBonus"));
    EXPECT_EQ(prefs["doubleRaceReward"], 0);
}

TEST(RaceRunnerTest, TheSameSeedAndSwipesReplayTheSameRace) {
    fs::path work = FreshDir("race_repeat");
    {
        // The inner scope closes the stream, so the script is fully on disk before the runner
        // reads it.
        std::ofstream script(work / "script.txt");
        script << "at 7 swipe right\nat 12 swipe left\nat 12.6 swipe left\nat 20 key right\n";
    }
    for (const char* run : {"a", "b"}) {
        // Each run gets a data folder of its own, so the second cannot start from progress saved
        // by the first. The script is shared, which leaves the folder as the only difference
        // between the two command lines.
        fs::create_directories(work / run);
        ASSERT_EQ(RunRunnerKeepingErrors("--data-dir '" + (work / run).string() +
                                             "' --race 20,22,5 --seed 9 --seconds 30 --script '" +
                                             (work / "script.txt").string() + "' --dump '" +
                                             (work / run / "d.json").string() + "'",
                                         work / "err.txt"),
                  0);
    }
    nlohmann::json a = ReadJson(work / "a" / "d.json");
    nlohmann::json b = ReadJson(work / "b" / "d.json");
    ASSERT_FALSE(a.is_discarded());
    EXPECT_EQ(a["scene"]["buildIndex"], 5);
    // The whole dumps are compared, not just the race, so anything in them that varied from run to
    // run would fail here. A dump of b that could not be parsed would also compare unequal.
    EXPECT_EQ(a, b);
    // Lane 1, right, left, left, right: the player ends in lane 1 after moving.
    for (const auto& r : a["game"]["race"]["racers"])
        if (r["type"] == "PLAYER") {
            // Step by step the lane goes 1, 2, 1, 0, 1, so the "key right" line must move the car
            // just as a swipe does.
            EXPECT_EQ(r["lane"], 1);
        }
    // A different seed lines the grid up differently.
    fs::create_directories(work / "c");
    ASSERT_EQ(RunRunnerKeepingErrors("--data-dir '" + (work / "c").string() +
                                         "' --race 20,22,5 --seed 10 --seconds 30 --script '" +
                                         (work / "script.txt").string() + "' --dump '" +
                                         (work / "c" / "d.json").string() + "'",
                                     work / "err.txt"),
              0);
    // Only the race part is compared, so the difference must lie in the race itself and not
    // elsewhere in the dump.
    EXPECT_NE(ReadJson(work / "c" / "d.json")["game"]["race"], a["game"]["race"]);
}

TEST(RaceRunnerTest, ASwipeScriptChangesLanes) {
    fs::path dir = FreshDir("race_swipe");
    {
        std::ofstream script(dir / "script.txt");
        script << "at 8 swipe right\nat 9 swipe right\n";
    }
    // The run stops at 10 seconds, one second after the second swipe, so that swipe has to be
    // complete by then. Two moves right from lane 1 give lane 3.
    ASSERT_EQ(RunRunnerKeepingErrors(
                  "--data-dir '" + dir.string() + "' --race 12,12 --seconds 10 --script '" +
                      (dir / "script.txt").string() + "' --dump '" + (dir / "d.json").string() + "'",
                  dir / "err.txt"),
              0);
    const nlohmann::json dump = ReadJson(dir / "d.json");
    for (const auto& r : dump["game"]["race"]["racers"])
        if (r["type"] == "PLAYER") {
            EXPECT_EQ(r["lane"], 3);
        }
}

TEST(RaceRunnerTest, BadRaceValuesAreRefusedWithAClearMessage) {
    fs::path dir = FreshDir("race_bad");
    // Too few or too many values bring up the expected form of the option. "12," counts as two
    // values with an empty second one, so it fails as a number and not as a missing value. "-1"
    // does read as a whole number and is refused by the range check instead.
    const struct {
        const char* value;
        const char* says;
    } cases[] = {{"12", "PLAYER_LEVEL,OPPONENT_LEVEL"}, {"a,3", "not a whole number"},
                 {"12,", "not a whole number"},         {"12,999", "outside the car levels"},
                 {"-1,2", "outside the car levels"},    {"12,12,3", "not a race scene"},
                 {"12,12,10", "not a race scene"},      {"1,2,3,4", "PLAYER_LEVEL"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            RunRunnerKeepingErrors("--data-dir '" + dir.string() + "' --seconds 1 --race '" + c.value + "'",
                                   dir / "err.txt"),
            2)
            << c.value;
        EXPECT_NE(ReadText(dir / "err.txt").find(c.says), std::string::npos)
            << c.value << ": " << ReadText(dir / "err.txt");
    }
}

} // namespace
