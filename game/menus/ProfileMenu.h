#pragma once
// The profile menu's class-wide switches that other parts read: the idle hints and the lap-coin
// effects. The menu itself is built later; until then the currency bar reads the stored switches when
// it is created, so a stored "lapCoinsOn" of 0 already turns the lap-coin icons off.

#include "engine/core/Seams.h"
#include "game/menus/MenuShells.h"

namespace pitlane::menus {

class ProfileMenu : public SubmenuShell {
  public:
    const char* TypeName() const override { return "ProfileMenu"; }

    // Idle hints shown (read by the hints).
    static inline engine::ProcessStatic<bool> hintsOn{true};
    // Lap coins fly in as icons with sound; off, they are credited at once without effects.
    static inline engine::ProcessStatic<bool> lapCoinsOn{true};

    // Reads both switches from the stored settings; a missing key gives true.
    static void ReadStoredSwitches();
};

} // namespace pitlane::menus
