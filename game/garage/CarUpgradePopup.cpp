#include "game/garage/CarUpgradePopup.h"

#include "engine/core/Runtime.h"

namespace pitlane::garage {

bool CarUpgradePopup::IsOpen = false;
const bool CarUpgradePopup::_resetRegistered = engine::RegisterProcessReset([] { IsOpen = false; });

} // namespace pitlane::garage
