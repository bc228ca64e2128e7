// The garage board's stored text "mergeAreaState": its exact form, when it is written, and how it is
// restored, including texts that are damaged or hold more entries than the board has spaces.

#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pitlane::game::test {
namespace {

// Four spaces in array order: a level-3 car, a level-1 car out on the track, an empty space stored
// as -1, and a level-0 crate. The tests compare it as a string and not as parsed JSON, so the key
// order and the lack of blanks are part of what is checked.
constexpr const char* SMALL_BOARD =
    R"({"spaceStates":[{"lvl":3,"recall":false,"crateState":0},{"lvl":1,"recall":true,"crateState":0},)"
    R"({"lvl":-1,"recall":false,"crateState":0},{"lvl":0,"recall":false,"crateState":1}]})";

// Every test here compares whole boards or whole stored texts, so nothing may reach the board
// except what the test puts there.
class BoardSaveTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // With drops on, a timed random crate could fill an empty space and change both the levels
        // and the text.
        recorder->allowDrops = false;
    }
    // Builds the text of a board holding only plain cars, where Board({2}) gives
    // {"spaceStates":[{"lvl":2,"recall":false,"crateState":0}]}. It needs ordered_json, which
    // keeps keys in the order they were added; the plain json type sorts them by name, and the
    // comparison with the stored text would fail.
    static std::string Board(const std::vector<int>& levels) {
        nlohmann::ordered_json states = nlohmann::ordered_json::array();
        for (int lvl : levels)
            states.push_back({{"lvl", lvl}, {"recall", false}, {"crateState", 0}});
        return nlohmann::ordered_json{{"spaceStates", states}}.dump();
    }
};

TEST_F(BoardSaveTest, TheStoredTextOfASmallBoard) {
    StartGarage();
    Put(0, 3);
    board->SaveState();
    EXPECT_EQ(
        prefs.GetString("mergeAreaState"),
        R"({"spaceStates":[{"lvl":3,"recall":false,"crateState":0},{"lvl":-1,"recall":false,"crateState":0},)"
        R"({"lvl":-1,"recall":false,"crateState":0},{"lvl":-1,"recall":false,"crateState":0}]})");

    Put(1, 1);
    // Lending the car sets its recall flag but keeps level 1 in the entry of space 1, so a car on
    // the track is still saved with its space.
    Drag(Centre(Space(1)), Centre("Garage/Canvas/TrackArea"));
    Put(3, 0, E_MERGESPACECRATESTATE::BOX_RANDOM);
    board->SaveState();
    EXPECT_EQ(prefs.GetString("mergeAreaState"), SMALL_BOARD);
}

TEST_F(BoardSaveTest, RestoreBringsBackCarsCratesAndLentCarsAndSavesTheSameText) {
    // The unlock has to reach the highest saved level. With a lower value the level-3 car would be
    // dropped during the restore and the round trip could not succeed.
    prefs.SetInt("highestMergeUnlock", 3);
    prefs.SetString("mergeAreaState", SMALL_BOARD);
    StartGarage();

    EXPECT_EQ(Levels(), (std::vector<int>{3, 1, -1, 0}));
    EXPECT_TRUE(Space(1)->HasRecallObject());
    ASSERT_EQ(Track()->LentCars().size(), 1u);
    // The track must hold the very car that the space will recall, not a second car of the same
    // level.
    EXPECT_EQ(Track()->LentCars()[0], Space(1)->currentRecallObject.Get());
    EXPECT_EQ(Space(3)->crateState, E_MERGESPACECRATESTATE::BOX_RANDOM);
    EXPECT_EQ(Icon(3), "crate_random");
    board->SaveState();
    EXPECT_EQ(prefs.GetString("mergeAreaState"), SMALL_BOARD);

    // The restored crate opens by itself 10 to 11 s later.
    RunSeconds(9.9);
    // 9.9 s is below the shortest delay, and 9.9 + 1.2 = 11.1 s is beyond the longest, so the
    // result does not depend on the random part of the timer.
    EXPECT_TRUE(Space(3)->IsCrated());
    RunSeconds(1.2);
    EXPECT_FALSE(Space(3)->IsCrated());
}

TEST_F(BoardSaveTest, NothingIsWrittenBeforeTheSavedBoardIsRestored) {
    prefs.SetInt("highestMergeUnlock", 2);
    prefs.SetString("mergeAreaState", Board({2, 0, -1, -1}));
    timeline.Clear();
    LoadGarage();
    // The board starts on frame 1 and restores RESTORE_DELAY_FRAMES later, so this stops on the
    // last frame before the restore.
    Step(1 + MergeArea::RESTORE_DELAY_FRAMES - 1);
    ASSERT_FALSE(board->stateLoaded());
    // The layout exists by now, so it is the missing restore that must hold back the write, not a
    // lack of spaces to read.
    ASSERT_NE(board->currentLayout.Get(), nullptr);
    // The board is still empty at this moment. Writing it would replace the player's saved cars
    // with four entries of -1.
    board->SaveState();
    board->RecallObject(nullptr);
    EXPECT_EQ(prefs.GetString("mergeAreaState"), Board({2, 0, -1, -1}));
    // The text check alone would miss a write that happened to store the same text, so the
    // timeline must show no write at all.
    EXPECT_TRUE(timeline.Starting("store mergeAreaState").empty());

    Step();
    ASSERT_TRUE(board->stateLoaded());
    EXPECT_EQ(Levels(), (std::vector<int>{2, 0, -1, -1}));
    // Once the restore is done, a move on the board saves by itself: no SaveState call is needed
    // for level 0 to appear in the entry of space 3.
    Drag(Centre(Space(1)), Centre(Space(3)));
    EXPECT_EQ(prefs.GetString("mergeAreaState"), Board({2, -1, -1, 0}));
}

TEST_F(BoardSaveTest, MoreSavedCarsThanSpacesKeepsTheHighestFirst) {
    prefs.SetInt("highestMergeUnlock", 5);
    // Six cars compete for four spaces. They are placed from the highest level down, so 5, 4, 3
    // and 2 stay and the cars of level 1 and 0 are given up.
    prefs.SetString("mergeAreaState", Board({1, 5, 2, 0, 4, 3}));
    StartGarage();
    EXPECT_EQ(Levels(), (std::vector<int>{5, 4, 3, 2}));
}

TEST_F(BoardSaveTest, MoreEntriesThanSpacesKeepsCarsSavedFurtherBack) {
    // Two cars among six entries, both beyond the fourth: compacted, neither is lost.
    prefs.SetInt("highestMergeUnlock", 3);
    // Reading only the first four entries would give an empty board. The -1 entries are skipped
    // instead, and the two cars move to the front, highest first.
    prefs.SetString("mergeAreaState", Board({-1, -1, -1, -1, 2, 3}));
    StartGarage();
    EXPECT_EQ(Levels(), (std::vector<int>{3, 2, -1, -1}));
}

TEST_F(BoardSaveTest, ALevelThatCannotBeMadeIsDroppedAtTheNextSave) {
    prefs.SetInt("highestMergeUnlock", 2);
    // Level 5 is above the unlock of 2, so no car is made for it. These four entries fit the
    // board, so nothing is compacted: space 0 stays empty and the level-2 car keeps space 1.
    prefs.SetString("mergeAreaState", Board({5, 2, -1, -1}));
    StartGarage();
    EXPECT_EQ(Levels(), (std::vector<int>{-1, 2, -1, -1}));
    board->SaveState();
    EXPECT_EQ(prefs.GetString("mergeAreaState"), Board({-1, 2, -1, -1}));
}

// A save without "highestMergeUnlock" (lost or never written) must not lose its cars: the highest
// saved car is taken as the unlock. A stored value keeps the rule above, even a lower one.
TEST_F(BoardSaveTest, AMissingUnlockIsTakenFromTheHighestSavedCar) {
    const struct {
        const char* name;
        // The marker must lie outside the values a test can store, because 0 is a valid unlock and
        // has its own case below.
        int storedUnlock; // -100: missing
        std::vector<int> saved;
        std::vector<int> restored;
        int unlockAfter;
        bool logged;
    } cases[] = {
        {"missing", -100, {5, 2, -1, 3}, {5, 2, -1, 3}, 5, true},
        {"missing, one car", -100, {-1, -1, 1, -1}, {-1, -1, 1, -1}, 1, true},
        {"missing, only level 0", -100, {0, 0, -1, -1}, {0, 0, -1, -1}, -100, false},
        {"missing, empty board", -100, {-1, -1, -1, -1}, {-1, -1, -1, -1}, -100, false},
        {"stored lower", 2, {5, 2, -1, -1}, {-1, 2, -1, -1}, 2, false},
        {"stored 0", 0, {3, 0, -1, -1}, {-1, 0, -1, -1}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The garage is started again for each case. An unlock or a log line left by the case
        // before would hide a missing key or count as this case's message.
        prefs.DeleteAll();
        logLines.clear();
        if (c.storedUnlock != -100) prefs.SetInt("highestMergeUnlock", c.storedUnlock);
        prefs.SetString("mergeAreaState", Board(c.saved));
        StartGarage();
        EXPECT_EQ(Levels(), c.restored);
        // Reading with -100 as the default shows whether the key exists. A board with nothing
        // above level 0 writes no unlock, since level 0 is open without one.
        EXPECT_EQ(prefs.GetInt("highestMergeUnlock", -100), c.unlockAfter);
        EXPECT_EQ(LogHas("\"highestMergeUnlock\" is missing"), c.logged);
        board->SaveState();
        EXPECT_EQ(prefs.GetString("mergeAreaState"), Board(c.restored)) << "the next save keeps them";
    }
}

TEST_F(BoardSaveTest, ASpaceTakenBeforeTheRestoreSendsTheSavedCarToAFreeOne) {
    prefs.SetInt("highestMergeUnlock", 3);
    prefs.SetString("mergeAreaState", Board({3, -1, -1, -1}));
    LoadGarage();
    // Two frames take the board past its start on frame 1 but not to the restore, so the car can
    // be put on space 0 first.
    Step(2);
    Put(0, 1); // the shop placed a car meanwhile
    Step(MergeArea::RESTORE_DELAY_FRAMES);
    // The saved car belonged to space 0. The car already there is not replaced, and the saved one
    // goes to space 1 instead of being lost.
    EXPECT_EQ(Levels(), (std::vector<int>{1, 3, -1, -1}));
}

// One stored text with the board it must give. The levels need exactly four values, because the
// test also compares them one by one with the next save.
struct DamagedCase {
    const char* name;
    const char* stored;
    int highestUnlock;
    std::vector<int> levels; // the board after the restore
    const char* logFragment; // "" when the text is read without complaint
};

class DamagedBoardTest : public BoardFixture, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedBoardTest, GivesAnEmptyOrClampedBoardAndALogLine) {
    const DamagedCase& c = GetParam();
    recorder->allowDrops = false;
    // Each case sets its own unlock because clamping a level does not unlock it: a level cut down
    // to 49 gives a car only when 49 is unlocked.
    prefs.SetInt("highestMergeUnlock", c.highestUnlock);
    prefs.SetString("mergeAreaState", c.stored);
    StartGarage();

    EXPECT_EQ(Levels(), c.levels);
    for (const MergeSpace* s : board->Spaces())
        EXPECT_TRUE(s->crateState == E_MERGESPACECRATESTATE::NORMAL ||
                    s->crateState == E_MERGESPACECRATESTATE::BOX_RANDOM);
    // An empty fragment is a check of its own: neither of the two kinds of message may appear.
    if (std::string(c.logFragment).empty()) {
        EXPECT_FALSE(LogHas("mergeAreaState") || LogHas("saved board entry"));
    } else {
        EXPECT_TRUE(LogHas(c.logFragment)) << c.logFragment;
    }

    // The next save writes a good board of four entries.
    board->SaveState();
    // Parsing the new text, rather than searching it, shows that the damaged one was replaced by
    // valid JSON.
    const auto saved = nlohmann::json::parse(prefs.GetString("mergeAreaState"));
    ASSERT_EQ(saved["spaceStates"].size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(saved["spaceStates"][i]["lvl"].get<int>(), c.levels[i]);
}

// A text without a usable "spaceStates" array gives an empty board, while a bad record costs only
// its own space. In MalformedRecords the string "3", the bare 7 and the fraction 1.5 become -1,
// but the level-2 car survives its unusable recall value, all without a log line. LevelBelowEmpty
// also shows that an entry may lack recall and crateState. HugeLevel does not fit in 32 bits, so
// it has to be clamped before it is narrowed to int, or an unrelated number would result.
INSTANTIATE_TEST_SUITE_P(
    Board, DamagedBoardTest,
    ::testing::Values(
        DamagedCase{"NotJson", "{\"spaceStates\":[{\"lvl\":3", 3, {-1, -1, -1, -1}, "is not a saved board"},
        DamagedCase{"NoArray", "{\"spaces\":[]}", 3, {-1, -1, -1, -1}, "is not a saved board"},
        DamagedCase{
            "ArrayOfTheWrongKind", "{\"spaceStates\":5}", 3, {-1, -1, -1, -1}, "is not a saved board"},
        DamagedCase{"TopLevelArray", "[1,2,3]", 3, {-1, -1, -1, -1}, "is not a saved board"},
        DamagedCase{"MalformedRecords",
                    R"({"spaceStates":[{"lvl":"3"},7,{"lvl":2,"recall":"yes"},{"lvl":1.5}]})",
                    3,
                    {-1, -1, 2, -1},
                    ""},
        DamagedCase{"LevelBelowEmpty",
                    R"({"spaceStates":[{"lvl":-7,"recall":false,"crateState":0},{"lvl":1}]})",
                    3,
                    {-1, 1, -1, -1},
                    "has level -7; taken as -1"},
        DamagedCase{"LevelAboveTheTop",
                    R"({"spaceStates":[{"lvl":99,"recall":false,"crateState":0}]})",
                    49,
                    {49, -1, -1, -1},
                    "has level 99; taken as 49"},
        DamagedCase{"HugeLevel",
                    R"({"spaceStates":[{"lvl":123456789012,"recall":false,"crateState":0}]})",
                    49,
                    {49, -1, -1, -1},
                    "taken as 49"},
        DamagedCase{"CrateStateOutOfRange",
                    R"({"spaceStates":[{"lvl":2,"recall":false,"crateState":9}]})",
                    3,
                    {2, -1, -1, -1},
                    "has crate state 9; taken as NORMAL"}),
    [](const ::testing::TestParamInfo<DamagedCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace pitlane::game::test
