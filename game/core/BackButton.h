#pragma once
// A target of the back key, placed on a button: when the back key is released, the game controller
// presses the pressable target with the highest priority.

#include "engine/core/GameObject.h"

#include <optional>

namespace pitlane::engine {
class CanvasGroup;
}

namespace pitlane::game {

class BackButton : public engine::Component {
  public:
    const char* TypeName() const override { return "BackButton"; }

    // Scene data; higher wins.
    int priority = 0;

    // Fires the click event of the button on this object (every listener runs, as for a tap); nothing
    // without a button.
    virtual void Press();
    // Active in the hierarchy and not under a transparency group whose alpha is 0.
    bool IsPressable();

  protected:
    // Alpha of the nearest transparency group above this object, or none. Looked up on first use and
    // kept, as the group does not move.
    virtual std::optional<float> GroupAlpha();

  private:
    bool _groupLookedUp = false;
    engine::Ref<engine::CanvasGroup> _group;
};

} // namespace pitlane::game
