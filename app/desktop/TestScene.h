#pragma once
// A small built-in scene for checking the window's drawing (the e2e test, screenshots by hand): a
// camera over one shaded box, and a canvas with a translucent dark background, a red panel, a half
// bar, a quarter radial gauge and a line of text, all at fixed places given below; a music loop
// and a one-shot sound.

#include "engine/math/Math.h"

namespace pitlane::desktop {

struct TestSceneLayout {
    static constexpr int BUILD_INDEX = 99;
    // Reference-pixel rectangles (x, y of the bottom-left corner, width, height).
    static constexpr float RED_X = 140, RED_Y = 1300, RED_W = 400, RED_H = 300;
    static constexpr float GAUGE_X = 700, GAUGE_Y = 1300,
                           GAUGE_SIZE = 200; // radial 360, top, clockwise, 0.25
    static constexpr float BAR_X = 240, BAR_Y = 700, BAR_W = 600, BAR_H = 60; // horizontal from the left, 0.5
    static constexpr float TEXT_X = 140, TEXT_Y = 1000, TEXT_W = 800, TEXT_H = 140;
    // The box sits on the camera's axis, BOX_DROP world units below it, 10 units ahead.
    static constexpr float BOX_DROP = 3.6f;
};

// Registers the scene under TestSceneLayout::BUILD_INDEX.
void RegisterTestScene();

} // namespace pitlane::desktop
