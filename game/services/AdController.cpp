#include "game/services/AdController.h"

#include "engine/core/Runtime.h"

namespace pitlane::services {

bool AdController::_inAd = false;
game::HookSlot<AdController::Bridge> AdController::_slot;
const bool AdController::_resetRegistered = engine::RegisterProcessReset([] {
    _inAd = false;
    _slot.Clear();
});

// LATER(videos): the publisher SDK bridge answers these.
bool AdController::IsRewardedVideoAvailable() {
    return false;
}

void AdController::ShowRewardedAds(ResultHandler resultHandler) {
    if (!IsRewardedVideoAvailable()) return;
    (void)resultHandler;
}

void AdController::SetCarMaxLevel(int level) {
    if (Bridge* bridge = _slot.Get()) bridge->SetCarMaxLevel(level);
}

void AdController::Register(engine::Component* owner, Bridge* bridge) {
    _slot.Set(owner, bridge);
}
AdController::Bridge* AdController::Current() {
    return _slot.Get();
}

} // namespace pitlane::services
