#pragma once
// The race's swipe reading, shared by the race and its scripted first race: a press starts a swipe;
// once the pointer has moved sideways by the threshold (3/8 inch on this screen, at least 24 pixels)
// the swipe counts once, to that side; a release ends it.

#include "engine/math/Math.h"

namespace pitlane::race {

class SwipeInput {
  public:
    static constexpr float swipeInches = 0.375f;
    static constexpr float minSwipePixels = 24.0f;

    // The sideways distance a swipe needs, in pixels; worked out (and logged) on first use.
    float swipeThreshold();
    // Reads this frame's pointer: +1 a swipe to the right, -1 to the left, 0 none.
    int ProcessInput();

  private:
    void OnSwipeStart();
    int TrySwipe();
    void OnSwipeEnd() { _swiping = false; }

    bool _swiping = false;
    engine::Vector2 _swipeStartPos{0, 0};
    float _swipeThreshold = -1;
};

} // namespace pitlane::race
