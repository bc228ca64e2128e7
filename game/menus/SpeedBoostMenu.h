#pragma once
// The speed-boost menu's class-wide boost flags, read by the cars' lap payments and the garage music.
// Only the flags live here for now: the menu itself (stored end times "boostTime", "multiplierTime" and
// "5xTime", refreshed once per second) fills them in when it is built. Until then no boost runs.

#include "engine/core/Seams.h"
#include "game/menus/MenuShells.h"

namespace pitlane::menus {

// Which boosts run now.
struct BoostStates {
    bool inBoostTime = false;
    bool inMultiplierTime = false;
    bool in5xTime = false;
};

class SpeedBoostMenu : public SubmenuShell {
  public:
    const char* TypeName() const override { return "SpeedBoostMenu"; }

    // A new boost was unlocked since the menu was last seen: dismissing the menu plays the HUD badge.
    static inline engine::ProcessStatic<bool> newBoost{false};

    // A speed boost runs: lap payments count twice.
    static bool InBoostTime() { return _states->inBoostTime; }
    // An earnings multiplier runs: lap payments count five times.
    static bool InMultiplierTime() { return _states->inMultiplierTime; }
    // A 5x period runs: lap payments count five times.
    static bool In5xTime() { return _states->in5xTime; }

    // What the menu's once-per-second refresh writes from the stored end times.
    static void SetBoostStates(bool inBoostTime, bool inMultiplierTime, bool in5xTime) {
        _states = BoostStates{inBoostTime, inMultiplierTime, in5xTime};
    }
    // Boost grants of the special offers: +150 s of speed boost, +60 s of the 5x boost. The menu answers
    // while it exists; until then nothing is added.
    static inline engine::Hook<void()> addTime{[] {}};
    static inline engine::Hook<void()> add5xTime{[] {}};

    // All off, as at process start.
    static void Reset() { _states = BoostStates{}; }

  private:
    static inline engine::ProcessStatic<BoostStates> _states{};
};

} // namespace pitlane::menus
