/*
 * Turns linear progress into eased progress with one closed formula per kind, and converts kinds
 * to and from their names. EaseValue keeps no state, so equal inputs give equal results in
 * whatever order a caller asks. Both name functions scan one table, so a listed kind written by
 * EaseName reads back through ParseEase unchanged.
 */
#include "engine/anim/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pitlane::engine {

namespace {
constexpr float HALF_PI = 1.57079632679489661923f;
constexpr float PI_F = 3.14159265358979323846f;
// Overshoot of the back eases (about 10 %).
constexpr float BACK = 1.70158f;
constexpr float BACK_IN_OUT = BACK * 1.525f;

// A kind missing from this table would still ease in EaseValue, but its name would come out as "?"
// and could not be parsed.
constexpr std::array<std::pair<Ease, std::string_view>, 16> NAMES{{
    {Ease::LINEAR, "LINEAR"},
    {Ease::IN_SINE, "IN_SINE"},
    {Ease::OUT_SINE, "OUT_SINE"},
    {Ease::IN_OUT_SINE, "IN_OUT_SINE"},
    {Ease::IN_QUAD, "IN_QUAD"},
    {Ease::OUT_QUAD, "OUT_QUAD"},
    {Ease::IN_OUT_QUAD, "IN_OUT_QUAD"},
    {Ease::IN_CUBIC, "IN_CUBIC"},
    {Ease::OUT_CUBIC, "OUT_CUBIC"},
    {Ease::IN_OUT_CUBIC, "IN_OUT_CUBIC"},
    {Ease::IN_CIRC, "IN_CIRC"},
    {Ease::OUT_CIRC, "OUT_CIRC"},
    {Ease::IN_OUT_CIRC, "IN_OUT_CIRC"},
    {Ease::IN_BACK, "IN_BACK"},
    {Ease::OUT_BACK, "OUT_BACK"},
    {Ease::IN_OUT_BACK, "IN_OUT_BACK"},
}};
} // namespace

float EaseValue(Ease ease, float t) {
    // NaN would pass through clamp unchanged, because comparisons with it are false, so it becomes
    // 0 first.
    if (std::isnan(t)) t = 0;
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::LINEAR:
        return t;
    case Ease::IN_SINE:
        return 1 - std::cos(t * HALF_PI);
    case Ease::OUT_SINE:
        return std::sin(t * HALF_PI);
    case Ease::IN_OUT_SINE:
        return -0.5f * (std::cos(PI_F * t) - 1);
    case Ease::IN_QUAD:
        return t * t;
    case Ease::OUT_QUAD:
        return t * (2 - t);
    case Ease::IN_OUT_QUAD:
        // The halves meet at t = 0.5: 2 x 0.25 = 0.5 and -1 + 3 x 0.5 = 0.5.
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::IN_CUBIC:
        return t * t * t;
    case Ease::OUT_CUBIC: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::IN_OUT_CUBIC: {
        if (t < 0.5f) return 4 * t * t * t;
        float u = 2 * t - 2;
        return 0.5f * u * u * u + 1;
    }
    case Ease::IN_CIRC:
        return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::OUT_CIRC: {
        float u = t - 1;
        return std::sqrt(std::max(0.0f, 1 - u * u));
    }
    case Ease::IN_OUT_CIRC: {
        if (t < 0.5f) return 0.5f * (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t)));
        float u = 2 * t - 2;
        return 0.5f * (std::sqrt(std::max(0.0f, 1 - u * u)) + 1);
    }
    case Ease::IN_BACK:
        // The bracket is negative for small t, which dips below 0: t = 0.5 gives 0.25 x (1.35079 -
        // 1.70158), about -0.088.
        return t * t * ((BACK + 1) * t - BACK);
    case Ease::OUT_BACK: {
        float u = t - 1;
        return u * u * ((BACK + 1) * u + BACK) + 1;
    }
    case Ease::IN_OUT_BACK: {
        float u = 2 * t;
        if (u < 1) return 0.5f * (u * u * ((BACK_IN_OUT + 1) * u - BACK_IN_OUT));
        u -= 2;
        return 0.5f * (u * u * ((BACK_IN_OUT + 1) * u + BACK_IN_OUT) + 2);
    }
    }
    // A value outside the enum ends here and behaves as LINEAR.
    return t;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [value, name] : NAMES)
        if (value == ease) return name;
    return "?";
}

bool ParseEase(std::string_view name, Ease& out) {
    for (const auto& [value, n] : NAMES) {
        if (n == name) {
            out = value;
            return true;
        }
    }
    return false;
}

} // namespace pitlane::engine
