#pragma once
// A pressable button: a tap (down and up on it) calls its onClick listeners while it is interactable.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace pitlane::engine {

class Button : public Selectable, public IPointerClickHandler {
  public:
    const char* TypeName() const override { return "Button"; }

    UiEvent<> onClick;

    // A press from code, as a tap would do it: calls the listeners when the button is interactable.
    // Returns whether it did. (onClick.Invoke() calls them regardless.)
    bool Click();

    void OnPointerClick(PointerEventData& data) override;
};

} // namespace pitlane::engine
