/*
 * Tests how a device's memory and processor figures become one rating, and the rating one of three
 * quality levels. The rating functions are pure and are checked by tables; the component reads the
 * device service when it starts, stores both results in static fields and sets the frame rate.
 */
#include "game/startup/QualityPicker.h"

#include "engine/core/Time.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

TEST(QualityPickerRating, RatingsAndLevels) {
    struct Case {
        int systemMb, graphicsMb, mhz, count;
        int rating;
        int level;
    };
    const Case cases[] = {
        // round(lerp(3000, 1000, 0.4)) = 2200; round(lerp(2200, 8000, 0.7)) = 6260.
        {3000, 1000, 2000, 4, 6260, 0},
        // Exact halves go to the even neighbour: 0.7 x 5 = 3.5 -> 4, 0.7 x 15 = 10.5 -> 10.
        {0, 0, 5, 1, 4, 0},
        {0, 0, 15, 1, 10, 0},
        // Around the level boundaries: a = 0, so the rating is round(0.7 x MHz x count).
        {0, 0, 18570, 1, 12999, 0},
        {0, 0, 18571, 1, 13000, 1},
        {0, 0, 20712, 1, 14498, 1},
        {0, 0, 20714, 1, 14500, 2},
        {8000, 2000, 3000, 8, 18480, 2},
    };
    for (const auto& c : cases) {
        // Memory is blended first, then weighed against MHz times core count. For the last row,
        // 8000 and 2000 give 5600, and 5600 against 24000 gives 18480.
        const int rating = QualityPicker::RatingFor(c.systemMb, c.graphicsMb, c.mhz, c.count);
        EXPECT_EQ(rating, c.rating) << c.systemMb << " MB, " << c.graphicsMb << " MB, " << c.count << " x "
                                    << c.mhz;
        // Uses the expected rating, not the computed one, so an error in the rating doesn't also
        // show up as a wrong level.
        EXPECT_EQ(QualityPicker::QualityLevelFor(c.rating), c.level) << "rating " << c.rating;
    }
}

TEST(QualityPickerRating, LevelBoundaries) {
    EXPECT_EQ(QualityPicker::QualityLevelFor(12999), 0);
    // Each boundary value belongs to the higher level.
    EXPECT_EQ(QualityPicker::QualityLevelFor(13000), 1);
    EXPECT_EQ(QualityPicker::QualityLevelFor(14499), 1);
    EXPECT_EQ(QualityPicker::QualityLevelFor(14500), 2);
    EXPECT_EQ(QualityPicker::QualityLevelFor(-5), 0);
}

class QualityPickerTest : public StartupFixture {};

TEST_F(QualityPickerTest, StartSetsSixtyFramesAndTheLevelFromTheDeviceService) {
    // Starts from a different rate, so that reading 60 afterwards proves the picker set it.
    engine::Time::SetTargetFrameRate(30);
    device.Set({3000, 1000, 2000, 4, "Test phone", "Android"});
    Spawn<QualityPicker>("QualityPicker");
    Step();
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_EQ(QualityPicker::performanceRating, 6260);
    EXPECT_EQ(QualityPicker::qualityLevel, 0);

    // A second picker overwrites the static results. These figures rate about 19926, well above
    // 14500, hence level 2.
    device.Set({16000, 2048, 3000, 8, "Big phone", "Android"});
    Spawn<QualityPicker>("QualityPicker");
    Step();
    EXPECT_EQ(QualityPicker::qualityLevel, 2);
}

} // namespace
} // namespace pitlane::game::test
