/*
 * Checks the easing functions against one table of every tested kind with its value at half-way.
 * The same table feeds the checks of the ends, clamping, shape and names, so a kind added to it is
 * covered by all of them.
 */
#include "engine/anim/Easing.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace pitlane::engine;

namespace {

struct EaseCase {
    Ease ease;
    // The plain in-out kinds pass 0.5 by symmetry. IN_BACK is negative here, 0.25 * (1.35079 -
    // 1.70158) = -0.0877, and OUT_BACK mirrors it at 1.0877.
    float atHalf;
};

// Values at the midpoint worked out from each formula by hand (e.g. OUT_CIRC: sqrt(1 - 0.5^2)).
const EaseCase EASES[] = {
    {Ease::LINEAR, 0.5f},
    {Ease::IN_SINE, 1.0f - std::sqrt(0.5f)},
    {Ease::OUT_SINE, std::sqrt(0.5f)},
    {Ease::IN_OUT_SINE, 0.5f},
    {Ease::IN_QUAD, 0.25f},
    {Ease::OUT_QUAD, 0.75f},
    {Ease::IN_OUT_QUAD, 0.5f},
    {Ease::IN_CUBIC, 0.125f},
    {Ease::OUT_CUBIC, 0.875f},
    {Ease::IN_OUT_CUBIC, 0.5f},
    {Ease::IN_CIRC, 1.0f - std::sqrt(0.75f)},
    {Ease::OUT_CIRC, std::sqrt(0.75f)},
    {Ease::IN_OUT_CIRC, 0.5f},
    {Ease::IN_BACK, 0.25f * (2.70158f * 0.5f - 1.70158f)},
    {Ease::OUT_BACK, 1.0f + 0.25f * (1.70158f - 2.70158f * 0.5f)},
    {Ease::IN_OUT_BACK, 0.5f},
};

// These kinds leave the range 0 to 1 on purpose, so the checks for range and steady rise do not
// apply to them.
bool Overshoots(Ease e) {
    return e == Ease::IN_BACK || e == Ease::OUT_BACK || e == Ease::IN_OUT_BACK;
}

} // namespace

TEST(EasingTest, EndsAndMidpointOfEveryEase) {
    for (const auto& c : EASES) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(EaseValue(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.atHalf, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 1.0f), 1.0f, 1e-6f);
    }
}

TEST(EasingTest, ProgressOutsideZeroToOneIsClamped) {
    for (const auto& c : EASES) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(EaseValue(c.ease, -3.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 7.0f), 1.0f, 1e-6f);
        // Not-a-number counts as no progress and gives the start value, so it cannot spread into a
        // position.
        EXPECT_NEAR(EaseValue(c.ease, std::nanf("")), 0.0f, 1e-6f);
    }
}

TEST(EasingTest, InOutKindsAreSymmetricAndPlainKindsNeverGoBack) {
    for (const auto& c : EASES) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        std::string name(EaseName(c.ease));
        // The value at progress 0, which the first step is compared with.
        float previous = 0;
        for (int i = 1; i <= 100; ++i) {
            float t = static_cast<float>(i) / 100.0f;
            float v = EaseValue(c.ease, t);
            if (!Overshoots(c.ease)) {
                EXPECT_GE(v, previous - 1e-6f) << "t=" << t;
                EXPECT_LE(v, 1.0f + 1e-6f);
            }
            // Symmetry means that the values at t and 1 - t add up to 1, as 0.25 and 0.75 do for
            // LINEAR. IN_OUT_BACK is held to this too, although it overshoots.
            if (name.rfind("IN_OUT_", 0) == 0 || c.ease == Ease::LINEAR) {
                EXPECT_NEAR(v + EaseValue(c.ease, 1 - t), 1.0f, 1e-5f) << "t=" << t;
            }
            previous = v;
        }
    }
}

TEST(EasingTest, NamesRoundTrip) {
    for (const auto& c : EASES) {
        Ease parsed = Ease::LINEAR;
        ASSERT_TRUE(ParseEase(EaseName(c.ease), parsed)) << EaseName(c.ease);
        EXPECT_EQ(parsed, c.ease);
    }
    // A name that is not known leaves the output alone, so a caller can put its default there
    // beforehand. The spelling must match exactly.
    Ease untouched = Ease::OUT_QUAD;
    EXPECT_FALSE(ParseEase("OutQuad", untouched));
    EXPECT_EQ(untouched, Ease::OUT_QUAD);
}
