// The garage board's start-up timeline and its timers: the restore ten frames after the start, the
// music 2 s later, a random crate and a save 3 s after that and every 20 s, and crates that open by
// themselves 10 to 11 s after they were parked.

#include "tests/game/GameFixture.h"
#include "tests/game/garage/BoardFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

// The tests count frames at 60 per second, so 2 s are 120 frames and 20 s are 1200.
class BoardTimelineTest : public BoardFixture {
  protected:
    // Steps one frame at a time until the predicate holds (or the limit); the frame count then.
    long long StepUntil(const std::function<bool()>& done, long long limit = 20000) {
        // The predicate is tested before each step, so one that already holds costs no frame.
        // Reaching the limit returns a frame count too, so the caller has to check the condition
        // itself.
        for (long long i = 0; i < limit && !done(); ++i)
            Step();
        return runtime().time().frameCount;
    }
    // Frames at which an entry appeared in the timeline, from now on up to a frame.
    std::vector<long long> FramesOf(const std::string& entry, long long untilFrame) {
        std::vector<long long> frames;
        while (runtime().time().frameCount < untilFrame) {
            // Comparing the count before and after a step ties the entry to that frame. Two
            // entries in one frame still give one number, and the timeline must not be cleared
            // while this runs.
            const size_t before = timeline.Count(entry);
            Step();
            if (timeline.Count(entry) > before) frames.push_back(runtime().time().frameCount);
        }
        return frames;
    }
};

TEST_F(BoardTimelineTest, RestoreMusicThenACrateAndASaveEveryTwentySeconds) {
    LoadGarage(); // the board starts on frame 1
    Step(MergeArea::RESTORE_DELAY_FRAMES);
    EXPECT_FALSE(board->stateLoaded()) << "not yet on frame 10";
    Step();
    EXPECT_TRUE(board->stateLoaded()) << "ten frames after the start";
    timeline.Clear();

    // The start on frame 1 plus the ten frames of delay. Every later frame number is derived from
    // it: music on 11 + 120 = 131, and the first crate on 131 + 180 = 311.
    const long long restore = 11;
    EXPECT_EQ(FramesOf("sound music_main", restore + 130), (std::vector<long long>{restore + 120}));
    EXPECT_TRUE(MergeArea::startedMusic);

    std::vector<long long> crates;
    std::vector<long long> saves;
    const long long music = restore + 120;
    // The loop ends ten frames after the third crate is due, on frame 2721. That leaves room for
    // exactly the crates on 311, 1511 and 2711 and would catch one that came late or twice.
    while (runtime().time().frameCount < music + 180 + 2 * 1200 + 10) {
        // Passing -1 does not limit the count to one level, so a rise means that a car of some
        // level was added in this step.
        const int before = board->NumMergeableObjects(-1);
        const size_t savesBefore = timeline.Count("store mergeAreaState");
        Step();
        if (board->NumMergeableObjects(-1) > before) crates.push_back(runtime().time().frameCount);
        if (timeline.Count("store mergeAreaState") > savesBefore)
            saves.push_back(runtime().time().frameCount);
    }
    const std::vector<long long> expected = {music + 180, music + 180 + 1200, music + 180 + 2400};
    EXPECT_EQ(crates, expected);
    EXPECT_EQ(saves, expected) << "each crate is followed by a save in the same step";
    EXPECT_EQ(Space(0)->Level(), 0) << "a new game's crates hold level-0 cars";
    EXPECT_EQ(Space(2)->crateState, E_MERGESPACECRATESTATE::BOX_RANDOM);
}

TEST_F(BoardTimelineTest, WithoutDropsTheTimedSaveStillComes) {
    recorder->allowDrops = false;
    StartGarage();
    timeline.Clear();
    const long long start = runtime().time().frameCount;
    const auto saves = FramesOf("store mergeAreaState", start + 120 + 180 + 1200 + 5);
    // The frames count from the restore, where StartGarage stops: 120 to the music and 180 more
    // give 300, and 1200 more give 1500. Holding back the drop must not hold back the save.
    EXPECT_EQ(saves, (std::vector<long long>{start + 300, start + 1500}));
    EXPECT_EQ(board->NumMergeableObjects(-1), 0);
}

TEST_F(BoardTimelineTest, ACrateOpensByItselfTenToElevenSecondsAfterItWasParked) {
    recorder->allowDrops = false;
    StartGarage();
    // The delay has a random part, so four crates parked at once give four samples of it in one
    // run.
    for (size_t i = 0; i < 4; ++i)
        Put(i, 0, E_MERGESPACECRATESTATE::BOX_RANDOM);
    const double parked = runtime().time().time;

    size_t boxSounds = 0;
    std::vector<bool> open(4, false);
    // The limit of 12 s ends the loop when a crate stays shut, and the comparison after the loop
    // then reports which one.
    while (std::find(open.begin(), open.end(), false) != open.end() && runtime().time().time < parked + 12) {
        // Clearing before each step makes the counts below belong to this frame alone, so the
        // check for a store means that the opening itself did not write.
        timeline.Clear();
        Step();
        boxSounds += timeline.Count("sound BoxOpen");
        for (size_t i = 0; i < 4; ++i) {
            if (open[i] || Space(i)->IsCrated()) continue;
            open[i] = true;
            const double waited = runtime().time().time - parked;
            EXPECT_GE(waited, 10.0 - 1e-6) << i;
            // An expired timer is noticed on the next frame, so the upper bound allows one frame
            // more. The 1e-6 only covers floating-point rounding.
            EXPECT_LE(waited, 11.0 + 1.0 / 60 + 1e-6) << i;
            EXPECT_TRUE(Space(i)->isOpening());
            EXPECT_TRUE(timeline.Has(fmt::format("tutorial opened Space{}", i)));
            EXPECT_EQ(timeline.Count("store mergeAreaState"), 0u)
                << "an automatic opening waits for the timed save";
        }
    }
    EXPECT_EQ(open, std::vector<bool>(4, true));
    EXPECT_EQ(boxSounds, 4u);
}

TEST_F(BoardTimelineTest, TheOnboardingCanHoldCratesShutAndIsAskedAgainEachTimer) {
    recorder->allowDrops = false;
    recorder->allowAutoCrateOpens = false;
    StartGarage();
    Put(0, 0, E_MERGESPACECRATESTATE::BOX_RANDOM);
    const double parked = runtime().time().time;

    // Each refusal starts a new delay of 10 to 11 s. After 25 s the second timer has run out (at
    // 22 s at the latest) and the third has not (30 s at the earliest).
    RunSeconds(25);
    EXPECT_TRUE(Space(0)->IsCrated()) << "held shut through two timers";
    recorder->allowAutoCrateOpens = true;
    StepUntil([&] { return !Space(0)->IsCrated(); });
    const double waited = runtime().time().time - parked;
    EXPECT_GE(waited, 30.0 - 1e-6);
    // Three delays of at most 11 s make 33 s, and each of them can be noticed one frame late.
    EXPECT_LE(waited, 33.0 + 3.0 / 60);
}

TEST_F(BoardTimelineTest, ALaterParkReplacesTheTimer) {
    recorder->allowDrops = false;
    StartGarage();
    Put(0, 0, E_MERGESPACECRATESTATE::BOX_RANDOM);
    RunSeconds(5);
    // The same car is parked again, so only the timer can differ. If the first one were still
    // running, it would open the crate within 11 s of the first park, before the check at 11.5 s.
    MergeableObject* car = Space(0)->Vacate();
    ASSERT_TRUE(Space(0)->ParkMergeableObject(car, E_MERGESPACECRATESTATE::BOX_RANDOM));

    RunSeconds(6.5); // 11.5 s after the first park
    EXPECT_TRUE(Space(0)->IsCrated());
    RunSeconds(4.6); // 11.1 s after the second
    EXPECT_FALSE(Space(0)->IsCrated());
}

} // namespace
} // namespace pitlane::game::test
