#pragma once
// Fits the 1080x1920 reference canvas into the window, centred with black bars, and maps points both
// ways: reference pixels (origin bottom-left, y up) to output pixels (origin top-left, y down).

#include "engine/math/Math.h"

#include <algorithm>

namespace pitlane::desktop {

struct Letterbox {
    static constexpr float REFERENCE_WIDTH = 1080;
    static constexpr float REFERENCE_HEIGHT = 1920;

    int outputWidth = 1080;
    int outputHeight = 1920;
    float scale = 1;   // output pixels per reference pixel
    float offsetX = 0; // left edge of the canvas in output pixels
    float offsetY = 0; // top edge of the canvas in output pixels

    // The largest centred fit of the canvas into an output of this size (at least 1x1).
    static Letterbox Fit(int width, int height) {
        Letterbox box;
        box.outputWidth = std::max(width, 1);
        box.outputHeight = std::max(height, 1);
        box.scale = std::min(box.outputWidth / REFERENCE_WIDTH, box.outputHeight / REFERENCE_HEIGHT);
        box.offsetX = (box.outputWidth - REFERENCE_WIDTH * box.scale) * 0.5f;
        box.offsetY = (box.outputHeight - REFERENCE_HEIGHT * box.scale) * 0.5f;
        return box;
    }

    engine::Vector2 ToOutput(const engine::Vector2& reference) const {
        return {offsetX + reference.x * scale, offsetY + (REFERENCE_HEIGHT - reference.y) * scale};
    }
    // An output point in reference pixels; points on the bars clamp to the canvas edge.
    engine::Vector2 ToReference(const engine::Vector2& output) const {
        float x = (output.x - offsetX) / scale;
        float y = REFERENCE_HEIGHT - (output.y - offsetY) / scale;
        return {engine::Clamp(x, 0.0f, REFERENCE_WIDTH), engine::Clamp(y, 0.0f, REFERENCE_HEIGHT)};
    }
    float canvasWidth() const { return REFERENCE_WIDTH * scale; }
    float canvasHeight() const { return REFERENCE_HEIGHT * scale; }
};

} // namespace pitlane::desktop
