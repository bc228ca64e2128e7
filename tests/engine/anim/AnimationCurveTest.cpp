/*
 * Checks keyframe curves against values worked out by hand: evaluation between, on and outside the
 * keys, insertion of keys in time order, and the slopes of the ease in-out curve. A key is written
 * as time, value, in tangent, out tangent. Between two keys the time is first scaled to s in 0..1,
 * then the Hermite basis blends the values and tangents.
 */
#include "engine/anim/AnimationCurve.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pitlane::engine;

namespace {
// One row of the table: the curve, the time to evaluate it at and the value due there; the name is
// printed when the row fails.
struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
};
} // namespace

// For the scaled span from 2 to 4, time 2.5 gives s = 0.25 and so 10 + 20 * 0.15625 = 13.125. In
// the three-key curve time 2 lies between the keys at 1 and 3, so s = 0.5 and flat tangents give
// the midpoint of 10 and 20, which is 15. Outside the keys the nearest end value holds.
TEST(AnimationCurveTest, EvaluationTable) {
    // An infinite tangent marks a step: put into the Hermite sum it would give no finite value, so
    // the segment keeps its left key's value.
    const float INF = std::numeric_limits<float>::infinity();
    // Hermite basis at s: h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2.
    const CurveCase cases[] = {
        {"ease in-out, middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out, quarter (h01 = 0.15625)", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"ease in-out, scaled span", AnimationCurve::EaseInOut(2, 10, 4, 30), 2.5f, 10 + 20 * 0.15625f},
        {"ease in-out, before the first key", AnimationCurve::EaseInOut(1, 3, 2, 5), -10.0f, 3.0f},
        {"ease in-out, after the last key", AnimationCurve::EaseInOut(1, 3, 2, 5), 99.0f, 5.0f},
        {"linear, middle", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f},
        {"linear, three quarters", AnimationCurve::Linear(0, 0, 2, 4), 1.5f, 3.0f},
        {"linear, falling", AnimationCurve::Linear(0, 1, 1, 0), 0.25f, 0.75f},
        {"linear, on a key", AnimationCurve::Linear(0, 1, 1, 0), 1.0f, 0.0f},
        {"constant", AnimationCurve::Constant(0, 5, 2.5f), 3.0f, 2.5f},
        {"no keys", AnimationCurve(), 0.3f, 0.0f},
        {"one key", AnimationCurve({{1, 7, 0, 0}}), 0.3f, 7.0f},
        // Tangent 1 leaving 0 and arriving at 1: with both ends also 0 and 1 this is the straight line.
        {"tangents along the line", AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}), 0.3f, 0.3f},
        // Out tangent 2 at (0, 0), flat arrival at (1, 0): h10(0.5) * 2 = 0.125 * 2.
        {"bump from the out tangent", AnimationCurve({{0, 0, 0, 2}, {1, 0, 0, 0}}), 0.5f, 0.25f},
        {"second segment of three keys", AnimationCurve({{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 20, 0, 0}}), 2.0f,
         15.0f},
        {"keys given out of order are sorted", AnimationCurve({{3, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}}),
         0.5f, 5.0f},
        {"infinite tangent holds the value", AnimationCurve({{0, 4, 0, INF}, {1, 9, 0, 0}}), 0.9f, 4.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

// The index returned is the key's place after insertion: 0 goes before 1 and gets index 0, 2 goes
// last and gets 2, and 0.5 lands between 0 and 1 and gets 1. Earlier indices may therefore shift
// with each added key.
TEST(AnimationCurveTest, AddKeyKeepsTimeOrderAndReturnsTheIndex) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1, 10), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(2, 20), 2);
    EXPECT_EQ(curve.AddKey(0.5f, 5), 1);
    ASSERT_EQ(curve.length(), 4);
    for (int i = 1; i < curve.length(); ++i)
        EXPECT_LT(curve.keys()[i - 1].time, curve.keys()[i].time);
    // Exactly on a key the result is that key's value, whatever its tangents.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 20.0f);
}

TEST(AnimationCurveTest, EaseInOutStartsAndStopsFlat) {
    AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Over this step the cubic rises about 3h^2, so the measured slope is near 3h = 0.003, below
    // the 0.01 allowed; a straight line would give 1.
    const float h = 1e-3f;
    EXPECT_LT(curve.Evaluate(h) / h, 0.01f);
    EXPECT_LT((1 - curve.Evaluate(1 - h)) / h, 0.01f);
    // Steepest in the middle: 1.5 for the cubic 3s^2 - 2s^3.
    EXPECT_NEAR((curve.Evaluate(0.5f + h) - curve.Evaluate(0.5f - h)) / (2 * h), 1.5f, 1e-2f);
}
