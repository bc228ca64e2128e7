// The garage board's stored formats and the owed-car queue as pure functions, without a runtime: the
// exact texts written, what a damaged text reads as, and the clamps and order of a restore.

#include "game/garage/MergeArea.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pitlane::garage {
namespace {

using State = MergeSpace::State;
using Serializer = MergeArea::Serializer;
using Queue = MergeArea::MergeableObjectQueue;
using Queued = Queue::QueuedObject;
using enum E_MERGESPACECRATESTATE;

// Feeds literal texts and records to Serializer and Queue and compares what comes back, so a
// change to a stored text or to a repair rule shows as a failed comparison. A board text goes
// through FromJson, which reads levels as they stand, then ClampEntries, which brings them into
// range, then OrderForSpaces, which settles which cars come first when spaces are short. The queue
// reads and clamps in one call, Parse, and reports its repairs as warnings. The tests share no
// state.
TEST(BoardFormatsTest, TheSavedBoardIsWrittenInFieldOrderAndReadBack) {
    Serializer s;
    s.spaceStates =
        std::vector<State>{{3, false, NORMAL}, {1, true, NORMAL}, {-1, false, NORMAL}, {0, false, BOX_PRIZE}};
    const std::string text = s.ToJson();
    // The whole text is compared, which fixes the key order, the spacing and the numbers of the
    // crate states: NORMAL is stored as 0 and BOX_PRIZE as 3. An empty space is a record with
    // level -1, not a gap, so the records after it keep their index.
    EXPECT_EQ(
        text,
        R"({"spaceStates":[{"lvl":3,"recall":false,"crateState":0},{"lvl":1,"recall":true,"crateState":0},)"
        R"({"lvl":-1,"recall":false,"crateState":0},{"lvl":0,"recall":false,"crateState":3}]})");
    Serializer back;
    std::string error;
    ASSERT_TRUE(Serializer::FromJson(text, back, error)) << error;
    EXPECT_EQ(back.spaceStates, s.spaceStates);
    // A Serializer whose spaceStates was never assigned still writes an array, because FromJson
    // refuses a text without one.
    EXPECT_EQ(Serializer{}.ToJson(), R"({"spaceStates":[]})");
}

TEST(BoardFormatsTest, ASavedBoardReadsDamagedRecordsAsEmptyFieldsAndRefusesWhatIsNoBoard) {
    // Damage is handled per record, and only a text without the array fails as a whole. In the
    // first row a level that is a string or a fraction empties its record, a recall of "yes" reads
    // as false beside a kept level 2, and a missing level reads as -1 while crateState 2 and
    // recall stay. In the second row 123456789012 does not fit an int and stops at 2147483647.
    const struct {
        const char* text;
        bool ok;
        std::vector<State> states;
        const char* error;
    } cases[] = {
        {R"({"spaceStates":[{"lvl":"3"},7,{"lvl":2,"recall":"yes"},{"lvl":1.5},{"crateState":2,"recall":true}]})",
         true,
         {{}, {}, {2, false, NORMAL}, {}, {-1, true, BOX_PURCHASE}},
         ""},
        // Kept as stored: the restore clamps.
        {R"({"spaceStates":[{"lvl":123456789012,"crateState":9},{"lvl":-7}]})",
         true,
         {{2147483647, false, static_cast<E_MERGESPACECRATESTATE>(9)}, {-7, false, NORMAL}},
         ""},
        {R"({"spaceStates":[{"lvl":3)", false, {}, "not valid JSON"},
        {R"({"spaces":[]})", false, {}, "no \"spaceStates\" array"},
        {R"({"spaceStates":5})", false, {}, "no \"spaceStates\" array"},
        {"[1,2,3]", false, {}, "no \"spaceStates\" array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Serializer out;
        std::string error;
        EXPECT_EQ(Serializer::FromJson(c.text, out, error), c.ok);
        if (c.ok) {
            ASSERT_TRUE(out.spaceStates.has_value());
            EXPECT_EQ(*out.spaceStates, c.states);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // A refused text leaves spaceStates unset, so a caller can tell it from a board that
            // was read.
            EXPECT_FALSE(out.spaceStates.has_value());
        }
    }
}

TEST(BoardFormatsTest, ARestoreClampsLevelsAndCrateStatesAndKeepsTheHighestCarsWhenSpacesAreShort) {
    std::vector<State> entries{{-7, false, NORMAL},
                               {99, false, BOX_RANDOM},
                               {2, true, static_cast<E_MERGESPACECRATESTATE>(9)},
                               {-1, false, NORMAL}};
    // Works in place and returns one line per change. Levels go to the nearer end of -1..49, but
    // an unknown crate state becomes NORMAL and leaves the level and recall of its record alone.
    // Entry 3 is in range and gets no line.
    const std::vector<std::string> lines = Serializer::ClampEntries(entries, 49);
    EXPECT_EQ(lines, (std::vector<std::string>{"saved board entry 0 has level -7; taken as -1",
                                               "saved board entry 1 has level 99; taken as 49",
                                               "saved board entry 2 has crate state 9; taken as NORMAL"}));
    EXPECT_EQ(entries,
              (std::vector<State>{
                  {-1, false, NORMAL}, {49, false, BOX_RANDOM}, {2, true, NORMAL}, {-1, false, NORMAL}}));
    // A top level of -1 switches the upper bound off; taken as a real bound it would pull 49 and 2
    // down and report both.
    EXPECT_TRUE(Serializer::ClampEntries(entries, -1).empty()) << "without a catalogue no level is too high";
    EXPECT_EQ(Serializer::HighestLevel(entries), 49);
    EXPECT_EQ(Serializer::HighestLevel({{-1, false, NORMAL}}), -1);

    std::vector<State> many{{1, false, NORMAL}, {3, false, NORMAL}, {1, true, NORMAL}, {5, false, NORMAL}};
    std::vector<State> fits = many;
    Serializer::OrderForSpaces(fits, 4);
    EXPECT_EQ(fits, many) << "entries that fit keep their spaces";
    // Four entries for three spaces are sorted but not cut: all four are still there, and filling
    // from the front leaves out the last. The two level-1 cars keep their order, so the lent one,
    // saved later, is the one at the end.
    Serializer::OrderForSpaces(many, 3);
    EXPECT_EQ(many, (std::vector<State>{
                        {5, false, NORMAL}, {3, false, NORMAL}, {1, false, NORMAL}, {1, true, NORMAL}}))
        << "highest first, equal levels in saved order";
}

TEST(BoardFormatsTest, TheOwedQueueIsWrittenExactlyAndADamagedOneReadsAsLittleAsItCan) {
    // The queue's keys are level and state, where the board has lvl and crateState, so neither
    // text can be read as the other.
    EXPECT_EQ(Queue::ToJson({{2, BOX_PURCHASE}, {0, NORMAL}}),
              R"({"queuedObjects":[{"level":2,"state":2},{"level":0,"state":0}]})");
    EXPECT_EQ(Queue::ToJson({}), R"({"queuedObjects":[]})");

    // A queue has no places to hold, so a record without a usable level is dropped instead of read
    // as empty, and the lowest level is 0, not -1. A missing state reads as NORMAL without a
    // warning. Warnings count records as they stand in the text, including those left out.
    const struct {
        const char* text;
        std::vector<Queued> queue;
        std::vector<std::string> warnings;
    } cases[] = {
        {R"({"queuedObjects":[{"level":2,"state":2},{"level":1}]})", {{2, BOX_PURCHASE}, {1, NORMAL}}, {}},
        {"{{{", {}, {"is not valid JSON"}},
        {R"({"queuedObjects":{"level":1}})", {}, {"has no \"queuedObjects\" array; no car is owed"}},
        {"[1,2]", {}, {"has no \"queuedObjects\" array; no car is owed"}},
        {R"({"queuedObjects":[{"state":1},7,{"level":"2"},{"level":2,"state":1}]})",
         {{2, BOX_RANDOM}},
         {"entry 0 is not an owed car; left out", "entry 1 is not an owed car; left out",
          "entry 2 is not an owed car; left out"}},
        {R"({"queuedObjects":[{"level":-3,"state":1},{"level":60,"state":2},{"level":1,"state":9}]})",
         {{0, BOX_RANDOM}, {49, BOX_PURCHASE}, {1, NORMAL}},
         {"entry 0 has level -3; taken as 0", "entry 1 has level 60; taken as 49",
          "entry 2 has crate state 9; taken as NORMAL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> warnings;
        EXPECT_EQ(Queue::Parse(c.text, 49, warnings), c.queue);
        // The counts must agree before the loop below uses one index for both lists. Each warning
        // is compared only from its start, so it may go on after the expected words.
        ASSERT_EQ(warnings.size(), c.warnings.size());
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
    }
}

TEST(BoardFormatsTest, TheOwedQueueIsFirstInFirstOut) {
    std::vector<Queued> list;
    Queue::Push(list, {3, BOX_PRIZE});
    Queue::Push(list, {1, NORMAL});
    // Starts with a record that was never queued, so a Pop that returned true without writing q
    // would be noticed.
    Queued q{7, BOX_RANDOM};
    ASSERT_TRUE(Queue::Pop(list, q));
    EXPECT_EQ(q, (Queued{3, BOX_PRIZE}));
    ASSERT_TRUE(Queue::Pop(list, q));
    EXPECT_EQ(q, (Queued{1, NORMAL}));
    EXPECT_FALSE(Queue::Pop(list, q));
    EXPECT_EQ(q, Queued{}) << "an empty queue hands out the empty record";
}

} // namespace
} // namespace pitlane::garage
