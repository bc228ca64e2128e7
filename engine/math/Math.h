#pragma once
// Vector and rotation types (glm underneath) and the scalar helpers the game's code leans on:
// clamped interpolation, stepping towards a target, angles in degrees, and rounding half to even.

#include "engine/math/Noise.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <type_traits>

namespace pitlane::engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;

// Linear RGBA, each channel nominally 0..1. A default Color is all zeros (transparent black).
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Channel by channel, t clamped to 0..1.
    static Color Lerp(const Color& from, const Color& to, float t);

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// value limited to min..max. With min > max, min wins below min and max above max (no assertion).
// The type comes from value alone, so Clamp(speed, 0, 1) stays float.
template <typename T> constexpr T Clamp(T value, std::type_identity_t<T> min, std::type_identity_t<T> max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

// a + (b - a) * t, with t clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
inline Color Lerp(const Color& a, const Color& b, float t) {
    return Color::Lerp(a, b, t);
}
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);

// Steps from current towards target by at most maxDelta and never passes it.
float MoveTowards(float current, float target, float maxDelta);
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

// Angles in degrees. DeltaAngle is the shortest signed turn from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// As MoveTowards, going the short way round; returns target itself once within maxDelta.
float MoveTowardsAngle(float current, float target, float maxDelta);
// Interpolates the short way round, t clamped to 0..1 (the result is not wrapped into 0..360).
float LerpAngle(float a, float b, float t);

// t wrapped into [0, length); 0 when length <= 0.
float Repeat(float t, float length);
// t bouncing between 0 and length.
float PingPong(float t, float length);
// Eased interpolation from `from` to `to`: t clamped to 0..1, then shaped by 3t^2 - 2t^3.
float SmoothStep(float from, float to, float t);
// Equal within a relative 1e-6, or an absolute 1e-6 near zero.
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float value);

// Rounding to the nearest integer with halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). The int results
// saturate at the int range and NaN gives 0.
int RoundToInt(float value);
int RoundToInt(double value);
int FloorToInt(float value);
int FloorToInt(double value);
int CeilToInt(float value);
int CeilToInt(double value);
// Nearest whole number with halves to even, for any finite double (1e300 included); infinities and NaN
// come back unchanged. Does not depend on the floating-point rounding mode.
double RoundHalfEven(double value);
// How the game rounds amounts of money.
inline double RoundMoney(double value) {
    return RoundHalfEven(value);
}

// Rotations. Euler angles are degrees applied Z first, then X, then Y (rotation = Y * X * Z), about
// the fixed axes x right, y up, z forward.
inline Quaternion IdentityQuaternion() {
    return Quaternion(1, 0, 0, 0);
}
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}
// Angles that Euler() turns back into q, each in [0, 360). At x = +-90 (gimbal lock) z is 0.
Vector3 EulerAngles(const Quaternion& q);
// Rotation taking (0,0,1) to forward and (0,1,0) as near to up as it can. A zero forward gives the
// identity; a forward parallel to up picks some other up.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
// degrees about axis (right-hand rule); a zero axis gives the identity.
Quaternion AngleAxis(float degrees, const Vector3& axis);
// The angle in degrees, 0..180, of the rotation between a and b.
float Angle(const Quaternion& a, const Quaternion& b);
// Spherical interpolation the short way round; t clamped to 0..1 unless Unclamped.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Turns from towards to by at most maxDegrees and never past it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

} // namespace pitlane::engine
