/*
 * Checks rotations by turning axis vectors and by measuring the angle between two rotations, since
 * q and -q have different components but turn alike. X is right, Y is up and Z is forward, and
 * angles are in degrees. Euler and EulerAngles are tested as a pair, then LookRotation, then the
 * helpers that build, blend and step rotations.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {

const Vector3 RIGHT(1, 0, 0), UP(0, 1, 0), FORWARD(0, 0, 1);

// Compares each component with a tolerance, because rotating a vector leaves small rounding
// errors.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(QuaternionTest, EulerAxesTurnTheWayTheGameExpects) {
    struct Case {
        Vector3 euler, input, output;
    };
    // The rows with two angles fix the order: Z first, then X, then Y. For {90, 0, 90}, turning
    // about X first would leave RIGHT where it is, and the roll would then end at UP instead of
    // FORWARD.
    const std::vector<Case> cases = {
        {{0, 90, 0}, FORWARD, RIGHT},  // a right turn
        {{90, 0, 0}, FORWARD, -UP},    // nose down
        {{0, 0, 90}, RIGHT, UP},       // roll
        {{90, 90, 0}, FORWARD, -UP},   // X before Y: the nose is down and yaw cannot move it
        {{0, 90, 90}, RIGHT, UP},      // Z before Y: roll lifts right to up, yaw keeps it up
        {{90, 0, 90}, RIGHT, FORWARD}, // Z then X: right -> up -> forward
        {{0, 180, 0}, FORWARD, -FORWARD},
    };
    for (const auto& c : cases) {
        // ExpectNear reports its own lines, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Euler(c.euler) * c.input, c.output);
    }
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 euler, expected; // expected in [0, 360)
    };
    // Angles come back wrapped: -30 as 330, 400 as 40 and -400 as 320. Each X here lies within 90
    // degrees of level; beyond that, another triple would describe the same rotation.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},       {{-30, 45, 170}, {330, 45, 170}},
        {{45, 180, 90}, {45, 180, 90}}, {{0, 359, 0}, {0, 359, 0}},         {{0, -90, 0}, {0, 270, 0}},
        {{89, 10, 20}, {89, 10, 20}},   {{300, 400, -400}, {300, 40, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        const Vector3 angles = EulerAngles(Euler(c.euler));
        // DeltaAngle compares on the circle, so 359.999 counts as close to 0. The range itself is
        // checked separately below.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(DeltaAngle(angles[i], c.expected[i]), 0, 1e-2f) << "axis " << i;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
        }
        EXPECT_LT(Angle(Euler(angles), Euler(c.euler)), 1e-2f);
    }
}

TEST(QuaternionTest, EulerAnglesAtGimbalLockStillGiveTheSameRotation) {
    // With X at 90 or -90, Y and Z turn about the same line and only their combination is defined.
    // EulerAngles then reports Z as 0 and puts the whole turn into Y: (90, 30, 40) is the same
    // rotation as (90, 350, 0).
    for (const Vector3& e :
         {Vector3(90, 30, 0), Vector3(90, 30, 40), Vector3(-90, 10, 70), Vector3(270, 0, 15)}) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        const Vector3 angles = EulerAngles(Euler(e));
        EXPECT_LT(Angle(Euler(angles), Euler(e)), 0.05f);
        EXPECT_EQ(angles.z, 0.0f);
    }
}

TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUpUp) {
    for (const Vector3& forward :
         {Vector3(1, 0, 0), Vector3(0, 0, -3), Vector3(1, 1, 1), Vector3(-2, 0.5f, 4)}) {
        SCOPED_TRACE(testing::Message() << forward.x << "," << forward.y << "," << forward.z);
        // The direction need not have unit length, as (0, 0, -3) shows.
        const Quaternion q = LookRotation(forward);
        ExpectNear(q * FORWARD, glm::normalize(forward));
        const Vector3 up = q * UP;
        EXPECT_NEAR(glm::dot(up, glm::normalize(forward)), 0, 1e-5f);
        EXPECT_GT(up.y, 0.0f) << "up stays on the up side";
        EXPECT_NEAR(glm::dot(q * RIGHT, Vector3(0, 1, 0)), 0, 1e-5f) << "no roll";
    }
    // Straight up or down, and a zero up, still point forward.
    for (const Vector3& forward : {UP, -UP})
        ExpectNear(LookRotation(forward, UP) * FORWARD, forward);
    ExpectNear(LookRotation(RIGHT, Vector3(0)) * FORWARD, RIGHT);
    // A zero vector has no direction, so the result is no rotation at all.
    const Quaternion zero = LookRotation(Vector3(0), UP);
    EXPECT_LT(Angle(zero, IdentityQuaternion()), 1e-4f);
    // A custom up is honoured.
    ExpectNear(LookRotation(FORWARD, RIGHT) * UP, RIGHT);
}

TEST(QuaternionTest, AngleAxisAngleSlerpAndRotateTowards) {
    const Quaternion start = IdentityQuaternion();
    const Quaternion quarter = AngleAxis(90, UP);
    ExpectNear(quarter * FORWARD, RIGHT);
    ExpectNear(AngleAxis(90, Vector3(0, 5, 0)) * FORWARD, RIGHT); // the axis need not be unit length
    // A zero axis cannot be normalised; the result is the identity whatever the angle.
    EXPECT_LT(Angle(AngleAxis(30, Vector3(0)), start), 1e-4f);

    EXPECT_NEAR(Angle(start, quarter), 90, 1e-3f);
    EXPECT_NEAR(Angle(quarter, start), 90, 1e-3f);
    // 270 degrees one way is 90 the other, and Angle gives the smaller.
    EXPECT_NEAR(Angle(start, AngleAxis(270, UP)), 90, 1e-3f);
    EXPECT_NEAR(Angle(quarter, -quarter), 0, 1e-3f) << "q and -q are the same rotation";
    // For so small an angle the dot product is only about 1e-7 below 1, near the limit of a float,
    // so an arccosine of it would be too coarse for this tolerance.
    EXPECT_NEAR(Angle(start, AngleAxis(0.05f, RIGHT)), 0.05f, 1e-3f);

    EXPECT_NEAR(Angle(start, Slerp(start, quarter, 0.5f)), 45, 1e-3f);
    EXPECT_NEAR(Angle(start, Slerp(start, quarter, 2.0f)), 90, 1e-3f);
    // Goes on past the end: 1.5 times 90 is 135. Slerp above stops at 90.
    EXPECT_NEAR(Angle(start, SlerpUnclamped(start, quarter, 1.5f)), 135, 1e-2f);
    // The short way round even when the quaternions sit on opposite hemispheres.
    EXPECT_NEAR(Angle(start, Slerp(start, -quarter, 0.5f)), 45, 1e-3f);

    // The last argument is the largest turn in degrees, so 30 of the 90 are done and 60 remain.
    const Quaternion step = RotateTowards(start, quarter, 30);
    EXPECT_NEAR(Angle(start, step), 30, 1e-3f);
    EXPECT_NEAR(Angle(step, quarter), 60, 1e-3f);
    // The limit exceeds the 90 degrees left, so the target itself is returned, exact enough for
    // EXPECT_EQ.
    EXPECT_EQ(RotateTowards(start, quarter, 200), quarter);
    Quaternion q = start;
    // Passes 25, 50 and 75, arrives on the fourth step, and the other six must stay there.
    for (int i = 0; i < 10; ++i)
        q = RotateTowards(q, quarter, 25);
    EXPECT_NEAR(Angle(q, quarter), 0, 1e-3f);
}

} // namespace
