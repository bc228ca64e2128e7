/*
 * Turns a press and its sideways travel into one step left or right. ProcessInput has to be polled
 * every frame, since it reads that frame's button edges.
 */
#include "game/race/SwipeInput.h"

#include "engine/core/Input.h"
#include "game/core/Util.h"

#include <algorithm>
#include <cmath>

namespace pitlane::race {

float SwipeInput::swipeThreshold() {
    // Below zero means not worked out yet. At 160 dpi the result is 60 pixels; a dpi of 0 falls
    // back to the 24 pixel minimum.
    if (_swipeThreshold < 0) {
        const float dpi = engine::Screen::dpi();
        _swipeThreshold = std::max(dpi > 0 ? dpi * swipeInches : 0.0f, minSwipePixels);
        game::Util::LogFormat("Swipe threshold is {0} pixels", _swipeThreshold);
    }
    return _swipeThreshold;
}

int SwipeInput::ProcessInput() {
    if (engine::Input::GetMouseButtonDown(0)) {
        if (!_swiping) OnSwipeStart();
    } else if (!engine::Input::GetMouseButtonUp(0)) {
        if (_swiping) return TrySwipe();
    } else {
        OnSwipeEnd();
    }
    return 0;
}

void SwipeInput::OnSwipeStart() {
    const engine::Vector3 p = engine::Input::mousePosition();
    _swipeStartPos = engine::Vector2(p.x, p.y);
    _swiping = true;
}

int SwipeInput::TrySwipe() {
    const engine::Vector3 p = engine::Input::mousePosition();
    const float dx = p.x - _swipeStartPos.x;
    if (std::abs(dx) < swipeThreshold()) return 0;
    // Ends the swipe here, so moving further gives nothing until a new press.
    _swiping = false;
    return dx > 0 ? 1 : -1;
}

} // namespace pitlane::race
