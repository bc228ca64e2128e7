#pragma once
// The car shop's redraw entry point, called when a new car level unlocks. The shop itself (cards,
// prices, the buy button) is built later and registers itself here when it exists; until then a
// redraw request goes nowhere.

#include "game/core/CoreHooks.h"

namespace pitlane::garage {

class CarScrollStore {
  public:
    // What the shop does on a redraw request.
    class View {
      public:
        virtual ~View() = default;
        virtual void UpdateUI(bool forceAdUpdate) = 0;
    };

    // Redraws the cards and the buy button (forceAdUpdate has no effect); nothing while no shop is
    // registered.
    static void UpdateUI(bool forceAdUpdate);

    static void Register(engine::Component* owner, View* view);
    static View* Current();

  private:
    static game::HookSlot<View> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::garage
