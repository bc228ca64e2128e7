#include "game/menus/XPManager.h"

#include "engine/core/Runtime.h"

namespace pitlane::menus {

game::HookSlot<XPManager::Receiver> XPManager::_slot;
const bool XPManager::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

bool XPManager::GotXP(int amount, bool doNotLevelUp) {
    Receiver* receiver = _slot.Get();
    return receiver ? receiver->GotXP(amount, doNotLevelUp) : false;
}

void XPManager::Register(engine::Component* owner, Receiver* receiver) {
    _slot.Set(owner, receiver);
}

XPManager::Receiver* XPManager::Current() {
    return _slot.Get();
}

} // namespace pitlane::menus
