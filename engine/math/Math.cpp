/*
 * Scalar, vector, colour and rotation maths, all stateless: each result depends on the arguments
 * alone. Most of it is layered on a few small helpers. Repeat does the wrapping behind PingPong,
 * DeltaAngle and the Euler read-out, and DeltaAngle in turn gives the angle functions their short
 * way round. The integer conversions round in double first and then pass through one saturating
 * cast. Rotations are built by AngleAxis and compared by Angle, whose result RotateTowards turns
 * into a slerp fraction.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pitlane::engine {

namespace {

// Converts an already whole double to int, saturating; NaN gives 0.
int SaturatedInt(double whole) {
    // NaN must go first: it fails both comparisons below and would reach the cast, which is
    // undefined for NaN and for values outside int.
    if (std::isnan(whole)) return 0;
    // Both int limits are exact in double, so 3e9 gives 2147483647 and nothing out of range is
    // cast.
    if (whole >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

} // namespace

Color Color::Lerp(const Color& from, const Color& to, float t) {
    // Clamped once for all four channels, alpha included, so the result stays between the two
    // colours.
    t = Clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// Values of t outside 0..1 extrapolate: from 2 to 6 at t = 1.5 this gives 8, where Lerp stops at
// 6.
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
    // Avoids dividing by zero. A descending range works too: a = 10, b = 0, value = 7.5 gives -2.5
    // / -10 = 0.25.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself ends the motion exactly: from 9.5 towards 10 with maxDelta 1 gives
    // 10, not 10.5.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

namespace {
template <typename V> V MoveTowardsVector(const V& current, const V& target, float maxDistanceDelta) {
    const V delta = target - current;
    const float distance = glm::length(delta);
    // The zero test matters for a negative maxDistanceDelta, which fails the first test even at
    // distance 0 and would lead to 0 / 0.
    if (distance <= maxDistanceDelta || distance == 0.0f) return target;
    return current + delta / distance * maxDistanceDelta;
}
} // namespace

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    return MoveTowardsVector(current, target, maxDistanceDelta);
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    return MoveTowardsVector(current, target, maxDistanceDelta);
}

float Repeat(float t, float length) {
    // Written as a negation so that a NaN length is caught along with zero and negative ones.
    if (!(length > 0.0f)) return 0.0f;
    // floor, unlike fmod, keeps negative t in range: t = -30, length = 360 gives -30 - (-1 * 360)
    // = 330.
    const float result = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (or a hair outside) for t just below a multiple.
    if (result >= length || result < 0.0f) return 0.0f;
    return result;
}

float PingPong(float t, float length) {
    // One full bounce takes 2 * length. With length 5, t = 7 wraps to 7 and gives 5 - |7 - 5| = 3,
    // on the way back down.
    const float wrapped = Repeat(t, length * 2.0f);
    return length - std::fabs(wrapped - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // Turns of more than half a circle become the negative way round: 10 to 350 wraps to 340 and
    // gives -20. Exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (std::fabs(delta) <= maxDelta) return target;
    // Aims at current + delta rather than target, so the step crosses the 0/360 seam: 350 towards
    // 10 by 5 heads for 370 and gives 355.
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    // Halfway from 350 to 10 is 350 + 20 * 0.5 = 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve is flat at both ends, so motion starts and stops gently: t = 0.25 becomes 0.0625 *
    // 2.5 = 0.15625.
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

bool Approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    // The relative tolerance takes over once the larger magnitude exceeds 1: at 1000 it is 0.001.
    // A NaN on either side gives false.
    return std::fabs(a - b) <= std::max(1e-6f * scale, 1e-6f);
}

float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    // Exact: the fraction of a double is itself representable (and 0 once |value| >= 2^52).
    const double fraction = value - floor;
    if (fraction < 0.5) return floor;
    if (fraction > 0.5) return floor + 1.0;
    // Only exact halves get here, and the even neighbour wins. For -2.5 the floor is -3, fmod
    // gives -1, so the result is -3 + 1 = -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

int RoundToInt(float value) {
    return SaturatedInt(RoundHalfEven(static_cast<double>(value)));
}
int RoundToInt(double value) {
    return SaturatedInt(RoundHalfEven(value));
}
int FloorToInt(float value) {
    // The final cast truncates towards zero, so floor has to run first: -0.5 becomes -1 rather
    // than 0.
    return SaturatedInt(std::floor(static_cast<double>(value)));
}
int FloorToInt(double value) {
    return SaturatedInt(std::floor(value));
}
int CeilToInt(float value) {
    return SaturatedInt(std::ceil(static_cast<double>(value)));
}
int CeilToInt(double value) {
    return SaturatedInt(std::ceil(value));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float length = glm::length(axis);
    if (length < 1e-12f) return IdentityQuaternion();
    // glm::angleAxis expects a unit axis and radians.
    return glm::angleAxis(degrees * DEG2RAD, axis / length);
}

Quaternion Euler(float x, float y, float z) {
    // Quaternion products act from right to left, so z turns first. Reordering the factors gives a
    // different rotation, and EulerAngles is derived from this order.
    return AngleAxis(y, Vector3(0, 1, 0)) * AngleAxis(x, Vector3(1, 0, 0)) * AngleAxis(z, Vector3(0, 0, 1));
}

Vector3 EulerAngles(const Quaternion& q) {
    // Rows of the rotation matrix of q, worked in double. For R = Ry(y) Rx(x) Rz(z):
    //   m12 = -sin x,  m02 = sin y cos x,  m22 = cos y cos x,  m10 = cos x sin z,  m11 = cos x cos z.
    const double len = std::sqrt(static_cast<double>(glm::dot(q, q)));
    // A zero quaternion has no direction to normalise, so it reads as no rotation.
    if (len == 0.0) return Vector3(0);
    const double w = q.w / len, x = q.x / len, y = q.y / len, z = q.z / len;
    const double m00 = 1 - 2 * (y * y + z * z);
    const double m02 = 2 * (x * z + w * y);
    const double m10 = 2 * (x * y + w * z);
    const double m11 = 1 - 2 * (x * x + z * z);
    const double m12 = 2 * (y * z - w * x);
    const double m20 = 2 * (x * z - w * y);
    const double m22 = 1 - 2 * (x * x + y * y);

    // Rounding can push the sine just past 1, where asin would return NaN.
    const double sinX = std::clamp(-m12, -1.0, 1.0);
    double ax, ay, az;
    if (std::fabs(sinX) > 0.9999999) {
        // Gimbal lock: y and z turn about the same axis, so put it all in y.
        ax = std::asin(sinX);
        // With sin x = 1 these terms are sin(y - z) and cos(y - z), so Euler(90, 50, 20) reads
        // back as about (90, 30, 0).
        ay = std::atan2(-m20, m00);
        az = 0.0;
    } else {
        // asin keeps x within -90..90 before wrapping, so the angles may differ from those put in
        // while the rotation is the same: Euler(100, 0, 0) reads back as about (80, 180, 180).
        ax = std::asin(sinX);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    }
    auto toDegrees = [](double radians) {
        return Repeat(static_cast<float>(radians * 180.0 / 3.14159265358979323846), 360.0f);
    };
    return Vector3(toDegrees(ax), toDegrees(ay), toDegrees(az));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float forwardLength = glm::length(forward);
    if (forwardLength < 1e-12f) return IdentityQuaternion();
    const Vector3 f = forward / forwardLength;
    Vector3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // up is parallel to forward (or zero): use world up, or world forward when looking up or down.
        const Vector3 fallbackUp = std::fabs(f.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        right = glm::cross(fallbackUp, f);
    }
    right = glm::normalize(right);
    const Vector3 trueUp = glm::cross(f, right);
    // The matrix columns are where x, y and z end up, so right, up, forward is the required order.
    // With up = y and forward = z, right is x and the result is the identity.
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // atan2 of the relative rotation keeps small angles precise where acos of a dot product would not.
    const Quaternion relative = glm::conjugate(a) * b;
    const float sinHalf = glm::length(Vector3(relative.x, relative.y, relative.z));
    // The vector part has length sin(half angle) and w is cos(half angle). q and -q are the same
    // rotation, and fabs makes both give the same angle, at most 180.
    return 2.0f * std::atan2(sinHalf, std::fabs(relative.w)) * RAD2DEG;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Renormalised so that rounding does not build up when results are fed back in.
    return glm::normalize(glm::slerp(a, b, t));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegrees >= angle) return to;
    // The allowed share of the whole turn: 30 degrees of a 90 degree gap is t = 1/3. The angle
    // test above keeps the divisor from being zero.
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

} // namespace pitlane::engine
