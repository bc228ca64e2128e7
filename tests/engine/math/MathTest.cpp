/*
 * Pins the numeric rules of the math helpers with tables of inputs and expected results: rounding,
 * conversion to int, interpolation, stepping towards a target, angles in degrees and repeating
 * ranges. Where both float and double are accepted, many rows run through both. Results that must
 * be exact, such as arriving at a target, are compared with EXPECT_EQ, and computed ones mostly
 * with a tolerance. The tests share only two constants, so their order does not matter.
 */
#include "engine/math/Math.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace pitlane::engine;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(MathTest, RoundToIntSendsHalvesToEven) {
    struct Case {
        double value;
        int expected;
    };
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and flooring would give 1,
    // because the sum rounds up to 1.0. 2147483646.5 is a tie just below INT_MAX, and its even
    // neighbour still fits an int.
    const std::vector<Case> cases = {
        {0.5, 0},    {1.5, 2},     {2.5, 2},
        {3.5, 4},    {-0.5, 0},    {-1.5, -2},
        {-2.5, -2},  {-3.5, -4},   {2.4, 2},
        {2.6, 3},    {-2.4, -2},   {-2.6, -3},
        {0.0, 0},    {-0.0, 0},    {0.49999999999999994, 0},
        {1e-300, 0}, {-1e-300, 0}, {2147483646.5, 2147483646},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
        // Tries the float version only if the float holds the same value. 2.5 qualifies;
        // 2147483646.5 would become 2147483648 and no longer be a tie.
        if (static_cast<double>(static_cast<float>(c.value)) == c.value) {
            EXPECT_EQ(RoundToInt(static_cast<float>(c.value)), c.expected) << c.value << "f";
        }
    }
}

TEST(MathTest, IntConversionsSaturateInsteadOfOverflowing) {
    // Casting a value outside the int range is undefined in C++, so the helpers must limit it
    // first. 1e20 gives INT_MAX, and NaN, which has no nearest end, gives 0.
    EXPECT_EQ(RoundToInt(1e20), INT_MAX);
    EXPECT_EQ(RoundToInt(-1e20), INT_MIN);
    EXPECT_EQ(RoundToInt(3e9f), INT_MAX);
    EXPECT_EQ(RoundToInt(NaN), 0);
    EXPECT_EQ(RoundToInt(INF), INT_MAX);
    EXPECT_EQ(FloorToInt(1e20), INT_MAX);
    EXPECT_EQ(CeilToInt(-1e20f), INT_MIN);
    EXPECT_EQ(FloorToInt(static_cast<float>(NaN)), 0);
}

TEST(MathTest, FloorAndCeil) {
    struct Case {
        double value;
        int floor, ceil;
    };
    // The negative rows tell floor from truncation: -2.5 floors to -3, while cutting off the
    // fraction would give -2.
    for (const auto& c :
         std::vector<Case>{{2.5, 2, 3}, {-2.5, -3, -2}, {3.0, 3, 3}, {-0.1, -1, 0}, {0.1, 0, 1}}) {
        EXPECT_EQ(FloorToInt(c.value), c.floor) << c.value;
        EXPECT_EQ(CeilToInt(c.value), c.ceil) << c.value;
        // Narrowing -0.1 or 0.1 to float changes it slightly but not past a whole number, so the
        // same results hold.
        EXPECT_EQ(FloorToInt(static_cast<float>(c.value)), c.floor) << c.value;
        EXPECT_EQ(CeilToInt(static_cast<float>(c.value)), c.ceil) << c.value;
    }
}

TEST(MathTest, RoundMoneyHalfToEvenOverTheWholeDoubleRange) {
    const double two51 = std::ldexp(1.0, 51); // the largest magnitude that still holds halves
    struct Case {
        double value, expected;
    };
    // Between 2^51 and 2^52 doubles lie 0.5 apart, so ties still occur: 2^51 + 0.5 goes down to
    // the even 2^51, and 2^51 + 1.5 goes up to 2^51 + 2. From 2^52 on every double is whole and
    // must come back unchanged. The result is a double, so 1e300 is not cut to an int limit.
    const std::vector<Case> cases = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-2.5, -2},
        {1234567.5, 1234568},
        {1234568.5, 1234568},
        {99.49, 99},
        {99.51, 100},
        {two51 + 0.5, two51},
        {two51 + 1.5, two51 + 2},
        {-(two51 + 0.5), -two51},
        {4.5e15, 4.5e15},
        {1e18 + 0.0, 1e18},
        {1e300, 1e300},
        {-1e300, -1e300},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
        {std::numeric_limits<double>::denorm_min(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundMoney(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundMoney(INF), INF);
    EXPECT_EQ(RoundMoney(-INF), -INF);
    // NaN equals nothing, itself included, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(RoundMoney(NaN)));
}

TEST(MathTest, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Clamp(5.0f, 0, 1), 1.0f);
    EXPECT_EQ(Clamp(-5, 0, 10), 0);
    // Whole-number bounds must not turn the value into an int, which would give 0 here.
    EXPECT_EQ(Clamp(0.25, 0, 1), 0.25);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(0.3f), 0.3f);

    struct Case {
        float a, b, t, lerp, unclamped;
    };
    // Lerp limits t to [0, 1] and LerpUnclamped does not: from 0 to 10 with t = 1.5 they give 10
    // and 15. A falling range works the same way: from 10 to 0 with t = 0.25 gives 7.5.
    for (const auto& c : std::vector<Case>{{0, 10, 0.5f, 5, 5},
                                           {0, 10, 1.5f, 10, 15},
                                           {0, 10, -0.5f, 0, -5},
                                           {10, 0, 0.25f, 7.5f, 7.5f},
                                           {-4, 4, 0.75f, 2, 2},
                                           {3, 3, 0.6f, 3, 3}}) {
        EXPECT_FLOAT_EQ(Lerp(c.a, c.b, c.t), c.lerp) << c.a << " " << c.b << " " << c.t;
        EXPECT_FLOAT_EQ(LerpUnclamped(c.a, c.b, c.t), c.unclamped) << c.a << " " << c.b << " " << c.t;
    }

    struct InverseCase {
        float a, b, value, expected;
    };
    // The result is (value - a) / (b - a), held to [0, 1]: for 10, 0 and 2.5 it is -7.5 / -10 =
    // 0.75. With a equal to b that would divide by zero, so the answer is 0 for every value.
    for (const auto& c : std::vector<InverseCase>{{0, 10, 5, 0.5f},
                                                  {0, 10, 15, 1},
                                                  {0, 10, -5, 0},
                                                  {10, 0, 2.5f, 0.75f},
                                                  {-1, 1, 0, 0.5f},
                                                  {4, 4, 4, 0},
                                                  {4, 4, 9, 0}}) {
        EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.value), c.expected) << c.a << " " << c.b << " " << c.value;
    }
}

TEST(MathTest, VectorAndColorLerp) {
    const Vector3 a(0, 0, 0), b(10, -20, 4);
    EXPECT_EQ(Lerp(a, b, 0.5f), Vector3(5, -10, 2));
    EXPECT_EQ(Lerp(a, b, 2.0f), b);
    EXPECT_EQ(LerpUnclamped(a, b, 2.0f), Vector3(20, -40, 8));
    EXPECT_EQ(Lerp(Vector2(1, 1), Vector2(3, 5), 0.5f), Vector2(2, 3));
    // A negative t goes back past the start: 1 - 2 = -1 and 1 - 4 = -3.
    EXPECT_EQ(LerpUnclamped(Vector2(1, 1), Vector2(3, 5), -1.0f), Vector2(-1, -3));

    // Alpha is interpolated like the other channels; it stays 1 because both ends are opaque.
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Lerp(Color::White(), Color::Clear(), 3.0f), Color::Clear());
    EXPECT_EQ(Color::White().WithAlpha(0.25f), (Color{1, 1, 1, 0.25f}));
    EXPECT_EQ(Color(), Color::Clear());
}

TEST(MathTest, MoveTowardsNeverPassesTheTarget) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // maxDelta is a distance, and the direction comes from the target: 10 towards 0 by 4 gives 6.
    // A step longer than the rest lands on the target, so 9 towards 10 by 3 gives 10, not 12.
    for (const auto& c : std::vector<Case>{{0, 10, 3, 3},
                                           {0, 10, 12, 10},
                                           {9, 10, 3, 10},
                                           {10, 0, 4, 6},
                                           {-1, -2, 0.25f, -1.25f},
                                           {5, 5, 1, 5},
                                           {5, 5, 0, 5}}) {
        EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }

    Vector3 position(0, 0, 0);
    const Vector3 target(3, 4, 0); // 5 away
    position = MoveTowards(position, target, 2.0f);
    // Two of the five units give (1.2, 1.6), which has length 2 and the ratio 3 / 4 of the target.
    EXPECT_NEAR(glm::length(position), 2.0f, 1e-6f);
    EXPECT_NEAR(position.x / position.y, 0.75f, 1e-6f);
    // Three units remain, so the second pass arrives and the others must hold still. The exact
    // comparison below needs the target itself, not a sum close to it.
    for (int i = 0; i < 5; ++i)
        position = MoveTowards(position, target, 2.0f);
    EXPECT_EQ(position, target);
    EXPECT_EQ(MoveTowards(Vector2(1, 1), Vector2(1, 2), 5.0f), Vector2(1, 2));
    EXPECT_NEAR(MoveTowards(Vector2(0, 0), Vector2(0, -10), 4.0f).y, -4.0f, 1e-6f);
}

TEST(MathTest, AnglesGoTheShortWayRound) {
    struct Case {
        float current, target, delta;
    };
    // The difference is brought into (-180, 180]: 270 becomes -90 and -190 becomes 170. Half a
    // turn counts as +180 from either side, so 0 to -180 gives 180 as well.
    for (const auto& c : std::vector<Case>{{0, 90, 90},
                                           {0, 270, -90},
                                           {350, 10, 20},
                                           {10, 350, -20},
                                           {0, 180, 180},
                                           {0, -180, 180},
                                           {720, 30, 30},
                                           {0, 540, 180},
                                           {-45, 45, 90},
                                           {90, 90, 0},
                                           {0, -190, 170}}) {
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
    }

    // The result is not wrapped: 350 plus half of the 20 degree gap is 360, not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(LerpAngle(10, 350, 0.5f), 0, 1e-4f);
    EXPECT_NEAR(LerpAngle(0, 90, 2.0f), 90, 1e-4f);
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
    EXPECT_NEAR(MoveTowardsAngle(10, 350, 5), 5, 1e-4f);
    // The step of 25 covers the gap of 20, so the target comes back as it was given, 10 rather
    // than 370.
    EXPECT_EQ(MoveTowardsAngle(350, 10, 25), 10);
}

TEST(MathTest, RepeatPingPongAndSmoothStep) {
    struct RepeatCase {
        float t, length, repeat, pingPong;
    };
    // Repeat wraps into [0, length) for negative input too: -0.5 gives 1.5. PingPong climbs to
    // length and comes back down: 2.5 is 0.5 past the top, so 1.5. At t = 2 Repeat has wrapped to
    // 0 while PingPong is at its peak.
    for (const auto& c : std::vector<RepeatCase>{{0.5f, 2, 0.5f, 0.5f},
                                                 {2.5f, 2, 0.5f, 1.5f},
                                                 {3.5f, 2, 1.5f, 0.5f},
                                                 {-0.5f, 2, 1.5f, 0.5f},
                                                 {4, 2, 0, 0},
                                                 {2, 2, 0, 2}}) {
        EXPECT_NEAR(Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t;
        EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t;
    }
    // A zero length would mean dividing by zero; the result is 0.
    EXPECT_EQ(Repeat(5, 0), 0);
    const float justBelow = std::nextafter(360.0f, 0.0f);
    // 360 - 1e-9 rounds to 360 as a float, so the result has to be held below length. The next
    // line makes sure that this does not disturb the largest float under 360.
    EXPECT_LT(Repeat(-1e-9f, 360), 360.0f);
    EXPECT_EQ(Repeat(justBelow, 360), justBelow);

    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625. At 0.75 it is 0.84375, which puts 10
    // to 20 at 18.4375. A t outside [0, 1] gives the nearer end.
    EXPECT_FLOAT_EQ(SmoothStep(0, 1, 0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(SmoothStep(0, 1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SmoothStep(10, 20, 0.75f), 18.4375f);
    EXPECT_FLOAT_EQ(SmoothStep(10, 20, -1), 10);
    EXPECT_FLOAT_EQ(SmoothStep(10, 20, 2), 20);
}

TEST(MathTest, ApproximatelyAndSign) {
    // The tolerance grows with the values: 0.5 is close enough at a million, but 0.001 is too much
    // at 1. Near zero a small fixed margin remains, which lets 1e-7 pass and stops 1e-4.
    EXPECT_TRUE(Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Approximately(0.0f, 1e-4f));
    EXPECT_EQ(Sign(3.0f), 1.0f);
    // Zero counts as positive, so a product with Sign does not vanish there.
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.001f), -1.0f);
}

} // namespace
