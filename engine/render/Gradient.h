#pragma once
// A colour ramp over 0..1 built from colour keys and alpha keys, as trails and lines use it.

#include "engine/math/Math.h"

#include <vector>

namespace pitlane::engine {

struct GradientColorKey {
    Color color; // the alpha of a colour key is ignored: alpha comes from the alpha keys
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
  public:
    enum class Mode {
        BLEND, // linear between neighbouring keys
        FIXED, // the value of the first key at or after t
    };

    // White and opaque everywhere.
    Gradient();
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    static Gradient Constant(const Color& color);
    // From one colour (and its alpha) at 0 to another at 1.
    static Gradient Between(const Color& from, const Color& to);

    // Key times are limited to 0..1 and the keys kept in time order (equal times keep their order).
    // An empty list means white (colour) or opaque (alpha).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return _alphaKeys; }

    Mode mode = Mode::BLEND;

    // The colour at t, t limited to 0..1 (NaN reads as 0); before the first key the first key's value,
    // after the last the last's.
    Color Evaluate(float t) const;

  private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
};

} // namespace pitlane::engine
