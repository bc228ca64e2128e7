#pragma once
// The car shop's entry points: the redraw when a new car level unlocks, and the scroll to the car it
// suggests buying (the idle hints, the closing new-car reveal). The shop itself (cards,
// prices, the buy button) answers when it exists; until then a redraw request goes nowhere.

#include "engine/core/Seams.h"

namespace pitlane::garage {

class CarScrollStore {
  public:
    static inline engine::Hook<void(bool forceAdUpdate)> redraw{[](bool) {}};
    // Scrolls to the car the shop suggests buying; true when it showed a suggestion.
    static inline engine::Hook<bool(bool instant)> snapToSuggestedBuy{[](bool) { return false; }};

    // Redraws the cards and the buy button (forceAdUpdate has no effect).
    static void UpdateUI(bool forceAdUpdate) { redraw(forceAdUpdate); }
    static bool SnapToSuggestedBuy(bool instant) { return snapToSuggestedBuy(instant); }
};

} // namespace pitlane::garage
