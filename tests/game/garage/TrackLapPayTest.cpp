// A lap on each of the seven earning tracks, paid through the real currency bar: the car's rounded
// earnings times the track's multiplier, not rounded again. The fly-in credits its rounded shares and
// then the rest, so the lifetime earnings take the lap as it stands (21.25 on the x1.25 track) while
// the coin balance is rounded half to even after every credit.

#include "game/core/GameController.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "tests/game/track/TrackFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <ostream>

namespace pitlane::game::test {
namespace {

struct LapCase {
    size_t track;
    double multiplier;
    double lap;      // the car's 17 coins of one second times the multiplier
    double coins;    // the balance after the fly-in, from 1000
    double lifetime; // the lifetime earnings after it, from 0
    const char* stored;

    friend void PrintTo(const LapCase& c, std::ostream* os) {
        *os << "track " << c.track << " x" << c.multiplier;
    }
};

class TrackLapPayTest : public TrackFixture, public ::testing::WithParamInterface<LapCase> {};

TEST_P(TrackLapPayTest, ALapPaysTheRoundedEarningsTimesTheTrackMultiplier) {
    const LapCase& c = GetParam();
    StartGarage();
    ASSERT_EQ(Area()->tracks.size(), 7u);
    Area()->SwitchTracks(Area()->tracks[c.track].Get());
    ASSERT_DOUBLE_EQ(Area()->CurrentEarningsMultiplier(), c.multiplier) << "the shipped track data";
    SetMarks();
    GameController::numCoins = 1000;
    GameController::totalCoinEarnings = 0;

    // A level-2 car earns 17 coins a second; it crosses the lap line one second after its clock started.
    garage::Car* car = Lend(0, 2);
    ASSERT_DOUBLE_EQ(car->EarningsPerSecond(), 17);
    const float away = 0.8f * L; // between the stretch's exit and the lap line: nothing to cross
    car->ResetLastEarningsTime();
    for (int frame = 0; frame < 59; ++frame) {
        Place(car, away, false);
        Step();
    }
    Place(car, lap - 0.01f, false);
    Step();
    ASSERT_GT(car->arcLengthPosition, lap) << "the car crossed the lap line";
    // Held away from the line while the icons fly and land.
    for (int frame = 0; frame < 4 * 60; ++frame) {
        Place(car, away, false);
        Step();
    }

    EXPECT_DOUBLE_EQ(GameController::totalCoinEarnings, c.lifetime) << "lap " << c.lap;
    EXPECT_DOUBLE_EQ(GameController::numCoins, c.coins) << "lap " << c.lap;
    ZeltPlayerPrefs::Save();
    EXPECT_EQ(prefs.GetString("totalCoinEarnings"), c.stored);
}

// Icons: at most 20, each of the share lap / 20 rounded half to even; the rest comes at once after the
// last launch (x1.5: 20 shares of 1, then 5.5, so 1025.5 rounds to 1026; x2.5: 20 of 2, then 2.5, so
// 1042.5 rounds to 1042). Whole laps pay in shares alone (x2: 17 shares of 2).
INSTANTIATE_TEST_SUITE_P(
    Track, TrackLapPayTest,
    ::testing::Values(LapCase{0, 1.0, 17, 1017, 17, "17.00"}, LapCase{1, 1.25, 21.25, 1021, 21.25, "21.25"},
                      LapCase{2, 1.5, 25.5, 1026, 25.5, "25.50"}, LapCase{3, 2.0, 34, 1034, 34, "34.00"},
                      LapCase{4, 2.5, 42.5, 1042, 42.5, "42.50"}, LapCase{5, 3.0, 51, 1051, 51, "51.00"},
                      LapCase{6, 4.0, 68, 1068, 68, "68.00"}),
    [](const ::testing::TestParamInfo<LapCase>& p) { return fmt::format("Track{}", p.param.track); });

} // namespace
} // namespace pitlane::game::test
