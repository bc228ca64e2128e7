#pragma once
// The experience levels' entry point for experience earned elsewhere (merges). The levels, their
// stored points and the level-up prizes are built later; the experience system registers itself here
// when it exists, and until then experience goes nowhere.

#include "game/core/CoreHooks.h"

namespace pitlane::menus {

class XPManager {
  public:
    // What the experience system does with earned experience.
    class Receiver {
      public:
        virtual ~Receiver() = default;
        // True when the player went up a level.
        virtual bool GotXP(int amount, bool doNotLevelUp) = 0;
    };

    // Adds experience; doNotLevelUp keeps the level-up menu from opening (a first unlock shows the
    // new-car reveal instead). False, with nothing done, while no experience system is registered.
    static bool GotXP(int amount, bool doNotLevelUp);

    static void Register(engine::Component* owner, Receiver* receiver);
    static Receiver* Current();

  private:
    static game::HookSlot<Receiver> _slot;
    static const bool _resetRegistered;
};

} // namespace pitlane::menus
