/*
 * Checks properties of PerlinNoise rather than sample values: its range, the value 0.5 at whole
 * coordinates, smoothness, a period of 256 on both axes, and usable results for infinite, NaN and
 * huge input. The tests sweep grids with fractional steps and share no state.
 */
#include "engine/math/Noise.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pitlane::engine;

namespace {

TEST(NoiseTest, StaysWithinZeroAndOneAndUsesTheRange) {
    // Each starts at the opposite end of the range, so the first samples replace them.
    float lowest = 1, highest = 0;
    double sum = 0;
    int count = 0;
    // The fractional steps reach many positions inside the cells; whole steps from -40 would meet
    // nothing but 0.5.
    for (float x = -40.0f; x < 40.0f; x += 0.137f) {
        for (float y = -40.0f; y < 40.0f; y += 0.191f) {
            const float n = PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f) << x << "," << y;
            ASSERT_LE(n, 1.0f) << x << "," << y;
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
            sum += n;
            ++count;
        }
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
    EXPECT_NEAR(sum / count, 0.5, 0.05);
}

TEST(NoiseTest, IsHalfOnTheLatticeAndVariesBetween) {
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y)
            EXPECT_FLOAT_EQ(PerlinNoise(float(x), float(y)), 0.5f) << x << "," << y;
    int different = 0;
    for (int i = 0; i < 20; ++i)
        different += std::fabs(PerlinNoise(i + 0.5f, 0.3f) - 0.5f) > 0.01f ? 1 : 0;
    // Asks for more than half of the points only, since noise may pass close to 0.5 between whole
    // coordinates too.
    EXPECT_GT(different, 10);
    EXPECT_NE(PerlinNoise(0.3f, 0.7f), PerlinNoise(0.7f, 0.3f));
}

TEST(NoiseTest, SmallStepsGiveSmallChanges) {
    constexpr float STEP = 1e-3f;
    for (float x = -10.0f; x < 10.0f; x += 0.173f) {
        for (float y = -10.0f; y < 10.0f; y += 0.311f) {
            const float n = PerlinNoise(x, y);
            // Limits the slope to 5: moving by 0.001 may change the value by less than 0.005.
            ASSERT_LT(std::fabs(PerlinNoise(x + STEP, y) - n), 5 * STEP) << x << "," << y;
            ASSERT_LT(std::fabs(PerlinNoise(x, y + STEP) - n), 5 * STEP) << x << "," << y;
        }
    }
    // Continuous across cell borders too.
    for (float border : {-2.0f, 0.0f, 1.0f, 255.0f, 256.0f}) {
        EXPECT_NEAR(PerlinNoise(border - 1e-4f, 0.4f), PerlinNoise(border + 1e-4f, 0.4f), 1e-3f) << border;
    }
}

TEST(NoiseTest, RepeatsEvery256AndSurvivesOddInput) {
    // Quarters and halves this small are exact in a float, so the shifted coordinates lose
    // nothing.
    EXPECT_FLOAT_EQ(PerlinNoise(3.25f, 7.5f), PerlinNoise(3.25f + 256.0f, 7.5f - 512.0f));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(PerlinNoise(inf, 1), 0.5f);
    EXPECT_EQ(PerlinNoise(1, std::numeric_limits<float>::quiet_NaN()), 0.5f);
    // Far beyond any integer type, so only the range is required here.
    const float huge = PerlinNoise(1e30f, -1e30f);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LE(huge, 1.0f);
}

} // namespace
