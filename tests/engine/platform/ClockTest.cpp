/*
 * Checks three clocks that all answer Now() with a DateTime: one moved by hand, one that subtracts
 * an offset from another clock, and one that reads the system time. The fake clock also stands in
 * for the device under the offset clock, so most expected times are exact texts. Only the system
 * clock test depends on real time, and it brackets the reading instead of fixing it.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {

TEST(ClockTest, FakeClockStandsStillAndJumps) {
    FakeClock clock(DateTime::FromYMDHMS(2019, 5, 1, 13, 7, 0));
    EXPECT_EQ(clock.Now(), clock.Now());
    EXPECT_EQ(clock.Now().ToStoredText(), "05/01/2019 13:07:00");

    struct Step {
        double seconds;
        const char* expected;
    };
    // The steps add up, each starting where the last one ended. The first half second does not
    // show in the text, but it must be kept: the second one completes 13:07:01.
    const std::vector<Step> steps = {
        {0.5, "05/01/2019 13:07:00"},        {0.5, "05/01/2019 13:07:01"},
        {8 * 3600, "05/01/2019 21:07:01"},   // offline overnight
        {3 * 86400, "05/04/2019 21:07:01"},  // days away
        {-2 * 86400, "05/02/2019 21:07:01"}, // device clock set back
    };
    for (const auto& step : steps) {
        clock.Advance(step.seconds);
        EXPECT_EQ(clock.Now().ToStoredText(), step.expected) << step.seconds;
    }

    clock.Advance(TimeSpan::FromSeconds(59));
    EXPECT_EQ(clock.Now().ToStoredText(), "05/02/2019 21:08:00");
    clock.Set(DateTime::FromYMDHMS(2030, 1, 1, 0, 0, 0));
    EXPECT_EQ(clock.Now().ToStoredText(), "01/01/2030 00:00:00");
}

TEST(ClockTest, FakeClockDefaultsToAFixedDate) {
    EXPECT_EQ(FakeClock().Now(), DateTime::FromYMDHMS(2020, 1, 1, 0, 0, 0));
}

TEST(ClockTest, CheatResistantClockSubtractsItsOffsetFromTheDevice) {
    FakeClock device(DateTime::FromYMDHMS(2019, 5, 1, 12, 0, 0));
    // The device clock is declared first and so outlives the clock built on it, which follows its
    // later jumps.
    CheatResistantClock clock(device);
    EXPECT_EQ(clock.OffsetSeconds(), 0);
    EXPECT_EQ(clock.Now(), device.Now());

    struct Case {
        double offset;
        const char* expected;
    };
    // A positive offset puts the clock behind the device and a negative one ahead. Each new offset
    // replaces the last: after 3600, -86400 gives exactly one day ahead. An offset of 0.25 gives
    // 11:59:59.75, shown without its fraction.
    for (const auto& c : std::vector<Case>{
             {3600, "05/01/2019 11:00:00"}, {-86400, "05/02/2019 12:00:00"}, {0.25, "05/01/2019 11:59:59"}}) {
        clock.SetOffsetSeconds(c.offset);
        EXPECT_EQ(clock.OffsetSeconds(), c.offset);
        EXPECT_EQ(clock.Now().ToStoredText(), c.expected) << c.offset;
    }

    // The offset follows the device: a jump of the device clock shows through, minus the offset.
    clock.SetOffsetSeconds(7200);
    device.Advance(10 * 86400);
    EXPECT_EQ(clock.Now().ToStoredText(), "05/11/2019 10:00:00");
    EXPECT_DOUBLE_EQ(device.Now().SecondsSince(clock.Now()), 7200);
}

TEST(ClockTest, DeviceClockReadsTheSystemClockAsUtc) {
    DeviceClock clock;
    const auto before =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const DateTime now = clock.Now();
    const auto after =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The reading must fall between the two samples taken around it. The millisecond of slack
    // covers rounding between ticks and doubles.
    EXPECT_GE(now.ToUnixSeconds(), before - 1e-3);
    EXPECT_LE(now.ToUnixSeconds(), after + 1e-3);
    EXPECT_GE(now.Year(), 2020);
}

} // namespace
