/*
 * Holds a picture's fill settings and writes them to dumps; nothing here draws. Both Make
 * shorthands switch the type to filled and pass the amount through SetFillAmount, so the stored
 * amount stays within 0 to 1.
 */
#include "engine/ui/Image.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

const char* FillMethodName(FillMethod method) {
    switch (method) {
    case FillMethod::HORIZONTAL:
        return "horizontal";
    case FillMethod::VERTICAL:
        return "vertical";
    case FillMethod::RADIAL_90:
        return "radial90";
    case FillMethod::RADIAL_180:
        return "radial180";
    case FillMethod::RADIAL_360:
        return "radial360";
    }
    return "?";
}

void Image::Describe(nlohmann::ordered_json& out) const {
    out["sprite"] = _sprite.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(_sprite);
    Graphic::Describe(out);
    if (_type == ImageType::FILLED) {
        // Widened to double before rounding to four decimals, so 0.1f dumps as 0.1 and not as
        // 0.10000000149.
        out["fillAmount"] = std::round(static_cast<double>(_fillAmount) * 10000.0) / 10000.0;
        out["fillMethod"] = FillMethodName(_fillMethod);
    }
}

void Image::SetFillAmount(float amount) {
    // NaN is tested first, because comparisons with it are false and could carry it through a
    // clamp.
    _fillAmount = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

void Image::MakeHorizontalFill(float amount, int origin) {
    _type = ImageType::FILLED;
    _fillMethod = FillMethod::HORIZONTAL;
    _fillOrigin = origin;
    SetFillAmount(amount);
}

void Image::MakeRadialFill(float amount, int origin, bool clockwise) {
    _type = ImageType::FILLED;
    _fillMethod = FillMethod::RADIAL_360;
    _fillOrigin = origin;
    _fillClockwise = clockwise;
    SetFillAmount(amount);
}

} // namespace pitlane::engine
