// Presses on the garage board: a crate opens (and no drag starts), a lent placeholder comes back, a
// busy space takes no touch, the onboarding's touch mask and the board's input switch.

#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

// Presses spaces in different states and checks what the press alone does, apart from any drag
// that follows. Setup starts the garage on an empty board, so each test puts down the cars it
// needs. A press either opens a crate, calls a lent car back or begins a drag, and a drag may run
// with no source at all. Touch masks, the onboarding's block and the input switch are then laid
// over the same gestures to show which of them still get through.
class BoardPressTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        recorder->allowDrops = false;
        StartGarage();
    }
};

TEST_F(BoardPressTest, ACrateOpensSavesAndStartsNoDrag) {
    Put(1, 2, E_MERGESPACECRATESTATE::BOX_PRIZE);
    EXPECT_EQ(Icon(1), "crate_prize");
    timeline.Clear();

    Press(Centre(Space(1)));

    EXPECT_FALSE(board->isDragging);
    EXPECT_FALSE(board->cursor->gameObject()->activeSelf());
    EXPECT_EQ(board->sourceMergeSpace.Get(), nullptr);
    // The state changes and is saved on the press itself; the animation delays the picture alone.
    // A board stored in the middle of the opening already holds an unpacked car.
    EXPECT_EQ(Space(1)->crateState, E_MERGESPACECRATESTATE::NORMAL);
    EXPECT_TRUE(Space(1)->isOpening());
    EXPECT_EQ(Icon(1), "crate_prize") << "the crate shows until its animation ends";
    // The full list of onboarding entries: a "grabbed" report here would mean that a drag had
    // begun as well.
    EXPECT_EQ(timeline.Starting("tutorial"),
              (std::vector<std::string>{"tutorial opened Space1", "tutorial states 4"}));
    EXPECT_TRUE(timeline.Has("sound BoxOpen"));
    EXPECT_TRUE(timeline.Has("mission RACE 3"));
    EXPECT_NE(prefs.GetString("mergeAreaState").find(R"({"lvl":2,"recall":false,"crateState":0})"),
              std::string::npos);

    Release(Centre(Space(1)));
    EXPECT_TRUE(timeline.Starting("tutorial dropped").empty()) << "no drag, no drop";
    // Long enough for the opening animation to end and the icon to change over to the car.
    RunSeconds(0.7);
    EXPECT_FALSE(Space(1)->isOpening());
    EXPECT_EQ(Icon(1), "car_02");
}

TEST_F(BoardPressTest, APlaceholderCallsItsCarBackFromTheTrack) {
    Put(0, 3);
    Drag(Centre(Space(0)), Centre("Garage/Canvas/TrackArea"));
    // Without a placeholder in the space, the press below would be an ordinary grab and prove
    // nothing about recalls.
    ASSERT_TRUE(Space(0)->HasRecallObject());
    timeline.Clear();
    // The timeline keeps sound names and this list keeps their gains, so both are emptied to leave
    // the recall's sound by itself.
    audio.gains.clear();

    Press(Centre(Space(0)));

    EXPECT_FALSE(board->isDragging);
    EXPECT_FALSE(Space(0)->HasRecallObject());
    // Level() gives 3 for the placeholder as well as for the returned car, so HasRecallObject is
    // what tells the two states apart.
    EXPECT_EQ(Space(0)->Level(), 3);
    EXPECT_TRUE(Track()->LentCars().empty());
    EXPECT_EQ(timeline.Starting("sound"), (std::vector<std::string>{"sound ReturnCar"}));
    EXPECT_EQ(audio.gains, (std::vector<float>{0.5f}));
    EXPECT_TRUE(timeline.Has("tutorial recalled Space0"));
    EXPECT_NE(prefs.GetString("mergeAreaState").find(R"({"lvl":3,"recall":false,"crateState":0})"),
              std::string::npos);
    EXPECT_EQ(Icon(0), "car_03");
    EXPECT_FALSE(Space(0)->recallHighlightObj->activeSelf());
}

// Space1 becomes level 1 through the merge and Space2 holds level 1 too, so a refused merge
// between them can come from the running animation alone.
TEST_F(BoardPressTest, ABusySpaceNeitherGivesNorTakesACar) {
    Put(0, 0);
    Put(1, 0);
    Put(2, 1);
    Drag(Centre(Space(0)), Centre(Space(1))); // Space1 runs its merge animation now
    ASSERT_TRUE(Space(1)->isDoingMergeEffect());
    timeline.Clear();

    // A press on it picks up nothing: the drag runs with nothing held.
    Press(Centre(Space(1)));
    // isDragging does not imply a source: code that runs during a drag or at its end has to allow
    // for sourceMergeSpace being null.
    EXPECT_TRUE(board->isDragging);
    EXPECT_EQ(board->sourceMergeSpace.Get(), nullptr);
    EXPECT_FALSE(board->cursor->gameObject()->activeSelf());
    EXPECT_TRUE(timeline.Has("tutorial grabbed none"));
    MoveTo(Centre(Space(3)));
    Release(Centre(Space(3)));
    EXPECT_EQ(Levels(), (std::vector<int>{-1, 1, 1, -1}));
    EXPECT_TRUE(timeline.Starting("tutorial dropped").empty()) << "no source, no drop report";

    // Nor does it take a drop of an equal car.
    Drag(Centre(Space(2)), Centre(Space(1)));
    EXPECT_EQ(Levels(), (std::vector<int>{-1, 1, 1, -1}));
    // back() is the latest report. It names no target, so a busy space is passed over as if
    // nothing lay under the finger.
    EXPECT_EQ(timeline.Starting("tutorial dropped").back(), "tutorial dropped none");

    // The merge animation ends about half a second after the release, so the same drag is now
    // accepted.
    RunSeconds(0.6);
    Drag(Centre(Space(2)), Centre(Space(1)));
    EXPECT_EQ(Levels(), (std::vector<int>{-1, 2, -1, -1})) << "once the animation ended it merges";
}

TEST_F(BoardPressTest, TheTouchMaskLetsOnlyItsLevelsThrough) {
    Put(0, 1);
    Put(1, 1);
    Put(2, 2);
    // Each bit stands for a level: 1 << 1 is 2, which sets bit 1 and lets level 1 through, while a
    // level-2 car would need bit 2.
    board->LockInteractions(1 << 1, false); // level-1 cars only

    Drag(Centre(Space(2)), Centre(Space(3)));
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 2, -1})) << "a level-2 car cannot be picked up";
    // The car may be picked up this time; it is the target that fails, since a drop needs a target
    // that the mask lets through as well.
    Drag(Centre(Space(0)), Centre(Space(3)));
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 2, -1})) << "an empty space takes nothing under a mask";
    Drag(Centre(Space(0)), Centre(Trash()));
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 2, -1})) << "nor does the trash";
    Drag(Centre(Space(0)), Centre(Space(1)));
    EXPECT_EQ(Levels(), (std::vector<int>{-1, 2, 2, -1}));

    board->LockInteractions(0, false);
    // Waits out the merge on Space1, so that the next refusal is due to the mask and not to a busy
    // space.
    RunSeconds(0.6);
    Drag(Centre(Space(1)), Centre(Space(2)));
    EXPECT_EQ(Levels(), (std::vector<int>{-1, 2, 2, -1})) << "mask 0 takes no touch at all";
    board->UnlockInteractions();
    Drag(Centre(Space(1)), Centre(Space(2)));
    EXPECT_EQ(Levels(), (std::vector<int>{-1, -1, 3, -1}));
}

// Two separate switches, each tried with the same drag; the last drag shows that the car moves
// once both are off again.
TEST_F(BoardPressTest, TheOnboardingsBlockAndTheInputSwitchStopTouches) {
    Put(0, 1);
    recorder->blockMergeInteractions = true;
    Drag(Centre(Space(0)), Centre(Space(3)));
    EXPECT_EQ(Levels(), (std::vector<int>{1, -1, -1, -1}));
    recorder->blockMergeInteractions = false;

    MergeArea::PauseInput();
    Drag(Centre(Space(0)), Centre(Space(3)));
    EXPECT_EQ(Levels(), (std::vector<int>{1, -1, -1, -1}));
    EXPECT_FALSE(board->isDragging);
    MergeArea::ResumeInput();
    Drag(Centre(Space(0)), Centre(Space(3)));
    EXPECT_EQ(Levels(), (std::vector<int>{-1, -1, -1, 1}));
}

// Pausing ends the drag at that very moment instead of waiting for a release that input would no
// longer deliver.
TEST_F(BoardPressTest, PausingInputDuringADragCancelsItWithTheCarInPlace) {
    Put(0, 1);
    Press(Centre(Space(0)));
    MoveTo(Centre(Space(2)));
    ASSERT_EQ(Icon(0), "car_01_fade");
    timeline.Clear();

    MergeArea::PauseInput(); // a menu opens

    EXPECT_FALSE(board->isDragging);
    EXPECT_EQ(Icon(0), "car_01");
    EXPECT_FALSE(board->cursor->gameObject()->activeSelf());
    // The report names the space under the finger at the pause, although the car was not moved
    // there.
    EXPECT_EQ(timeline.Starting("tutorial dropped"), (std::vector<std::string>{"tutorial dropped Space2"}));
    Release(Centre(Space(2)));
    EXPECT_EQ(Levels(), (std::vector<int>{1, -1, -1, -1})) << "the release is not seen while input is off";
    // A cancelled drag changes nothing on the board, so there is nothing to store.
    EXPECT_TRUE(timeline.Starting("store mergeAreaState").empty());
    MergeArea::ResumeInput();
}

// After the drag Space0 is empty but still the remembered source, and a crate then lands in it.
// Restoring the source's icon must go by what the space holds now, not by the car that was dragged
// from it.
TEST_F(BoardPressTest, TheRememberedSourceNeverPaintsACarOverACrate) {
    Put(0, 1);
    Drag(Centre(Space(0)), Centre(Space(2))); // Space0 stays the remembered source
    ASSERT_EQ(board->sourceMergeSpace.Get(), Space(0));
    // A queued car above the highest unlock would not be made, so level 4 has to be unlocked
    // before the queue is served.
    prefs.SetInt("highestMergeUnlock", 4);
    board->QueueObject(4, E_MERGESPACECRATESTATE::BOX_PURCHASE);
    board->ServiceQueue();
    // Space0 is the first free space; the rest of the test depends on the crate having landed
    // there.
    ASSERT_TRUE(Space(0)->IsCrated());

    MergeArea::PauseInput(); // reports a drop for the old source and restores its icon

    EXPECT_EQ(Icon(0), "crate_purchase");
    MergeArea::ResumeInput();
}

} // namespace
} // namespace pitlane::game::test
