#include "game/menus/SpeedBoostMenu.h"

#include "engine/core/Runtime.h"

namespace pitlane::menus {

bool SpeedBoostMenu::_inBoostTime = false;
bool SpeedBoostMenu::_inMultiplierTime = false;
bool SpeedBoostMenu::_in5xTime = false;
const bool SpeedBoostMenu::_resetRegistered = engine::RegisterProcessReset([] { SpeedBoostMenu::Reset(); });

void SpeedBoostMenu::SetBoostStates(bool inBoostTime, bool inMultiplierTime, bool in5xTime) {
    _inBoostTime = inBoostTime;
    _inMultiplierTime = inMultiplierTime;
    _in5xTime = in5xTime;
}

void SpeedBoostMenu::Reset() {
    SetBoostStates(false, false, false);
}

} // namespace pitlane::menus
