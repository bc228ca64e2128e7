#pragma once
// The dimming layer with a clear circle, as the onboarding moves and sizes it: shown or hidden, its
// centre and radius (0 dims the whole screen), opened to the whole screen or closed, or fitted around
// interface elements. The layer answers when it exists; until then nothing dims and it is never shown.

#include "engine/core/Seams.h"
#include "engine/math/Math.h"

#include <vector>

namespace pitlane::engine {
class RectTransform;
}

namespace pitlane::guidance {

class TutorialFocus {
  public:
    static inline engine::Hook<void()> activate{[] {}};
    static inline engine::Hook<void()> deactivate{[] {}};
    static inline engine::Hook<bool()> isActive{[] { return false; }};
    static inline engine::Hook<void(engine::Vector2, bool)> setPosition{[](engine::Vector2, bool) {}};
    static inline engine::Hook<void(float, bool)> setRadius{[](float, bool) {}};
    static inline engine::Hook<void(bool)> clear{[](bool) {}};
    static inline engine::Hook<void(bool, bool)> close{[](bool, bool) {}};
    static inline engine::Hook<void(const std::vector<engine::RectTransform*>&, float, bool)> focusUI{
        [](const std::vector<engine::RectTransform*>&, float, bool) {}};

    static void Activate() { activate(); }
    static void Deactivate() { deactivate(); }
    static bool IsActive() { return isActive(); }
    static void SetPosition(engine::Vector2 point, bool instant) { setPosition(point, instant); }
    static void SetRadius(float radius, bool instant) { setRadius(radius, instant); }
    // Opens the circle to the whole screen.
    static void Clear(bool instant) { clear(instant); }
    // Closes the circle (on the screen centre when `position`).
    static void Close(bool position, bool instant) { close(position, instant); }
    // Shows the layer and fits the circle around the elements.
    static void FocusUI(const std::vector<engine::RectTransform*>& elements, float radiusMultiplier,
                        bool instant) {
        focusUI(elements, radiusMultiplier, instant);
    }
};

} // namespace pitlane::guidance
