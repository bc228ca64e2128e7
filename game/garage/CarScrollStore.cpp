#include "game/garage/CarScrollStore.h"

#include "engine/core/Runtime.h"

namespace pitlane::garage {

game::HookSlot<CarScrollStore::View> CarScrollStore::_slot;
const bool CarScrollStore::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

void CarScrollStore::UpdateUI(bool forceAdUpdate) {
    if (View* view = _slot.Get()) view->UpdateUI(forceAdUpdate);
}

void CarScrollStore::Register(engine::Component* owner, View* view) {
    _slot.Set(owner, view);
}

CarScrollStore::View* CarScrollStore::Current() {
    return _slot.Get();
}

} // namespace pitlane::garage
