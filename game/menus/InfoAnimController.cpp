#include "game/menus/InfoAnimController.h"

#include "engine/core/Runtime.h"

namespace pitlane::menus {

game::HookSlot<InfoAnimController::Toasts> InfoAnimController::_slot;
const bool InfoAnimController::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

void InfoAnimController::ShowInfo(const std::string& text) {
    if (Toasts* toasts = _slot.Get()) toasts->ShowInfo(text);
}

void InfoAnimController::Register(engine::Component* owner, Toasts* toasts) {
    _slot.Set(owner, toasts);
}
InfoAnimController::Toasts* InfoAnimController::Current() {
    return _slot.Get();
}

} // namespace pitlane::menus
