/*
 * Routes pointer clicks and presses from code through one interactable check before listeners run.
 */
#include "engine/ui/Button.h"

namespace pitlane::engine {

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& /*data*/) {
    Click();
}

} // namespace pitlane::engine
