#include "game/menus/ProfileMenu.h"

#include "game/core/StoredKeys.h"
#include "game/core/ZeltPlayerPrefs.h"

namespace pitlane::menus {

void ProfileMenu::ReadStoredSwitches() {
    hintsOn = game::ZeltPlayerPrefs::GetBool(game::keys::HINTS_ON, true);
    lapCoinsOn = game::ZeltPlayerPrefs::GetBool(game::keys::LAP_COINS_ON, true);
}

} // namespace pitlane::menus
