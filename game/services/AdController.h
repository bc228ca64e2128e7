#pragma once
// The advert controller's calls the garage board makes: whether an advert is on screen, and the report
// of a new highest car level to the publisher SDK. The controller and its SDK bridge are built later;
// the bridge registers itself here. Until then no advert ever shows and a report goes nowhere.

#include "game/core/CoreHooks.h"

namespace pitlane::services {

class AdController {
  public:
    // What the publisher SDK bridge does with the reports.
    class Bridge {
      public:
        virtual ~Bridge() = default;
        virtual void SetCarMaxLevel(int level) = 0;
    };

    // An advert is on screen; only the advert mediation sets it, and nothing is connected to it.
    static bool InAd() { return _inAd; }
    // A merge made a car of a level never made before.
    static void SetCarMaxLevel(int level);

    static void Register(engine::Component* owner, Bridge* bridge);
    static Bridge* Current();

  private:
    static bool _inAd;
    static game::HookSlot<Bridge> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::services
