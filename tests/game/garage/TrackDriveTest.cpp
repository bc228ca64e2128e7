// The earning track's drive: the waiting car at the visible stretch and its release, crossings (first
// match only, and on the wrap frame), braking behind a car ahead and the lap coins.

#include "engine/core/Time.h"
#include "tests/game/track/TrackFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

class TrackDriveTest : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        StartGarage();
        SetTrackCapacity(3);
        ASSERT_NE(Road(), nullptr);
        SetMarks();
    }
};

TEST_F(TrackDriveTest, ACarReachingTheStretchWhileAnotherIsInsideWaitsAndEverythingOutsideHalts) {
    garage::Car* inside = Lend(0, 0);
    garage::Car* arriving = Lend(1, 0);
    garage::Car* elsewhere = Lend(2, 0);
    IntoDiorama(inside, enter + 50);
    Place(arriving, enter - 0.1f, false);
    Place(elsewhere, 0.8f * L, false);

    Step();
    ASSERT_EQ(Area()->queuedCar.Get(), arriving);
    const float waitingAt = arriving->arcLengthPosition;
    const float elsewhereAt = elsewhere->arcLengthPosition;
    const float insideAt = inside->arcLengthPosition;

    Step(30);
    EXPECT_EQ(Area()->queuedCar.Get(), arriving);
    EXPECT_FLOAT_EQ(arriving->arcLengthPosition, waitingAt);
    EXPECT_FLOAT_EQ(elsewhere->arcLengthPosition, elsewhereAt) << "hidden cars halt while one waits";
    EXPECT_GT(inside->arcLengthPosition, insideAt) << "the car inside drives on";
    EXPECT_FALSE(Area()->InDiorama(arriving));
}

TEST_F(TrackDriveTest, AnEmptyStretchLetsTheArrivingCarStraightIn) {
    garage::Car* arriving = Lend(0, 0);
    Place(arriving, enter - 0.1f, false);
    Step();
    EXPECT_FALSE(Area()->queuedCar);
    EXPECT_TRUE(Area()->InDiorama(arriving));
    EXPECT_TRUE(arriving->IsVisible());
}

struct ReleaseCase {
    const char* name;
    bool anyoneInside;
    float gap;       // how far the last car inside is ahead of the waiting one
    float lastSpeed; // braking factors (level 0: speed factor 1)
    float queuedSpeed;
    bool released;
};

class TrackReleaseTest : public TrackDriveTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(TrackReleaseTest, Rule) {
    const ReleaseCase& c = GetParam();
    garage::Car* last = Lend(0, 0);
    garage::Car* queued = Lend(1, 0);
    if (c.anyoneInside) {
        IntoDiorama(last, enter + 1 + c.gap);
        last->SetBraking(c.lastSpeed, true);
    } else {
        Place(last, 0.8f * L, false);
    }
    Place(queued, enter + 1, false, c.queuedSpeed);
    Area()->queuedCar = engine::Ref<garage::Car>(queued);

    Area()->ReleaseQueuedCar();

    EXPECT_EQ(Area()->InDiorama(queued), c.released);
    EXPECT_EQ(!Area()->queuedCar, c.released);
    EXPECT_EQ(queued->IsVisible(), c.released);
}

INSTANTIATE_TEST_SUITE_P(
    Track, TrackReleaseTest,
    ::testing::Values(ReleaseCase{"EmptyStretch", false, 0, 1, 1, true},
                      ReleaseCase{"GapTooSmall", true, 150, 1, 1, false},
                      ReleaseCase{"GapJustBelow200", true, 199.5f, 1, 1, false},
                      ReleaseCase{"GapAndInTime", true, 250, 1, 1, true},
                      // The last car crawls: it would still be inside when the waiting one nears the exit.
                      ReleaseCase{"GapButLastTooSlow", true, 250, 0.1f, 1, false},
                      ReleaseCase{"WaitingCarStandsStill", true, 250, 1, 0, false},
                      ReleaseCase{"LastCarStandsStill", true, 250, 0, 1, false}),
    [](const ::testing::TestParamInfo<ReleaseCase>& p) { return std::string(p.param.name); });

TEST_F(TrackDriveTest, ALapAndAnEntranceInOneFrameCountOnlyTheLap) {
    Road()->dioramaEnterArcLength = lap + 0.2f;
    garage::Car* car = Lend(0, 0);
    Place(car, lap - 0.1f, false);
    const float before = car->lastEarningsTime();
    Step();
    EXPECT_NE(car->lastEarningsTime(), before) << "the lap was paid";
    EXPECT_FALSE(Area()->InDiorama(car));
    EXPECT_FALSE(Area()->queuedCar);
    EXPECT_FALSE(car->IsVisible());
}

TEST_F(TrackDriveTest, MarksJustAfterTheLoopsStartAreCrossedOnTheWrapFrame) {
    for (float mark : {0.0f, 0.2f}) {
        Road()->lapLineArcLength = mark;
        garage::Car* car = Lend(0, 0);
        Place(car, L - 0.1f, false);
        const float before = car->lastEarningsTime();
        Step();
        EXPECT_NE(car->lastEarningsTime(), before) << "lap line at " << mark;
        EXPECT_LT(car->arcLengthPosition, 1.0f) << "the position wrapped";
        Area()->RemoveMergeableObject(car, false, false);
        Space(0)->Purge();
        RunSeconds(0.1);
    }
}

struct BrakeCase {
    const char* name;
    float gap;     // the car ahead, measured from the braking car's position before the frame
    float aheadAt; // where the car ahead stands, relative to the exit (negative: inside)
    bool brakes;
};

class TrackBrakeTest : public TrackDriveTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(TrackBrakeTest, BehindACarAhead) {
    const BrakeCase& c = GetParam();
    garage::Car* behind = Lend(0, 0);
    garage::Car* ahead = Lend(1, 0);
    const float aheadArc = exit + c.aheadAt;
    IntoDiorama(behind, aheadArc - c.gap);
    Place(ahead, aheadArc, c.aheadAt <= 0);
    // Hold the car ahead in place so that only the gap decides.
    ahead->SetBraking(0, true);

    Step();

    if (c.brakes)
        EXPECT_FLOAT_EQ(behind->targetSpeedModifier, 0.0f);
    else
        EXPECT_GE(behind->targetSpeedModifier, garage::Car::brakeSpeedModifier);
}

// The window is a quarter second of the braking car's travel: 25 x 1 x 0.25 = 6.25 at full speed.
INSTANTIATE_TEST_SUITE_P(Track, TrackBrakeTest,
                         ::testing::Values(BrakeCase{"Close", 3, -100, true},
                                           BrakeCase{"WithinTheWindow", 6, -100, true},
                                           BrakeCase{"BeyondTheWindow", 12, -100, false},
                                           BrakeCase{"AheadButPastTheExit", 3, 1, false}),
                         [](const ::testing::TestParamInfo<BrakeCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(TrackDriveTest, ABrakedCarPicksUpAgainWhenTheGapOpens) {
    garage::Car* behind = Lend(0, 0);
    garage::Car* ahead = Lend(1, 0);
    IntoDiorama(behind, enter + 100);
    IntoDiorama(ahead, enter + 103);
    ahead->SetBraking(0, true);
    Step();
    ASSERT_FLOAT_EQ(behind->targetSpeedModifier, 0.0f);
    ahead->arcLengthPosition = enter + 200;
    Step();
    EXPECT_GE(behind->targetSpeedModifier, garage::Car::brakeSpeedModifier);
}

// Lap coins: the car's earnings since its last lap times the track's multiplier. A level-0 car earns 4
// coins a second; the lap comes exactly ten seconds after its clock started.
TEST_F(TrackDriveTest, ALapPaysTheCarsEarningsTimesTheTrackMultiplierAndBoostsStack) {
    CoinRecorder* coins = RecordCoins();
    Road()->earningsMultiplier = 1.5;
    garage::Car* car = Lend(0, 0);
    const float safe = 0.8f * L;
    auto lapAfterTenSeconds = [&] {
        car->ResetLastEarningsTime();
        for (int frame = 0; frame < 599; ++frame) {
            car->arcLengthPosition = safe;
            car->SetVisual(false, false);
            Step();
        }
        car->arcLengthPosition = lap - 0.01f;
        Step();
    };

    lapAfterTenSeconds();
    ASSERT_EQ(coins->paid.size(), 1u);
    EXPECT_DOUBLE_EQ(coins->paid[0], 4 * 10 * 1.5);
    EXPECT_EQ(coins->origins[0], 0) << "lap coins rise from the finish line";
    EXPECT_EQ(coins->icons[0], 20);

    // Both boosts stored as running for a minute: the speed-boost menu's refresh picks them up.
    prefs.SetString("boostTime", deviceClock.Now().AddSeconds(60).ToStoredText());
    prefs.SetString("5xTime", deviceClock.Now().AddSeconds(60).ToStoredText());
    lapAfterTenSeconds();
    ASSERT_EQ(coins->paid.size(), 2u);
    EXPECT_DOUBLE_EQ(coins->paid[1], 10 * coins->paid[0]) << "speed boost x2 and 5x time x5";
}

TEST_F(TrackDriveTest, ANewlyLentCarStandsAtTheStartShownAndPullsAway) {
    garage::Car* car = Lend(0, 3);
    EXPECT_FLOAT_EQ(car->arcLengthPosition, 0.0f);
    EXPECT_FLOAT_EQ(car->speedModifier, 0.0f);
    EXPECT_TRUE(car->IsVisible());
    EXPECT_EQ(car->transform()->parent(), Area()->trackParent.Get());
    Step(30);
    EXPECT_GT(car->arcLengthPosition, 0.0f);
    EXPECT_GT(car->speedModifier, 0.0f);
}

} // namespace
} // namespace pitlane::game::test
