#pragma once
// The car shop's redraw entry point, called when a new car level unlocks. The shop itself (cards,
// prices, the buy button) answers when it exists; until then a redraw request goes nowhere.

#include "engine/core/Seams.h"

namespace pitlane::garage {

class CarScrollStore {
  public:
    static inline engine::Hook<void(bool forceAdUpdate)> redraw{[](bool) {}};

    // Redraws the cards and the buy button (forceAdUpdate has no effect).
    static void UpdateUI(bool forceAdUpdate) { redraw(forceAdUpdate); }
};

} // namespace pitlane::garage
