#include "game/menus/Submenus.h"

#include "engine/core/Runtime.h"

namespace pitlane::menus {

game::HookSlot<Submenus::Navigator> Submenus::_slot;
const bool Submenus::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

void Submenus::OpenVipMenu() {
    if (Navigator* navigator = _slot.Get()) navigator->OpenVipMenu();
}

void Submenus::Register(engine::Component* owner, Navigator* navigator) {
    _slot.Set(owner, navigator);
}
Submenus::Navigator* Submenus::Current() {
    return _slot.Get();
}

} // namespace pitlane::menus
