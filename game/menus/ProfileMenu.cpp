#include "game/menus/ProfileMenu.h"

#include "engine/core/Runtime.h"
#include "game/core/ZeltPlayerPrefs.h"

namespace pitlane::menus {

bool ProfileMenu::hintsOn = true;
bool ProfileMenu::lapCoinsOn = true;

const bool ProfileMenu::_resetRegistered = engine::RegisterProcessReset([] {
    hintsOn = true;
    lapCoinsOn = true;
});

void ProfileMenu::ReadStoredSwitches() {
    hintsOn = game::ZeltPlayerPrefs::GetBool(HINTS_ON_KEY, true);
    lapCoinsOn = game::ZeltPlayerPrefs::GetBool(LAP_COINS_ON_KEY, true);
}

} // namespace pitlane::menus
