// The experience curve over a table and past its end, the level-up rows' board and track sizes, and
// the checks of the levels file (the shipped one loads clean).

#include "game/menus/LevelTable.h"

#include "game/core/GamePaths.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pitlane::menus {
namespace {

// A level is the highest one whose start does not exceed the total. Past the table each level
// needs 1450 more than the one before, counted from the last entry.
TEST(XPCurveTest, LevelsOfTotalsInsideAndPastTheTable) {
    const std::vector<int> table{100, 200, 300};
    const XPCurve curve(table);
    // R(3) = 300 + 1450 and R(4) = 300 + 2 x 1450 continue the table.
    EXPECT_EQ(curve.RequiredXP(3), 1750);
    EXPECT_EQ(curve.RequiredXP(4), 3200);
    EXPECT_EQ(curve.RequiredXP(-3), 100) << "a negative level counts as 0";
    // The totals sit on both sides of each boundary: 99 is still level 0 and 100 is level 1. The
    // starts are running sums: 100, 300, 600, then 600 + 1750 = 2350 and 2350 + 3200 = 5550.
    struct Case {
        long long total;
        int level;
    };
    for (const Case c :
         {Case{-5, 0}, Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{299, 1}, Case{300, 2}, Case{599, 2},
          Case{600, 3}, Case{2349, 3}, Case{2350, 4}, Case{5549, 4}, Case{5550, 5}})
        EXPECT_EQ(curve.LevelOf(c.total), c.level) << "total " << c.total;
    EXPECT_EQ(curve.LevelStart(4), 2350);
}

// A table with the single entry 1 gives the cheapest start and so a high level. With the same rise
// of 1450, level 177 starts at 22585377 and level 178 at 22842028, so this total lies in level
// 177.
TEST(XPCurveTest, TheLargestTotalEndsWithinAFewHundredLevels) {
    const std::vector<int> table{1};
    const XPCurve curve(table);
    const int level = curve.LevelOf(22812047);
    EXPECT_GT(level, 100);
    EXPECT_LT(level, 200);
    // The two checks enclose the total between the start of its level and the next, which ties
    // LevelOf to LevelStart without fixing the exact level.
    EXPECT_LE(curve.LevelStart(level), 22812047);
    EXPECT_GT(curve.LevelStart(level + 1), 22812047);
}

// Each size is the one before that row's own space is added, so a row's flag shows up in the next
// entry. The board starts at 4, goes to 6 and 7, then stays at 7 because the third row adds no
// parking space.
TEST(LevelSpotsTest, TheBoardSkipsFiveSpacesAndTheTrackCountsUp) {
    const std::vector<LevelUpPrize> rows{
        {true, false, 5, 0}, {true, true, 5, 0}, {false, true, 5, 0}, {true, false, 5, 0}};
    EXPECT_EQ(LevelTable::ParkingSpots(rows), (std::vector<int>{4, 6, 7, 7}));
    // The track starts at 2 and has no skipped size. The last row's flags affect neither list.
    EXPECT_EQ(LevelTable::RacingSpots(rows), (std::vector<int>{2, 2, 3, 4}));
}

struct BadFile {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    const char* text;
    const char* fragment; // what the error says
};

// Empty because the tests need only the parameter.
class LevelFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(LevelFileTest, AFaultNamesTheEntryAndTheStandInTableIsUsed) {
    const BadFile& c = GetParam();
    const LevelTable table = LevelTable::Parse(c.text, "levels.json");
    ASSERT_FALSE(table.errors.empty());
    // The lines are joined so that the fragment may stand in any of them, whatever else is
    // reported.
    std::string all;
    for (const std::string& line : table.errors)
        all += line + "\n";
    EXPECT_NE(all.find("levels.json"), std::string::npos) << all;
    EXPECT_NE(all.find(c.fragment), std::string::npos) << all;
    // Values and prizes are replaced together: a fault in the values alone also discards good
    // prize rows, so the two never come from different sources.
    EXPECT_EQ(table.levelUpValues, LevelTable::StandIn().levelUpValues);
    EXPECT_EQ(table.levelUpPrizes, LevelTable::StandIn().levelUpPrizes);
}

// A bare member without outer braces, to be joined into a whole file. Its only row is also the
// last one and adds a parking space, which is what triggers the warning.
constexpr const char* ONE_ROW =
    R"("levelUpPrizes": [{"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 10}])";

// Levels and rows are counted from 0 in the messages: the second value is "level 1" and the
// eleventh row is "row 10".
INSTANTIATE_TEST_SUITE_P(
    Faults, LevelFileTest,
    ::testing::Values(
        BadFile{"NoLevels", R"({"levelUpValues": [], "levelUpPrizes": [{"addParkingSpot": false,
                "addRacingSpot": false, "numGems": 5, "numCoins": 10}]})",
                "at least one level"},
        BadFile{"ZeroXP", R"({"levelUpValues": [10, 0], "levelUpPrizes": [{"addParkingSpot": false,
                "addRacingSpot": false, "numGems": 5, "numCoins": 10}]})",
                "level 1"},
        BadFile{"FractionXP", R"({"levelUpValues": [10.5], "levelUpPrizes": [{"addParkingSpot": false,
                "addRacingSpot": false, "numGems": 5, "numCoins": 10}]})",
                "whole number"},
        BadFile{"RowMissingField", R"({"levelUpValues": [10], "levelUpPrizes": [{"addParkingSpot": false,
                "numGems": 5, "numCoins": 10}]})",
                "row 0"},
        BadFile{"NegativeCoins", R"({"levelUpValues": [10], "levelUpPrizes": [{"addParkingSpot": false,
                "addRacingSpot": false, "numGems": 5, "numCoins": -1}]})",
                "numCoins"},
        BadFile{"NoRows", R"({"levelUpValues": [10], "levelUpPrizes": []})", "at least one row"},
        BadFile{"NoPrizes", R"({"levelUpValues": [10]})", "levelUpPrizes"},
        BadFile{"TooManyParkingSpots", R"({"levelUpValues": [10], "levelUpPrizes": [
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0},
                {"addParkingSpot": true, "addRacingSpot": false, "numGems": 5, "numCoins": 0}]})",
                "row 10"},
        BadFile{"Syntax", "{\"levelUpValues\": [10,", "levels.json"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

// A plain test beside the parameterised ones: those are registered under the "Faults/" prefix, so
// the shared suite name does not clash.
TEST(LevelFileTest, ALastRowThatAddsASpaceIsAWarningOnly) {
    const LevelTable table = LevelTable::Parse(std::string(R"({"levelUpValues": [10], )") + ONE_ROW + "}");
    ASSERT_EQ(table.levelUpPrizes.size(), 1u);
    EXPECT_TRUE(table.levelUpPrizes[0].addParkingSpot) << "kept: a warning does not reject the file";
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_NE(table.errors[0].find("past the table"), std::string::npos) << table.errors[0];
}

TEST(LevelFileTest, TheShippedLevelsLoadCleanAndGrowTheBoardAndTrackToTheirLargest) {
    const LevelTable table = LevelTable::Load(game::GamePaths::AssetsDir() / LevelTable::FILE_NAME);
    // The message is evaluated only when the check fails, and then the list has a first entry.
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();
    // Stops the test here on an empty table, because back() and the first row are read below.
    ASSERT_FALSE(table.levelUpPrizes.empty());
    EXPECT_GE(table.levelUpValues.size(), 10u);
    const std::vector<int> parking = LevelTable::ParkingSpots(table.levelUpPrizes);
    const std::vector<int> racing = LevelTable::RacingSpots(table.levelUpPrizes);
    // The last entry leaves out the last row's own flag, so the earlier rows must already have
    // brought the board to its maximum; the same goes for the track.
    EXPECT_EQ(parking.back(), LevelTable::MAX_PARKING_SPOTS);
    EXPECT_EQ(racing.back(), LevelTable::MAX_RACING_SPOTS);
    // The first level-up already shows a bigger board.
    EXPECT_TRUE(table.levelUpPrizes[0].addParkingSpot);
}

} // namespace
} // namespace pitlane::menus
