// The reward menus' data file: the shipped one loads clean, and faulty data is refused with a line
// that names the entry (mission rows sharing a type and level, tiers out of order, a wheel whose
// chances do not add up, a check-in of the wrong length).

#include "game/menus/RewardsData.h"

#include "engine/platform/Log.h"
#include "game/core/GamePaths.h"
#include "game/menus/MissionsManager.h"

#include <gtest/gtest.h>

namespace pitlane::menus {
namespace {

using engine::LoadReport;

// These tests follow reward data from JSON text to a filled RewardsData, with a LoadReport
// gathering what is wrong on the way. The first reads the shipped file from the assets folder; the
// others build a small document with File and pass it through the Read helper. A case replaces
// only the section it wants to be faulty and takes the rest from the good fragments. Any fault
// makes the report fail and the built-in data come back in place of what was read.
TEST(RewardsDataTest, TheShippedFileLoadsWithoutAFault) {
    LoadReport report;
    const RewardsData data = RewardsData::Load(game::GamePaths::AssetsDir() / RewardsData::FILE_NAME, report);
    // Warnings are held against the shipped file as well, not errors alone.
    EXPECT_TRUE(report.errors.empty() && report.warnings.empty()) << report.Text();
    EXPECT_FALSE(data.dailyMissions.empty());
    EXPECT_FALSE(data.staticMissions.empty());
    ASSERT_EQ(data.wheel.size(), 6u);
    // The wheel's chances stand as the game has them: 15, 10, 10, 30, 30, 5.
    std::vector<int> chances;
    for (const WheelSlot& slot : data.wheel)
        chances.push_back(slot.chance);
    // The order counts as much as the values, since a draw value is matched against the chances
    // added up from the first slot on. They make 100 in all.
    EXPECT_EQ(chances, (std::vector<int>{15, 10, 10, 30, 30, 5}));
    EXPECT_EQ(data.checkinRewards.size(), 7u);
    EXPECT_FALSE(data.leaderboardIdAndroid.empty());
}

// Text that does not parse fails the test here and gives empty data, so the faults under test must
// lie in the content and not in the JSON syntax. The check is an EXPECT because an ASSERT cannot
// stand in a function that returns a value.
RewardsData Read(const std::string& json, LoadReport& report) {
    std::optional<engine::Json> root = engine::ParseJsonText(json, report);
    EXPECT_TRUE(root.has_value()) << report.Text();
    return root ? RewardsData::Read(*root, report) : RewardsData{};
}

// This is a single member with its key and no outer braces, ready to be joined by File. It is
// valid as it stands: six slots, each of its own type, with chances that add up to 100.
const char* WHEEL = R"("prizeWheel": {"slots": [
    {"drawType": "OfflineEarningsX2", "chance": 15, "amount": 2, "caption": "a"},
    {"drawType": "OfflineEarningsX4", "chance": 10, "amount": 4, "caption": "b"},
    {"drawType": "DiamondReward5", "chance": 10, "amount": 10, "caption": "c"},
    {"drawType": "RacingRewardx2", "chance": 30, "amount": 2, "caption": "d"},
    {"drawType": "RacingRewardx3", "chance": 30, "amount": 3, "caption": "e"},
    {"drawType": "DiamondReward20", "chance": 5, "amount": 30, "caption": "f"}]})";
// Seven rewards, one for each cell that the check-in must have.
const char* CHECKIN = R"("checkin": {"rewards": [1, 2, 3, 4, 5, 6, 7]})";
const char* BOARD = R"("leaderboard": {"leaderboardId_android": "x", "leaderboardId_iOS": "y"})";

// The missions come as a bare value because the key is added here, while the wheel and the
// check-in bring their own keys. To replace the check-in a caller has to pass the wheel too, which
// is why the six-day case names WHEEL. The leaderboard part is the same in each document.
std::string File(const std::string& missions, const std::string& wheel = WHEEL,
                 const std::string& checkin = CHECKIN) {
    return "{\"missions\": " + missions + ", " + wheel + ", " + checkin + ", " + BOARD + "}";
}

TEST(RewardsDataTest, AGoodFileGivesItsRowsInOrder) {
    LoadReport report("rewards.json");
    const RewardsData data =
        Read(File(R"({"daily": [{"type": "MERGE", "amounts": [5, 10], "reward": "PREMIUM",
        "rewardAmounts": [20, 50]}], "static": [{"type": "RACE", "level": 7, "amounts": [1], "reward": "COMMON",
        "rewardAmounts": [100]}, {"type": "WATCH_ADS", "amounts": [3], "reward": "PREMIUM", "rewardAmounts": [4]}]})"),
             report);
    // The test stops here on a refused file, since the rows indexed below would not be there.
    ASSERT_TRUE(report.ok()) << report.Text();
    ASSERT_EQ(data.dailyMissions.size(), 1u);
    // The flag comes from the list a row stands in; the row itself has no such field.
    EXPECT_TRUE(data.dailyMissions[0].isDaily);
    // Amounts and prizes go in pairs, one pair per tier: here reaching 5 pays 20 and reaching 10
    // pays 50.
    EXPECT_EQ(data.dailyMissions[0].amounts, (std::vector<int>{5, 10}));
    EXPECT_EQ(data.dailyMissions[0].rewardType, game::CurrencyType::PREMIUM);
    ASSERT_EQ(data.staticMissions.size(), 2u);
    EXPECT_EQ(data.staticMissions[0].type, MissionType::RACE);
    // The RACE row brings its level with it. The WATCH_ADS row after it has none and still loads,
    // while a RACE row without one is refused in the next test.
    EXPECT_EQ(data.staticMissions[0].level, 7);
    EXPECT_FALSE(data.staticMissions[1].isDaily);
    EXPECT_EQ(data.checkinRewards, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(data.leaderboardIdIOS, "y");
}

TEST(RewardsDataTest, FaultyDataIsRefusedWithALineNamingTheEntry) {
    // The first field only labels the trace of a failing case. The last is searched for anywhere
    // in the report, so it can leave out the rest of the line.
    struct Case {
        const char* what;
        std::string json;
        std::string expected; // part of an error line
    };
    // The same row goes into both lists, to show that type and level must be unique across daily
    // and static together. The static one is refused, as the second to be read, and its missing
    // level counts as 0. Rows are numbered from 1 in the messages.
    const std::string mergeRow =
        R"({"type": "MERGE", "amounts": [5], "reward": "PREMIUM", "rewardAmounts": [1]})";
    // Each case holds one fault, so that the expected line can have only one cause. The five-slot
    // wheel has chances of 20 each, which still make 100, and only its length is wrong. In the
    // wheel before it the first chance is 50 in place of 15, which takes the sum from 100 to 135.
    // The two RACE rows differ in their amounts, which does not save them.
    const std::vector<Case> cases = {
        {"two rows of one type and level, daily and static",
         File(R"({"daily": [)" + mergeRow + R"(], "static": [)" + mergeRow + "]}"),
         "static row 1: a second row of type MERGE and level 0 would share its stored keys"},
        {"two RACE rows of one level",
         File(R"({"daily": [], "static": [{"type": "RACE", "level": 3, "amounts": [1], "reward": "COMMON",
              "rewardAmounts": [1]}, {"type": "RACE", "level": 3, "amounts": [2], "reward": "COMMON",
              "rewardAmounts": [1]}]})"),
         "static row 2: a second row of type RACE and level 3"},
        {"thresholds that do not rise",
         File(
             R"({"daily": [{"type": "MERGE", "amounts": [5, 5], "reward": "PREMIUM", "rewardAmounts": [1, 2]}],
              "static": []})"),
         "daily row 1: 'amounts' must rise"},
        {"a prize missing for a tier",
         File(R"({"daily": [{"type": "MERGE", "amounts": [5, 6], "reward": "PREMIUM", "rewardAmounts": [1]}],
              "static": []})"),
         "one prize per tier"},
        {"a RACE row without its level",
         File(
             R"({"daily": [], "static": [{"type": "RACE", "amounts": [1], "reward": "COMMON", "rewardAmounts": [1]}]})"),
         "'level' is missing"},
        {"an unknown kind",
         File(
             R"({"daily": [{"type": "JUMP", "amounts": [1], "reward": "PREMIUM", "rewardAmounts": [1]}], "static": []})"),
         "'type' must be one of"},
        {"wheel chances that do not add up",
         File(
             R"({"daily": [], "static": []})",
             R"("prizeWheel": {"slots": [{"drawType": "OfflineEarningsX2", "chance": 50, "amount": 2, "caption": "a"},
              {"drawType": "OfflineEarningsX4", "chance": 10, "amount": 4, "caption": "b"},
              {"drawType": "DiamondReward5", "chance": 10, "amount": 10, "caption": "c"},
              {"drawType": "RacingRewardx2", "chance": 30, "amount": 2, "caption": "d"},
              {"drawType": "RacingRewardx3", "chance": 30, "amount": 3, "caption": "e"},
              {"drawType": "DiamondReward20", "chance": 5, "amount": 30, "caption": "f"}]})"),
         "chances add up to 135"},
        {"a wheel of five slots",
         File(
             R"({"daily": [], "static": []})",
             R"("prizeWheel": {"slots": [{"drawType": "OfflineEarningsX2", "chance": 20, "amount": 2, "caption": "a"},
              {"drawType": "OfflineEarningsX4", "chance": 20, "amount": 4, "caption": "b"},
              {"drawType": "DiamondReward5", "chance": 20, "amount": 10, "caption": "c"},
              {"drawType": "RacingRewardx2", "chance": 20, "amount": 2, "caption": "d"},
              {"drawType": "RacingRewardx3", "chance": 20, "amount": 3, "caption": "e"}]})"),
         "the wheel has 5 slots, not 6"},
        {"a check-in of six days",
         File(R"({"daily": [], "static": []})", WHEEL, R"("checkin": {"rewards": [1, 2, 3, 4, 5, 6]})"),
         "'rewards' needs 7 cells, has 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new report for each case keeps an earlier case's errors from satisfying this one's
        // search.
        LoadReport report("rewards.json");
        engine::LogCapture quiet;
        const RewardsData data = Read(c.json, report);
        EXPECT_FALSE(report.ok());
        EXPECT_NE(report.Text().find(c.expected), std::string::npos) << report.Text();
        // Refused data falls back whole: no mission rows, the game's own wheel and check-in.
        EXPECT_TRUE(data.dailyMissions.empty() && data.staticMissions.empty());
        // Six slots are expected even after the five-slot case, so the wheel here is the built-in
        // one and not the part that was read.
        EXPECT_EQ(data.wheel.size(), 6u);
        // The same holds for the check-in: the six rewards of the last case must not come through.
        EXPECT_EQ(data.checkinRewards, RewardsData::BuiltIn().checkinRewards);
    }
}

} // namespace
} // namespace pitlane::menus
