#pragma once
// The game's event system with the query for the object under a pointer.

#include "engine/ui/EventSystem.h"

namespace pitlane::game {

// The event system the game uses; adds the query for the object under a pointer.
class ZeltStandaloneInputModule : public engine::EventSystem {
  public:
    // The id of the primary pointer (the touch or mouse).
    static constexpr int PRIMARY_POINTER = -1;

    const char* TypeName() const override { return "ZeltStandaloneInputModule"; }

    // The object hit by the current raycast of that pointer's last event; null when the pointer has
    // had no event (only the primary pointer exists).
    engine::GameObject* GameObjectUnderPointer(int pointerId) const;
    engine::GameObject* GameObjectUnderPointer() const { return GameObjectUnderPointer(PRIMARY_POINTER); }
};

} // namespace pitlane::game
