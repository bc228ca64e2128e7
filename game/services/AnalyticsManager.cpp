#include "game/services/AnalyticsManager.h"

#include "engine/core/Runtime.h"

namespace pitlane::services {

game::HookSlot<AnalyticsManager::Reporter> AnalyticsManager::_slot;
const bool AnalyticsManager::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

void AnalyticsManager::AchievedLevel(int level) {
    if (Reporter* reporter = _slot.Get()) reporter->AchievedLevel(level);
}

void AnalyticsManager::Register(engine::Component* owner, Reporter* reporter) {
    _slot.Set(owner, reporter);
}
AnalyticsManager::Reporter* AnalyticsManager::Current() {
    return _slot.Get();
}

} // namespace pitlane::services
