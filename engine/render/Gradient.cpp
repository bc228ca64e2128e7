/*
 * Keeps a colour ramp as two independent key lists, one for colour and one for alpha, and samples
 * both on demand. SetKeys is the one way into the lists: it fills empty ones, limits the times and
 * sorts, and the constructors and factories all end there. Evaluate depends on this, because
 * Sample reads the first key without a check and walks the rest expecting rising times.
 */
#include "engine/render/Gradient.h"

#include <algorithm>
#include <cmath>

namespace pitlane::engine {

namespace {
float KeyTime(float t) {
    // Infinity of either sign becomes 0, not the nearer end. NaN has to go before the sort in
    // SetKeys, whose comparison needs properly ordered values.
    return std::isfinite(t) ? Clamp01(t) : 0.0f;
}

// Sampled value of keys at t: Value(key) gives the keyed quantity, Mix blends two of them.
template <class Key, class Value, class Mix>
auto Sample(const std::vector<Key>& keys, float t, Gradient::Mode mode, Value value, Mix mix) {
    if (t <= keys.front().time) return value(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& next = keys[i];
        // With keys at 0, 0.5, 0.5 and 1, t = 0.5 stops at the first of the pair, while a slightly
        // larger t blends on from the second: a hard step.
        if (t > next.time) continue;
        if (mode == Gradient::Mode::FIXED) return value(next);
        const Key& prev = keys[i - 1];
        const float span = next.time - prev.time;
        // Keys at 0.2 and 0.6 with t = 0.3 give u = 0.1 / 0.4 = 0.25.
        const float u = span > 0 ? (t - prev.time) / span : 1.0f;
        return mix(value(prev), value(next), u);
    }
    return value(keys.back());
}
} // namespace

Gradient::Gradient() : Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {1, 1}}) {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

Gradient Gradient::Constant(const Color& color) {
    return Gradient({{color, 0}}, {{color.a, 0}});
}

Gradient Gradient::Between(const Color& from, const Color& to) {
    return Gradient({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    if (colorKeys.empty()) colorKeys.push_back({Color::White(), 0});
    if (alphaKeys.empty()) alphaKeys.push_back({1, 0});
    for (auto& k : colorKeys)
        k.time = KeyTime(k.time);
    for (auto& k : alphaKeys)
        k.time = KeyTime(k.time);
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    _colorKeys = std::move(colorKeys);
    _alphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    t = KeyTime(t);
    Color c = Sample(
        _colorKeys, t, mode, [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float u) { return Color::Lerp(a, b, u); });
    // Replaces whatever alpha came with the colour; the alpha keys may sit at quite different
    // times.
    c.a = Sample(
        _alphaKeys, t, mode, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float u) { return LerpUnclamped(a, b, u); });
    return c;
}

} // namespace pitlane::engine
