#pragma once
// Base of the widgets the player presses (buttons, toggles, input fields): whether it can be used
// now, and its press state, which an animator on the same object follows through the
// "Pressed" and "Normal" triggers.

#include "engine/core/GameObject.h"
#include "engine/core/Seams.h"
#include "engine/ui/EventHandlers.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pitlane::engine {

class Graphic;
class RectTransform;

// How a press reaches the animation of its object: by default it sets the named trigger on the
// object's animator when that has the parameter. Tests listen in through a HookOverride.
using ButtonAnimatorHook = Hook<void(GameObject* go, const std::string& trigger)>;
ButtonAnimatorHook& ButtonAnimator();

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  public:
    static constexpr const char* NORMAL_TRIGGER = "Normal";
    static constexpr const char* PRESSED_TRIGGER = "Pressed";

    const char* TypeName() const override { return "Selectable"; }
    // "interactable": whether its own flag and the canvas groups above allow a tap.
    void Describe(nlohmann::ordered_json& out) const override;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    // Active, enabled, its own flag on and every canvas group above interactable.
    bool IsInteractable() const;
    // The graphic that shows this widget (informational: it tints nothing).
    Graphic* targetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* g);
    bool isPressed() const { return _pressed; }
    RectTransform* rectTransform() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnDisable() override;

  protected:
    void FireTrigger(const std::string& trigger);

  private:
    bool _interactable = true;
    bool _pressed = false;
    Ref<Graphic> _targetGraphic;
};

} // namespace pitlane::engine
