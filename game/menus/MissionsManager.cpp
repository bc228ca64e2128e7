#include "game/menus/MissionsManager.h"

#include "engine/core/Runtime.h"

namespace pitlane::menus {

game::HookSlot<MissionsManager::Counter> MissionsManager::_slot;
const bool MissionsManager::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

void MissionsManager::IncrementMission(MissionType missionType, int level) {
    if (Counter* counter = _slot.Get()) counter->IncrementMission(missionType, level);
}

void MissionsManager::Register(engine::Component* owner, Counter* counter) {
    _slot.Set(owner, counter);
}

MissionsManager::Counter* MissionsManager::Current() {
    return _slot.Get();
}

} // namespace pitlane::menus
