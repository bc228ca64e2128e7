#include "game/guidance/CharacterOverlayController.h"

#include "engine/core/Runtime.h"

namespace pitlane::guidance {

game::HookSlot<CharacterOverlayController::Overlay> CharacterOverlayController::_slot;
const bool CharacterOverlayController::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

bool CharacterOverlayController::IsSpecialOfferUp() {
    const Overlay* overlay = _slot.Get();
    return overlay && overlay->IsSpecialOfferUp();
}

void CharacterOverlayController::Register(engine::Component* owner, Overlay* overlay) {
    _slot.Set(owner, overlay);
}
CharacterOverlayController::Overlay* CharacterOverlayController::Current() {
    return _slot.Get();
}

} // namespace pitlane::guidance
