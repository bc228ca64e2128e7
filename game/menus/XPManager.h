#pragma once
// The experience levels' entry point for experience earned elsewhere (merges). The levels, their
// stored points and the level-up prizes answer when they exist; until then experience goes nowhere.

#include "engine/core/Seams.h"

namespace pitlane::menus {

class XPManager {
  public:
    // True when the player went up a level.
    static inline engine::Hook<bool(int amount, bool doNotLevelUp)> gotXP{[](int, bool) { return false; }};

    // Adds experience; doNotLevelUp keeps the level-up menu from opening (a first unlock shows the
    // new-car reveal instead). False, with nothing done, while no experience system answers.
    static bool GotXP(int amount, bool doNotLevelUp) { return gotXP(amount, doNotLevelUp); }

    // The player's experience level; 0 while no experience system answers.
    static inline engine::Hook<int()> currentLevel{[] { return 0; }};
    static int GetCurrentLevel() { return currentLevel(); }
};

} // namespace pitlane::menus
