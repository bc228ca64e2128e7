/*
 * Clicks the button on its own object for the back key, and tells whether that is possible now
 * from the object's active state and the alpha of the group above it.
 */
#include "game/core/BackButton.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

namespace pitlane::game {

void BackButton::Press() {
    if (engine::Button* button = GetComponent<engine::Button>()) button->onClick.Invoke();
}

bool BackButton::IsPressable() {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return false;
    const std::optional<float> alpha = GroupAlpha();
    return !alpha || *alpha > 0;
}

std::optional<float> BackButton::GroupAlpha() {
    if (!_groupLookedUp) {
        // Set even when no group is found, so that a missing one is not searched for again.
        _groupLookedUp = true;
        _group = engine::Ref<engine::CanvasGroup>(GetComponentInParent<engine::CanvasGroup>(true));
    }
    // A group destroyed since counts as none.
    if (const engine::CanvasGroup* group = _group.Get()) return group->alpha();
    return std::nullopt;
}

} // namespace pitlane::game
