#pragma once
// Easing functions for tweens: each maps the linear progress 0..1 to the shaped progress, with
// Shape(0) = 0 and Shape(1) = 1. Back and elastic kinds overshoot in between.

#include <string_view>

namespace pitlane::engine {

enum class Ease {
    LINEAR,
    IN_SINE,
    OUT_SINE,
    IN_OUT_SINE,
    IN_QUAD,
    OUT_QUAD,
    IN_OUT_QUAD,
    IN_CUBIC,
    OUT_CUBIC,
    IN_OUT_CUBIC,
    IN_CIRC,
    OUT_CIRC,
    IN_OUT_CIRC,
    IN_BACK,
    OUT_BACK,
    IN_OUT_BACK,
};

// The easing a tween gets unless it asks for another (a design choice: a soft stop suits the menus).
inline constexpr Ease DEFAULT_EASE = Ease::OUT_QUAD;

// The shaped progress for linear progress t; t is clamped to 0..1 first.
float EaseValue(Ease ease, float t);
// "OUT_QUAD" and so on; "?" for a value outside the enum.
std::string_view EaseName(Ease ease);
// The ease with this name (as EaseName writes it); false when there is none.
bool ParseEase(std::string_view name, Ease& out);

} // namespace pitlane::engine
