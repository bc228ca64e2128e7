// Cars owed to a full garage board ("queuedObjects"): one arrives per second while there is room, each
// step is stored at once, none arrives before the saved board is back, and a damaged stored queue
// gives an empty or clamped one.

#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using Queued = MergeArea::MergeableObjectQueue::QueuedObject;

// Leaves StartGarage to the tests, because a stored board, queue or unlock has to be in prefs
// before the garage reads them. From there a test either lets time run until the queue is served
// or calls ServiceQueue itself, and compares the list in memory with the text in prefs.
class BoardQueueTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder->allowDrops = false;
    }
};

TEST_F(BoardQueueTest, OwedCarsArriveOnePerSecondWhileThereIsRoomAndEachStepIsStored) {
    // Owed cars go up to level 2 here, and a level above the highest unlock would not be made.
    prefs.SetInt("highestMergeUnlock", 2);
    prefs.SetString(
        "mergeAreaState",
        R"({"spaceStates":[{"lvl":0,"recall":false,"crateState":0},{"lvl":0,"recall":false,"crateState":0}]})");
    // Three cars are owed, but the two saved ones leave just spaces 2 and 3 open, so the last has
    // to wait.
    prefs.SetString(
        "queuedObjects",
        R"({"queuedObjects":[{"level":2,"state":2},{"level":1,"state":3},{"level":0,"state":0}]})");
    StartGarage();

    // Step until each change of the board; note when it came.
    std::vector<double> arrivals;
    // Taken with the saved cars already on the board, so that their return is not noted as an
    // arrival.
    std::vector<int> before = Levels();
    // Arrivals are due at about 3 and 4 s; the rest of the 8 s gives the queue several more
    // chances to place the third car wrongly.
    while (runtime().time().time < 8) {
        Step();
        if (Levels() != before) {
            arrivals.push_back(runtime().time().time);
            before = Levels();
            // The board holds the car in store as soon as the queue no longer does.
            const std::string saved = prefs.GetString("mergeAreaState");
            // Spaces 0 and 1 are taken from the start, so the first arrival lands in space 1 + 1 =
            // 2 and the second in space 3.
            const size_t placed = arrivals.size() + 1;
            EXPECT_NE(
                saved.find(fmt::format(R"({{"lvl":{},"recall":false,"crateState":{}}})",
                                       Space(placed)->Level(), static_cast<int>(Space(placed)->crateState))),
                std::string::npos)
                << saved;
            // What must be left after each arrival: the front record goes first, and the others
            // keep their order.
            const char* queueLeft[] = {R"({"queuedObjects":[{"level":1,"state":3},{"level":0,"state":0}]})",
                                       R"({"queuedObjects":[{"level":0,"state":0}]})"};
            // Keeps a surplus arrival from reading past the array; the ASSERT after the loop
            // reports it.
            if (arrivals.size() <= 2) {
                EXPECT_EQ(prefs.GetString("queuedObjects"), queueLeft[arrivals.size() - 1]);
            }
        }
    }
    ASSERT_EQ(arrivals.size(), 2u) << "the third waits for a space";
    // 1.5 / 60 is 0.025 s, which leaves room for a frame and a half at 60 frames a second.
    EXPECT_NEAR(arrivals[0], 3.0, 1.5 / 60) << "first service 3 s after the board was made";
    EXPECT_NEAR(arrivals[1] - arrivals[0], 1.0, 1.5 / 60);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 2, 1}));
    EXPECT_EQ(Space(2)->crateState, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    EXPECT_EQ(Space(3)->crateState, E_MERGESPACECRATESTATE::BOX_PRIZE);

    // The trash refuses the board's top car, but level 0 is below the level 2 on Space2, so this
    // one goes.
    Drag(Centre(Space(0)), Centre(Trash()));
    RunSeconds(1.1);
    // The levels read the same as before the drag, as one level-0 car replaced another; the empty
    // queue below shows that the swap took place.
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 2, 1})) << "the freed space took the last owed car";
    EXPECT_EQ(prefs.GetString("queuedObjects"), R"({"queuedObjects":[]})");
}

TEST_F(BoardQueueTest, NoOwedCarArrivesBeforeTheSavedBoardIsBack) {
    prefs.SetString("mergeAreaState", R"({"spaceStates":[{"lvl":0,"recall":false,"crateState":0}]})");
    prefs.SetString("queuedObjects", R"({"queuedObjects":[{"level":0,"state":1}]})");
    // LoadGarage, unlike StartGarage, leaves the board before its restore, which is the gap this
    // test is about.
    LoadGarage();
    // The usual first service is 3 s off, long after the restore; making it due now forces the two
    // to compete.
    board->nextQueueService = 0; // due at once
    Step(MergeArea::RESTORE_DELAY_FRAMES);
    // If the state were loaded by now, the checks below would no longer cover the waiting period.
    ASSERT_FALSE(board->stateLoaded());
    EXPECT_EQ(board->queue.queuedObjectsList.size(), 1u);
    EXPECT_FALSE(Space(0)->IsOccupied()) << "the saved car's space stays free for it";

    RunSeconds(1.1);
    ASSERT_TRUE(board->stateLoaded());
    // Both cars are level 0, so the levels cannot show which came first; the crate states below
    // do.
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, -1, -1}));
    EXPECT_EQ(Space(0)->crateState, E_MERGESPACECRATESTATE::NORMAL) << "the saved car";
    EXPECT_EQ(Space(1)->crateState, E_MERGESPACECRATESTATE::BOX_RANDOM) << "the owed crate";
}

TEST_F(BoardQueueTest, QueuingStoresAtOnceAndAFullBoardKeepsItsOwedCars) {
    StartGarage();
    for (size_t i = 0; i < 4; ++i)
        Put(i, 0);
    // The queue is stored within the call itself, with no time passing in between.
    board->QueueObject(3, E_MERGESPACECRATESTATE::BOX_PRIZE);
    EXPECT_EQ(prefs.GetString("queuedObjects"), R"({"queuedObjects":[{"level":3,"state":3}]})");

    // Serves the queue once directly and then through the clock, so that both ways leave the owed
    // car in the list and in prefs.
    board->ServiceQueue(); // a full board takes nothing off the queue
    RunSeconds(3);
    EXPECT_EQ(board->queue.queuedObjectsList, (std::vector<Queued>{{3, E_MERGESPACECRATESTATE::BOX_PRIZE}}));
    EXPECT_EQ(prefs.GetString("queuedObjects"), R"({"queuedObjects":[{"level":3,"state":3}]})");
}

// A car that failed but stayed at the front would block every car behind it.
TEST_F(BoardQueueTest, AnOwedCarThatCannotBeMadeLeavesTheQueueAllTheSame) {
    prefs.SetString("queuedObjects", R"({"queuedObjects":[{"level":5,"state":2},{"level":0,"state":2}]})");
    StartGarage();
    // Just past the first service at 3 s: the level-5 record has been used up, and the level-0 one
    // waits for the next service a second later.
    RunSeconds(3.1);
    EXPECT_EQ(Levels(), (std::vector<int>{-1, -1, -1, -1})) << "level 5 is not unlocked";
    EXPECT_EQ(prefs.GetString("queuedObjects"), R"({"queuedObjects":[{"level":0,"state":2}]})");
    RunSeconds(1);
    EXPECT_EQ(Levels(), (std::vector<int>{0, -1, -1, -1}));
}

// One damaged text with the queue expected from it. logFragment is a part of the log line, so the
// wording around it may change.
struct DamagedQueueCase {
    const char* name;
    const char* stored;
    std::vector<Queued> queue;
    const char* logFragment;
};

class DamagedQueueTest : public BoardFixture, public ::testing::WithParamInterface<DamagedQueueCase> {};

TEST_P(DamagedQueueTest, GivesAnEmptyOrClampedQueueAndALogLine) {
    const DamagedQueueCase& c = GetParam();
    // Set here because this fixture derives from BoardFixture directly and does not get
    // BoardQueueTest's setup.
    recorder->allowDrops = false;
    prefs.SetString("queuedObjects", c.stored);
    StartGarage();
    // Read right after the start, before the first service can take a record off the list.
    EXPECT_EQ(board->queue.queuedObjectsList, c.queue);
    EXPECT_TRUE(LogHas(c.logFragment)) << c.logFragment;
}

// Damage is contained as narrowly as possible. Text without a usable array gives an empty queue,
// while a record without a level is skipped and the one after it kept. Levels move to the nearest
// end of the range, -3 to 0 and 60 to 49, but an unknown crate state becomes NORMAL. The last
// argument turns each case's name into its test name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Board, DamagedQueueTest,
    ::testing::Values(
        DamagedQueueCase{"NotJson", "{{{", {}, "is not valid JSON"},
        DamagedQueueCase{"NoArray", R"({"queuedObjects":{"level":1}})", {}, "has no \"queuedObjects\" array"},
        DamagedQueueCase{"NotAnObject", "[1,2]", {}, "has no \"queuedObjects\" array"},
        DamagedQueueCase{"RecordWithoutLevel",
                         R"({"queuedObjects":[{"state":1},{"level":2,"state":1}]})",
                         {{2, E_MERGESPACECRATESTATE::BOX_RANDOM}},
                         "entry 0 is not an owed car"},
        DamagedQueueCase{"NegativeLevel",
                         R"({"queuedObjects":[{"level":-3,"state":1}]})",
                         {{0, E_MERGESPACECRATESTATE::BOX_RANDOM}},
                         "has level -3; taken as 0"},
        DamagedQueueCase{"LevelAboveTheTop",
                         R"({"queuedObjects":[{"level":60,"state":2}]})",
                         {{49, E_MERGESPACECRATESTATE::BOX_PURCHASE}},
                         "has level 60; taken as 49"},
        DamagedQueueCase{"StateOutOfRange",
                         R"({"queuedObjects":[{"level":1,"state":9}]})",
                         {{1, E_MERGESPACECRATESTATE::NORMAL}},
                         "has crate state 9; taken as NORMAL"}),
    [](const ::testing::TestParamInfo<DamagedQueueCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace pitlane::game::test
