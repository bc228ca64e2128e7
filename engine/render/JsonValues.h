#pragma once
// Compact JSON forms of vectors and colours for the dumps of visual and physics components. Values are
// rounded to 1e-4 so that dumps read well and compare across builds.

#include "engine/math/Math.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::engine::json {

inline double Rounded(float value) {
    if (!std::isfinite(value)) return 0.0;
    return std::round(static_cast<double>(value) * 1e4) / 1e4;
}
inline nlohmann::ordered_json Of(const Vector2& v) {
    return {Rounded(v.x), Rounded(v.y)};
}
inline nlohmann::ordered_json Of(const Vector3& v) {
    return {Rounded(v.x), Rounded(v.y), Rounded(v.z)};
}
inline nlohmann::ordered_json Of(const Vector4& v) {
    return {Rounded(v.x), Rounded(v.y), Rounded(v.z), Rounded(v.w)};
}
inline nlohmann::ordered_json Of(const Color& c) {
    return {Rounded(c.r), Rounded(c.g), Rounded(c.b), Rounded(c.a)};
}

} // namespace pitlane::engine::json
