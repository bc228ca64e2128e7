// The race's fixed rules as tables: the grid, the lane pool, the pacing time, the timer text, the
// tracking events, the chevron states, and what a race road must offer.

#include "game/race/Drafting.h"
#include "game/race/RaceController.h"
#include "game/race/RaceData.h"
#include "game/race/RacePresentation.h"
#include "game/track/TrackBaker.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pitlane::race {
namespace {

TEST(RaceRulesTest, GridRowsStandTwoFourAndSixLengthsAheadOfThePlayer) {
    constexpr float E = 100, L = 20;
    // A car ahead of the player stands at E + 0.001 x index + 2L x (row + 1), with row = (index -
    // 1) / 4. Index 5 gives 100 + 0.005 + 80 = 180.005. Index 0 is the player, exactly on E. The
    // thousandths keep cars of one row from sharing an arc length, so their order is definite.
    const struct {
        int index;
        int row;
        float arc;
    } cases[] = {{0, 0, 100},      {1, 0, 140.001f}, {4, 0, 140.004f}, {5, 1, 180.005f},
                 {8, 1, 180.008f}, {9, 2, 220.009f}, {11, 2, 220.011f}};
    for (const auto& c : cases) {
        EXPECT_EQ(RaceController::GridRow(c.index), c.row) << c.index;
        EXPECT_NEAR(RaceController::GridArcLength(c.index, E, L), c.arc, 1e-3f) << c.index;
    }
}

TEST(RaceRulesTest, EveryFreshLanePoolHoldsEachLaneOnceAndEndsWithLaneOne) {
    // The first value, 0 or 1, decides whether lane 0 or lane 3 comes first; the second, 0 to 2,
    // is the position at which lane 2 is inserted; lane 1 closes the pool. For 1 and 2 that is 3,
    // 0, then 2 at the end, then 1. The six combinations give six different pools.
    const struct {
        int draw3, draw2;
        std::vector<int> pool;
    } cases[] = {{0, 0, {2, 0, 3, 1}}, {0, 1, {0, 2, 3, 1}}, {0, 2, {0, 3, 2, 1}},
                 {1, 0, {2, 3, 0, 1}}, {1, 1, {3, 2, 0, 1}}, {1, 2, {3, 0, 2, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(RaceController::FreshLanePool(c.draw3, c.draw2), c.pool) << c.draw3 << "," << c.draw2;
}

TEST(RaceRulesTest, PacingTimeFollowsTheFormulaAndGuardsAStandingPlayer) {
    // ((X - E) / (v s) x 0.9 - 7) x c
    EXPECT_NEAR(RaceController::PacingTime(100, 4600, 3, 25, 1), 4500.0f / 75 * 0.9f - 7, 1e-3f);
    // 4500 / 75 is 60 seconds; times 0.9 less 7 leaves 47, and the correction of 1.5 makes it
    // 70.5.
    EXPECT_NEAR(RaceController::PacingTime(100, 4600, 3, 25, 1.5f), (4500.0f / 75 * 0.9f - 7) * 1.5f, 1e-3f);
    // 100 / 175 x 0.9 is about 0.5, so subtracting 7 gives about -6.5.
    EXPECT_LT(RaceController::PacingTime(0, 100, 7, 25, 1), 0); // a short road: no pacing at all
    // A speed of 0 would divide by zero in the formula, so the result is fixed at 0.
    EXPECT_EQ(RaceController::PacingTime(0, 100, 0, 25, 1), 0);
}

TEST(RaceRulesTest, TimerTextShowsMinutesSecondsAndTenthsAsTwoDigits) {
    // Tenths are cut off, not rounded, and written with a leading zero: 59.99 stays at 59 seconds
    // and shows 09, without carrying into the minute.
    const struct {
        float t;
        const char* text;
    } cases[] = {{0, "00'00\"00"}, {83.47f, "01'23\"04"}, {59.99f, "00'59\"09"}, {600.5f, "10'00\"05"}};
    for (const auto& c : cases)
        EXPECT_EQ(RaceHud::TimerText(c.t), c.text) << c.t;
}

TEST(RaceRulesTest, TrackingEventsFollowTheRaceTypeAndId) {
    // The id matters for FREE only, where 2 and 1 give different events and 0 gives none. BOSS
    // keeps NO1 for ids 5 and 0, and MISSION and VIP give an empty name.
    const struct {
        RaceType type;
        int id;
        bool won, boost;
        const char* name;
    } cases[] = {{RaceType::BOSS, 5, true, false, "NO1_NO_RESURRECTION_SUCCESS"},
                 {RaceType::BOSS, 0, false, true, "NO1_RESURRECTION_FAIL"},
                 {RaceType::AD, 3, false, false, "NO2_NO_RESURRECTION_FAIL"},
                 {RaceType::FREE, 2, true, true, "NO3_RESURRECTION_SUCCESS"},
                 {RaceType::FREE, 1, true, false, "NO4_NO_RESURRECTION_SUCCESS"},
                 {RaceType::FREE, 0, true, false, ""},
                 {RaceType::MISSION, 1, true, false, ""},
                 {RaceType::VIP, 2, false, false, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RaceController::TrackingEventName(c.type, c.id, c.won, c.boost), c.name) << c.name;
}

TEST(RaceRulesTest, ChevronStatesLightTheRowsInTurn) {
    // Only 0 gives state 0; a trace such as 0.01 already gives 1. State 5 is the last, so 0.9 and
    // 1.2 share it.
    const struct {
        float value;
        int state;
    } states[] = {{0, 0}, {0.01f, 1}, {0.1f, 1}, {0.3f, 2}, {0.5f, 3}, {0.7f, 4}, {0.9f, 5}, {1.2f, 5}};
    for (const auto& c : states)
        EXPECT_EQ(DraftingUI::StateFor(c.value), c.state) << c.value;
    // Indexed by state, then by row. Each entry is state - 1 - row, held between 0 and 2: state 3
    // gives 2, 1, 0. State 1 therefore lights nothing, like state 0.
    const int lit[6][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 1}, {2, 2, 2}};
    for (int s = 0; s < 6; ++s)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(DraftingUI::LitChevron(s, r), lit[s][r]) << s << "," << r;
}

garage::TrackData Road(float total, float enter, float exit) {
    garage::TrackData road = RaceData::StandIn(0);
    // Taken before the loop, so every entry is multiplied by the same factor.
    const float scale = total / road.TotalArcLength();
    for (float& a : road.forward.arcLengths)
        a *= scale;
    road.dioramaEnterArcLength = enter;
    road.dioramaExitArcLength = exit;
    road.speedMultiplier = 25;
    return road;
}

TEST(RaceRulesTest, ARoadIsRefusedWhenTheRaceCouldNotStartOrFinishOnIt) {
    const float L = 20;
    const float step = RaceData::MaxFrameStep(Road(5000, 300, 4500)); // 7 x 1.2 x 25 / 60
    ASSERT_NEAR(step, 3.5f, 1e-4f);
    // The start line is moved nine car lengths back, here 180, so an entry at 180 lands exactly on
    // 0 and 179 falls off. Driven in reverse, the exit takes that role: 5000 - 180 = 4820 passes
    // and 4821 does not. At the finish, 4996.5 leaves only one frame's step of 3.5.
    const struct {
        float enter, exit;
        bool ok;
    } cases[] = {{300, 4500, true},
                 {9 * L, 4500, true},
                 {9 * L - 1, 4500, false},        // the grid would stand before the road
                 {300, 5000 - step, false},       // the finish within one frame of the end
                 {300, 5000 - 9 * L, true},       // reversed, the grid just fits
                 {300, 5000 - 9 * L + 1, false}}; // reversed, the start line falls off the road
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        EXPECT_EQ(RaceData::CheckRoad(Road(5000, c.enter, c.exit), L, errors), c.ok)
            << c.enter << ".." << c.exit;
        EXPECT_EQ(errors.empty(), c.ok);
    }
}

TEST(RaceRulesTest, TheRaceRoadsOfEverySceneLoadAndCarryARace) {
    const RaceSettings& settings = RaceData::Settings();
    for (int i = 0; i < RaceData::ROAD_COUNT; ++i) {
        const garage::TrackLoadResult loaded = RaceData::LoadRoad(RaceData::RoadFile(i), settings);
        ASSERT_TRUE(loaded.track.has_value()) << i;
        EXPECT_TRUE(loaded.errors.empty()) << i;
        EXPECT_FALSE(loaded.track->looped);
        // Long enough for a mid-level car to need most of a minute.
        const float length = loaded.track->dioramaExitArcLength - loaded.track->dioramaEnterArcLength;
        EXPECT_GT(length, 4000) << i;
        // The committed tables are what their source bakes to.
        std::vector<std::string> errors;
        const auto source = garage::TrackBaker::LoadSource(
            garage::TrackLibrary::TracksDir() / RaceData::ROAD_FOLDER / "source" / garage::TrackLibrary::FileName(i),
            errors);
        ASSERT_TRUE(source.has_value()) << i;
        const auto baked = garage::TrackBaker::Bake(*source, errors);
        ASSERT_TRUE(baked.has_value()) << i;
        EXPECT_TRUE(errors.empty()) << i;
        // Fails when a road's source and its baked table have drifted apart by more than a
        // thousandth, for instance after an edit to one of them alone.
        EXPECT_TRUE(garage::TrackBaker::Differences(*baked, *loaded.track, 1e-3f).empty()) << i;
    }
}

} // namespace
} // namespace pitlane::race
